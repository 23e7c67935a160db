// BENDGRID's line resamplers against plain expectations: identity maps (also
// with rounding noise) reproduce the line, doubling alternates values and
// means, a span of two whole pixels is their mean, a constant line stays
// constant, and hostile maps stay inside the arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "vyn_rsmp.h"

namespace {

typedef std::vector<std::uint8_t> Bytes;
typedef std::vector<double> Doubles;

Bytes RandomLine(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto &v : b) v = static_cast<std::uint8_t>(rng());
  return b;
}

Bytes Resampled(bool antialiased, const Doubles &F, const Bytes &in) {
  Bytes out(in.size(), 0xEE);
  const auto n = static_cast<std::int16_t>(in.size());
  if (antialiased) antialiased_resample(F.data(), in.data(), out.data(), n);
  else rough_resample(F.data(), in.data(), out.data(), n);
  return out;
}

}  // namespace

// Every pixel, the last one included, with an exact identity and with one
// off by the rounding splines leave (a few units in the last place).
TEST(Resample, IdentityReproducesTheLine) {
  for (std::size_t n : {1u, 2u, 5u, 200u, 320u}) {
    const Bytes in = RandomLine(n, static_cast<unsigned>(n));
    Doubles exact(n), noisy(n);
    for (std::size_t k = 0; k < n; ++k) {
      exact[k] = static_cast<double>(k);
      noisy[k] = static_cast<double>(k) + (k % 3 == 0 ? -4e-13 : k % 3 == 1 ? 3e-13 : 0);
    }
    for (bool aa : {true, false}) {
      EXPECT_EQ(Resampled(aa, exact, in), in) << n << (aa ? " antialiased" : " rough");
      EXPECT_EQ(Resampled(aa, noisy, in), in)
          << n << (aa ? " antialiased, noisy" : " rough, noisy");
    }
  }
}

// F[k] = 2k: output pixel 2m is input pixel m, pixel 2m + 1 the mean of
// pixels m and m + 1, truncated (1 and 2 give 1); the nearest-centre
// resampler repeats each input pixel twice.
TEST(Resample, DoublingAlternatesValuesAndMeans) {
  const Bytes in = {1, 2, 5, 8, 255, 0, 7, 9, 100, 31};
  Doubles F;
  for (std::size_t k = 0; k < in.size(); ++k) F.push_back(2.0 * k);
  const Bytes aa = Resampled(true, F, in), rough = Resampled(false, F, in);
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::size_t m = i / 2;
    const int want = i % 2 == 0 ? in[m] : (in[m] + in[m + 1]) / 2;
    EXPECT_EQ(aa[i], want) << i;
    EXPECT_EQ(rough[i], in[m]) << i;
  }
}

// Input pixels 1 to 4 land 0.55 left of their own places, the last one on
// its own.  The nearest-centre resampler finds under output centre j + 0.5
// the input position k + (j - F[k] + 0.5) / (F[k+1] - F[k]):
//   j = 0: 0 + 0.5 / 0.45 = 1.11        j = 3: 3 + 1.05 / 1 = 4.05
//   j = 1: 1 + 1.05 / 1 = 2.05          j = 4: 4 + 1.05 / 1.55 = 4.68
//   j = 2: 2 + 1.05 / 1 = 3.05          j = 5: 4 + 2.05 / 1.55 = 5.32
// so every pixel but the last two takes the next input pixel (a centre at
// j + 0.4 would fall short of it).
TEST(Resample, RoughTakesThePixelUnderEachCentre) {
  const Bytes in = {10, 20, 30, 40, 50, 60};
  const Doubles F = {0, 0.45, 1.45, 2.45, 3.45, 5};
  EXPECT_EQ(Resampled(false, F, in), (Bytes{20, 30, 40, 50, 50, 60}));
}

// F = 0, 0.5, 1, 3, 4, ...: output pixel 0 covers input pixels 0 and 1 whole.
TEST(Resample, SpanOfTwoWholePixelsIsTheirMean) {
  const Bytes in = {3, 4, 10, 20, 30, 40, 50, 60};
  const Doubles F = {0, 0.5, 1, 3, 4, 5, 6, 7};
  EXPECT_EQ(Resampled(true, F, in)[0], 3);
}

TEST(Resample, ConstantLineStaysConstantForAnyMapWithinTheContract) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> step(0.05, 3.0);
  for (int trial = 0; trial < 40; ++trial) {
    const std::size_t n = 2 + rng() % 300;
    Doubles F(n);
    F[0] = -step(rng) * (trial % 2);
    for (std::size_t k = 1; k < n; ++k) F[k] = F[k - 1] + step(rng);
    if (F[n - 1] < static_cast<double>(n - 1)) {  // stretch so that F[n-1] >= n-1
      const double s = (n - 0.5 - F[0]) / (F[n - 1] - F[0]);
      for (auto &f : F) f = (f - F[0]) * s + F[0];
    }
    for (std::uint8_t c : {0, 1, 128, 254, 255}) {
      const Bytes in(n, c);
      EXPECT_EQ(Resampled(true, F, in), in) << "trial " << trial << " constant " << int(c);
      EXPECT_EQ(Resampled(false, F, in), in) << "trial " << trial << " constant " << int(c);
    }
  }
}

// Maps outside the contract: each call ends, writes all n bytes and nothing
// beyond them (the sanitizers watch the reads).
TEST(Resample, HostileMapsStayInsideTheArrays) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::size_t n = 9;
  const Doubles maps[] = {
      Doubles(n, 0.0),                          // all equal: zero intervals
      {8, 7, 6, 5, 4, 3, 2, 1, 0},              // folded
      {0, 1, nan, 3, 4, nan, 6, 7, 8},          // not numbers
      {-inf, 1, 2, 3, inf, 5, 6, 7, inf},       // infinities
      {0, 1e-300, 2e-300, 3, 4, 5, 6, 7, 8},    // tiny intervals, huge quotients
      {5, 6, 7, 8, 9, 10, 11, 12, 13},          // starts beyond 0
      {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8},  // ends before n - 1
      {0, 1e300, 2e300, 3e300, 4e300, 5e300, 6e300, 7e300, 8e300},
  };
  const Bytes in = {9, 200, 3, 77, 255, 0, 18, 140, 66};
  for (const auto &F : maps)
    for (bool aa : {true, false}) {
      Bytes out(n + 4, 0xEE);
      if (aa) antialiased_resample(F.data(), in.data(), out.data(), static_cast<std::int16_t>(n));
      else rough_resample(F.data(), in.data(), out.data(), static_cast<std::int16_t>(n));
      for (std::size_t i = n; i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE);
    }
  Bytes none = {0xEE};
  antialiased_resample(maps[0].data(), in.data(), none.data(), 0);
  rough_resample(maps[0].data(), in.data(), none.data(), 0);
  EXPECT_EQ(none[0], 0xEE);
}
