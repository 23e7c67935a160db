// BENDGRID's two-pass warp: an unchanged mesh reproduces a random 320 x 200
// picture through both passes, each pass writes exactly its width x height,
// a destination curve whose spline fails takes the previous mesh line's
// curve, and pictures or meshes beyond the records are refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "bendgrid_edit.h"
#include "vyn_warp.h"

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
