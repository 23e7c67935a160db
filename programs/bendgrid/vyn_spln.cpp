// VYN_SPLN: the not-a-knot cubic spline (slopes from a tridiagonal system,
// Hermite evaluation with a forward-only interval search).
#include "vyn_spln.h"

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "vyn_graf.h"
#include "vyn_scratch.h"

namespace {

// Splines through up to this many knots keep their working arrays on the
// stack: BENDGRID's meshes have at most 24 points a line.
constexpr std::size_t kStackKnots = 64;

inline bool usable(double v) { return v != 0.0 && std::isfinite(v); }

// Thomas elimination; ratio is n doubles of scratch.
int solve(const double *sub, const double *diag, const double *super, double *rhs, std::size_t n,
          double *ratio) {
  if (n == 0) return -1;
  double pivot = diag[0];
  if (!usable(pivot)) return -1;
  rhs[0] = rhs[0] / pivot;
  for (std::size_t j = 1; j < n; ++j) {
    ratio[j] = super[j - 1] / pivot;
    pivot = diag[j] - sub[j] * ratio[j];
    if (!usable(pivot)) return -1;
    rhs[j] = (rhs[j] - sub[j] * rhs[j - 1]) / pivot;
  }
  for (std::size_t k = n - 1; k-- > 0;) rhs[k] = rhs[k] - ratio[k + 1] * rhs[k + 1];
  return 0;
}

// Builds and solves the slope system into d; work is 4n doubles of scratch
// (three diagonals and the elimination's ratios).  Every interval is tested
// before any is used.
int slopes(std::size_t n, const double *x, const double *y, double *d, double *work) {
  if (n < 4) return -1;
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (!usable(x[i + 1] - x[i])) return -1;
  auto h = [x](std::size_t i) { return x[i + 1] - x[i]; };
  auto s = [x, y](std::size_t i) { return (y[i + 1] - y[i]) / (x[i + 1] - x[i]); };
  double *sub = work, *diag = work + n, *super = work + 2 * n, *ratio = work + 3 * n;

  const double h0 = h(0), h1 = h(1);
  diag[0] = h0 * h1 + h1 * h1;
  super[0] = (h0 + h1) * (h0 + h1);
  d[0] = (3 * h0 * h1 + 2 * h1 * h1) * s(0) + h0 * h0 * s(1);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    sub[i] = h(i);
    diag[i] = 2 * (h(i - 1) + h(i));
    super[i] = h(i - 1);
    d[i] = 3 * (h(i) * s(i - 1) + h(i - 1) * s(i));
  }
  const double ha = h(n - 3), hb = h(n - 2);
  sub[n - 1] = (ha + hb) * (ha + hb);
  diag[n - 1] = ha * (ha + hb);
  d[n - 1] = (3 * ha * hb + 2 * ha * ha) * s(n - 2) + hb * hb * s(n - 3);
  return solve(sub, diag, super, d, n, ratio);
}

[[noreturn]] void range_error(const char *end) {
  Exit_Graphics();
  std::printf("ERROR: spline : %s of the control point set out of range!\n", end);
  std::exit(1);
}

// One interval's cubic.
struct Cubic {
  std::size_t k = 0;
  double c2 = 0, c3 = 0;
};

// The interval for t, searched forward from c->k: on while x[k] < t, then one
// back when x[k] passed t or reached the last knot, never below 0.
void find(std::size_t n, const double *x, const double *y, const double *d, double t, Cubic *c) {
  std::size_t k = c->k;
  while (k < n - 1 && x[k] < t) ++k;
  if ((x[k] > t || k == n - 1) && k > 0) --k;
  const double w = 1 / (x[k + 1] - x[k]);
  const double D = (y[k + 1] - y[k]) * w;
  c->k = k;
  c->c2 = (3 * D - 2 * d[k] - d[k + 1]) * w;
  c->c3 = (d[k + 1] + d[k] - 2 * D) * (w * w);
}

}  // namespace

std::int16_t tridiagonal_matrix(const double *sub, const double *diag, const double *super,
                                double *rhs, std::int16_t n) {
  const std::size_t count = static_cast<std::uint16_t>(n);
  vyn_Scratch<kStackKnots> ratio(count);
  if (ratio.data() == nullptr) return -1;
  return static_cast<std::int16_t>(solve(sub, diag, super, rhs, count, ratio.data()));
}

std::int16_t compute_Yderiv(std::int16_t n, const double *x, const double *y, double *d) {
  const std::size_t count = static_cast<std::uint16_t>(n);
  vyn_Scratch<4 * kStackKnots> work(4 * count);
  if (work.data() == nullptr) return -1;
  return static_cast<std::int16_t>(slopes(count, x, y, d, work.data()));
}

std::int16_t spline(std::int16_t n, const double *x, const double *y, std::int16_t m,
                    const double *xi, double *yi) {
  const std::size_t count = static_cast<std::uint16_t>(n);
  const std::size_t points = static_cast<std::uint16_t>(m);
  vyn_Scratch<5 * kStackKnots> work(5 * count);
  if (work.data() == nullptr) return -1;
  double *d = work.data();
  if (slopes(count, x, y, d, d + count) != 0) return -1;
  if (points == 0) return 0;
  if (xi[0] < x[0]) range_error("lower-end");
  if (xi[points - 1] > x[count - 1]) range_error("upper-end");

  // The first point always searches; later ones only when they pass the
  // current interval's right knot (a point below its left knot stays on it).
  Cubic c;
  double right = 0;
  for (std::size_t i = 0; i < points; ++i) {
    const double t = xi[i];
    if (i == 0 || t > right) {
      find(count, x, y, d, t, &c);
      right = x[c.k + 1];
    }
    const double u = t - x[c.k];
    yi[i] = ((c.c3 * u + c.c2) * u + d[c.k]) * u + y[c.k];
  }
  return 0;
}
