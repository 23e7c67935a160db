// VYN_MATH: rounding, small float helpers, degree trigonometry, integer
// square root and power, and the display modules' pseudo-random generator.
#include "vyn_math.h"

#include <cmath>

#include "vyn_util.h"

double OldRand = 0.0;

namespace {

constexpr float kHalf = 0.5f;
constexpr double kDegToRad = 0.0174532925199433;
constexpr double kRadToDeg = 57.2957795130823;
constexpr double kLog10e = 0.43429448190325;
constexpr double kLn10 = 2.30258509299405;
constexpr float kRandMult = 423.1976f;  // exactly 423.1976013183594

// Largest magnitude vyn_ToInt32 gives: far off any screen, and a 16-bit
// centre added to it stays inside 32 bits.
constexpr long long kLongLimit = 1LL << 30;

void advance_generator() { OldRand = Frac(static_cast<double>(kRandMult) * OldRand); }

}  // namespace

std::int16_t vyn_ToInt16(double x) {
  // In range the truncation is defined as it stands (NaN fails both tests).
  if (x > -32769.0 && x < 32768.0) return static_cast<std::int16_t>(x);
  return static_cast<std::int16_t>(vyn_DoubleToIntSat(x, INT16_MIN, INT16_MAX));
}

std::int32_t vyn_ToInt32(double x) {
  return static_cast<std::int32_t>(vyn_DoubleToIntSat(x, -kLongLimit, kLongLimit));
}

std::int16_t Round(double x) { return vyn_ToInt16(x + kHalf); }

std::int32_t RoundLong(double x) { return vyn_ToInt32(x + kHalf); }

std::int16_t Trunc(double x) { return vyn_ToInt16(x); }

double Frac(double x) { return x - static_cast<double>(Trunc(x)); }

float MIN(float a, float b) { return a >= b ? b : a; }
float MAX(float a, float b) { return a > b ? a : b; }
float MIN3(float a, float b, float c) { return MIN(MIN(a, b), c); }
float MAX3(float a, float b, float c) { return MAX(MAX(a, b), c); }
float MIN4(float a, float b, float c, float d) { return MIN(MIN3(a, b, c), d); }
float MAX4(float a, float b, float c, float d) { return MAX(MAX3(a, b, c), d); }

std::int16_t Sqr(std::int16_t x) { return static_cast<std::int16_t>(x * x); }

double Radians(float deg) { return deg * kDegToRad; }
double Degrees(float rad) { return rad * kRadToDeg; }
double CosD(float deg) { return std::cos(Radians(deg)); }
double SinD(float deg) { return std::sin(Radians(deg)); }

float Power(float x, std::int16_t n) {
  float p = 1.0f;
  for (int i = 1; i <= n; ++i) p = static_cast<float>(static_cast<double>(x) * p);
  return p;
}

double Log(float x) { return std::log(static_cast<double>(x)) * kLog10e; }
double Exp10(float x) { return std::exp(x * kLn10); }

float Sign(float x) {
  if (x < 0) return -1.0f;
  if (x > 0) return 1.0f;
  return 0.0f;
}

std::int16_t IntSign(std::int16_t x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }

// Counts the odd numbers 1, 3, 5, ... that can be taken from n before it goes
// negative (k of them means k*k > n >= (k-1)*(k-1)), then picks k or k - 1,
// whichever is nearer: k when n >= k*k - k + 1.  The square is taken in 32
// bits so that n up to 32767 rounds correctly.
std::int16_t IntSqrt(std::int16_t n) {
  int r = n;
  int d = 1;
  while (r >= 0) {
    r -= d;
    d += 2;
  }
  const int k = d >> 1;
  if (n < 0) return -1;
  return static_cast<std::int16_t>(k * k - k + 1 > n ? k - 1 : k);
}

std::int16_t IntPower(std::int16_t a, std::int16_t b) {
  std::int16_t p = 1;
  for (int i = 0; i < b; ++i) p = static_cast<std::int16_t>(a * p);
  return p;
}

void InitRand(float seed) { OldRand = seed; }

std::int16_t RandInt(std::uint16_t n) {
  advance_generator();
  return Trunc(n * OldRand);
}

double Rand() {
  advance_generator();
  return OldRand;
}
