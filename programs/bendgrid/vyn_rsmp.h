// VYN_RSMP: one-dimensional resampling of a line of 8-bit pixels (a row or a
// column of a picture) through a forward map.
//
// F[k] is where input pixel k lands in the output line (in pixels,
// fractional).  The map is expected strictly increasing with F[0] <= 0 and
// F[n-1] >= n-1; in and out both hold n pixels, and pixel values are averaged
// as numbers (BENDGRID averages palette indices).
//
//   antialiased_resample  area sampling: output pixel i averages the input,
//                         interpolated linearly between neighbours, over the
//                         input span inv[i]..inv[i+1] that lands on it
//                         (0..inv[1] for the first), inv being the inverse of F
//   rough_resample        output pixel j takes the input pixel under its
//                         centre j + 0.5
//
// Both stay inside their arrays for any map: the inverse search stops at the
// last interval of F, input indices are clamped to the line, the inverse
// positions to 0..n, zero or non-finite divisors are not divided by, and
// folded maps still end.  inv[n], which completes the last output pixel, is
// the inverse at position n, found like the others and so extending the last
// interval of F where n lies beyond F[n-1].  Each antialiased output byte is
// trunc(sum / span + 1e-9) clamped to 0..255: the small bias keeps a map that
// is the identity up to rounding (as splines through an unchanged mesh give)
// from losing one level on pixels whose exact mean is a whole number.
#ifndef VYN_RSMP_H
#define VYN_RSMP_H

#include <cstdint>

/// Area-sampling resampler; writes all n bytes of out.  n is an unsigned count.
void antialiased_resample(const double *F, const std::uint8_t *in, std::uint8_t *out,
                          std::int16_t n);

/// Nearest-centre resampler; writes all n bytes of out.  n is an unsigned count.
void rough_resample(const double *F, const std::uint8_t *in, std::uint8_t *out, std::int16_t n);

// ---- line kernel (no allocation) ---------------------------------------------

/// antialiased_resample with the caller's table of n + 1 doubles for the
/// inverse positions (its contents on entry do not matter).
void vyn_rsmp_Antialiased(const double *F, const std::uint8_t *in, std::uint8_t *out,
                          std::size_t n, double *inv);

#endif
