// 3D plotting: view set-up, the parallel and perspective projections in 32
// bits, and what the drawing routines put on a (headless) screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "poly_reference.h"
#include "vyn_3d.h"
#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_math.h"
#include "vyn_platform.h"

namespace {

// A 640 x 480 screen, parallel projection as the programs use it.
class Screen3D : public ::testing::Test {
 protected:
  void SetUp() override {
    vyn_HeadlessReset("", "");
    Set_Graphics_Mode(640, 480);
    Init_Perspective(0, 0, 0, 500, 500);
  }
  void TearDown() override { vyn_HeadlessReset("", ""); }

  static std::vector<std::uint8_t> Pixels() {
    const std::uint8_t *s = vyn_GfxScreen();
    return std::vector<std::uint8_t>(s, s + 640 * 480);
  }
  static void Clear() {
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) vyn_GfxPutPixel(x, y, 0);
  }
  static std::uint8_t At(int x, int y) { return vyn_GfxScreen()[y * 640 + x]; }
};

std::pair<int, int> Map(float X, float Y, float Z) {
  std::int32_t xs = 0, ys = 0;
  Map_Coordinates(X, Y, Z, &xs, &ys);
  return {xs, ys};
}

// The layer's own line between the projections of two points.
void RefLine(const Vector3 &a, const Vector3 &b) {
  const auto p = Map(a.x, a.y, a.z), q = Map(b.x, b.y, b.z);
  vyn_GfxLine(p.first, p.second, q.first, q.second);
}

}  // namespace

TEST(View, InitPlotting) {
  Init_Plotting(-35, 45);
  EXPECT_EQ(Angl, -35);
  EXPECT_EQ(Tilt, 45);
  EXPECT_NEAR(View_Vector.x, 0.4056, 1e-4);
  EXPECT_NEAR(View_Vector.y, -0.5792, 1e-4);
  EXPECT_NEAR(View_Vector.z, 0.7071, 1e-4);
  EXPECT_EQ(CosA, static_cast<float>(std::cos(-35 * 0.0174532925199433)));
  EXPECT_EQ(SinASinB, static_cast<float>(static_cast<double>(SinA) * SinB));
  Init_Plotting(0, 90);
  EXPECT_EQ(View_Vector.x, 0.0f);
  EXPECT_NEAR(View_Vector.y, 0.0f, 1e-7);
  EXPECT_EQ(View_Vector.z, 1.0f);
  // The projection uses the exact angles, the view direction whole degrees.
  Init_Plotting(30.7f, 45.2f);
  EXPECT_EQ(Angl, 30);
  EXPECT_EQ(Tilt, 45);
  EXPECT_EQ(CosA, static_cast<float>(std::cos(30.7f * 0.0174532925199433)));
  const Vector3 v = View_Vector;
  Init_Plotting(30, 45);
  EXPECT_EQ(View_Vector.x, v.x);
  EXPECT_EQ(View_Vector.y, v.y);
  EXPECT_EQ(View_Vector.z, v.z);
  Init_Plotting(-10.5f, 0);
  EXPECT_EQ(Angl, -10);
}

TEST(View, ParallelProjection) {
  CentreX = 320;
  CentreY = 240;
  Asp = 1.0f;
  Init_Perspective(0, 0, 0, 500, 500);
  Init_Plotting(0, 90);  // seen from above: (X, Y) straight onto the screen
  const struct {
    float X, Y, Z;
    int xs, ys;
  } top[] = {{0, 0, 0, 320, 240},     {10, 20, 0, 330, 220}, {10, 20, 999, 330, 220},
             {-0.5f, 0, 0, 320, 240}, {-1.5f, 0, 0, 319, 240},
             // a negative whole number rounds up by one: Round(-2) = -1
             {-2, 0, 0, 319, 240},    {0, 2, 0, 320, 238}, {0, -2, 0, 320, 241}};
  for (const auto &c : top) {
    const auto p = Map(c.X, c.Y, c.Z);
    EXPECT_EQ(p.first, c.xs) << c.X << "," << c.Y << "," << c.Z;
    EXPECT_EQ(p.second, c.ys) << c.X << "," << c.Y << "," << c.Z;
  }
  Init_Plotting(0, 0);  // seen from the side: Z is up
  EXPECT_EQ(Map(10, 50, 20), std::make_pair(330, 220));
}

