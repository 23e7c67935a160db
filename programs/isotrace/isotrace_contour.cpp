// ISOTRACE's contour tracer (see isotrace_contour.h).
#include "isotrace_contour.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

vyn_proc_GrayImage gimage[VYN_PROC_GRAY_MAX_X][VYN_PROC_GRAY_MAX_Y];
std::int16_t giimage_max_x = 0, giimage_max_y = 0;
std::int16_t gielev_min = -1, gielev_max = -1;

namespace {

// x and y step of the directions 0..7.
constexpr int kStepX[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kStepY[8] = {0, 1, 1, 1, 0, -1, -1, -1};

// The steps of the last chain traced, linked in order once the trace closes.
// One growing block instead of an allocation per step; its addresses are
// final only after the trace, which is when the links are made.
std::vector<vyn_proc_ContourVector> gcontour;

// The point one step in direction dir from (ix, iy), wrapping as 16-bit
// coordinates do; a direction outside 0..7 leaves the point where it is.
void step_from(std::int16_t ix, std::int16_t iy, int dir, std::int16_t *x, std::int16_t *y) {
  if (dir < 0 || dir > 7) {
    *x = ix;
    *y = iy;
    return;
  }
  *x = static_cast<std::int16_t>(ix + kStepX[dir]);
  *y = static_cast<std::int16_t>(iy + kStepY[dir]);
}

// Links the steps of gcontour into a chain and returns its first step.
vyn_proc_ContourVector *link_chain() {
  for (std::size_t i = 0; i + 1 < gcontour.size(); ++i) gcontour[i].next = &gcontour[i + 1];
  gcontour.back().next = nullptr;
  return gcontour.data();
}

// Drops the steps of a trace that failed.
vyn_proc_ContourVector *abandon_chain() {
  gcontour.clear();
  gcontour.shrink_to_fit();
  return nullptr;
}

}  // namespace

vyn_Boolean vyn_proc_IsInContour(std::int16_t ix, std::int16_t iy) {
  if (ix < 0 || ix >= giimage_max_x || iy < 0 || iy >= giimage_max_y) return FALSE;
  const std::int16_t v = gimage[ix][iy];
  return (gielev_min <= v && v <= gielev_max) ? TRUE : FALSE;
}

vyn_Boolean vyn_proc_CheckNeighbor(std::int16_t ix, std::int16_t iy, vyn_proc_ContourDir dir,
                                   std::int16_t *inew_x, std::int16_t *inew_y) {
  step_from(ix, iy, dir, inew_x, inew_y);
  return vyn_proc_IsInContour(*inew_x, *inew_y);
}

vyn_proc_ContourDir vyn_proc_GetNeighbor(std::int16_t x, std::int16_t y, vyn_proc_ContourDir dir_last,
                                         std::int16_t *inew_x, std::int16_t *inew_y) {
  int first = (dir_last % 2 != 0) ? dir_last + 2 : dir_last + 1;
  if (first > 7) first -= 8;
  int dir = first;
  for (int tried = 0; tried < 8; ++tried) {
    if (vyn_proc_CheckNeighbor(x, y, static_cast<vyn_proc_ContourDir>(dir), inew_x, inew_y))
      return static_cast<vyn_proc_ContourDir>(dir);
    dir = (dir == 0) ? 7 : dir - 1;
  }
  return static_cast<vyn_proc_ContourDir>(first);
}

vyn_proc_ContourVector *vyn_proc_BuildContour(std::int16_t *istartx, std::int16_t *istarty) {
  // Leftmost in-band pixel of the start's run; the loop ends at x = -1 at the latest.
  while (vyn_proc_IsInContour(*istartx, *istarty)) --*istartx;
  ++*istartx;
  const std::int16_t sx = *istartx, sy = *istarty;

  bool has_neighbour = false;
  std::int16_t x = sx, y = sy;
  for (int dir = 0; dir < 8 && !has_neighbour; ++dir)
    has_neighbour = vyn_proc_CheckNeighbor(sx, sy, static_cast<vyn_proc_ContourDir>(dir), &x, &y);
  if (!has_neighbour) {
    std::printf(" Point has no neighbors of the same contour\n");
    return nullptr;
  }

  // A trace is fixed by its point and last direction, so one that comes to
  // a state twice circles for ever.  From a start in the band every point
  // is in the band, and a closing trace has fewer than 8 x width x height
  // steps.  From a start outside the band a trace can come back to it only
  // through pixels with no neighbour in the band; such traces reach the
  // bound (a lone pixel takes 8 steps) but, on every small picture tried,
  // never pass it.
  const std::size_t max_steps = 8u * static_cast<std::size_t>(giimage_max_x) *
                                static_cast<std::size_t>(giimage_max_y);
  gcontour.clear();
  x = sx;
  y = sy;
  vyn_proc_ContourDir dir_last = VYN_PROC_CONTDIR_RIGHT_UP;
  try {
    for (;;) {
      const vyn_proc_ContourDir d = vyn_proc_GetNeighbor(x, y, dir_last, &x, &y);
      gcontour.push_back(vyn_proc_ContourVector{d, nullptr});
      if (x == sx && y == sy) return link_chain();
      if (gcontour.size() >= max_steps) {
        std::fflush(stdout);
        std::fprintf(stderr, " Contour does not return to the starting point\n");
        return abandon_chain();
      }
      dir_last = d;
    }
  } catch (const std::bad_alloc &) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "calloc - new vector", VYN_FILE_ERROR_MEMORY);
    return abandon_chain();
  }
}

void vyn_proc_BuildContourDisplay(std::int16_t istartx, std::int16_t istarty,
                                  const vyn_proc_ContourVector *chain) {
  for (int x = 0; x < giimage_max_x; ++x)
    std::memset(gimage[x], 0, static_cast<std::size_t>(giimage_max_y > 0 ? giimage_max_y : 0));
  std::int16_t x = istartx, y = istarty;
  int count = 0;
  for (const vyn_proc_ContourVector *v = chain; v != nullptr; v = v->next) {
    step_from(x, y, v->dir, &x, &y);
    if (x >= 0 && x < giimage_max_x && y >= 0 && y < giimage_max_y) gimage[x][y] = 255;
    ++count;
  }
  std::printf(" %d vectors in the chain.\n", count);
}
