// Vector module: products in double rounded once to float32, normalisation
// and its fatal zero case, the integer and matrix helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "vyn_vec.h"

namespace {

void ExpectVec(const Vector3 &v, float x, float y, float z) {
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);
}

}  // namespace

TEST(Vec, CrossProducts) {
  const struct {
    Vector3 a, b, c;
  } cases[] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
               {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
               {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
               {{2, 0, 0}, {4, 0, 0}, {0, 0, 0}}};
  for (const auto &t : cases) {
    Vector3 c;
    VecCross(&t.a, &t.b, &c);
    ExpectVec(c, t.c.x, t.c.y, t.c.z);
  }
}

// Each component is one difference of exact double products, rounded once:
// with e = 2^-12, (1+e)(1+e) - (1+2e) is e*e = 2^-24, which float arithmetic
// (rounding each product first) would lose entirely.
TEST(Vec, CrossRoundsOnceFromDouble) {
  const float e = std::ldexp(1.0f, -12);
  const Vector3 a = {1 + e, 1 + e, 1 + 2 * e};
  const Vector3 b = {1, 1 + e, 1 + e};
  Vector3 c;
  VecCross(&a, &b, &c);
  // c.x = a.y b.z - a.z b.y = (1+e)^2 - (1+2e)(1+e)
  EXPECT_EQ(c.x, static_cast<float>(static_cast<double>(1 + e) * (1 + e) -
                                    static_cast<double>(1 + 2 * e) * (1 + e)));
  // c.z = a.x b.y - a.y b.x = (1+e)^2 - (1+e) = e + e^2: keeps the e^2 bit.
  EXPECT_EQ(c.z, e + e * e);
  const float float_only = (1 + e) * (1 + e) - (1 + e) * 1.0f;
  EXPECT_NE(c.z, float_only) << "products must not be rounded to float32 first";
  // A product pair that only differs below float precision.
  const Vector3 p = {0, 1 + e, 1};
  const Vector3 q = {0, 1, 1 + e};
  Vector3 r;
  VecCross(&p, &q, &r);  // r.x = (1+e)(1+e) - 1*1 = 2e + e^2
  EXPECT_EQ(r.x, 2 * e + e * e);
}

TEST(Vec, DotAndLength) {
  const Vector3 a = {1, 2, 3}, b = {4, 5, 6};
  EXPECT_EQ(VecDot(&a, &b), 32.0);
  // Summed in double: 0.1f squared terms keep their double bits.
  const Vector3 t = {0.1f, 0.1f, 0.1f};
  const double x = 0.1f;
  EXPECT_EQ(VecDot(&t, &t), (x * x + x * x) + x * x);
  const Vector3 l = {3, 0, 4};
  EXPECT_EQ(VecLen(&l), 5.0);
}

TEST(Vec, Normalize) {
  Vector3 a = {3, 0, 4};
  VecNormalize(&a);
  ExpectVec(a, 0.6f, 0.0f, 0.8f);
  Vector3 b = {0, -2, 0};
  VecNormalize(&b);
  ExpectVec(b, 0, -1, 0);
  // The reciprocal is rounded to float32 before the products.
  Vector3 c = {1, 1, 1};
  VecNormalize(&c);
  const float s = static_cast<float>(1.0 / static_cast<float>(std::sqrt(3.0)));
  ExpectVec(c, s, s, s);
}

TEST(VecDeathTest, NormalizeZeroEndsTheProgram) {
  Vector3 z = {0, 0, 0};
  EXPECT_EXIT(VecNormalize(&z), ::testing::ExitedWithCode(1), "");
  Vector3 negzero = {-0.0f, 0, -0.0f};
  EXPECT_EXIT(VecNormalize(&negzero), ::testing::ExitedWithCode(1), "");
}

TEST(Vec, SumsScalingsAndCopies) {
  const Vector3 a = {1, 5, 2}, b = {1, 3, 4}, c = {0.5f, 0.25f, -1};
  Vector3 r;
  VecSub(&a, &b, &r);
  ExpectVec(r, 0, 2, -2);
  VecAdd(&a, &b, &r);
  ExpectVec(r, 2, 8, 6);
  VecAdd3(&a, &b, &c, &r);
  ExpectVec(r, 2.5f, 8.25f, 5);
  // (a + b) + c rounded once: 1 + 2^-24 + 2^-24 reaches the next float.
  const float h = std::ldexp(1.0f, -24);
  const Vector3 one = {1, 0, 0}, small = {h, 0, 0};
  VecAdd3(&one, &small, &small, &r);
  EXPECT_EQ(r.x, 1 + 2 * h);
  VecScalMult(2, &a, &r);
  ExpectVec(r, 2, 10, 4);
  VecLinComb(2, &a, -1, &b, &r);
  ExpectVec(r, 1, 7, 0);
  VecAddScalMult(2, &a, &b, &r);
  ExpectVec(r, 3, 13, 8);
  VecElemMult(2, &a, &b, &r);
  ExpectVec(r, 2, 30, 16);
  VecMin(&a, &b, &r);
  ExpectVec(r, 1, 3, 2);
  VecMax(&a, &b, &r);
  ExpectVec(r, 1, 5, 4);
  const Vector3 nz = {-0.0f, 1, -2};
  VecCopy(&nz, &r);
  ExpectVec(r, 0, 1, -2);
  EXPECT_FALSE(std::signbit(r.x)) << "a copied negative zero arrives as +0.0";
  Vector3 n = {1, -2, 0};
  VecNegate(&n);
  ExpectVec(n, -1, 2, -0.0f);
  VecNull(&n);
  ExpectVec(n, 0, 0, 0);
  float x, y, z;
  UnVec(&a, &x, &y, &z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 5);
  EXPECT_EQ(z, 2);
  Vec(7, 8, 9, &r);
  ExpectVec(r, 7, 8, 9);
}

TEST(Vec, EqualComponentsComeFromTheSecondVector) {
  const Vector3 a = {0.0f, -0.0f, 1}, b = {-0.0f, 0.0f, 1};
  Vector3 r;
  VecMin(&a, &b, &r);
  EXPECT_TRUE(std::signbit(r.x));
  EXPECT_FALSE(std::signbit(r.y));
  VecMax(&a, &b, &r);
  EXPECT_TRUE(std::signbit(r.x));
  EXPECT_FALSE(std::signbit(r.y));
}

TEST(Vec, IntegerHelpers) {
  IntVector3 a, b;
  VecInt(-32768, 0, 5, &a);
  VecInt(1, 0, -3, &b);
  Vector3 r;
  VecSubInt(&a, &b, &r);
  ExpectVec(r, 32767, 0, 8);  // the 16-bit difference wraps
  const Vector3 v = {3, -3, 1};
  IntVector3 i;
  VecScalMultInt(0.5f, &v, &i);
  EXPECT_EQ(i.x, 2);
  EXPECT_EQ(i.y, -1);
  EXPECT_EQ(i.z, 1);
  VecScalMultI(1.5f, &a, &r);
  ExpectVec(r, -49152, 0, 7.5f);
  IntVector3 c;
  VecCopyInt(&b, &c);
  std::int16_t x, y, z;
  UnVecInt(&c, &x, &y, &z);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(z, -3);
  VecNullInt(&c);
  EXPECT_EQ(c.x | c.y | c.z, 0);
}

TEST(Vec, MatrixProduct) {
  Matrix4x4 id = {};
  for (int k = 0; k < 4; ++k) id[k][k] = 1;
  Vector4 A = {1.5f, -2, 3, 0.25f}, B;
  VecMatxMult(&A, &id, &B);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(B[k], A[k]);
  // Row-major: element (row j, column i) at [j][i]; B[i] = sum over j of A[j] M[j][i].
  Matrix4x4 m = {};
  m[0][1] = 2;  // A[0] feeds B[1]
  m[3][0] = 4;  // A[3] feeds B[0]
  VecMatxMult(&A, &m, &B);
  EXPECT_EQ(B[0], 1.0f);
  EXPECT_EQ(B[1], 3.0f);
  EXPECT_EQ(B[2], 0.0f);
  // Rounded to float32 after every term: 1 + 2^-24 - 1 gives 0, not 2^-24.
  Matrix4x4 ones = {};
  for (int j = 0; j < 4; ++j) ones[j][0] = 1;
  Vector4 C = {1, std::ldexp(1.0f, -24), -1, 0};
  VecMatxMult(&C, &ones, &B);
  EXPECT_EQ(B[0], 0.0f);
}
