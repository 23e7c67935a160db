// VYN_SHAD: the lighting model, every scalar rounded to float32 between steps.
#include "vyn_shad.h"

#include <cmath>

#include "vyn_3d.h"
#include "vyn_math.h"

float LightPhi = 0;
float LightTheta = 0;
Vector3 Light_Vector = {0, 0, 0};
Vector3 AmbColor = {0, 0, 0};
Vector3 DifColor = {0, 0, 0};
Vector3 SpcColor = {0, 0, 0};
float Gloss = 0;
Vector3 Intensity = {0, 0, 0};

void Init_Lighting(std::int16_t angle, std::int16_t tilt) {
  LightPhi = angle;
  LightTheta = tilt;
  const double a = static_cast<float>(Radians(LightPhi));
  const double t = static_cast<float>(Radians(LightTheta));
  Vec(static_cast<float>(std::sin(t) * std::cos(a)), static_cast<float>(std::sin(t) * std::sin(a)),
      static_cast<float>(std::cos(t)), &Light_Vector);
  VecNormalize(&Light_Vector);
}

// Ambient where the light comes from behind or grazes (n . L <= 0); else
// ambient + (n . L) diffuse + (V . R)^gloss specular, R the light reflected
// about n.  Components above 255 are cut to 255.
void Intensity_Calc(const Vector3 *n) {
  const float c = static_cast<float>(VecDot(n, &Light_Vector));
  if (c <= 0) {
    VecCopy(&AmbColor, &Intensity);
  } else {
    Vector3 twice_cn, r, diffuse, specular;
    VecScalMult(static_cast<float>(static_cast<double>(c) * 2), n, &twice_cn);
    VecSub(&twice_cn, &Light_Vector, &r);
    VecNormalize(&r);
    const float s = static_cast<float>(VecDot(&View_Vector, &r));
    const float p = Power(s, vyn_ToInt16(Gloss));
    VecScalMult(c, &DifColor, &diffuse);
    VecScalMult(p, &SpcColor, &specular);
    VecAdd3(&AmbColor, &diffuse, &specular, &Intensity);
  }
  if (Intensity.x > 255.0f) Intensity.x = 255.0f;
  if (Intensity.y > 255.0f) Intensity.y = 255.0f;
  if (Intensity.z > 255.0f) Intensity.z = 255.0f;
}
