// ISOTRACE's contour tracer: chains of small masks, the neighbour search,
// the marking, the step cap, and a randomised check of every chain against
// a plain walk of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "isotrace_contour.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

using Point = std::pair<int, int>;

constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

/// Loads a w x h picture into the tracer: gray 100 on the in-band pixels,
/// 0 elsewhere, band 100..100.
void load_mask(int w, int h, const std::vector<Point> &inband) {
  std::memset(gimage, 0, sizeof gimage);
  giimage_max_x = static_cast<std::int16_t>(w);
  giimage_max_y = static_cast<std::int16_t>(h);
  gielev_min = gielev_max = 100;
  for (const Point &p : inband) gimage[p.first][p.second] = 100;
}

std::vector<Point> block(int x0, int x1, int y0, int y1) {
  std::vector<Point> pts;
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) pts.push_back({x, y});
  return pts;
}

std::vector<int> dirs_of(const vyn_proc_ContourVector *chain) {
  std::vector<int> dirs;
  for (const vyn_proc_ContourVector *v = chain; v != nullptr; v = v->next) dirs.push_back(v->dir);
  return dirs;
}

/// The points a chain reaches from start, one per step, the obvious way.
std::vector<Point> walk(Point start, const std::vector<int> &dirs) {
  std::vector<Point> pts;
  for (int d : dirs) {
    start = {start.first + kStepX[d], start.second + kStepY[d]};
    pts.push_back(start);
  }
  return pts;
}

/// The pixels of the loaded picture that hold 255.
std::set<Point> marked() {
  std::set<Point> pts;
  for (int x = 0; x < giimage_max_x; ++x)
    for (int y = 0; y < giimage_max_y; ++y)
      if (gimage[x][y] == 255) pts.insert({x, y});
  return pts;
}

struct Traced {
  const vyn_proc_ContourVector *chain;
  Point start;  ///< the start as the tracer moved it
  std::string out, err;
};

Traced trace(Point start) {
  std::int16_t x = static_cast<std::int16_t>(start.first), y = static_cast<std::int16_t>(start.second);
  CaptureStdout();
  CaptureStderr();
  const vyn_proc_ContourVector *chain = vyn_proc_BuildContour(&x, &y);
  Traced t{chain, {x, y}, GetCapturedStdout(), GetCapturedStderr()};
  return t;
}

/// The number of steps after which a trace from the moved start lands on it,
/// walked with GetNeighbor and no cap; 0 when it never does.  The walk
/// remembers every (point, last direction) state and ends when one comes
/// round again, since the trace then circles for ever.
std::size_t steps_to_close(Point start) {
  std::set<std::tuple<int, int, int>> seen;
  std::int16_t x = static_cast<std::int16_t>(start.first), y = static_cast<std::int16_t>(start.second);
  vyn_proc_ContourDir last = VYN_PROC_CONTDIR_RIGHT_UP;
  while (seen.insert({x, y, last}).second) {
    last = vyn_proc_GetNeighbor(x, y, last, &x, &y);
    if (Point{x, y} == start) return seen.size();
  }
  return 0;
}

const char kNoNeighbours[] = " Point has no neighbors of the same contour\n";

struct ChainCase {
  const char *what;
  int w, h;
  std::vector<Point> inband;
  Point start, moved;
  std::vector<int> chain;  ///< empty: no chain, the no-neighbour message
};

}  // namespace

TEST(IsotraceContour, ChainsOfSmallMasks) {
  std::vector<Point> holed = block(1, 5, 1, 5);
  std::erase(holed, Point{3, 3});
  const std::vector<ChainCase> cases = {
      {"3x3 block from its centre", 5, 5, block(1, 3, 1, 3), {2, 2}, {1, 2}, {2, 0, 0, 6, 6, 4, 4, 2}},
      {"3x3 block from outside", 5, 5, block(1, 3, 1, 3), {0, 2}, {1, 2}, {2, 0, 0, 6, 6, 4, 4, 2}},
      {"single pixel", 5, 5, {{2, 2}}, {2, 2}, {2, 2}, {}},
      {"two pixels in a row", 5, 5, {{1, 2}, {2, 2}}, {2, 2}, {1, 2}, {0, 4}},
      {"two pixels diagonal", 5, 5, {{1, 1}, {2, 2}}, {2, 2}, {2, 2}, {5, 1}},
      {"whole 4x3 picture", 4, 3, block(0, 3, 0, 2), {1, 1}, {0, 1}, {2, 0, 0, 0, 6, 6, 4, 4, 4, 2}},
      {"start right of a hole", 7, 7, holed, {4, 3}, {4, 3}, {3, 5, 7, 1}},
      {"empty band", 5, 5, {}, {2, 2}, {3, 2}, {}},
  };
  for (const ChainCase &c : cases) {
    SCOPED_TRACE(c.what);
    load_mask(c.w, c.h, c.inband);
    const Traced t = trace(c.start);
    EXPECT_EQ(t.start, c.moved);
    EXPECT_EQ(dirs_of(t.chain), c.chain);
    EXPECT_EQ(t.out, c.chain.empty() ? kNoNeighbours : "");
    EXPECT_EQ(t.err, "");
  }
}

