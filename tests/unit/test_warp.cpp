// BENDGRID's two-pass warp: an unchanged mesh reproduces a random 320 x 200
// picture through both passes, pixels coded with their own coordinate come
// from where a moved mesh point says, both passes match a plain
// transcription of them, each pass writes exactly its width x height, a
// destination curve whose spline fails takes the previous mesh line's
// curve, and pictures or meshes beyond the records are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "bendgrid_edit.h"
#include "vyn_warp.h"
#include "warp_reference.h"

namespace {

std::unique_ptr<WarpImage> Image(int w, int h, unsigned seed) {
  auto im = std::make_unique<WarpImage>();
  std::memset(im->pixel, 0xAB, sizeof im->pixel);
  im->width = static_cast<std::uint16_t>(w);
  im->height = static_cast<std::uint16_t>(h);
  std::mt19937 rng(seed);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) im->at(x, y) = static_cast<std::uint8_t>(rng());
  return im;
}

std::unique_ptr<WarpImage> Blank(int w, int h, std::uint8_t fill) {
  auto im = std::make_unique<WarpImage>();
  std::memset(im->pixel, fill, sizeof im->pixel);
  im->width = static_cast<std::uint16_t>(w);
  im->height = static_cast<std::uint16_t>(h);
  return im;
}

std::unique_ptr<ControlGrid> Lattice(const WarpImage &im) {
  auto g = std::make_unique<ControlGrid>();
  g->nx = BENDGRID_NX;
  g->ny = BENDGRID_NY;
  grid_control_points(g.get(), &im);
  return g;
}

bool SamePixels(const WarpImage &a, const WarpImage &b) {
  return std::memcmp(a.pixel, b.pixel, sizeof a.pixel) == 0;
}

/// The width x height pixels of im, row-major.
vyntest::RefPicture RowMajor(const WarpImage &im) {
  vyntest::RefPicture r;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x) r.push_back(im.at(x, y));
  return r;
}

/// Empty when got and want hold the same w-wide picture, else where they
/// first differ.
std::string FirstDifference(const vyntest::RefPicture &got, const vyntest::RefPicture &want, int w) {
  if (got.size() != want.size()) return "sizes differ";
  for (std::size_t i = 0; i < got.size(); ++i)
    if (got[i] != want[i])
      return "(" + std::to_string(i % w) + ", " + std::to_string(i / w) + "): " +
             std::to_string(got[i]) + " instead of " + std::to_string(want[i]);
  return "";
}

}  // namespace

TEST(Warp, UnchangedMeshReproducesAPictureThroughBothPasses) {
  for (unsigned seed : {1u, 2u, 3u}) {
    const auto src = Image(320, 200, seed);
    const auto grid = Lattice(*src);
    auto mid = Blank(320, 200, 0), out = Blank(320, 200, 0);
    ASSERT_TRUE(xwarp(grid.get(), src.get(), mid.get()));
    EXPECT_TRUE(SamePixels(*mid, *src)) << "first pass, seed " << seed;
    ASSERT_TRUE(ywarp(grid.get(), mid.get(), out.get()));
    EXPECT_TRUE(SamePixels(*out, *src)) << "second pass, seed " << seed;
  }
}

