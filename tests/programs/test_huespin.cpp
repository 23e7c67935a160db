// HUESPIN through its headless variant: the screen against a plain drawing
// (centring, cropping, v >> 2, the framed bar) in both screen modes, the
// palette after every key step, the speaker log, and the failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "headless_run.h"
#include "testsupport.h"
#include "vyn_pcx.h"

using vyntest::ReadBytes;
using vyntest::RunHeadless;
using vyntest::Snapshot;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

using Index = std::function<std::uint8_t(int x, int y)>;

const char kUsage[] =
    "\n"
    "Usage:  HUESPIN <file_root>\n"
    "\n"
    "    file root => file name with no extension.\n"
    "    (e.g. HUESPIN afile)\n"
    "\n"
    "    use horizontal cursor keys to cycle palette\n"
    "    use ESCAPE or spacebar to exit\n"
    "\n"
    "    assumes that the PCX file has a monotonically-\n"
    "         increasing 64-gray-scale palette\n"
    "\n";

// Writes a PCX picture through the toolkit's writer.  Its palette is a
// colour ramp, not gray: the program must ignore it.
void WritePcx(const std::string &path, int w, int h, const Index &index) {
  vyn_PCX_File *f = vyn_PCX_FileOpen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  f->isizex = static_cast<std::uint16_t>(w);
  f->isizey = static_cast<std::uint16_t>(h);
  f->palette = static_cast<vyn_PCX_PaletteValue *>(std::calloc(256, sizeof(vyn_PCX_PaletteValue)));
  for (int i = 0; i < 256; ++i)
    f->palette[i] = {{static_cast<vyn_Byte>(255 - i), static_cast<vyn_Byte>(i), 40}};
  f->ipalette_size = 256;
  std::vector<vyn_PCX_PixelValue> line(w);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) line[x] = index(x, y);
    vyn_PCX_FileWriteNextLine8(f, line.data());
  }
  ASSERT_EQ(vyn_PCX_FileClose(f), VYN_FILE_ERROR_SUCCESS);
}

std::uint8_t Pattern(int x, int y) { return static_cast<std::uint8_t>(x * 7 + y * 13 + x * y); }

// The screen the program must show: the picture centred (halves truncated),
// cut at the edges, in colours v >> 2; then the frame in colour 1 and the
// 64 colours of the bar at the bottom centre.
std::vector<std::uint8_t> Expected(int sw, int sh, int w, int h, const Index &index) {
  std::vector<std::uint8_t> s(static_cast<std::size_t>(sw) * sh, 0);
  auto put = [&](int x, int y, int c) {
    if (x >= 0 && x < sw && y >= 0 && y < sh) s[static_cast<std::size_t>(y) * sw + x] = static_cast<std::uint8_t>(c);
  };
  const int ox = sw / 2 - w / 2, oy = sh / 2 - h / 2;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(x + ox, y + oy, index(x, y) >> 2);
  const int c = sw / 2;
  for (int x = c - 33; x <= c + 32; ++x) {
    put(x, sh - 1, 1);
    put(x, sh - 9, 1);
  }
  for (int y = sh - 9; y <= sh - 1; ++y) {
    put(c - 33, y, 1);
    put(c + 32, y, 1);
  }
  for (int i = 0; i < 64; ++i)
    for (int y = sh - 8; y <= sh - 2; ++y) put(c - 32 + i, y, i);
  return s;
}

// Entries 1..63 gray (offset + i) mod 64; entry 0 and 64..255 black.
std::vector<std::uint8_t> Ramp(int offset) {
  std::vector<std::uint8_t> pal(768, 0);
  for (int i = 1; i < 64; ++i)
    for (int b = 0; b < 3; ++b) pal[3 * i + b] = static_cast<std::uint8_t>(((offset + i) % 64 + 64) % 64);
  return pal;
}

std::string SpeakerLog(int steps) {
  std::string log;
  for (int k = 0; k < steps; ++k)
    log += std::to_string(2 * k) + " sound 2000\n" + std::to_string(2 * k + 2) + " nosound\n";
  return log;
}