TEST(IsotraceContour, MarkingSetsTheChainAndClearsTheRest) {
  load_mask(5, 5, block(1, 3, 1, 3));
  gimage[4][4] = 255;  // stale values of the loaded picture are cleared
  gimage[5][0] = 7;    // outside the loaded picture: left alone
  const Traced t = trace({2, 2});
  ASSERT_NE(t.chain, nullptr);
  CaptureStdout();
  vyn_proc_BuildContourDisplay(static_cast<std::int16_t>(t.start.first),
                               static_cast<std::int16_t>(t.start.second), t.chain);
  EXPECT_EQ(GetCapturedStdout(), " 8 vectors in the chain.\n");
  std::set<Point> border;
  for (const Point &p : block(1, 3, 1, 3))
    if (p != Point{2, 2}) border.insert(p);
  EXPECT_EQ(marked(), border);
  EXPECT_EQ(gimage[2][2], 0);
  EXPECT_EQ(gimage[5][0], 7);
}

TEST(IsotraceContour, NeighbourSearchWithNothingInBand) {
  load_mask(5, 5, {});
  // First direction tried: one past a straight step, two past a diagonal;
  // the point left is the neighbour in the last direction tried.
  const struct {
    vyn_proc_ContourDir last;
    int dir;
    Point left;
  } cases[] = {{VYN_PROC_CONTDIR_RIGHT, 1, {2, 3}},
               {VYN_PROC_CONTDIR_RIGHT_UP, 3, {1, 2}},
               {VYN_PROC_CONTDIR_DOWN, 7, {3, 2}},
               {VYN_PROC_CONTDIR_RIGHT_DOWN, 1, {2, 3}}};
  for (const auto &c : cases) {
    std::int16_t x = -9, y = -9;
    EXPECT_EQ(vyn_proc_GetNeighbor(2, 2, c.last, &x, &y), c.dir) << c.last;
    EXPECT_EQ((Point{x, y}), c.left) << c.last;
  }
}

TEST(IsotraceContour, DirectionOutsideTheEightIsNoStep) {
  load_mask(3, 3, {{1, 1}});
  for (int dir : {8, -1, 100}) {
    std::int16_t x = 0, y = 0;
    EXPECT_EQ(vyn_proc_CheckNeighbor(1, 1, static_cast<vyn_proc_ContourDir>(dir), &x, &y), TRUE);
    EXPECT_EQ((Point{x, y}), (Point{1, 1}));
  }
  EXPECT_EQ(vyn_proc_IsInContour(-1, 1), FALSE);
  EXPECT_EQ(vyn_proc_IsInContour(1, 3), FALSE);
}

TEST(IsotraceContour, TraceThatNeverReturnsStopsAtTheCap) {
  // The start (0, 2) moves to (1, 2), outside the band; the trace then
  // circles the block beside it and never lands on the start again.
  load_mask(5, 5, block(2, 3, 1, 3));
  const Traced t = trace({0, 2});
  EXPECT_EQ(t.chain, nullptr);
  EXPECT_EQ(t.start, (Point{1, 2}));
  EXPECT_EQ(t.out, "");
  EXPECT_EQ(t.err, " Contour does not return to the starting point\n");
}

