// The display layer's screen: opening and closing, bounded pixels, lines with
// clipping, XOR, polygons, text, the palette and its display scale.  Runs on
// the headless backend.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "poly_reference.h"
#include "vyn_headless.h"
#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace {

// Draws on the headless screen and reads it back as raw bytes, as the set of points holding one
// colour, or as the picture composed through the palette. Lines are compared with a slow reference
// that walks the longer axis, other shapes with sets and conditions worked out in the test. The
// mode to open travels through a global that the driver callback returns, so it must be set before
// an open that detects. Colour, fill style and write mode persist between calls, and tests rely on
// them surviving a cleared screen.
int g_mode = 2;
// The callback takes no argument, hence the global. A negative answer means no hardware; 5 or more
// is reported as a bad mode.
int Detect() { return g_mode; }

using PixelSet = std::set<std::pair<int, int>>;

class Screen : public ::testing::Test {
 protected:
  // The display scale survives closing and reopening, so it has to be set here or one test's
  // choice would reach the next.
  void SetUp() override {
    vyn_HeadlessReset("", "");
    vyn_GfxSetDisplayScale(VYN_GFX_SCALE_8BIT);
  }
  void TearDown() override { vyn_HeadlessReset("", ""); }

  // m starts at -1 so that the last assertion proves the open wrote the detected mode back. A
  // failed ASSERT here leaves only this helper; the calling test goes on.
  static void Open(int mode) {
    g_mode = mode;
    vyn_GfxInstallDriver("SVGA256", Detect);
    int driver = VYN_GFX_DETECT, m = -1;
    vyn_GfxOpen(&driver, &m, "");
    ASSERT_EQ(vyn_GfxResult(), VYN_GFX_OK);
    ASSERT_EQ(m, mode);
  }
  // The library gives the last column, not the width. With no screen open that is -1, which makes
  // the width 0.
  static int W() { return vyn_GfxMaxX() + 1; }
  static int H() { return vyn_GfxMaxY() + 1; }
  // A copy, so it keeps its content while drawing goes on. Rows follow each other without gaps:
  // (x, y) is at y * W() + x. The screen must be open, as the pointer is null otherwise.
  static std::vector<std::uint8_t> Pixels() {
    return std::vector<std::uint8_t>(vyn_GfxScreen(), vyn_GfxScreen() + W() * H());
  }
  static PixelSet Set(std::uint8_t colour) {
    PixelSet s;
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x)
        if (vyn_GfxGetPixel(x, y) == colour) s.insert({x, y});
    return s;
  }
  // Goes through single pixels because they copy even in XOR mode, and because colour, fill style
  // and write mode stay as they were.
  static void Clear() {
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x) vyn_GfxPutPixel(x, y, 0);
  }
};

// Reference line: at each step along the longer axis, the nearest pixel
// (halves rounding up), counted from the end with the smaller coordinate on
// that axis; only on-screen pixels kept.
PixelSet RefLine(long long x1, long long y1, long long x2, long long y2, int w, int h) {
  PixelSet s;
  // long long keeps the differences from overflowing for any pair of int coordinates.
  const long long dx = x2 - x1, dy = y2 - y1;
  auto keep = [&](long long x, long long y) {
    if (x >= 0 && y >= 0 && x < w && y < h) s.insert({static_cast<int>(x), static_cast<int>(y)});
  };
  if (dx == 0 && dy == 0) {
    keep(x1, y1);
  } else if (std::llabs(dx) >= std::llabs(dy)) {
    // The loop counts t up from 0, so a negative dx would draw nothing. Swapping the ends makes it
    // positive, and the recursion stops after one step.
    if (dx < 0) return RefLine(x2, y2, x1, y1, w, h);
    // For (0, 0) to (4, 2), t = 1 gives floor(0.5 + 0.5) = 1 and t = 3 gives floor(1.5 + 0.5) = 2.
    // Both ends are included. Off-screen steps are walked too, so this suits moderate coordinates
    // only.
    for (long long t = 0; t <= dx; ++t)
      keep(x1 + t, y1 + static_cast<long long>(std::floor(static_cast<double>(t) * dy / dx + 0.5)));
  } else {
    // Reached only when the line is steeper than 45 degrees; equal distances take the branch
    // above.
    if (dy < 0) return RefLine(x2, y2, x1, y1, w, h);
    for (long long t = 0; t <= dy; ++t)
      keep(x1 + static_cast<long long>(std::floor(static_cast<double>(t) * dx / dy + 0.5)), y1 + t);
  }
  return s;
}

