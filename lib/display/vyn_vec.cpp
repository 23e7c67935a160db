// VYN_VEC: vector arithmetic, double inside, float32 out.
#include "vyn_vec.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vyn_math.h"

namespace {

// Widening one operand is enough: the usual conversions bring the float it meets up to double as
// well, so the callers below wrap only the first factor or term.
inline double d(float v) { return static_cast<double>(v); }
inline float f(double v) { return static_cast<float>(v); }

}  // namespace

// Exits without returning, so VecNormalize can divide by the length right after its zero test.
void vyn_vec_Singular() {
  std::printf("Singular Vector - cannot Normalize\n");
  std::exit(1);
}

void VecInt(std::int16_t x, std::int16_t y, std::int16_t z, IntVector3 *a) {
  a->x = x;
  a->y = y;
  a->z = z;
}

void UnVec(const Vector3 *a, float *x, float *y, float *z) {
  *x = a->x;
  *y = a->y;
  *z = a->z;
}

void UnVecInt(const IntVector3 *a, std::int16_t *x, std::int16_t *y, std::int16_t *z) {
  *x = a->x;
  *y = a->y;
  *z = a->z;
}

void VecMatxMult(const Vector4 *A, const Matrix4x4 *M, Vector4 *B) {
  for (int i = 0; i < 4; ++i) {
    (*B)[i] = 0.0f;
    // B[i] is the running sum and is cleared before A is read; with B on A's storage, A[0] would
    // be lost before its first use.
    for (int j = 0; j < 4; ++j) (*B)[i] = f(d((*B)[i]) + d((*A)[j]) * (*M)[j][i]);
  }
}

void VecSubInt(const IntVector3 *a, const IntVector3 *b, Vector3 *c) {
  // The int difference is cut to 16 bits, so it wraps: 30000 - (-10000) = 40000 becomes -25536.
  c->x = static_cast<std::int16_t>(a->x - b->x);
  c->y = static_cast<std::int16_t>(a->y - b->y);
  c->z = static_cast<std::int16_t>(a->z - b->z);
}

void VecAdd(const Vector3 *a, const Vector3 *b, Vector3 *c) {
  c->x = f(d(a->x) + b->x);
  c->y = f(d(a->y) + b->y);
  c->z = f(d(a->z) + b->z);
}

void VecCopyInt(const IntVector3 *a, IntVector3 *b) { *b = *a; }

void VecLinComb(float r1, const Vector3 *a, float r2, const Vector3 *b, Vector3 *c) {
  // A product of two float32 values is exact in double (24 + 24 bits fit in 53), so only the sum
  // and the final narrowing round.
  c->x = f(d(a->x) * r1 + d(b->x) * r2);
  c->y = f(d(a->y) * r1 + d(b->y) * r2);
  c->z = f(d(a->z) * r1 + d(b->z) * r2);
}

void VecScalMultI(float r, const IntVector3 *a, Vector3 *b) {
  b->x = f(d(a->x) * r);
  b->y = f(d(a->y) * r);
  b->z = f(d(a->z) * r);
}

void VecScalMultInt(float r, const Vector3 *a, IntVector3 *b) {
  // Round gets the double product, not one already narrowed to float32.
  b->x = Round(d(a->x) * r);
  b->y = Round(d(a->y) * r);
  b->z = Round(d(a->z) * r);
}

void VecAddScalMult(float r, const Vector3 *a, const Vector3 *b, Vector3 *c) {
  c->x = f(d(a->x) * r + b->x);
  c->y = f(d(a->y) * r + b->y);
  c->z = f(d(a->z) * r + b->z);
}

void VecNull(Vector3 *a) { a->x = a->y = a->z = 0.0f; }

void VecNullInt(IntVector3 *a) { a->x = a->y = a->z = 0; }

void VecElemMult(float r, const Vector3 *a, const Vector3 *b, Vector3 *c) {
  c->x = f(d(a->x) * r * b->x);
  c->y = f(d(a->y) * r * b->y);
  c->z = f(d(a->z) * r * b->z);
}

void VecMin(const Vector3 *a, const Vector3 *b, Vector3 *c) {
  // A NaN on either side makes the comparison false, so b's component is taken; VecMax does
  // likewise.
  c->x = a->x < b->x ? a->x : b->x;
  c->y = a->y < b->y ? a->y : b->y;
  c->z = a->z < b->z ? a->z : b->z;
}

void VecMax(const Vector3 *a, const Vector3 *b, Vector3 *c) {
  c->x = a->x > b->x ? a->x : b->x;
  c->y = a->y > b->y ? a->y : b->y;
  c->z = a->z > b->z ? a->z : b->z;
}

void VecNegate(Vector3 *a) {
  // Flips the sign of zero too: 0.0 becomes -0.0.
  a->x = -a->x;
  a->y = -a->y;
  a->z = -a->z;
}
