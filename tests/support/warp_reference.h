// BENDGRID's two warp passes written out plainly for the tests, from their
// formulas alone: the not-a-knot cubic spline (knot slopes from one
// tridiagonal system solved by elimination, then a Hermite cubic on each
// interval), the area-sampling resampler, and the two passes over row-major
// pictures.  Slow and obvious, with no storage tricks; meshes whose splines
// all succeed and stay inside their knots are all it handles.
//
// The resampler completes a line the way the toolkit documents it: the
// inverse position of output position n extends the last interval of the
// map, the last input pixel counts as repeated, inverse positions are kept
// within 0..n, and each output byte is the truncated mean plus 1e-9 (so a
// map that is the identity up to rounding keeps every level) within 0..255.
#ifndef VYN_WARP_REFERENCE_H
#define VYN_WARP_REFERENCE_H

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vyn_warp.h"

namespace vyntest {

/// The spline through the knots (x[i], y[i]) sampled at t = 0, 1, ..., m-1
/// into *out.  False when an interval is zero or a pivot vanishes, or when a
/// point lies outside the knots.
inline bool RefSpline(const std::vector<double> &x, const std::vector<double> &y, int m,
                      std::vector<double> *out) {
  const int n = static_cast<int>(x.size());
  if (n < 4) return false;
  std::vector<double> h(n - 1), s(n - 1);
  for (int i = 0; i < n - 1; ++i) {
    h[i] = x[i + 1] - x[i];
    if (h[i] == 0.0) return false;
    s[i] = (y[i + 1] - y[i]) / h[i];
  }
  // The slope system, not-a-knot at x[1] and x[n-2].
  std::vector<double> sub(n, 0.0), diag(n, 0.0), super(n, 0.0), d(n, 0.0);
  diag[0] = h[0] * h[1] + h[1] * h[1];
  super[0] = (h[0] + h[1]) * (h[0] + h[1]);
  d[0] = (3 * h[0] * h[1] + 2 * h[1] * h[1]) * s[0] + h[0] * h[0] * s[1];
  for (int i = 1; i < n - 1; ++i) {
    sub[i] = h[i];
    diag[i] = 2 * (h[i - 1] + h[i]);
    super[i] = h[i - 1];
    d[i] = 3 * (h[i] * s[i - 1] + h[i - 1] * s[i]);
  }
  const double a = h[n - 3], b = h[n - 2];
  sub[n - 1] = (a + b) * (a + b);
  diag[n - 1] = a * (a + b);
  d[n - 1] = (3 * a * b + 2 * a * a) * s[n - 2] + b * b * s[n - 3];
  // Elimination without pivoting, then back substitution.
  std::vector<double> ratio(n, 0.0);
  double pivot = diag[0];
  if (pivot == 0.0) return false;
  d[0] = d[0] / pivot;
  for (int j = 1; j < n; ++j) {
    ratio[j] = super[j - 1] / pivot;
    pivot = diag[j] - sub[j] * ratio[j];
    if (pivot == 0.0) return false;
    d[j] = (d[j] - sub[j] * d[j - 1]) / pivot;
  }
  for (int k = n - 2; k >= 0; --k) d[k] = d[k] - ratio[k + 1] * d[k + 1];

  if (m < 1 || x[0] > 0 || x[n - 1] < m - 1) return false;
  out->assign(m, 0.0);
  // The interval only moves forward; a point up to its right knot stays on it.
  int k = 0;
  double right = -1.0, c2 = 0.0, c3 = 0.0;
  for (int i = 0; i < m; ++i) {
    const double t = i;
    if (t > right) {
      while (k < n - 1 && x[k] < t) ++k;
      if (x[k] > t || k == n - 1) --k;
      right = x[k + 1];
      const double w = 1 / (x[k + 1] - x[k]);
      const double D = (y[k + 1] - y[k]) * w;
      c2 = (3 * D - 2 * d[k] - d[k + 1]) * w;
      c3 = (d[k + 1] + d[k] - 2 * D) * w * w;
    }
    const double u = t - x[k];
    (*out)[i] = ((c3 * u + c2) * u + d[k]) * u + y[k];
  }
  return true;
}

/// The line in resampled through the forward map F (F[k]: where input pixel
/// k lands), by area sampling.  Lines of one pixel stay as they are.
inline std::vector<std::uint8_t> RefResample(const std::vector<double> &F,
                                             const std::vector<std::uint8_t> &in) {
  const int n = static_cast<int>(in.size());
  if (n < 2) return in;
  // inv[i]: the input position that lands on output position i, 0 <= i <= n.
  std::vector<double> inv(n + 1);
  int k = 0;
  for (int i = 0; i <= n; ++i) {
    while (k < n - 2 && i > F[k + 1]) ++k;
    inv[i] = std::clamp(k + (i - F[k]) / (F[k + 1] - F[k]), 0.0, static_cast<double>(n));
  }
  // rest: what is left of input pixel k; need: what output pixel i still lacks.
  std::vector<std::uint8_t> out(n);
  double rest = 1.0, need = inv[1], span = inv[1], sum = 0.0;
  int i = 0;
  k = 0;
  while (i < n) {
    const double next = k + 1 < n ? in[k + 1] : in[n - 1];
    const double value = rest * in[k] + (1 - rest) * next;
    if (rest < need && k + 1 < n) {
      sum += value * rest;
      need -= rest;
      rest = 1.0;
      ++k;
    } else {
      sum += value * need;
      out[i] = static_cast<std::uint8_t>(std::clamp(sum / span + 1e-9, 0.0, 255.0));
      sum = 0.0;
      rest -= need;
      ++i;
      if (i < n) need = span = inv[i + 1] - inv[i];
    }
  }
  return out;
}

/// A w x h picture of palette indices, row-major.
typedef std::vector<std::uint8_t> RefPicture;

/// The first pass: every row moved horizontally.  Mesh column i's curve
/// gives x as a function of y, through the source points (Xs) and through
/// the destination points (Xd); on row y the forward map is the spline
/// through the knots Xs[.][y] with the values Xd[.][y].
inline bool RefXwarp(const ControlGrid &g, int w, int h, const RefPicture &src, RefPicture *dst) {
  std::vector<std::vector<double>> Xs(g.nx), Xd(g.nx);
  for (int i = 0; i < g.nx; ++i) {
    std::vector<double> ys(g.ny), xs(g.ny), yd(g.ny), xd(g.ny);
    for (int j = 0; j < g.ny; ++j) {
      ys[j] = g.src[i][j].y, xs[j] = g.src[i][j].x;
      yd[j] = g.dst[i][j].y, xd[j] = g.dst[i][j].x;
    }
    if (!RefSpline(ys, xs, h, &Xs[i]) || !RefSpline(yd, xd, h, &Xd[i])) return false;
  }
  dst->assign(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    std::vector<double> knots(g.nx), values(g.nx), F;
    for (int i = 0; i < g.nx; ++i) knots[i] = Xs[i][y], values[i] = Xd[i][y];
    if (!RefSpline(knots, values, w, &F)) return false;
    const std::vector<std::uint8_t> row(src.begin() + y * w, src.begin() + (y + 1) * w);
    const std::vector<std::uint8_t> moved = RefResample(F, row);
    std::copy(moved.begin(), moved.end(), dst->begin() + y * w);
  }
  return true;
}

/// The second pass: every column moved vertically, the same way with the
/// mesh row curves (y as a function of x).
inline bool RefYwarp(const ControlGrid &g, int w, int h, const RefPicture &src, RefPicture *dst) {
  std::vector<std::vector<double>> Ys(g.ny), Yd(g.ny);
  for (int j = 0; j < g.ny; ++j) {
    std::vector<double> xs(g.nx), ys(g.nx), xd(g.nx), yd(g.nx);
    for (int i = 0; i < g.nx; ++i) {
      xs[i] = g.src[i][j].x, ys[i] = g.src[i][j].y;
      xd[i] = g.dst[i][j].x, yd[i] = g.dst[i][j].y;
    }
    if (!RefSpline(xs, ys, w, &Ys[j]) || !RefSpline(xd, yd, w, &Yd[j])) return false;
  }
  dst->assign(static_cast<std::size_t>(w) * h, 0);
  for (int x = 0; x < w; ++x) {
    std::vector<double> knots(g.ny), values(g.ny), F;
    for (int j = 0; j < g.ny; ++j) knots[j] = Ys[j][x], values[j] = Yd[j][x];
    if (!RefSpline(knots, values, h, &F)) return false;
    std::vector<std::uint8_t> column(h);
    for (int y = 0; y < h; ++y) column[y] = src[y * w + x];
    const std::vector<std::uint8_t> moved = RefResample(F, column);
    for (int y = 0; y < h; ++y) (*dst)[y * w + x] = moved[y];
  }
  return true;
}

}  // namespace vyntest

#endif