std::string Slurp(const std::string &path) {
  const auto bytes = ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// Centring and cropping in both modes: widths up to 640 take the 640 x 480
// screen, wider ones the 1024 x 768 screen; the height does not choose.
TEST(Huespin, PictureCentredAndCut) {
  const struct {
    int w, h, sw, sh;
  } cases[] = {
      {5, 3, 640, 480},     {640, 480, 640, 480}, {641, 2, 1024, 768}, {301, 600, 640, 480},
      {700, 801, 1024, 768}, {2001, 3, 1024, 768}, {1, 1, 640, 480},
  };
  for (const auto &c : cases) {
    TempDir dir;
    WritePcx(dir.file("pic.pcx"), c.w, c.h, Pattern);
    const auto r = RunHeadless("huespin", {"pic"}, dir, "wait 1 snap shown esc");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    Snapshot s;
    ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-shown", &s)) << c.w << "x" << c.h;
    ASSERT_EQ(s.width, c.sw) << c.w << "x" << c.h;
    ASSERT_EQ(s.height, c.sh);
    EXPECT_TRUE(s.idx == Expected(c.sw, c.sh, c.w, c.h, Pattern)) << c.w << "x" << c.h;
    EXPECT_TRUE(s.pal == Ramp(0)) << c.w << "x" << c.h;
  }
}

// Values 0..3 show in colour 0 and 252..255 in colour 63, whatever the
// file's palette says.
TEST(Huespin, ValueShiftedRightByTwo) {
  TempDir dir;
  WritePcx(dir.file("v.pcx"), 256, 1, [](int x, int) { return static_cast<std::uint8_t>(x); });
  const auto r = RunHeadless("huespin", {"v"}, dir, "wait 1 snap shown");
  EXPECT_EQ(r.status, 0) << r.err;
  Snapshot s;
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-shown", &s));
  for (int v = 0; v < 256; ++v) EXPECT_EQ(s.at(320 - 128 + v, 240), v / 4) << v;
}

// Every key of the table, the palette after each and the speaker log: one
// click per step, the first (unrotated) one included; other keys do nothing.
TEST(Huespin, KeysRotateTheRamp) {
  const struct {
    const char *key;
    int step;
  } keys[] = {
      {"right", 1}, {"right", 1}, {"left", -1}, {"char K", -1}, {"char K", -1}, {"char K", -1},
      {"char M", 1}, {"char 4", -1}, {"char 6", 1}, {"char a", 0}, {"up", 0}, {"ext 72", 0},
      {"key 13", 0}, {"ext 77", 1}, {"ext 75", -1}, {"key 75", -1},
  };
  TempDir dir;
  WritePcx(dir.file("k.pcx"), 9, 4, Pattern);
  std::string script = "wait 1 snap s0\n";
  for (std::size_t i = 0; i < std::size(keys); ++i)
    script += std::string(keys[i].key) + " wait 1 snap s" + std::to_string(i + 1) + "\n";
  script += "space right\n";  // space ends: the last right is never read
  const auto r = RunHeadless("huespin", {"k"}, dir, script);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  int offset = 0, steps = 1;
  for (std::size_t i = 0; i <= std::size(keys); ++i) {
    if (i > 0) {
      offset += keys[i - 1].step;
      steps += keys[i - 1].step != 0;
    }
    Snapshot s;
    char name[16];
    std::snprintf(name, sizeof name, "%03zu-s%zu", i + 1, i);
    ASSERT_TRUE(vyntest::ReadSnapshot(dir, name, &s)) << name;
    EXPECT_TRUE(s.pal == Ramp(offset)) << "after " << i << " keys, offset " << offset;
    EXPECT_TRUE(s.idx == Expected(640, 480, 9, 4, Pattern)) << name;  // only colours change
  }
  EXPECT_EQ(Slurp(dir.file("snap/speaker.txt")), SpeakerLog(steps));
  // The screen leaves through the ordinary close, after the last snapshot.
  Snapshot closed;
  EXPECT_TRUE(vyntest::ReadSnapshot(dir, "018-close", &closed));
}

// One left step from the start makes colour 1 black and colour 63 gray 62;
// 64 steps one way bring the ramp back; Escape and the end of the script end
// the program like space.
TEST(Huespin, RampWrapsAround) {
  TempDir dir;
  WritePcx(dir.file("w.pcx"), 3, 3, Pattern);
  std::string script = "left wait 1 snap one_left\n";
  for (int i = 0; i < 65; ++i) script += "right\n";
  script += "wait 1 snap back esc right";
  auto r = RunHeadless("huespin", {"w"}, dir, script);
  ASSERT_EQ(r.status, 0) << r.err;
  Snapshot s;
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-one_left", &s));
  EXPECT_EQ(s.pal[3 * 1], 0);
  EXPECT_EQ(s.pal[3 * 63], 62);
  EXPECT_TRUE(s.pal == Ramp(-1));
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "002-back", &s));
  EXPECT_TRUE(s.pal == Ramp(0));
  EXPECT_EQ(Slurp(dir.file("snap/speaker.txt")), SpeakerLog(67));

  TempDir dir2;
  WritePcx(dir2.file("w.pcx"), 3, 3, Pattern);
  r = RunHeadless("huespin", {"w"}, dir2, "right right");  // then the script is used up
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(Slurp(dir2.file("snap/speaker.txt")), SpeakerLog(3));
}