TEST_F(Screen, ModesOpenAtTheirSizesWithTheDocumentedStartState) {
  for (int mode = 0; mode < VYN_GFX_MODE_COUNT; ++mode) {
    Open(mode);
    EXPECT_EQ(W(), vyn_GfxModeWidth(mode));
    EXPECT_EQ(H(), vyn_GfxModeHeight(mode));
    EXPECT_EQ(vyn_GfxGetColor(), 255);
    // Starts non-zero so that the zeros below must come from the call.
    std::uint8_t rgb[3] = {9, 9, 9};
    vyn_GfxGetRgbPalette(255, rgb);
    // Entry 255 is black although it is also the starting colour, so drawing shows nothing until
    // the palette is set. The sum is zero only if all three bytes are.
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
    EXPECT_EQ(Set(0).size(), static_cast<std::size_t>(W() * H()));
    vyn_GfxClose();
  }
  const int sizes[5][2] = {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
  for (int m = 0; m < 5; ++m) {
    EXPECT_EQ(vyn_GfxModeWidth(m), sizes[m][0]);
    EXPECT_EQ(vyn_GfxModeHeight(m), sizes[m][1]);
  }
  EXPECT_EQ(vyn_GfxModeWidth(5), 0);
}

TEST_F(Screen, OpenFailuresAndResultCodes) {
  vyn_GfxClose();  // never opened: harmless
  vyn_GfxClose();
  EXPECT_FALSE(vyn_GfxIsOpen());
  EXPECT_EQ(vyn_GfxMaxX(), -1);
  for (int bad : {5, 99}) {
    g_mode = bad;
    vyn_GfxInstallDriver("SVGA256", Detect);
    // Mode 0 would be valid, so the error proves that the callback's answer counts and not this
    // value.
    int d = VYN_GFX_DETECT, m = 0;
    vyn_GfxOpen(&d, &m, "");
    EXPECT_EQ(vyn_GfxResult(), VYN_GFX_ERR_BAD_MODE);
    EXPECT_EQ(vyn_GfxResult(), VYN_GFX_OK);  // reading resets it
    EXPECT_FALSE(vyn_GfxIsOpen());
  }
  g_mode = -1;  // the callback finds no hardware
  int d = VYN_GFX_DETECT, m = 0;
  vyn_GfxOpen(&d, &m, "");
  EXPECT_EQ(vyn_GfxResult(), VYN_GFX_ERR_NOT_DETECTED);
  // A number that no install call returned.
  d = 77;
  vyn_GfxOpen(&d, &m, "");
  EXPECT_EQ(vyn_GfxResult(), VYN_GFX_ERR_BAD_DRIVER);
  // A driver number from the install call with an explicit mode.
  d = vyn_GfxInstallDriver("SVGA256", Detect);
  // Detect would still answer -1 here, so success shows that an explicit mode does not depend on
  // it.
  m = 1;
  vyn_GfxOpen(&d, &m, "");
  EXPECT_EQ(vyn_GfxResult(), VYN_GFX_OK);
  EXPECT_EQ(W(), 640);
  EXPECT_EQ(H(), 400);
  for (int code : {0, -1, -2, -3, -5, -6, -10, -99}) EXPECT_NE(vyn_GfxErrorText(code)[0], '\0');
  vyn_GfxClose();
  vyn_GfxClose();
  EXPECT_EQ(vyn_GfxScreen(), nullptr);
}

TEST_F(Screen, PixelsAreBounded) {
  Open(0);
  // The last pixel of the screen. Only the low byte of the colour is kept: 263 becomes 7.
  vyn_GfxPutPixel(319, 199, 256 + 7);
  EXPECT_EQ(vyn_GfxGetPixel(319, 199), 7u);
  // Without a bound on x, (320, 0) would land on offset 320, which is pixel (0, 1). The int limits
  // would overflow the offset itself.
  for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {320, 0}, {0, 200}, {0, -1}, {INT_MIN, INT_MAX}})
    vyn_GfxPutPixel(x, y, 9);
  EXPECT_EQ(Set(9).size(), 0u);
  EXPECT_EQ(vyn_GfxGetPixel(-5, 3), 0u);
  EXPECT_EQ(vyn_GfxGetPixel(320, 3), 0u);
}

