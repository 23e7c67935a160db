// VYN_WARP: the two separable passes of the mesh warp, each line through the
// resampler chosen at build time.
#include "vyn_warp.h"

#include <cstddef>

#include "vyn_rsmp.h"
#include "vyn_scratch.h"
#include "vyn_spln.h"

namespace {

constexpr int kMaxLine = VYN_WARP_MAX_WIDTH > VYN_WARP_MAX_HEIGHT ? VYN_WARP_MAX_WIDTH
                                                                   : VYN_WARP_MAX_HEIGHT;

bool fits(const ControlGrid *grid, const WarpImage *src) {
  return src->width <= VYN_WARP_MAX_WIDTH && src->height <= VYN_WARP_MAX_HEIGHT &&
         grid->nx <= VYN_WARP_MAX_NX && grid->ny <= VYN_WARP_MAX_NY;
}

/// One line through the resampler the build chose.
void resample(const double *F, const std::uint8_t *in, std::uint8_t *out, int n, double *inv) {
  if constexpr (VYN_WARP_RESAMPLER == RESAMPLE_ANTIALIASED)
    vyn_rsmp_Antialiased(F, in, out, static_cast<std::size_t>(n), inv);
  else
    rough_resample(F, in, out, static_cast<std::int16_t>(n));
}

/// What one pass works with.  The curve arrays are written by the splines in
/// place, so a spline that fails leaves the previous mesh line's curve there
/// (zero for the first), and that is what the pass uses.
struct PassWork {
  double knots[kMaxLine], values[kMaxLine];
  double src_curve[kMaxLine], dst_curve[kMaxLine];
  double F[kMaxLine];
  double inv[kMaxLine + 1];
  std::uint8_t in[kMaxLine], out[kMaxLine];
};

/// Samples the curve of one mesh line at 0..m-1 into curve: knot(k) gives
/// point k's coordinate along the line (the knot) and across it (the value).
template <class Knot>
void mesh_curve(int count, int m, Knot knot, double *curve, PassWork *w) {
  for (int k = 0; k < count; ++k) {
    const ControlPoint p = knot(k);
    w->knots[k] = p.x;
    w->values[k] = p.y;
  }
  spline(static_cast<std::int16_t>(count), w->knots, w->values, static_cast<std::int16_t>(m),
         vyn_warp_Positions(), curve);
}

/// A point with its coordinates swapped, for curves that run along y.
ControlPoint swapped(const ControlPoint &p) { return ControlPoint{p.y, p.x}; }

}  // namespace

const double *vyn_warp_Positions() {
  static const struct Positions {
    double at[kMaxLine];
    Positions() {
      for (int i = 0; i < kMaxLine; ++i) at[i] = i;
    }
  } positions;
  return positions.at;
}

bool xwarp(const ControlGrid *grid, const WarpImage *src, WarpImage *dst) {
  if (!fits(grid, src)) return false;
  struct Tables {
    PassWork w;
    double Xs[VYN_WARP_MAX_NX][VYN_WARP_MAX_HEIGHT];  ///< x of source mesh column i on row y
    double Xd[VYN_WARP_MAX_NX][VYN_WARP_MAX_HEIGHT];  ///< x of destination mesh column i on row y
  };
  const std::unique_ptr<Tables> t = vyn_MakeZeroed<Tables>();
  if (!t) return false;
  PassWork &w = t->w;
  const int width = src->width, height = src->height, nx = grid->nx, ny = grid->ny;

  // Mesh column i: x as a function of y, sampled on every row.
  for (int i = 0; i < nx; ++i) {
    mesh_curve(ny, height, [&](int j) { return swapped(grid->src[i][j]); }, w.src_curve, &w);
    mesh_curve(ny, height, [&](int j) { return swapped(grid->dst[i][j]); }, w.dst_curve, &w);
    for (int y = 0; y < height; ++y) {
      t->Xs[i][y] = w.src_curve[y];
      t->Xd[i][y] = w.dst_curve[y];
    }
  }
  for (int y = 0; y < height; ++y) {
    // Where source pixel x of this row lands; a failed spline keeps the last row's map.
    for (int i = 0; i < nx; ++i) {
      w.knots[i] = t->Xs[i][y];
      w.values[i] = t->Xd[i][y];
    }
    spline(static_cast<std::int16_t>(nx), w.knots, w.values, static_cast<std::int16_t>(width),
           vyn_warp_Positions(), w.F);
    for (int x = 0; x < width; ++x) w.in[x] = src->at(x, y);
    resample(w.F, w.in, w.out, width, w.inv);
    for (int x = 0; x < width; ++x) dst->at(x, y) = w.out[x];
  }
  return true;
}

bool ywarp(const ControlGrid *grid, const WarpImage *src, WarpImage *dst) {
  if (!fits(grid, src)) return false;
  struct Tables {
    PassWork w;
    double Ys[VYN_WARP_MAX_WIDTH][VYN_WARP_MAX_NY];  ///< y of source mesh row j on column x
    double Yd[VYN_WARP_MAX_WIDTH][VYN_WARP_MAX_NY];  ///< y of destination mesh row j on column x
  };
  const std::unique_ptr<Tables> t = vyn_MakeZeroed<Tables>();
  if (!t) return false;
  PassWork &w = t->w;
  const int width = src->width, height = src->height, nx = grid->nx, ny = grid->ny;

  // Mesh row j: y as a function of x, sampled on every column.
  for (int j = 0; j < ny; ++j) {
    mesh_curve(nx, width, [&](int i) { return grid->src[i][j]; }, w.src_curve, &w);
    mesh_curve(nx, width, [&](int i) { return grid->dst[i][j]; }, w.dst_curve, &w);
    for (int x = 0; x < width; ++x) {
      t->Ys[x][j] = w.src_curve[x];
      t->Yd[x][j] = w.dst_curve[x];
    }
  }
  for (int x = 0; x < width; ++x) {
    spline(static_cast<std::int16_t>(ny), t->Ys[x], t->Yd[x], static_cast<std::int16_t>(height),
           vyn_warp_Positions(), w.F);
    const std::uint8_t *column = &src->pixel[x * VYN_WARP_MAX_HEIGHT];
    resample(w.F, column, w.out, height, w.inv);
    for (int y = 0; y < height; ++y) dst->at(x, y) = w.out[y];
  }
  return true;
}
