// BENDGRID's mesh editor driven by scripts on the headless screen: the
// lattice, the XOR mesh, dragging a point, the nearest-point choice and its
// ties, snapping, the 20 ms wait of every resting poll, the remembered last
// position, failed curves, and how a pass ends (right button, key).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bendgrid_edit.h"
#include "mesh_reference.h"
#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_maus.h"
#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace {

typedef std::vector<std::uint8_t> Bytes;
using vyntest::Meshed;

std::uint8_t Pattern(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 13) % 251); }

class Editor : public ::testing::Test {
 protected:
  void SetUp() override {
    spline_edit_ForgetLast();
    image = std::make_unique<WarpImage>();
    image->width = 320;
    image->height = 200;
    grid = std::make_unique<ControlGrid>();
    grid->nx = BENDGRID_NX;
    grid->ny = BENDGRID_NY;
    grid_control_points(grid.get(), image.get());
    lattice = *grid;
  }
  void TearDown() override { vyn_HeadlessReset("", ""); }

  /// A fresh 320 x 200 screen holding the pattern, with the script as input.
  void Start(const std::string &script) {
    vyn_HeadlessReset(script, "");
    Set_Graphics_Mode(320, 200);
    Repaint();
  }
  void Repaint() {
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) Plot(x, y, Pattern(x, y));
  }
  static Bytes Base() {
    Bytes b(320 * 200);
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) b[y * 320 + x] = Pattern(x, y);
    return b;
  }
  static Bytes Screen() { return Bytes(vyn_GfxScreen(), vyn_GfxScreen() + 320 * 200); }
  static std::uint8_t At(int x, int y) { return vyn_GfxScreen()[y * 320 + x]; }
  static void Pointer(int *x, int *y) {
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    set_mouse(&ax, &bx, &cx, &dx);
    *x = cx / 2;
    *y = dx;
  }
  std::int16_t Edit() { return spline_edit_control_points(grid.get(), image.get()); }
  int PointsMoved() const {
    int n = 0;
    for (int i = 0; i < BENDGRID_NX; ++i)
      for (int j = 0; j < BENDGRID_NY; ++j)
        n += grid->dst[i][j].x != lattice.dst[i][j].x || grid->dst[i][j].y != lattice.dst[i][j].y;
    return n;
  }

  std::unique_ptr<WarpImage> image;
  std::unique_ptr<ControlGrid> grid;
  ControlGrid lattice;
};

}  // namespace

TEST_F(Editor, LatticeOverTheScreen) {
  const int xs[] = {0, 45, 91, 136, 182, 227, 273, 319}, ys[] = {0, 49, 99, 149, 199};
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 5; ++j) {
      EXPECT_EQ(grid->src[i][j].x, xs[i]);
      EXPECT_EQ(grid->src[i][j].y, ys[j]);
      EXPECT_EQ(grid->dst[i][j].x, xs[i]);
      EXPECT_EQ(grid->dst[i][j].y, ys[j]);
    }
}

// The unchanged mesh is the lattice's straight lines inverted; where a
// column and a row cross, the picture shows.  A key ends the pass at once,
// unread, with the cursor still shown.
TEST_F(Editor, MeshIsInvertedAndAKeyEndsThePass) {
  Start("key 32");
  EXPECT_EQ(Edit(), 1);
  const Bytes base = Base();
  const int xs[] = {0, 45, 91, 136, 182, 227, 273, 319}, ys[] = {0, 49, 99, 149, 199};
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      int on = 0;
      for (int c : xs) on += c == x;
      for (int r : ys) on += r == y;
      ASSERT_EQ(At(x, y), on == 1 ? base[y * 320 + x] ^ 255 : base[y * 320 + x]) << x << "," << y;
    }
  EXPECT_EQ(vynplat::S().mouse.counter, 0);
  EXPECT_EQ(vyn_KeyGet(), 32);
  EXPECT_EQ(PointsMoved(), 0);
}

// Press near (91, 49), drag to (130, 80), release, right button: that point
// alone moves, its two curves follow, and the pass ends with the cursor hidden.
TEST_F(Editor, DragMovesOnePointAndItsCurves) {
  Start("mouse 100 50; press left; wait 3; mouse 130 80; wait 3; release left; wait 2;"
        "mouse 10 10; wait 2; press right; wait 2");
  EXPECT_EQ(Edit(), 0);
  EXPECT_EQ(grid->dst[2][1].x, 130);
  EXPECT_EQ(grid->dst[2][1].y, 80);
  EXPECT_EQ(PointsMoved(), 1);
  EXPECT_EQ(Screen(), Meshed(Base(), *grid));
  EXPECT_EQ(vynplat::S().mouse.counter, -1);
}

