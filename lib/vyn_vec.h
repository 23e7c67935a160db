// VYN_VEC: 3-vector arithmetic of the 3D, lighting and height-field code.
//
// Every component is computed from float32 inputs in double precision and
// stored rounded to float32 once; integer components are 16-bit.  Results are
// written x, then y, then z, so a result must not share storage with an input
// of the same call (VecNormalize and VecNegate work in place).  The one
// failure, normalising a vector of length 0, ends the program.
#ifndef VYN_VEC_H
#define VYN_VEC_H

#include <cstdint>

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

void Vec(float x, float y, float z, Vector3 *a);
void VecInt(std::int16_t x, std::int16_t y, std::int16_t z, IntVector3 *a);
void UnVec(const Vector3 *a, float *x, float *y, float *z);
void UnVecInt(const IntVector3 *a, std::int16_t *x, std::int16_t *y, std::int16_t *z);

/// (a.y b.y + a.x b.x) + a.z b.z in double, not rounded to float32.
double VecDot(const Vector3 *a, const Vector3 *b);

/// c = a x b, each component one double difference rounded once.
void VecCross(const Vector3 *a, const Vector3 *b, Vector3 *c);

/// Length in double.
double VecLen(const Vector3 *a);

/// Scales a to unit length in place.  A length that rounds to 0 in float32
/// prints "Singular Vector - cannot Normalize" and ends the program with status 1.
void VecNormalize(Vector3 *a);

/// B = A M, each sum rounded to float32 after every term.
void VecMatxMult(const Vector4 *A, const Matrix4x4 *M, Vector4 *B);

void VecSub(const Vector3 *a, const Vector3 *b, Vector3 *c);
/// c = a - b, each difference taken as 16 bits, then made a float.
void VecSubInt(const IntVector3 *a, const IntVector3 *b, Vector3 *c);
void VecAdd(const Vector3 *a, const Vector3 *b, Vector3 *c);
/// d = (a + b) + c, rounded once per component.
void VecAdd3(const Vector3 *a, const Vector3 *b, const Vector3 *c, Vector3 *d);
/// b = a + 0.0 (a negative zero arrives as +0.0).
void VecCopy(const Vector3 *a, Vector3 *b);
void VecCopyInt(const IntVector3 *a, IntVector3 *b);
/// c = a r1 + b r2.
void VecLinComb(float r1, const Vector3 *a, float r2, const Vector3 *b, Vector3 *c);
/// b = a r.
void VecScalMult(float r, const Vector3 *a, Vector3 *b);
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
