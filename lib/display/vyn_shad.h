// VYN_SHAD: ambient, diffuse and specular lighting of a unit surface normal.
//
// The light direction and the three colours are set by the program; the
// viewing direction is VYN_3D's View_Vector.  Intensity_Calc leaves its
// result in Intensity, no component above 255 (but possibly below 0 where the
// specular term is negative: callers clamp at 0 before using it).
#ifndef VYN_SHAD_H
#define VYN_SHAD_H

#include <cstdint>

#include "vyn_vec.h"

extern float LightPhi;        ///< light angle, degrees
extern float LightTheta;      ///< light tilt, degrees
extern Vector3 Light_Vector;  ///< unit light direction
extern Vector3 AmbColor;      ///< ambient colour
extern Vector3 DifColor;      ///< diffuse colour
extern Vector3 SpcColor;      ///< specular colour
extern float Gloss;           ///< specular exponent, used truncated to an int16
extern Vector3 Intensity;     ///< result of the last Intensity_Calc

/// Sets LightPhi, LightTheta and Light_Vector (sin t cos a, sin t sin a, cos t).
void Init_Lighting(std::int16_t angle, std::int16_t tilt);

/// Intensity for the unit normal n.
void Intensity_Calc(const Vector3 *n);

#endif