TEST_F(Screen, LinesMatchTheReferenceWithInclusiveEnds) {
  Open(0);
  const struct {
    int x1, y1, x2, y2;
  } cases[] = {
      {5, 5, 5, 5},     {0, 0, 5, 0},       {3, 9, 3, 2},      {0, 0, 3, 3},     {0, 0, 4, 2},
      {10, 20, 2, 17},  {7, 1, 9, 30},      {-10, 3, 10, 3},   {-50, -40, 400, 300},
      {319, 0, 0, 199}, {100, -500, 101, 700}, {-1, -1, -1, 50}, {-30, 100, 10, 260},
  };
  for (const auto &c : cases) {
    Clear();
    vyn_GfxSetColor(4);
    vyn_GfxLine(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Set(4), RefLine(c.x1, c.y1, c.x2, c.y2, W(), H()))
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
  }
  Clear();
  vyn_GfxSetColor(255);
  vyn_GfxLine(0, 0, 4, 2);  // halves round up along the minor axis
  // Written out by hand, so the rounding rule is pinned without the reference: y is 0, 0.5, 1,
  // 1.5, 2 before rounding.
  EXPECT_EQ(Set(255), (PixelSet{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}));
  Clear();
  vyn_GfxLine(8, 8, 8, 8);  // a degenerate line is one pixel
  EXPECT_EQ(Set(255), (PixelSet{{8, 8}}));
}

TEST_F(Screen, LinesAreTheSameEitherWayAndClippingMovesNoPixel) {
  Open(0);
  // A fixed seed, so that a failing line comes up again on the next run.
  std::mt19937 rng(7);
  // Reaches well past the 320 by 200 screen on every side, so the lines vary between crossing
  // edges, lying inside and missing the screen.
  std::uniform_int_distribution<int> coord(-400, 700);
  for (int i = 0; i < 150; ++i) {
    const int x1 = coord(rng), y1 = coord(rng), x2 = coord(rng), y2 = coord(rng);
    Clear();
    vyn_GfxSetColor(1);
    vyn_GfxLine(x1, y1, x2, y2);
    const PixelSet forward = Set(1);
    Clear();
    vyn_GfxLine(x2, y2, x1, y1);
    ASSERT_EQ(Set(1), forward) << x1 << "," << y1 << " " << x2 << "," << y2;
    ASSERT_EQ(forward, RefLine(x1, y1, x2, y2, W(), H()));
  }
}

TEST_F(Screen, FarOffEndsAreCutWithoutWalkingThem) {
  Open(0);
  vyn_GfxSetColor(3);
  // The ends are 4294967295 apart, more than an int can hold and far too many steps to walk. What
  // remains is one full row of 320.
  vyn_GfxLine(INT_MIN, 5, INT_MAX, 5);
  EXPECT_EQ(Set(3).size(), 320u);
  Clear();
  vyn_GfxLine(-2000000000, -2000000000, 2000000000, 2000000000);
  PixelSet diag;
  // The slope is exactly 1, so the visible part runs from (0, 0) to (199, 199), where the screen's
  // height ends it.
  for (int i = 0; i < 200; ++i) diag.insert({i, i});
  EXPECT_EQ(Set(3), diag);
  Clear();
  vyn_GfxLine(INT_MIN, INT_MIN, INT_MIN, INT_MAX);  // wholly off screen
  vyn_GfxLine(INT_MAX, INT_MAX, INT_MIN, INT_MAX);
  EXPECT_EQ(Set(3).size(), 0u);
}