// Pixels that hold their own coordinate show where each pass takes them
// from.  A 200 x 120 lattice at x 0, 28, 56, 85, 113, 142, 170, 199 and
// y 0, 29, 59, 89, 119, with destination point [3][2] moved by (+10, +7)
// from (85, 59) to (95, 66).  Through a mesh point, a pass's forward map
// takes the source coordinate c to the destination one, so the output pixel
// there averages the coded picture over an input span that starts at c; the
// span is shorter than three pixels here, so the truncated mean is c.  Where
// every mesh point of a line is in place, the map is the identity and the
// line stays as it was.
TEST(Warp, CoordinatePixelsComeFromWhereTheMovedPointSays) {
  const int xs[BENDGRID_NX] = {0, 28, 56, 85, 113, 142, 170, 199};
  const int ys[BENDGRID_NY] = {0, 29, 59, 89, 119};
  auto grid = std::make_unique<ControlGrid>();
  grid->nx = BENDGRID_NX;
  grid->ny = BENDGRID_NY;
  for (int i = 0; i < BENDGRID_NX; ++i)
    for (int j = 0; j < BENDGRID_NY; ++j)
      grid->src[i][j] = grid->dst[i][j] =
          ControlPoint{static_cast<std::int16_t>(xs[i]), static_cast<std::int16_t>(ys[j])};
  grid->dst[3][2] = ControlPoint{95, 66};

  // First pass, pixels holding x.  On row 66 mesh column i lies at its
  // destination x and takes it from its source x; on the rows of the other
  // mesh points column 3 is back at 85 and every pixel keeps its x.
  auto by_x = Blank(200, 120, 0), out = Blank(200, 120, 0);
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 120; ++y) by_x->at(x, y) = static_cast<std::uint8_t>(x);
  ASSERT_TRUE(xwarp(grid.get(), by_x.get(), out.get()));
  for (int i = 0; i < BENDGRID_NX; ++i)
    EXPECT_EQ(int{out->at(grid->dst[i][2].x, 66)}, xs[i]) << "row 66, mesh column " << i;
  for (int y : {0, 29, 89, 119})
    for (int x = 0; x < 200; ++x) ASSERT_EQ(int{out->at(x, y)}, x) << "row " << y << ", x " << x;

  // Second pass, pixels holding y.  In column 95 mesh row j lies at its
  // destination y and takes it from its source y; in the other columns of
  // mesh points row 2 is at 59 and every pixel keeps its y.
  auto by_y = Blank(200, 120, 0);
  for (int x = 0; x < 200; ++x)
    for (int y = 0; y < 120; ++y) by_y->at(x, y) = static_cast<std::uint8_t>(y);
  ASSERT_TRUE(ywarp(grid.get(), by_y.get(), out.get()));
  for (int j = 0; j < BENDGRID_NY; ++j)
    EXPECT_EQ(int{out->at(95, grid->dst[3][j].y)}, ys[j]) << "column 95, mesh row " << j;
  for (int x : {0, 28, 56, 113, 142, 170, 199})
    for (int y = 0; y < 120; ++y) ASSERT_EQ(int{out->at(x, y)}, y) << "column " << x << ", y " << y;
}

// Both passes against the plain transcription of warp_reference.h, pixel
// for pixel, on a picture wider than it is high (so that swapped sizes
// show) under a mesh with points moved both ways along both axes.
TEST(Warp, BothPassesMatchAPlainTranscription) {
  const auto src = Image(100, 60, 11);
  auto grid = Lattice(*src);  // x 0, 14, 28, 42, 56, 70, 84, 99; y 0, 14, 29, 44, 59
  grid->dst[2][1] = ControlPoint{35, 10};
  grid->dst[4][2] = ControlPoint{50, 33};
  grid->dst[5][3] = ControlPoint{62, 50};
  const vyntest::RefPicture picture = RowMajor(*src);
  vyntest::RefPicture want;
  auto out = Blank(100, 60, 0);

  ASSERT_TRUE(vyntest::RefXwarp(*grid, 100, 60, picture, &want));
  EXPECT_NE(want, picture);
  ASSERT_TRUE(xwarp(grid.get(), src.get(), out.get()));
  EXPECT_EQ(FirstDifference(RowMajor(*out), want, 100), "") << "xwarp";

  ASSERT_TRUE(vyntest::RefYwarp(*grid, 100, 60, picture, &want));
  EXPECT_NE(want, picture);
  ASSERT_TRUE(ywarp(grid.get(), src.get(), out.get()));
  EXPECT_EQ(FirstDifference(RowMajor(*out), want, 100), "") << "ywarp";
}