// Far-off vertices keep their 32-bit position instead of wrapping back onto
// the screen.
TEST(View, FarOffPositionsDoNotWrap) {
  CentreX = 320;
  CentreY = 240;
  Asp = 1.0f;
  Init_Perspective(0, 0, 0, 500, 500);
  Init_Plotting(0, 90);
  EXPECT_EQ(Map(65536 + 10, 0, 0).first, 320 + 65546);
  EXPECT_EQ(Map(-70000, 0, 0).first, 320 - 69999);
  EXPECT_EQ(Map(1e30f, 0, 0).first, 320 + (1 << 30));
  EXPECT_EQ(Map(0, -1e30f, 0).second, 240 + (1 << 30));
}

TEST(View, PerspectiveProjection) {
  CentreX = 320;
  CentreY = 240;
  Asp = 1.0f;
  Init_Plotting(0, 90);
  Init_Perspective(1, 0, 0, 500, 500);
  // Distance Mz - Z sin B = 500 - 0 at Z = 0: scale 500/500.
  EXPECT_EQ(Map(100, 50, 0), std::make_pair(420, 190));
  // Z = 250 halves the distance and doubles the offset.
  EXPECT_EQ(Map(100, 50, 250), std::make_pair(520, 140));
  // A point in the viewer's plane (distance 0) lands far off screen, defined.
  const auto p = Map(100, 50, 500);
  EXPECT_TRUE(std::abs(p.first) > 100000 && std::abs(p.second) > 100000);
  const auto o = Map(0, 0, 500);  // 0 * infinity: NaN, saturated off screen
  EXPECT_TRUE(std::abs(o.first) > 100000);
  Init_Perspective(0, 0, 0, 500, 500);
}

TEST_F(Screen3D, OpenTriangleIsTwoSegments) {
  Init_Plotting(0, 90);
  const Vector3 a = {-100, 50, 0}, b = {80, 90, 0}, c = {20, -120, 0};
  Draw_Triangle_3D(&a, &b, &c, 77);
  const auto drawn = Pixels();
  Clear();
  vyn_GfxSetColor(77);
  RefLine(a, b);
  RefLine(b, c);  // c back to a is not drawn
  EXPECT_EQ(drawn, Pixels());
}

TEST_F(Screen3D, OpenQuadrilateralIsThreeSegments) {
  Init_Plotting(0, 90);
  const Vector3 a = {-100, 50, 0}, b = {80, 90, 0}, c = {20, -120, 0}, d = {-50, -60, 0};
  Draw_Quadrilateral_3D(&a, &b, &c, &d, 9);
  const auto drawn = Pixels();
  Clear();
  vyn_GfxSetColor(9);
  RefLine(a, b);
  RefLine(b, c);
  RefLine(c, d);
  EXPECT_EQ(drawn, Pixels());
}

TEST_F(Screen3D, FilledTriangleInsideInFillEdgesInEdgeColour) {
  Init_Plotting(0, 90);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) vyn_GfxPutPixel(x, y, 7);
  const Vector3 a = {-100, 50, 0}, b = {80, 90, 0}, c = {20, -120, 0};
  Draw_Filled_Triangle_3D(&a, &b, &c, 0, 40);
  const auto drawn = Pixels();
  Clear();
  vyn_GfxSetColor(1);
  RefLine(a, b);
  RefLine(b, c);
  RefLine(c, a);
  const auto edges = Pixels();
  for (std::size_t i = 0; i < edges.size(); ++i) {
    if (edges[i]) {
      ASSERT_EQ(drawn[i], 40) << "edge pixel " << i % 640 << "," << i / 640;
    }
  }
  EXPECT_EQ(drawn[240 * 640 + 320], 0);  // inside
  EXPECT_EQ(drawn[20 * 640 + 20], 7);    // outside untouched
}