TEST_F(Screen, XorTwiceRestoresTheScreen) {
  Open(0);
  // A varied background, so that XOR is tried on many values and not only on 0.
  for (int y = 0; y < H(); ++y)
    for (int x = 0; x < W(); ++x) vyn_GfxPutPixel(x, y, (x * 7 + y * 3) & 0xFF);
  const std::vector<std::uint8_t> before = Pixels();
  const int quad[] = {10, 10, 200, 30, 150, 180, 5, 120};
  auto draw = [&] {
    vyn_GfxSetColor(0xA5);
    vyn_GfxLine(0, 0, 319, 199);
    vyn_GfxLine(40, 40, 40, 40);
    vyn_GfxLine(-20, 100, 400, 90);
    vyn_GfxDrawPoly(4, quad);
  };
  vyn_GfxSetWriteMode(VYN_GFX_XOR);
  draw();
  // Guards against a draw that does nothing, which would pass the comparison after the second
  // draw.
  EXPECT_NE(Pixels(), before);
  // Only the one-point line touches (40, 40), so a single draw flips it once.
  EXPECT_EQ(vyn_GfxGetPixel(40, 40), static_cast<unsigned>(before[40 * 320 + 40] ^ 0xA5));
  draw();
  // This holds where shapes cross as well: a pixel hit n times per draw is flipped 2n times in
  // all.
  EXPECT_EQ(Pixels(), before);
  // Pixels and text copy even in XOR mode.
  vyn_GfxPutPixel(3, 3, 0x11);
  // Under XOR the second call would bring back the pattern's value, (3 * 7 + 3 * 3) = 30, instead
  // of leaving 0x11.
  vyn_GfxPutPixel(3, 3, 0x11);
  EXPECT_EQ(vyn_GfxGetPixel(3, 3), 0x11u);
  vyn_GfxSetWriteMode(7);  // not a mode: ignored
  vyn_GfxLine(0, 0, 0, 0);
  EXPECT_EQ(vyn_GfxGetPixel(0, 0), static_cast<unsigned>(before[0] ^ 0xA5));
}

