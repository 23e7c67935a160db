// VYN_VEC: 3-vector arithmetic of the 3D, lighting and height-field code.
//
// Every component is computed from float32 inputs in double precision and
// stored rounded to float32 once; integer components are 16-bit.  Results are
// written x, then y, then z, so a result must not share storage with an input
// of the same call (VecNormalize and VecNegate work in place).  The one
// failure, normalising a vector of length 0, ends the program.  The routines
// of the per-pixel lighting are defined here, inline.
#ifndef VYN_VEC_H
#define VYN_VEC_H

#include <cmath>
#include <cstdint>

#include "vyn_math.h"

/// Point, normal, direction or colour.
struct Vector3 {
  float x, y, z;
};

/// Integer vector.
struct IntVector3 {
  std::int16_t x, y, z;
};

/// Row vector of VecMatxMult.
typedef float Vector4[4];

/// Row-major 4x4 matrix: element (row j, column i) at [j][i].
typedef float Matrix4x4[4][4];

inline void Vec(float x, float y, float z, Vector3 *a) {
  a->x = x;
  a->y = y;
  a->z = z;
}
void VecInt(std::int16_t x, std::int16_t y, std::int16_t z, IntVector3 *a);
void UnVec(const Vector3 *a, float *x, float *y, float *z);
void UnVecInt(const IntVector3 *a, std::int16_t *x, std::int16_t *y, std::int16_t *z);

/// (a.y b.y + a.x b.x) + a.z b.z in double, not rounded to float32.
inline double VecDot(const Vector3 *a, const Vector3 *b) {
  return (static_cast<double>(a->y) * b->y + static_cast<double>(a->x) * b->x) +
         static_cast<double>(a->z) * b->z;
}

/// c = a x b, each component one double difference rounded once.
inline void VecCross(const Vector3 *a, const Vector3 *b, Vector3 *c) {
  c->x = static_cast<float>(static_cast<double>(a->y) * b->z - static_cast<double>(a->z) * b->y);
  c->y = static_cast<float>(static_cast<double>(a->z) * b->x - static_cast<double>(a->x) * b->z);
  c->z = static_cast<float>(static_cast<double>(a->x) * b->y - static_cast<double>(a->y) * b->x);
}

/// Length in double.
inline double VecLen(const Vector3 *a) {
  return std::sqrt(SqrFP(a->x) + SqrFP(a->y) + SqrFP(a->z));
}

/// Prints "Singular Vector - cannot Normalize" and exits with status 1.
[[noreturn]] void vyn_vec_Singular();

/// Scales a to unit length in place.  A length that rounds to 0 in float32
/// prints "Singular Vector - cannot Normalize" and ends the program with status 1.
inline void VecNormalize(Vector3 *a) {
  const float len = static_cast<float>(VecLen(a));
  if (len == 0.0f) vyn_vec_Singular();
  const float inv = static_cast<float>(1.0 / len);
  a->x = static_cast<float>(static_cast<double>(a->x) * inv);
  a->y = static_cast<float>(static_cast<double>(a->y) * inv);
  a->z = static_cast<float>(static_cast<double>(a->z) * inv);
}

/// B = A M, each sum rounded to float32 after every term.
void VecMatxMult(const Vector4 *A, const Matrix4x4 *M, Vector4 *B);

inline void VecSub(const Vector3 *a, const Vector3 *b, Vector3 *c) {
  c->x = static_cast<float>(static_cast<double>(a->x) - b->x);
  c->y = static_cast<float>(static_cast<double>(a->y) - b->y);
  c->z = static_cast<float>(static_cast<double>(a->z) - b->z);
}
/// c = a - b, each difference taken as 16 bits, then made a float.
void VecSubInt(const IntVector3 *a, const IntVector3 *b, Vector3 *c);
void VecAdd(const Vector3 *a, const Vector3 *b, Vector3 *c);
/// d = (a + b) + c, rounded once per component.
inline void VecAdd3(const Vector3 *a, const Vector3 *b, const Vector3 *c, Vector3 *d) {
  d->x = static_cast<float>((static_cast<double>(a->x) + b->x) + c->x);
  d->y = static_cast<float>((static_cast<double>(a->y) + b->y) + c->y);
  d->z = static_cast<float>((static_cast<double>(a->z) + b->z) + c->z);
}
/// b = a + 0.0 (a negative zero arrives as +0.0).
inline void VecCopy(const Vector3 *a, Vector3 *b) {
  b->x = static_cast<float>(static_cast<double>(a->x) + 0.0);
  b->y = static_cast<float>(static_cast<double>(a->y) + 0.0);
  b->z = static_cast<float>(static_cast<double>(a->z) + 0.0);
}
void VecCopyInt(const IntVector3 *a, IntVector3 *b);
/// c = a r1 + b r2.
void VecLinComb(float r1, const Vector3 *a, float r2, const Vector3 *b, Vector3 *c);
/// b = a r.
inline void VecScalMult(float r, const Vector3 *a, Vector3 *b) {
  b->x = static_cast<float>(static_cast<double>(a->x) * r);
  b->y = static_cast<float>(static_cast<double>(a->y) * r);
  b->z = static_cast<float>(static_cast<double>(a->z) * r);
}
void VecScalMultI(float r, const IntVector3 *a, Vector3 *b);
/// b = Round(a r) per component.
void VecScalMultInt(float r, const Vector3 *a, IntVector3 *b);
/// c = a r + b.
void VecAddScalMult(float r, const Vector3 *a, const Vector3 *b, Vector3 *c);
void VecNull(Vector3 *a);
void VecNullInt(IntVector3 *a);
/// c = (a r) b per component.
void VecElemMult(float r, const Vector3 *a, const Vector3 *b, Vector3 *c);
/// Per component: a's when smaller (VecMin) or larger (VecMax), else b's.
void VecMin(const Vector3 *a, const Vector3 *b, Vector3 *c);
void VecMax(const Vector3 *a, const Vector3 *b, Vector3 *c);
/// a = -a in place.
void VecNegate(Vector3 *a);

#endif
