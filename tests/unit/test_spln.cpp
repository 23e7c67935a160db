// BENDGRID's cubic spline: a cubic and a straight line reproduced, knots hit
// exactly, the forward interval search over runs of close knots, the refusals
// (fewer than four knots, zero intervals, zero pivots) and the range errors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "vyn_spln.h"

namespace {

typedef std::vector<double> Doubles;

double Cubic(double t) { return 0.5 * t * t * t - 2 * t * t + t + 3; }

int Spline(const Doubles &x, const Doubles &y, const Doubles &xi, Doubles *yi) {
  yi->assign(xi.size(), -7.0);
  return spline(static_cast<std::int16_t>(x.size()), x.data(), y.data(),
                static_cast<std::int16_t>(xi.size()), xi.data(), yi->data());
}

// The spline's value at t the plain way: the knot slopes from compute_Yderiv,
// the interval found by a scan from the left, the Hermite cubic written out.
double Hermite(const Doubles &x, const Doubles &y, const Doubles &d, double t) {
  std::size_t k = 0;
  while (k + 2 < x.size() && t > x[k + 1]) ++k;
  const double h = x[k + 1] - x[k], u = (t - x[k]) / h;
  const double h00 = 2 * u * u * u - 3 * u * u + 1, h10 = u * u * u - 2 * u * u + u;
  const double h01 = -2 * u * u * u + 3 * u * u, h11 = u * u * u - u * u;
  return h00 * y[k] + h10 * h * d[k] + h01 * y[k + 1] + h11 * h * d[k + 1];
}

}  // namespace

TEST(Spline, ReproducesACubicThroughUnevenKnots) {
  const Doubles x = {0, 1.5, 2, 4, 7, 7.5, 10};
  Doubles y;
  for (double t : x) y.push_back(Cubic(t));
  Doubles xi;
  for (double t = 0; t <= 10; t += 0.25) xi.push_back(t);
  Doubles yi;
  ASSERT_EQ(Spline(x, y, xi, &yi), 0);
  for (std::size_t i = 0; i < xi.size(); ++i) EXPECT_NEAR(yi[i], Cubic(xi[i]), 1e-9) << xi[i];
}

TEST(Spline, CollinearKnotsGiveTheirLine) {
  const Doubles x = {0, 49, 99, 149, 199};
  Doubles y;
  for (double t : x) y.push_back(3 - 0.25 * t);
  Doubles d(x.size());
  ASSERT_EQ(compute_Yderiv(static_cast<std::int16_t>(x.size()), x.data(), y.data(), d.data()), 0);
  for (double s : d) EXPECT_NEAR(s, -0.25, 1e-12);
  Doubles xi, yi;
  for (int t = 0; t < 200; ++t) xi.push_back(t);
  ASSERT_EQ(Spline(x, y, xi, &yi), 0);
  for (int t = 0; t < 200; ++t) EXPECT_NEAR(yi[t], 3 - 0.25 * t, 1e-12) << t;
}

// The first point may be x[0] and the last x[n-1]; points on the knots give
// the knot values.
TEST(Spline, PointsOnTheKnotsGiveTheKnotValues) {
  const Doubles x = {0, 45, 91, 136, 182}, y = {7, -3, 12, 40, 2};
  Doubles yi;
  ASSERT_EQ(Spline(x, y, x, &yi), 0);
  for (std::size_t i = 0; i < x.size(); ++i) EXPECT_NEAR(yi[i], y[i], 1e-9) << i;
}

// Points spaced wider than the knots: each search jumps over several
// intervals and lands on the right one; the last point, equal to the last
// knot, is evaluated in the last interval.
TEST(Spline, ForwardSearchJumpsOverCloseKnots) {
  const Doubles x = {0, 0.1, 0.2, 0.3, 2.9, 3.1, 3.2, 8, 8.05, 10};
  Doubles y;
  for (double t : x) y.push_back(std::sin(t) * 5 + t);
  Doubles d(x.size());
  ASSERT_EQ(compute_Yderiv(static_cast<std::int16_t>(x.size()), x.data(), y.data(), d.data()), 0);
  const Doubles xi = {0, 0.05, 3.0, 3.15, 7.9, 10};
  Doubles yi;
  ASSERT_EQ(Spline(x, y, xi, &yi), 0);
  for (std::size_t i = 0; i < xi.size(); ++i)
    EXPECT_NEAR(yi[i], Hermite(x, y, d, xi[i]), 1e-9) << xi[i];
  EXPECT_NEAR(yi.back(), y.back(), 1e-9);
}

