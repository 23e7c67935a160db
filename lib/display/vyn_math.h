// VYN_MATH: the small numeric helpers of the display modules.
//
// Reals are computed in double precision; a routine whose result is a float
// rounds it to float32 once, at the end.  Integers are 16-bit: integer
// routines give the low 16 bits of their arithmetic, and every real that
// becomes an int16 passes through vyn_ToInt16, the one checked conversion of
// the display modules (truncation toward zero, saturated to -32768..32767,
// NaN giving -32768), so no value, however large, is undefined behaviour.
//
// The only state is the pseudo-random generator's (OldRand, 0.0 at start).
#ifndef VYN_MATH_H
#define VYN_MATH_H

#include <cstdint>

/// Truncates x toward zero into 16 bits, saturating outside -32768..32767;
/// NaN gives -32768.
std::int16_t vyn_ToInt16(double x);

/// As vyn_ToInt16 but into 32 bits, saturated to -2^30..2^30 so that adding
/// a screen offset cannot overflow.  For screen positions of far-off points.
std::int32_t vyn_ToInt32(double x);

/// x + 0.5 (the 0.5 a float32) truncated toward zero: 2.5 -> 3, -1.7 -> -1,
/// and a negative whole number moves up by one (-2.0 -> -1).
std::int16_t Round(double x);

/// Round into 32 bits (same rule), for screen positions.
std::int32_t RoundLong(double x);

/// x truncated toward zero.
std::int16_t Trunc(double x);

/// x minus its integer part taken as a 16-bit truncated value.
double Frac(double x);

/// b when a >= b, else a.
float MIN(float a, float b);
/// a when a > b, else b.
float MAX(float a, float b);
float MIN3(float a, float b, float c);
float MAX3(float a, float b, float c);
float MIN4(float a, float b, float c, float d);
float MAX4(float a, float b, float c, float d);

/// x * x, exact in double.
inline double SqrFP(float x) { return static_cast<double>(x) * x; }

/// x * x, low 16 bits.
std::int16_t Sqr(std::int16_t x);

/// Degrees to radians (factor 0.0174532925199433).
double Radians(float deg);
/// Radians to degrees (factor 57.2957795130823).
double Degrees(float rad);
double CosD(float deg);
double SinD(float deg);

/// x to the n-th power by n float32 products; n <= 0 gives 1.0.
float Power(float x, std::int16_t n);

/// Base-10 logarithm and power (factors 0.43429448190325, 2.30258509299405).
double Log(float x);
double Exp10(float x);

/// -1.0, 0.0 or 1.0 by the sign of x (-0.0 gives 0.0).
float Sign(float x);
/// -1, 0 or 1 by the sign of x.
std::int16_t IntSign(std::int16_t x);

/// Square root of n rounded to the nearest integer, over 0..32767; -1 for n < 0.
std::int16_t IntSqrt(std::int16_t n);

/// a to the b-th power with 16-bit products; b <= 0 gives 1.
std::int16_t IntPower(std::int16_t a, std::int16_t b);

/// Sets the generator state.
void InitRand(float seed);
/// Advances the generator, then returns Trunc(n * state): 0..n-1 for a state in [0, 1).
std::int16_t RandInt(std::uint16_t n);
/// Advances the generator and returns the new state.
double Rand();

/// The generator state, 0.0 at program start.
extern double OldRand;

#endif