TEST_F(Screen, FilledPolygonIsInteriorThenClosedOutline) {
  Open(0);
  vyn_GfxSetFillStyle(VYN_GFX_SOLID_FILL, 3);
  vyn_GfxSetColor(9);
  const int rect[] = {2, 2, 8, 2, 8, 6, 2, 6};
  vyn_GfxFillPoly(4, rect);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 12; ++x) {
      // The outline is drawn after the fill and wins on the border, which includes both ends: x 2
      // to 8, y 2 to 6. Fill is left for x 3 to 7, y 3 to 5.
      const bool edge = (x >= 2 && x <= 8 && (y == 2 || y == 6)) || (y >= 2 && y <= 6 && (x == 2 || x == 8));
      const bool inside = x > 2 && x < 8 && y > 2 && y < 6;
      EXPECT_EQ(vyn_GfxGetPixel(x, y), edge ? 9u : inside ? 3u : 0u) << x << "," << y;
    }
  // A triangle: every pixel centre strictly inside is filled or outlined,
  // nothing outside its bounding box is touched.
  Clear();
  const int tri[] = {100, 20, 180, 150, 30, 120};
  vyn_GfxFillPoly(3, tri);
  // A cross product whose sign tells on which side of the edge a-b the point lies, with 0 on the
  // edge itself. A point is inside when all three signs agree, whichever way round the corners are
  // given.
  auto side = [](double ax, double ay, double bx, double by, double px, double py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  for (int y = 0; y < H(); ++y)
    for (int x = 0; x < W(); ++x) {
      const double s1 = side(100, 20, 180, 150, x, y), s2 = side(180, 150, 30, 120, x, y),
                   s3 = side(30, 120, 100, 20, x, y);
      const bool inside = (s1 > 0 && s2 > 0 && s3 > 0) || (s1 < 0 && s2 < 0 && s3 < 0);
      const unsigned p = vyn_GfxGetPixel(x, y);
      // Either colour will do, since the outline may cover pixels whose centres lie inside.
      if (inside) {
        EXPECT_NE(p, 0u) << x << "," << y;
      }
      if (x < 30 || x > 180 || y < 20 || y > 150) {
        EXPECT_EQ(p, 0u) << x << "," << y;
      }
    }
  // The outline includes the closing edge, drawn as a line from the last point to the first.
  for (const auto &px : RefLine(30, 120, 100, 20, W(), H()))
    EXPECT_EQ(vyn_GfxGetPixel(px.first, px.second), 9u);
  // Empty fill paints colour 0; a polygon far bigger than the screen fills all of it.
  Clear();
  vyn_GfxSetFillStyle(VYN_GFX_SOLID_FILL, 5);
  // Products of such coordinates need more than 32 bits. The edges pass far outside the screen, so
  // no outline colour breaks the fill.
  const int huge[] = {-1000000000, -1000000000, 1000000000, -1000000000, 0, 1000000000};
  vyn_GfxFillPoly(3, huge);
  EXPECT_EQ(Set(5).size(), static_cast<std::size_t>(W() * H()));
  vyn_GfxSetFillStyle(VYN_GFX_EMPTY_FILL, 5);
  vyn_GfxFillPoly(4, rect);
  // This pixel held 5 from the fill before, so an empty fill paints 0 over the inside and does not
  // merely skip it.
  EXPECT_EQ(vyn_GfxGetPixel(5, 4), 0u);
}

// Polygons with slanted edges on both sides, filled in one colour and
// outlined in another: every pixel of the screen is the interior's (by the
// span rule), the outline's or untouched.
TEST_F(Screen, FilledPolygonsWithSlantedEdgesMatchTheSpanRule) {
  Open(0);
  const std::vector<std::vector<std::pair<long long, long long>>> polygons = {
      {{5, 0}, {0, 10}, {10, 10}},
      {{100, 20}, {180, 150}, {30, 120}},
      {{40, 60}, {90, 40}, {121, 110}, {53, 133}},            // no edge level or upright
      {{200, 20}, {300, 63}, {233, 70}, {291, 150}, {190, 101}},  // not convex
      {{150, 150}, {251, 193}, {251, 152}, {150, 190}},       // crossing itself
  };
  for (const auto &poly : polygons) {
    SCOPED_TRACE(testing::Message() << "first corner " << poly[0].first << "," << poly[0].second);
    Clear();
    std::vector<int> xy;
    for (const auto &[x, y] : poly) {
      xy.push_back(static_cast<int>(x));
      xy.push_back(static_cast<int>(y));
    }
    vyn_GfxSetFillStyle(VYN_GFX_SOLID_FILL, 3);
    vyn_GfxSetColor(9);
    vyn_GfxFillPoly(static_cast<int>(poly.size()), xy.data());
    std::vector<std::uint8_t> want = vyntest::PolygonInterior(poly, W(), H());
    for (auto &p : want) p = p ? 3 : 0;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto &a = poly[i], &b = poly[(i + 1) % poly.size()];
      for (const auto &[x, y] : RefLine(a.first, a.second, b.first, b.second, W(), H()))
        want[static_cast<std::size_t>(y) * W() + x] = 9;
    }
    const std::vector<std::uint8_t> got = Pixels();
    for (int i = 0; i < W() * H(); ++i)
      ASSERT_EQ(got[i], want[i]) << "pixel " << i % W() << "," << i / W();
  }
  // The first triangle's row 1 crosses its left edge at 4.5: the span starts
  // at pixel 5, which the outline takes, so pixel 4 keeps the background.
  Clear();
  const int tri[] = {5, 0, 0, 10, 10, 10};
  vyn_GfxFillPoly(3, tri);
  EXPECT_EQ(vyn_GfxGetPixel(4, 1), 0u);
  EXPECT_EQ(vyn_GfxGetPixel(5, 1), 9u);
  // Row 3 crosses at 3.5 and 6.5: pixels 4 to 6, the outline on 4 and 7.
  EXPECT_EQ(vyn_GfxGetPixel(3, 3), 0u);
  EXPECT_EQ(vyn_GfxGetPixel(4, 3), 9u);
  EXPECT_EQ(vyn_GfxGetPixel(5, 3), 3u);
  EXPECT_EQ(vyn_GfxGetPixel(6, 3), 3u);
  EXPECT_EQ(vyn_GfxGetPixel(7, 3), 9u);
}