TEST(Spline, RefusalsLeaveTheResultsAlone) {
  const struct {
    const char *what;
    Doubles x;
    Doubles xi;
  } cases[] = {
      {"three knots", {0, 1, 2}, {0, 1}},
      {"zero interval", {0, 1, 1, 2, 3}, {0, 3}},
      {"zero interval, points also out of range", {0, 1, 2, 2, 3}, {-5, 9}},
      {"no knots", {}, {0}},
  };
  for (const auto &c : cases) {
    const Doubles y(c.x.size(), 1.0);
    Doubles yi;
    EXPECT_EQ(Spline(c.x, y, c.xi, &yi), -1) << c.what;
    for (double v : yi) EXPECT_EQ(v, -7.0) << c.what;
  }
}

TEST(Spline, TridiagonalSolveAndZeroPivot) {
  // 2u0 + u1 = 4, u0 + 3u1 + u2 = 9.5, u1 + 2u2 = 7: u = (1, 2, 2.5).
  const Doubles sub = {0, 1, 1}, diag = {2, 3, 2}, super = {1, 1, 0};
  Doubles rhs = {4, 9.5, 7};
  ASSERT_EQ(tridiagonal_matrix(sub.data(), diag.data(), super.data(), rhs.data(), 3), 0);
  EXPECT_NEAR(rhs[0], 1, 1e-12);
  EXPECT_NEAR(rhs[1], 2, 1e-12);
  EXPECT_NEAR(rhs[2], 2.5, 1e-12);
  const Doubles zero_first = {0, 3, 2};
  EXPECT_EQ(tridiagonal_matrix(sub.data(), zero_first.data(), super.data(), rhs.data(), 3), -1);
  const Doubles zero_later = {1, 1, 2};  // 1 - 1 * (1 / 1) = 0 at row 1
  EXPECT_EQ(tridiagonal_matrix(sub.data(), zero_later.data(), super.data(), rhs.data(), 3), -1);
  EXPECT_EQ(tridiagonal_matrix(sub.data(), diag.data(), super.data(), rhs.data(), 0), -1);
}

// Knots out of order are solved and evaluated as given; the search stays on
// the knots' intervals.
TEST(Spline, KnotsOutOfOrderStayInsideTheArrays) {
  const Doubles x = {0, 6, 3, 10}, y = {0, 1, 2, 3};
  Doubles xi;
  for (int t = 0; t <= 10; ++t) xi.push_back(t);
  Doubles yi;
  ASSERT_EQ(Spline(x, y, xi, &yi), 0);
  for (double v : yi) EXPECT_TRUE(std::isfinite(v));
}

// The messages go to standard output; each statement first sends that to
// standard error, where the death test reads it.  The lower end is tested first.
TEST(SplineDeathTest, RangeErrorsLeaveWithStatusOne) {
  const Doubles x = {0, 1, 2, 3}, y = {0, 1, 4, 9};
  Doubles yi;
  auto run = [&](const Doubles &xi) {
    std::fflush(stdout);
    dup2(2, 1);
    Spline(x, y, xi, &yi);
  };
  const char kLower[] = "ERROR: spline : lower-end of the control point set out of range!";
  const char kUpper[] = "ERROR: spline : upper-end of the control point set out of range!";
  EXPECT_EXIT(run({-0.001, 2}), ::testing::ExitedWithCode(1), kLower);
  EXPECT_EXIT(run({-1, 9}), ::testing::ExitedWithCode(1), kLower);
  EXPECT_EXIT(run({0, 3.001}), ::testing::ExitedWithCode(1), kUpper);
}