// A 100 x 60 picture: every pass writes its 100 x 60 pixels of dst, moved
// where the mesh says, and no byte of the record beyond them.
TEST(Warp, EachPassWritesExactlyItsPicture) {
  const auto src = Image(100, 60, 9);
  auto grid = Lattice(*src);
  grid->dst[3][2] = ControlPoint{50, 35};
  for (bool first : {true, false}) {
    auto out = Blank(100, 60, 0x5A);
    out->width = 7;  // left as the caller set it
    ASSERT_TRUE(first ? xwarp(grid.get(), src.get(), out.get())
                      : ywarp(grid.get(), src.get(), out.get()));
    EXPECT_EQ(out->width, 7);
    int inside_changed = 0;
    for (int x = 0; x < VYN_WARP_MAX_WIDTH; ++x)
      for (int y = 0; y < VYN_WARP_MAX_HEIGHT; ++y) {
        if (x < 100 && y < 60) inside_changed += out->at(x, y) != src->at(x, y);
        else ASSERT_EQ(out->at(x, y), 0x5A) << x << "," << y;
      }
    EXPECT_GT(inside_changed, 0) << (first ? "xwarp" : "ywarp");
  }
}

// Dragging a point onto the y of its neighbour in its mesh column makes that
// column's spline fail in the first pass: the pass uses the previous column's
// curve, as if the whole column lay on it.  The same for a point dragged onto
// the x of its neighbour in its mesh row, in the second pass.
TEST(Warp, FailedDestinationCurveTakesThePreviousOne) {
  const auto src = Image(320, 200, 4);
  const auto lattice = Lattice(*src);
  auto failing = std::make_unique<ControlGrid>(*lattice),
       same = std::make_unique<ControlGrid>(*lattice);
  failing->dst[3][1] = ControlPoint{140, 99};  // mesh column 3 at rows 1 and 2: y 99 twice
  failing->dst[2][2] = ControlPoint{80, 110};  // the previous column, bent
  for (int j = 0; j < BENDGRID_NY; ++j) same->dst[3][j] = failing->dst[2][j];
  same->dst[2][2] = failing->dst[2][2];
  auto a = Blank(320, 200, 0), b = Blank(320, 200, 0);
  ASSERT_TRUE(xwarp(failing.get(), src.get(), a.get()));
  ASSERT_TRUE(xwarp(same.get(), src.get(), b.get()));
  EXPECT_TRUE(SamePixels(*a, *b));
  EXPECT_FALSE(SamePixels(*a, *src));

  auto rows_failing = std::make_unique<ControlGrid>(*lattice),
       rows_same = std::make_unique<ControlGrid>(*lattice);
  rows_failing->dst[4][2] = ControlPoint{227, 120};  // mesh row 2 at columns 4 and 5: x 227 twice
  rows_failing->dst[3][1] = ControlPoint{150, 60};   // the previous row, bent
  for (int i = 0; i < BENDGRID_NX; ++i) rows_same->dst[i][2] = rows_failing->dst[i][1];
  rows_same->dst[3][1] = rows_failing->dst[3][1];
  ASSERT_TRUE(ywarp(rows_failing.get(), src.get(), a.get()));
  ASSERT_TRUE(ywarp(rows_same.get(), src.get(), b.get()));
  EXPECT_TRUE(SamePixels(*a, *b));
}

TEST(Warp, PicturesAndMeshesBeyondTheRecordsAreRefused) {
  const auto src = Image(320, 200, 5);
  const auto grid = Lattice(*src);
  auto out = Blank(320, 200, 0x33);
  auto wide = Image(320, 200, 5);
  wide->width = 321;
  EXPECT_FALSE(xwarp(grid.get(), wide.get(), out.get()));
  EXPECT_FALSE(ywarp(grid.get(), wide.get(), out.get()));
  auto big = std::make_unique<ControlGrid>(*grid);
  big->nx = VYN_WARP_MAX_NX + 1;
  EXPECT_FALSE(xwarp(big.get(), src.get(), out.get()));
  big->nx = BENDGRID_NX;
  big->ny = VYN_WARP_MAX_NY + 1;
  EXPECT_FALSE(ywarp(big.get(), src.get(), out.get()));
  EXPECT_TRUE(SamePixels(*out, *Blank(320, 200, 0x33)));
}