TEST_F(Screen, OpenPolylineJoinsConsecutivePointsOnly) {
  Open(0);
  vyn_GfxSetColor(6);
  const int pts[] = {10, 10, 40, 10, 40, 30};
  // The count is in points, each taking two ints, so 3 covers all six.
  vyn_GfxDrawPoly(3, pts);
  PixelSet want = RefLine(10, 10, 40, 10, W(), H());
  const PixelSet second = RefLine(40, 10, 40, 30, W(), H());
  want.insert(second.begin(), second.end());
  EXPECT_EQ(Set(6), want);  // no edge from (40, 30) back to (10, 10)
  Clear();
  vyn_GfxDrawPoly(1, pts);
  EXPECT_EQ(Set(6), (PixelSet{{10, 10}}));
  vyn_GfxDrawPoly(0, pts);
  vyn_GfxFillPoly(0, pts);
  // Still the single pixel from before: zero points draw neither fill nor outline.
  EXPECT_EQ(Set(6).size(), 1u);
}

TEST_F(Screen, TextPixelsAreTheFontsGlyphs) {
  Open(0);
  vyn_GfxSetColor(12);
  vyn_GfxText(10, 20, "A~ ");
  for (int r = 0; r < 8; ++r)
    for (int b = 0; b < 8; ++b) {
      // The highest bit of a row is its leftmost pixel. Cells are 8 wide, so the three characters
      // start at x = 10, 18 and 26.
      const bool a = (vyn_GfxGlyph('A')[r] & (0x80 >> b)) != 0;
      const bool t = (vyn_GfxGlyph('~')[r] & (0x80 >> b)) != 0;
      EXPECT_EQ(vyn_GfxGetPixel(10 + b, 20 + r), a ? 12u : 0u);
      EXPECT_EQ(vyn_GfxGetPixel(18 + b, 20 + r), t ? 12u : 0u);
      EXPECT_EQ(vyn_GfxGetPixel(26 + b, 20 + r), 0u);
    }
  // Every printable character has its own non-empty glyph (space excepted);
  // other bytes are blank.
  std::set<std::vector<std::uint8_t>> seen;
  for (int c = 33; c <= 126; ++c) {
    const std::uint8_t *g = vyn_GfxGlyph(static_cast<unsigned char>(c));
    std::vector<std::uint8_t> rows(g, g + 8);
    EXPECT_NE(rows, std::vector<std::uint8_t>(8, 0)) << c;
    // insert reports false when an equal glyph is already in the set.
    EXPECT_TRUE(seen.insert(rows).second) << "glyph of " << c << " repeats another";
  }
  for (int c : {0, 31, 32, 127, 200, 255})
    EXPECT_EQ(std::vector<std::uint8_t>(vyn_GfxGlyph(static_cast<unsigned char>(c)),
                                        vyn_GfxGlyph(static_cast<unsigned char>(c)) + 8),
              std::vector<std::uint8_t>(8, 0));
  // Text over the edges is cut; XOR mode does not apply to text.
  Clear();
  vyn_GfxSetWriteMode(VYN_GFX_XOR);
  vyn_GfxText(-4, -3, "MM");
  // If text obeyed XOR, this second call would erase the first.
  vyn_GfxText(-4, -3, "MM");
  vyn_GfxText(316, 196, "MM");
  // Adding a row number to INT_MAX would overflow, so the position must be checked before it is
  // used.
  vyn_GfxText(INT_MIN, INT_MAX, "M");
  for (int r = 3; r < 8; ++r)
    for (int b = 4; b < 16; ++b) {
      // b counts columns across both letters and the first four are cut off. For b = 9 this is
      // column 1 of the second M, shown at x = 5.
      const bool on = (vyn_GfxGlyph('M')[r] & (0x80 >> (b % 8))) != 0;
      EXPECT_EQ(vyn_GfxGetPixel(b - 4, r - 3), on ? 12u : 0u);
    }
}

