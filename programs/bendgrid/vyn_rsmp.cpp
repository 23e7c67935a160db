// VYN_RSMP: area-sampling and nearest-centre resampling of one line through a
// forward map, bounded for any map (see vyn_rsmp.h).
#include "vyn_rsmp.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "vyn_scratch.h"
#include "vyn_util.h"

namespace {

// Lines up to this length take their inverse table from the stack.
constexpr std::size_t kStackLine = 1024;

// Added before an output byte is truncated, so that a mean that is a whole
// number up to rounding keeps its value.
constexpr double kRoundingBias = 1e-9;

// Moves k forward to the interval [F[k], F[k+1]] that holds position p: on
// while p lies beyond the interval's right end, never past the last interval.
inline std::size_t find_interval(const double *F, std::size_t n, std::size_t k, double p) {
  while (k + 2 < n && p > F[k + 1]) ++k;
  return k;
}

// k + (p - F[k] + offset) / (F[k+1] - F[k]): where p falls in input pixels;
// k itself when the interval has no usable length.
inline double inverse_at(const double *F, std::size_t k, double p, double offset) {
  const double d = F[k + 1] - F[k];
  if (d == 0.0 || !std::isfinite(d)) return static_cast<double>(k);
  const double v = static_cast<double>(k) + (p - F[k] + offset) / d;
  return std::isnan(v) ? static_cast<double>(k) : v;
}

// The output byte of a finished pixel: its weighted sum over its span, or,
// for a span that cannot be divided by, the value interpolated last;
// truncated after the bias and clamped to 0..255 (NaN gives 0).  The value
// is clamped before it is converted, so the conversion is always in range.
inline std::uint8_t pixel_byte(double sum, double span, double value) {
  double mean = (span != 0.0 && std::isfinite(span) ? sum / span : value) + kRoundingBias;
  mean = mean > 0.0 ? mean : 0.0;
  mean = mean < 255.0 ? mean : 255.0;
  return static_cast<std::uint8_t>(mean);
}

}  // namespace

void vyn_rsmp_Antialiased(const double *F, const std::uint8_t *in, std::uint8_t *out,
                          std::size_t n, double *inv) {
  if (n == 0) return;
  if (n == 1) {
    out[0] = in[0];
    return;
  }
  // Inverse positions of output positions 0..n, each between 0 and n; the
  // last one extends the interval that holds position n.
  std::size_t k = 0;
  for (std::size_t i = 0; i <= n; ++i) {
    const double p = static_cast<double>(i);
    k = find_interval(F, n, k, p);
    inv[i] = std::clamp(inverse_at(F, k, p, 0.0), 0.0, static_cast<double>(n));
  }

  // Walk the input: rest is what is left of input pixel k, need what output
  // pixel i still lacks of its span.  Every step finishes an output pixel or
  // moves to the next input pixel; on the last input pixel a pixel is always
  // finished (the last input pixel counts as repeated), so the walk takes at
  // most 2n steps whatever the map.
  double rest = 1.0, need = inv[1], span = inv[1], sum = 0.0;
  std::size_t i = 0;
  k = 0;
  while (i < n) {
    const double next = in[k + 1 < n ? k + 1 : n - 1];
    const double value = rest * in[k] + (1.0 - rest) * next;
    if (rest < need && k + 1 < n) {
      sum += value * rest;
      need -= rest;
      rest = 1.0;
      ++k;
    } else {
      sum += value * need;
      out[i] = pixel_byte(sum, span, value);
      sum = 0.0;
      rest -= need;
      ++i;
      if (i < n) need = span = inv[i + 1] - inv[i];
    }
  }
}

void antialiased_resample(const double *F, const std::uint8_t *in, std::uint8_t *out,
                          std::int16_t n) {
  const std::size_t count = static_cast<std::uint16_t>(n);
  vyn_Scratch<kStackLine + 1> inv(count + 1);
  if (inv.data() == nullptr) {
    // No memory for the inverse table: the resampler that needs none.
    rough_resample(F, in, out, n);
    return;
  }
  vyn_rsmp_Antialiased(F, in, out, count, inv.data());
}

void rough_resample(const double *F, const std::uint8_t *in, std::uint8_t *out, std::int16_t n) {
  const std::size_t count = static_cast<std::uint16_t>(n);
  if (count == 0) return;
  if (count == 1) {
    out[0] = in[0];
    return;
  }
  const long long last = static_cast<long long>(count) - 1;
  std::size_t k = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const double p = static_cast<double>(j);
    k = find_interval(F, count, k, p);
    out[j] = in[vyn_DoubleToIntSat(inverse_at(F, k, p, 0.5), 0, last)];
  }
}