// The name is the argument plus ".pcx" with its case kept, and the console
// shows the PCX module's opening lines only.
TEST(Huespin, FileNameAndConsole) {
  TempDir dir;
  WritePcx(dir.file("Pic.pcx"), 2, 2, Pattern);
  auto r = RunHeadless("huespin", {"Pic"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, " Opening file Pic.pcx\n     isize 2 by 2\n");
  for (const char *wrong : {"pic", "Pic.pcx", "PIC"}) {
    r = RunHeadless("huespin", {wrong}, dir);
    EXPECT_EQ(r.status, 255) << wrong;
    EXPECT_NE(r.out.find(" file:  " + std::string(wrong) + ".pcx\n"), std::string::npos) << r.out;
  }
}

TEST(Huespin, Usage) {
  TempDir dir;
  vyntest::ExpectUsage(vyntest::Bin("huespin-headless"), {{}, {"a", "b"}, {"a", "b", "c"}}, kUsage,
                       dir.path());
}

// A file that cannot be opened or whose header cannot be read is refused
// before the screen opens: no snapshot, no click.
TEST(Huespin, RefusedBeforeTheScreen) {
  TempDir dir;
  WriteBytes(dir.file("junk.pcx"), std::vector<std::uint8_t>(300, 7));
  WriteBytes(dir.file("short.pcx"), {10, 5, 1, 8});
  for (const char *name : {"nothere", "junk", "short"}) {
    const auto r = RunHeadless("huespin", {name}, dir);
    EXPECT_EQ(r.status, 255) << name;
    EXPECT_FALSE(vyntest::FileExists(dir.file("snap/index.txt"))) << name;
    EXPECT_FALSE(vyntest::FileExists(dir.file("snap/speaker.txt"))) << name;
  }
}

// A picture with a side of 0 takes the line-buffer failure path after the
// screen has opened (and clicked), leaving it on.
TEST(Huespin, EmptySideIsAMemoryFailure) {
  for (const auto &size : {std::make_pair(0, 3), std::make_pair(4, 0)}) {
    TempDir dir;
    WritePcx(dir.file("e.pcx"), size.first, size.second, Pattern);
    const auto r = RunHeadless("huespin", {"e"}, dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, " e.pcx holds no pixels: width " + std::to_string(size.first) + ", height " +
                         std::to_string(size.second) + "\n VYN_FILE:  main - Memory Allocation Error\n");
    Snapshot s;
    EXPECT_TRUE(vyntest::ReadSnapshot(dir, "001-exit", &s));
    EXPECT_EQ(Slurp(dir.file("snap/speaker.txt")), SpeakerLog(1));
  }
}

// Line data that ends early: text mode first, then the messages.
TEST(Huespin, ShortLineData) {
  TempDir dir;
  WritePcx(dir.file("t.pcx"), 40, 30, Pattern);
  auto bytes = ReadBytes(dir.file("t.pcx"));
  // Keep the header, a few lines and the palette block.
  std::vector<std::uint8_t> cut(128 + 200 + 769);
  std::copy(bytes.begin(), bytes.begin() + 128 + 200, cut.begin());
  std::copy(bytes.end() - 769, bytes.end(), cut.begin() + 128 + 200);
  WriteBytes(dir.file("t.pcx"), cut);
  const auto r = RunHeadless("huespin", {"t"}, dir, "right");
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Failure loading file.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, " Unexpected end of file t.pcx\n VYN_FILE:  vyn_PCX_FileReadNextLine - Read Error\n");
  EXPECT_EQ(Slurp(dir.file("snap/index.txt")), "001-close 640 480\n");
}

TEST(Huespin, GraphicsFailure) {
  TempDir dir;
  WritePcx(dir.file("g.pcx"), 2, 2, Pattern);
  const auto r = RunHeadless("huespin", {"g"}, dir, "fail-open");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Graphics error: "), std::string::npos) << r.out;
}