TEST_F(Screen, PaletteKeepsRawBytesAndIsAppliedWhenShown) {
  Open(0);
  vyn_GfxSetRgbPalette(7, 252, 63, 0x1FF);
  vyn_GfxSetRgbPalette(-1, 1, 1, 1);  // ignored
  vyn_GfxSetRgbPalette(256, 1, 1, 1);
  std::uint8_t rgb[3];
  vyn_GfxGetRgbPalette(7, rgb);
  EXPECT_EQ(rgb[0], 252);
  EXPECT_EQ(rgb[1], 63);
  EXPECT_EQ(rgb[2], 255);
  vyn_GfxPutPixel(1, 0, 7);
  std::vector<std::uint8_t> shown;
  vynplat::Compose(&shown);
  // Three bytes per pixel in red, green, blue order, so pixel (1, 0) starts at index 3.
  EXPECT_EQ(shown[3], 252);
  EXPECT_EQ(shown[4], 63);
  EXPECT_EQ(shown[5], 255);
  // Changing the entry recolours what was drawn; the 6-bit scale stretches 0..63.
  vyn_GfxSetRgbPalette(7, 63, 32, 0);
  vyn_GfxSetDisplayScale(VYN_GFX_SCALE_6BIT);
  vynplat::Compose(&shown);
  EXPECT_EQ(shown[3], 255);
  // 32 * 255 / 63 = 129.5, rounded to the nearest level, 130.
  EXPECT_EQ(shown[4], 130);
  EXPECT_EQ(shown[5], 0);
  vyn_GfxGetRgbPalette(7, rgb);
  EXPECT_EQ(rgb[0], 63);  // the raw bytes stay as set
  // Under the 6-bit scale 31 gives 125.5 before rounding, just below the half, hence 125; raw
  // values above 63 stay at 255. The 8-bit scale passes every value through.
  const struct {
    int raw, six, eight;
  } levels[] = {{0, 0, 0}, {1, 4, 1}, {31, 125, 31}, {62, 251, 62}, {63, 255, 63}, {64, 255, 64}, {252, 255, 252}};
  for (const auto &l : levels) {
    vyn_GfxSetDisplayScale(VYN_GFX_SCALE_6BIT);
    EXPECT_EQ(vyn_GfxShownLevel(static_cast<std::uint8_t>(l.raw)), l.six) << l.raw;
    vyn_GfxSetDisplayScale(VYN_GFX_SCALE_8BIT);
    EXPECT_EQ(vyn_GfxShownLevel(static_cast<std::uint8_t>(l.raw)), l.eight) << l.raw;
  }
  vyn_GfxSetDisplayScale(5);  // not a scale: ignored
  EXPECT_EQ(vyn_GfxDisplayScale(), VYN_GFX_SCALE_8BIT);
  // Reopening blackens the palette and keeps the scale.
  vyn_GfxSetDisplayScale(VYN_GFX_SCALE_6BIT);
  vyn_GfxClose();
  Open(0);
  vyn_GfxGetRgbPalette(7, rgb);
  EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0);
  EXPECT_EQ(vyn_GfxDisplayScale(), VYN_GFX_SCALE_6BIT);
}

}  // namespace