// Random masks and starts.  A chain that closes from a start in the band
// must end on its start, land there only once, and mark exactly the pixels it
// walks; a trace refused at the step cap must really circle for ever.  From a
// start outside the band the trace can reach a pixel with no neighbour in the
// band, where the step recorded and the position taken differ (the next-step
// rule's fallback), so such a chain need not walk back to its start.
TEST(IsotraceContour, RandomMasksCloseOnTheirStartOrNever) {
  std::mt19937 rng(20240611);
  int closed = 0, circling = 0;
  for (int iter = 0; iter < 4000; ++iter) {
    const bool big = iter % 50 == 0;
    const int w = 1 + static_cast<int>(rng() % (big ? 64 : 10));
    const int h = 1 + static_cast<int>(rng() % (big ? 48 : 10));
    const unsigned density = rng() % 100;
    std::vector<Point> inband;
    for (int x = 0; x < w; ++x)
      for (int y = 0; y < h; ++y)
        if (rng() % 100 < density) inband.push_back({x, y});
    const Point start{static_cast<int>(rng() % (w + 1)), static_cast<int>(rng() % (h + 1))};
    SCOPED_TRACE(testing::Message() << "iteration " << iter);
    load_mask(w, h, inband);
    const Traced t = trace(start);
    const bool start_in_band = vyn_proc_IsInContour(static_cast<std::int16_t>(t.start.first),
                                                    static_cast<std::int16_t>(t.start.second));
    if (t.chain != nullptr && !start_in_band) {
      CaptureStdout();
      vyn_proc_BuildContourDisplay(static_cast<std::int16_t>(t.start.first),
                                   static_cast<std::int16_t>(t.start.second), t.chain);
      ASSERT_EQ(GetCapturedStdout(),
                " " + std::to_string(dirs_of(t.chain).size()) + " vectors in the chain.\n");
    } else if (t.chain != nullptr) {
      ++closed;
      const std::vector<int> dirs = dirs_of(t.chain);
      const std::vector<Point> pts = walk(t.start, dirs);
      ASSERT_EQ(pts.back(), t.start);
      ASSERT_EQ(std::count(pts.begin(), pts.end(), t.start), 1);
      std::set<Point> inside;
      for (const Point &p : pts)
        if (p.first >= 0 && p.first < w && p.second >= 0 && p.second < h) inside.insert(p);
      CaptureStdout();
      vyn_proc_BuildContourDisplay(static_cast<std::int16_t>(t.start.first),
                                   static_cast<std::int16_t>(t.start.second), t.chain);
      ASSERT_EQ(GetCapturedStdout(), " " + std::to_string(dirs.size()) + " vectors in the chain.\n");
      ASSERT_EQ(marked(), inside);
    } else if (!t.err.empty()) {
      ++circling;
      ASSERT_EQ(t.err, " Contour does not return to the starting point\n");
      ASSERT_EQ(steps_to_close(t.start), 0u) << "a closing trace was cut";
    } else {
      ASSERT_EQ(t.out, kNoNeighbours);
    }
  }
  // The cases must exercise both outcomes.
  EXPECT_GT(closed, 1000);
  EXPECT_GT(circling, 50);
}

// The step cap cuts no trace that closes: every mask of every picture up to
// 3x3, from every start in and around it (starts outside the band come back
// through isolated pixels, and a 1x1 picture needs all of its 8 steps).
TEST(IsotraceContour, StepCapCutsNoClosingTraceOnSmallPictures) {
  std::vector<std::string> wrong;
  CaptureStdout();
  CaptureStderr();
  for (int w = 1; w <= 3; ++w)
    for (int h = 1; h <= 3; ++h)
      for (unsigned mask = 0; mask < (1u << (w * h)); ++mask) {
        std::vector<Point> inband;
        for (int i = 0; i < w * h; ++i)
          if ((mask >> i) & 1) inband.push_back({i % w, i / w});
        for (int sx = -1; sx <= w; ++sx)
          for (int sy = -1; sy <= h; ++sy) {
            load_mask(w, h, inband);
            std::int16_t x = static_cast<std::int16_t>(sx), y = static_cast<std::int16_t>(sy);
            const std::size_t got = dirs_of(vyn_proc_BuildContour(&x, &y)).size();
            bool has_neighbour = false;
            for (int d = 0; d < 8; ++d) {
              std::int16_t nx, ny;
              has_neighbour |= vyn_proc_CheckNeighbor(x, y, static_cast<vyn_proc_ContourDir>(d), &nx, &ny) == TRUE;
            }
            const std::size_t want = has_neighbour ? steps_to_close({x, y}) : 0;
            if (got != want)
              wrong.push_back(std::to_string(w) + "x" + std::to_string(h) + " mask " +
                              std::to_string(mask) + " start " + std::to_string(sx) + "," +
                              std::to_string(sy));
          }
      }
  GetCapturedStdout();
  GetCapturedStderr();
  EXPECT_EQ(wrong, std::vector<std::string>{});
}
