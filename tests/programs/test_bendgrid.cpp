// BENDGRID through its headless variant: scripted sessions (press, drag,
// release, right button warps, a key ends) against screens computed in the
// test from the picture, the mesh and a plain transcription of the warp;
// the palette at 6 bits; the screen outside a small picture; the exit
// notice; the file name; and the failure paths with their statuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bendgrid_edit.h"
#include "headless_run.h"
#include "mesh_reference.h"
#include "testsupport.h"
#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_pcx.h"
#include "vyn_platform.h"
#include "vyn_warp.h"
#include "warp_reference.h"

using vyntest::Meshed;
using vyntest::RunHeadless;
using vyntest::Snapshot;
using vyntest::TempDir;

namespace {

typedef std::vector<std::uint8_t> Bytes;

// The notice, 80 columns a line.
const char kNotice[] =
    "╔══════════════════════════════════════════════════════════════════════════════╗\n"
    "║                                                                              ║\n"
    "║      BENDGRID  -  interactive mesh warping of a 256-colour PCX picture       ║\n"
    "║                                                                              ║\n"
    "║  The picture, at most 320 x 200 pixels, is shown under an 8 x 5 mesh of      ║\n"
    "║  spline curves.  Drag an inner mesh point with the left mouse button: its    ║\n"
    "║  mesh column and mesh row follow.  The right button warps the picture        ║\n"
    "║  along the edited mesh, and editing goes on over the result.  Any key        ║\n"
    "║  ends the program.                                                           ║\n"
    "║                                                                              ║\n"
    "║              Usage: bendgrid <.PCX imagefilename w/o extension>              ║\n"
    "║                                                                              ║\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n";

std::uint8_t Index(int x, int y) { return static_cast<std::uint8_t>((x / 3 + (y / 5) * 17) % 256); }

/// Writes a PCX picture of Index() through the library, palette entry i
/// = (i, 255 - i, 4i); the module's progress lines are not shown.
void WritePcx(const std::string &path, int w, int h) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  vyn_PCX_File *f = vyn_PCX_FileOpen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  f->isizex = static_cast<std::uint16_t>(w);
  f->isizey = static_cast<std::uint16_t>(h);
  auto *pal = static_cast<vyn_PCX_PaletteValue *>(std::calloc(256, sizeof(vyn_PCX_PaletteValue)));
  for (int i = 0; i < 256; ++i)
    pal[i] = vyn_PCX_PaletteValue{{static_cast<vyn_Byte>(i), static_cast<vyn_Byte>(255 - i),
                                   static_cast<vyn_Byte>(4 * i)}};
  f->palette = pal;
  f->ipalette_size = 256;
  Bytes line(static_cast<std::size_t>(w));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) line[x] = Index(x, y);
    vyn_PCX_FileWriteNextLine8(f, line.data());
  }
  vyn_PCX_FileClose(f);
  testing::internal::GetCapturedStdout();
}

/// The screen as the program shows a w x h picture at the top left (the rest
/// colour 0), before any credits.
Bytes Shown(int w, int h) {
  Bytes s(320 * 200, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) s[y * 320 + x] = Index(x, y);
  return s;
}

/// screen with the credits drawn over it, on the in-process headless screen.
Bytes WithCredits(const Bytes &screen) {
  vyn_HeadlessReset("", "");
  Set_Graphics_Mode(320, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) Plot(x, y, screen[y * 320 + x]);
  display_credits();
  Bytes out(vyn_GfxScreen(), vyn_GfxScreen() + 320 * 200);
  vyn_HeadlessReset("", "");
  return out;
}

std::unique_ptr<ControlGrid> Lattice() {
  auto g = std::make_unique<ControlGrid>();
  WarpImage size;
  size.width = 320;
  size.height = 200;
  g->nx = BENDGRID_NX;
  g->ny = BENDGRID_NY;
  grid_control_points(g.get(), &size);
  return g;
}

/// Both warp passes over a row-major screen, as the plain transcription
/// of warp_reference.h computes them.
Bytes Warped(const Bytes &screen, const ControlGrid &g) {
  Bytes mid, out;
  EXPECT_TRUE(vyntest::RefXwarp(g, 320, 200, screen, &mid));
  EXPECT_TRUE(vyntest::RefYwarp(g, 320, 200, mid, &out));
  return out;
}

Snapshot Snap(const TempDir &dir, const std::string &name) {
  Snapshot s;
  EXPECT_TRUE(vyntest::ReadSnapshot(dir, name, &s)) << name;
  return s;
}

}  // namespace

TEST(Bendgrid, WrongArgumentCountShowsTheNoticeAlone) {
  TempDir dir;
  vyntest::ExpectUsage(vyntest::Bin("bendgrid-headless"), {{}, {"a", "b"}}, kNotice, dir.path());
  vyntest::ExpectUsage(vyntest::Bin("bendgrid"), {{}}, kNotice, dir.path());
}