// A press far from every point takes the nearest inner one and puts the
// pointer on it; the border points never move.
TEST_F(Editor, PressSnapsToTheNearestInnerPoint) {
  Start("mouse 0 0; press left; wait 4; key 27");
  EXPECT_EQ(Edit(), 1);
  int x = 0, y = 0;
  Pointer(&x, &y);
  EXPECT_EQ(x, 45);
  EXPECT_EQ(y, 49);
  EXPECT_EQ(PointsMoved(), 0);
  Start("mouse 0 0; press left; wait 2; mouse 3 2; wait 4; key 27");
  EXPECT_EQ(Edit(), 1);
  EXPECT_EQ(grid->dst[1][1].x, 3);
  EXPECT_EQ(grid->dst[1][1].y, 2);
  EXPECT_EQ(grid->dst[0][0].x, 0);
  EXPECT_EQ(grid->dst[0][0].y, 0);
  EXPECT_EQ(PointsMoved(), 1);
}

// Distances are truncated roots: on equal distances the lower mesh column
// wins, then the lower mesh row, even where the later point is nearer by a
// fraction of a pixel.
TEST_F(Editor, NearestPointTies) {
  const struct {
    int px, py, x, y;
    const char *why;
  } cases[] = {
      {68, 49, 45, 49, "columns 45 and 91 at 23"},
      {45, 74, 45, 49, "rows 49 and 99 at 25"},
      {114, 12, 91, 49, "43.57 and 43.05 both truncate to 43"},
      {115, 12, 136, 49, "44.1 against 42.5"},
      {300, 190, 273, 149, "bottom right"},
  };
  for (const auto &c : cases) {
    Start("mouse " + std::to_string(c.px) + " " + std::to_string(c.py) +
          "; press left; wait 2; key 27");
    EXPECT_EQ(Edit(), 1);
    int x = 0, y = 0;
    Pointer(&x, &y);
    EXPECT_EQ(x, c.x) << c.why;
    EXPECT_EQ(y, c.y) << c.why;
  }
}

// With the pointer resting on the position last applied, every poll waits
// 20 ms and nothing moves.  The script's steps are one per input call: poll 1
// reads the pointer and takes the press during its key test; poll 2 selects
// and moves (91, 49) onto itself; polls 3 to 11 each read the mouse, test for
// a key and wait, three calls of the 30-call wait apiece; poll 12 meets the key.
TEST_F(Editor, EveryRestingPollWaits20ms) {
  Start("mouse 100 50; press left; wait 30; key 27");
  EXPECT_EQ(Edit(), 1);
  EXPECT_EQ(vyn_HeadlessClock(), 9u * BENDGRID_REST_MS);
  EXPECT_EQ(Screen(), Meshed(Base(), *grid));
  EXPECT_EQ(PointsMoved(), 0);
}

// The last position applied survives the pass: a later press that snaps
// onto it rests from its first poll (three waits), where any other press
// moves first and rests one poll later (two waits).
TEST_F(Editor, SnappingOntoTheLastPositionRedrawsNothing) {
  Start(
      "mouse 91 49; press left; wait 2; mouse 130 80; wait 3; release left; wait 2; press right; "
      "wait 2");
  ASSERT_EQ(Edit(), 0);
  Start("mouse 131 81; press left; wait 9; key 27");
  EXPECT_EQ(Edit(), 1);
  EXPECT_EQ(vyn_HeadlessClock(), 3u * BENDGRID_REST_MS);
  EXPECT_EQ(Screen(), Meshed(Base(), *grid));
  Start("mouse 140 110; press left; wait 9; key 27");
  EXPECT_EQ(Edit(), 1);
  EXPECT_EQ(vyn_HeadlessClock(), 2u * BENDGRID_REST_MS);
}

// Dragging (91, 49) onto y 99, the y of the next point of its mesh column,
// makes the column's spline fail: the old curve is erased and none drawn.
// Moving on to y 90 draws it again.
TEST_F(Editor, FailedCurveDrawsNothing) {
  Start("mouse 91 49; press left; wait 2; mouse 91 99; wait 4; key 27");
  EXPECT_EQ(Edit(), 1);
  EXPECT_EQ(grid->dst[2][1].y, 99);
  const Bytes base = Base();
  for (int y = 150; y < 199; ++y) EXPECT_EQ(At(91, y), base[y * 320 + 91]) << y;
  EXPECT_EQ(Screen(), Meshed(base, *grid));
  Start("mouse 91 99; press left; wait 2; mouse 91 90; wait 4; key 27");
  EXPECT_EQ(Edit(), 1);
  EXPECT_EQ(grid->dst[2][1].y, 90);
  EXPECT_EQ(Screen(), Meshed(base, *grid));
  EXPECT_EQ(At(91, 170), base[170 * 320 + 91] ^ 255);
}

TEST(BendgridPalette, GreyPaletteLeavesTheLastEntry) {
  RGBPalette p;
  for (auto &e : p.rgb) e[0] = e[1] = e[2] = 7;
  Grey_Palette(&p);
  EXPECT_EQ(p.rgb[0][0], 0);
  EXPECT_EQ(p.rgb[254][1], 254);
  EXPECT_EQ(p.rgb[255][2], 7);
}
