// Math module: rounding and the checked 16-bit conversion, float helpers,
// degree trigonometry, the integer routines and the generator.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "vyn_math.h"

TEST(Math, RoundIsTruncOfXPlusHalf) {
  const struct {
    double x;
    int r;
  } cases[] = {{2.5, 3},   {2.4, 2},   {-1.7, -1}, {-0.5, 0},  {-2.5, -2}, {-0.4, 0},
               {0.49, 0},  {-1.5, -1}, {-0.51, 0}, {0.0, 0},   {1.0, 1},
               // a negative whole number moves up by one: trunc(-2.0 + 0.5) = -1
               {-2.0, -1}, {-1.0, 0},  {-100.0, -99},
               {32766.6, 32767}, {-32767.4, -32766}};
  for (const auto &c : cases) EXPECT_EQ(Round(c.x), c.r) << c.x;
}

TEST(Math, CheckedSixteenBitConversionSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x;
    int r;
  } cases[] = {{12.9, 12},      {-12.9, -12},      {32767.9, 32767},  {32768.0, 32767},
               {1e300, 32767},  {-32768.9, -32768}, {-40000, -32768},   {-1e300, -32768},
               {inf, 32767},    {-inf, -32768},     {nan, -32768}};
  for (const auto &c : cases) {
    EXPECT_EQ(vyn_ToInt16(c.x), c.r) << c.x;
    EXPECT_EQ(Trunc(c.x), c.r) << c.x;
  }
  EXPECT_EQ(Round(1e10), 32767);
  EXPECT_EQ(Round(nan), -32768);
  // The 32-bit form used for screen positions keeps far-off values far off.
  EXPECT_EQ(RoundLong(40000.2), 40000);
  EXPECT_EQ(RoundLong(-2.0), -1);
  EXPECT_EQ(RoundLong(1e300), 1 << 30);
  EXPECT_EQ(RoundLong(-1e300), -(1 << 30));
}

TEST(Math, Frac) {
  EXPECT_EQ(Frac(3.75), 0.75);
  EXPECT_EQ(Frac(-3.75), -0.75);
  EXPECT_EQ(Frac(-2.25), -0.25);
  EXPECT_EQ(Frac(5.0), 0.0);
}

TEST(Math, MinMaxTakeTheSecondOnTies) {
  const float pz = 0.0f, nz = -0.0f;
  // Equal values: MIN and MAX both return the second argument (seen through the sign of zero).
  EXPECT_TRUE(std::signbit(MIN(pz, nz)));
  EXPECT_FALSE(std::signbit(MIN(nz, pz)));
  EXPECT_TRUE(std::signbit(MAX(pz, nz)));
  EXPECT_FALSE(std::signbit(MAX(nz, pz)));
  EXPECT_EQ(MIN(2, 2), 2.0f);
  EXPECT_EQ(MIN(1, 2), 1.0f);
  EXPECT_EQ(MAX(1, 2), 2.0f);
  EXPECT_EQ(MIN3(3, 1, 2), 1.0f);
  EXPECT_EQ(MAX3(3, 1, 2), 3.0f);
  EXPECT_EQ(MIN4(4, 3, 2, 1), 1.0f);
  EXPECT_EQ(MAX4(1, 4, 2, 3), 4.0f);
}

TEST(Math, SquaresAndSigns) {
  EXPECT_EQ(SqrFP(1.5f), 2.25);
  const float big = 16777215.0f;  // 2^24 - 1: its square needs 48 bits, exact in double
  EXPECT_EQ(SqrFP(big), 281474943156225.0);
  EXPECT_EQ(Sqr(12), 144);
  EXPECT_EQ(Sqr(-181), 32761);
  EXPECT_EQ(Sqr(182), static_cast<std::int16_t>(33124));  // low 16 bits: -32412
  EXPECT_EQ(Sign(-0.0f), 0.0f);
  EXPECT_EQ(Sign(-3.0f), -1.0f);
  EXPECT_EQ(Sign(1e-30f), 1.0f);
  EXPECT_EQ(IntSign(-32768), -1);
  EXPECT_EQ(IntSign(0), 0);
  EXPECT_EQ(IntSign(7), 1);
}