// Seen from above, (X, Y, 0) lands on (320 + X, 240 - Y) for whole X, Y >= 0.
// The four corners in the order given: the inside in the fill colour, the
// closed outline a-b-c-d-a in the edge colour over it, the rest untouched.
TEST_F(Screen3D, FilledQuadrilateralIsTheFourCornersInOrder) {
  Init_Plotting(0, 90);
  const Vector3 a = {10, 200, 0}, b = {200, 150, 0}, c = {160, 10, 0}, d = {30, 60, 0};
  const std::vector<std::pair<long long, long long>> screen = {
      {330, 40}, {520, 90}, {480, 230}, {350, 180}};
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) vyn_GfxPutPixel(x, y, 7);
  Draw_Filled_Quadrilateral_3D(&a, &b, &c, &d, 12, 40);
  const auto drawn = Pixels();
  Clear();
  vyn_GfxSetColor(1);
  for (std::size_t i = 0; i < 4; ++i) {
    const auto &p = screen[i], &q = screen[(i + 1) % 4];
    vyn_GfxLine(static_cast<int>(p.first), static_cast<int>(p.second), static_cast<int>(q.first),
                static_cast<int>(q.second));
  }
  const auto edges = Pixels();
  const auto inside = vyntest::PolygonInterior(screen, 640, 480);
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    const int want = edges[i] ? 40 : inside[i] ? 12 : 7;
    ASSERT_EQ(drawn[i], want) << "pixel " << i % 640 << "," << i / 640;
  }
}

TEST_F(Screen3D, PointsAndFarOffLines) {
  Init_Plotting(0, 90);
  Cartesian_Plot_3D(10, 20, 5, 99);
  EXPECT_EQ(At(330, 220), 99);
  Cartesian_Plot_3D(65536 + 10, 20, 5, 98);  // would wrap onto (330, 220) in 16 bits
  EXPECT_EQ(At(330, 220), 99);
  Cylindrical_Plot_3D(100, 90, 0, 97);  // (0, 100): one row above the centre... 100 rows
  EXPECT_EQ(At(320, 140), 97);
  Spherical_Plot_3D(50, 90, 0, 96);  // (50, 0, 0)
  EXPECT_EQ(At(370, 240), 96);
  // A line to a far-off end is cut to the screen, pixels as the layer draws them.
  const Vector3 p = {-40.7f, 0, 0}, q = {100000, 0, 0};
  Draw_Line_3D(&p, &q, 5);
  EXPECT_EQ(At(280, 240), 5);
  EXPECT_EQ(At(639, 240), 5);
  EXPECT_EQ(At(279, 240), 0);
  // Wholly off screen (in 32 bits; in 16 bits it would wrap onto the screen).
  const Vector3 r = {65536, 10, 0}, t = {65536 + 200, 10, 0};
  Draw_Line_3D(&r, &t, 6);
  EXPECT_EQ(At(320, 230), 0);
}

TEST_F(Screen3D, PaletteChartUsesTheColourNumbering) {
  Init_Plotting(0, 90);
  Put_Axis_And_Palette(0);
  Axis_And_Palette();
  EXPECT_EQ(At(10, 760 % 480), 0);
  Put_Axis_And_Palette(5);
  EXPECT_EQ(Draw_Axis_And_Palette, 1);
  Axis_And_Palette();
  // 640 x 480: sx = 2, sy = 2; colour c at intensity n is a 8 x 8 block at
  // x = 10c, y from 380 - 10n downward; index 36(c - 1) + n.
  EXPECT_EQ(At(10, 380), 0);        // c 1, n 0
  EXPECT_EQ(At(10 * 7 + 7, 380 - 350), 251);  // c 7, n 35
  EXPECT_EQ(At(20, 380 - 10 * 3), 36 + 3);
  // The axes in the brightest ramp entries, tips in gray.
  EXPECT_EQ(At(320 - 150, 240), 35);
  EXPECT_EQ(At(320 + 200, 240), 251);
}
