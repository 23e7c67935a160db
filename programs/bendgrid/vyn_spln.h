// VYN_SPLN: cubic spline interpolation through a set of knots, sampled at a
// list of ascending points.
//
// The spline is the first-derivative (Hermite) form: the slopes d[i] at the
// knots solve one tridiagonal system with the not-a-knot condition at both
// ends (the third derivative is continuous at x[1] and x[n-2]), and each
// interval [x[k], x[k+1]] is then the cubic
//   y(t) = ((c3 u + c2) u + d[k]) u + y[k],   u = t - x[k],
// with w = 1 / (x[k+1] - x[k]), D = (y[k+1] - y[k]) w,
// c2 = (3D - 2 d[k] - d[k+1]) w and c3 = (d[k+1] + d[k] - 2D) w^2.
// A cubic polynomial is reproduced exactly (up to rounding), collinear knots
// give their straight line.
//
// Knots are expected in increasing x; only intervals of zero (or non-finite)
// length are refused.  At least four knots are needed: with three the two end
// conditions are one and the same, and the system is singular.  Evaluation
// points are expected ascending: the interval only moves forward.  Counts are
// int16 values used as unsigned.
#ifndef VYN_SPLN_H
#define VYN_SPLN_H

#include <cstdint>

/// Samples the spline through (x[i], y[i]), i < n, at xi[0..m-1] into yi.
/// Returns 0 when all m results were written; -1 (yi untouched) for fewer
/// than four knots, a zero interval, a singular system or no memory.  A first
/// point below x[0] or a last point above x[n-1] leaves the graphics mode,
/// prints "ERROR: spline : lower-end (upper-end) of the control point set out
/// of range!" on standard output and ends the program with status 1.
std::int16_t spline(std::int16_t n, const double *x, const double *y, std::int16_t m,
                    const double *xi, double *yi);

/// The knot slopes d[0..n-1] of the not-a-knot spline.  0, or -1 for fewer
/// than four knots, a zero or non-finite interval, a zero pivot or no memory.
std::int16_t compute_Yderiv(std::int16_t n, const double *x, const double *y, double *d);

/// Solves the tridiagonal system sub[i] u[i-1] + diag[i] u[i] + super[i] u[i+1]
/// = rhs[i] (sub[0] and super[n-1] unread) by elimination without pivoting;
/// the solution replaces rhs.  0, or -1 on a zero or non-finite pivot (rhs
/// then partly eliminated), an empty system or no memory.
std::int16_t tridiagonal_matrix(const double *sub, const double *diag, const double *super,
                                double *rhs, std::int16_t n);

#endif