TEST(Math, DegreesAndLogs) {
  EXPECT_EQ(Radians(180.0f), 180.0 * 0.0174532925199433);
  EXPECT_EQ(Degrees(1.0f), 57.2957795130823);
  // The factor is not exactly pi/180, so cos 90 degrees is a tiny negative number.
  EXPECT_LT(CosD(90.0f), 0.0);
  EXPECT_GT(CosD(90.0f), -1e-15);
  EXPECT_DOUBLE_EQ(SinD(30.0f), 0.5);
  // The stored base-10 factors are short of full precision, and the results show it.
  EXPECT_EQ(Log(1000.0f), std::log(1000.0) * 0.43429448190325);
  EXPECT_NEAR(Log(1000.0f), 3.0, 1e-7);
  EXPECT_EQ(Exp10(2.0f), std::exp(2.0 * 2.30258509299405));
  EXPECT_NEAR(Exp10(2.0f), 100.0, 1e-11);
}

TEST(Math, PowerByFloatProducts) {
  const struct {
    float x;
    int n;
    float p;
  } cases[] = {{2, 0, 1},    {2, 3, 8},         {0.5f, 10, 0.0009765625f},
               {-0.5f, 3, -0.125f}, {5, -2, 1}, {-1, 3, -1}, {0, 0, 1}};
  for (const auto &c : cases) EXPECT_EQ(Power(c.x, static_cast<std::int16_t>(c.n)), c.p);
  // Every product is rounded to float32: 1.1f^10 by float steps, not in double.
  float p = 1.0f;
  for (int i = 0; i < 10; ++i) p = p * 1.1f;
  EXPECT_EQ(Power(1.1f, 10), p);
}

TEST(Math, IntSqrtRoundsToNearestOverTheWholeRange) {
  const struct {
    int n, r;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {6, 2}, {7, 3}, {12, 3}, {13, 4},
               {-5, -1}, {-32768, -1}, {32760, 181}, {32761, 181}, {32767, 181}};
  for (const auto &c : cases) EXPECT_EQ(IntSqrt(static_cast<std::int16_t>(c.n)), c.r) << c.n;
  for (int n = 0; n <= 32767; ++n)
    ASSERT_EQ(IntSqrt(static_cast<std::int16_t>(n)),
              static_cast<int>(std::floor(std::sqrt(static_cast<double>(n)) + 0.5)))
        << n;
}

TEST(Math, IntPower) {
  const struct {
    int a, b, r;
  } cases[] = {{3, 0, 1},   {3, 4, 81},  {-2, 3, -8}, {2, 15, -32768},
               {2, 16, 0},  {10, 5, static_cast<std::int16_t>(100000)},
               // a negative exponent gives 1, as the zero exponent does
               {3, -1, 1},  {0, -7, 1}};
  for (const auto &c : cases)
    EXPECT_EQ(IntPower(static_cast<std::int16_t>(c.a), static_cast<std::int16_t>(c.b)), c.r)
        << c.a << "^" << c.b;
}

TEST(Math, Generator) {
  InitRand(0.0f);
  EXPECT_EQ(RandInt(10), 0);
  EXPECT_EQ(RandInt(10), 0);
  InitRand(0.5f);
  EXPECT_EQ(Rand(), 0.5988006591796875);
  InitRand(0.5f);
  const int first = RandInt(10);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(OldRand, 0.5988006591796875);
  // Values stay in [0, n) for a state in [0, 1).
  InitRand(0.123f);
  for (int i = 0; i < 1000; ++i) {
    const int v = RandInt(32767);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 32767);
  }
  InitRand(-0.25f);
  EXPECT_LE(Rand(), 0.0);
  InitRand(0.0f);
}