// Drag (91, 49) to (130, 80), warp with the right button, end with a key:
// the screen before, after the drag and after the warp, the 6-bit palette,
// the notice after one more key, and status 0.
TEST(Bendgrid, DragWarpAndKey) {
  TempDir dir;
  WritePcx(dir.file("pic.pcx"), 320, 200);
  const auto r = RunHeadless("bendgrid", {"pic"}, dir,
                             "snap start; mouse 100 50; press left; wait 3; mouse 130 80; wait 3;"
                             "release left; wait 2; snap dragged; press right; wait 2;"
                             "release right; wait 2; snap warped; key 32; key 13");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, std::string(" Opening file pic.pcx\n     isize 320 by 200\n") + kNotice);

  auto grid = Lattice();
  const Bytes picture = Shown(320, 200);
  const Bytes first = WithCredits(picture);
  EXPECT_EQ(Snap(dir, "001-start").idx, Meshed(first, *grid));
  grid->dst[2][1] = ControlPoint{130, 80};
  EXPECT_EQ(Snap(dir, "002-dragged").idx, Meshed(first, *grid));
  const Bytes warped = Meshed(WithCredits(Warped(picture, *grid)), *grid);
  EXPECT_NE(warped, Meshed(first, *grid));
  EXPECT_EQ(Snap(dir, "003-warped").idx, warped);
  const Snapshot close = Snap(dir, "004-close");
  EXPECT_EQ(close.idx, warped);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(close.pal[3 * i], i >> 2);
    EXPECT_EQ(close.pal[3 * i + 1], (255 - i) >> 2);
    EXPECT_EQ(close.pal[3 * i + 2], ((4 * i) & 0xFF) >> 2);
  }
}

// A 100 x 60 picture: the rest of the screen is colour 0 (under the mesh and
// credits), and a warp of the unchanged mesh gives the same screen again.
TEST(Bendgrid, SmallPictureAndUnchangedMeshWarp) {
  TempDir dir;
  WritePcx(dir.file("small.pcx"), 100, 60);
  const auto r = RunHeadless("bendgrid", {"small"}, dir,
                             "snap start; wait 2; press right; wait 2; release right; wait 2;"
                             "snap again; key 27");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const Bytes want = Meshed(WithCredits(Shown(100, 60)), *Lattice());
  EXPECT_EQ(Snap(dir, "001-start").idx, want);
  EXPECT_EQ(Snap(dir, "002-again").idx, want);
}

// The name is used as typed with ".pcx" added, also after a ".pcx" of its own.
TEST(Bendgrid, FileNameGetsPcxAdded) {
  const struct {
    std::string arg, file;
    int status;
  } cases[] = {{"Pic", "Pic.pcx", 0}, {"x.pcx", "x.pcx.pcx", 0}, {"x.pcx", "x.pcx", 255},
               {"pic", "PIC.PCX", 255}};
  for (const auto &c : cases) {
    TempDir dir;
    WritePcx(dir.file(c.file), 8, 8);
    const auto r = RunHeadless("bendgrid", {c.arg}, dir, "key 27");
    EXPECT_EQ(r.status, c.status) << c.arg << " with " << c.file << ": " << r.out;
  }
}

TEST(Bendgrid, FailuresBeforeAndAfterTheScreenOpens) {
  TempDir dir;
  WritePcx(dir.file("big.pcx"), 321, 200);
  WritePcx(dir.file("tall.pcx"), 10, 201);
  WritePcx(dir.file("good.pcx"), 40, 30);
  Bytes empty = vyntest::ReadBytes(dir.file("good.pcx"));
  empty[4] = static_cast<std::uint8_t>(empty[8] + 1);  // xmin = xmax + 1: width 0
  vyntest::WriteBytes(dir.file("empty.pcx"), empty);
  Bytes cut = vyntest::ReadBytes(dir.file("good.pcx"));
  cut.erase(cut.begin() + 128 + 300, cut.end() - 769);  // pixel data ends early
  vyntest::WriteBytes(dir.file("cut.pcx"), cut);

  const struct {
    std::string arg, script;
    int status;
    std::string out_has, err;
    bool screen;  ///< the graphics screen was opened
  } cases[] = {
      {"missing", "", 255, " file:  missing.pcx\n", "", false},
      {"big", "", 255, " Opening file big.pcx\n",
       " Picture big.pcx is 321 by 200 pixels: at most 320 by 200 can be warped\n", false},
      {"tall", "", 255, "",
       " Picture tall.pcx is 10 by 201 pixels: at most 320 by 200 can be warped\n", false},
      {"empty", "", 255, "",
       " empty.pcx holds no pixels: width 0, height 30\n VYN_FILE:  main - Memory Allocation Error\n",
       false},
      {"cut", "", 255, " Failure loading file.\n",
       " Unexpected end of file cut.pcx\n VYN_FILE:  vyn_PCX_FileReadNextLine - Read Error\n", true},
      {"good", "fail-open", 1, "Graphics error: no display available\n", "", false},
  };
  for (const auto &c : cases) {
    const auto r = RunHeadless("bendgrid", {c.arg}, dir, c.script);
    EXPECT_EQ(r.status, c.status) << c.arg;
    EXPECT_NE(r.out.find(c.out_has), std::string::npos) << c.arg << ": " << r.out;
    EXPECT_EQ(r.err, c.err) << c.arg;
    EXPECT_EQ(vyntest::FileExists(dir.file("snap/index.txt")), c.screen) << c.arg;
    std::filesystem::remove_all(dir.file("snap"));
  }
}
