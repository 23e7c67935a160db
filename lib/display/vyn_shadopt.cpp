// VYN_SHADOPT: the lighting switches and their defaults (see vyn_shadopt.h).
#include "vyn_shadopt.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vyn_img.h"
#include "vyn_math.h"
#include "vyn_shad.h"
#include "vyn_util.h"
#include "vyn_vec.h"

// Gives the lighting its defaults and lets command-line switches replace them. Colours and gloss
// go straight into the lighting globals, while height scale and light angles go into the caller's
// options. The defaults must be set before parsing, or they would overwrite the parsed values.
void vyn_shadopt_SetDefaults() {
  Vec(5, 5, 5, &AmbColor);
  Vec(55, 55, 55, &DifColor);
  Vec(10, 10, 10, &SpcColor);
  Gloss = 10;
  VecNull(&Intensity);
}

void vyn_shadopt_PrintSwitches() {
  std::printf("         -h #       - where # is the image height/intensity scale factor\n");
  std::printf("         -ca gray   - where gray is the ambient intensity\n");
  std::printf("         -cd gray   - where gray is the diffuse intensity\n");
  std::printf("         -cs gray   - where gray is the specular intensity\n");
  std::printf("         -sg #      - where # is the specular gloss exponent\n");
  std::printf("         -la #      - where # the light angle in degrees\n");
  std::printf("         -lt #      - where # the light tilt angle in degrees\n");
}

bool vyn_shadopt_Value(int argc, char *argv[], int k, float *value) {
  // A switch that ends the command line has no value and counts as 0.
  const double v = k < argc ? vyn_atof(argv[k]) : 0.0;
  // The second test catches values such as 1e39, finite as a double but too large for a float32.
  if (!std::isfinite(v) || !std::isfinite(static_cast<float>(v))) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_INVALID_REQUEST);
    return false;
  }
  *value = static_cast<float>(v);
  return true;
}

vyn_shadopt_Result vyn_shadopt_ParseSwitch(int argc, char *argv[], int *i,
                                           vyn_shadopt_Options *opt) {
  const char *a = argv[*i];
  auto is = [a](const char *name) { return std::strcmp(a, name) == 0; };
  if (!(is("-h") || is("-ca") || is("-cd") || is("-cs") || is("-sg") || is("-la") || is("-lt")))
    return VYN_SHADOPT_NOT_MINE;
  float v = 0;
  // Only a recognised switch moves *i, which is left on the value, so the caller's next step
  // reaches the following argument.
  if (!vyn_shadopt_Value(argc, argv, ++*i, &v)) return VYN_SHADOPT_FAILED;
  // For example, -12.7 becomes -12, and the message shows that stored angle.
  const std::int16_t deg = vyn_ToInt16(v);  // whole degrees, toward zero
  if (is("-ca")) {
    Vec(v, v, v, &AmbColor);
    std::printf(" Ambient color (gray) = %g\n", v);
  } else if (is("-cd")) {
    Vec(v, v, v, &DifColor);
    std::printf(" Diffuse color (gray) = %g\n", v);
  } else if (is("-cs")) {
    Vec(v, v, v, &SpcColor);
    std::printf(" Specular color (gray) = %g\n", v);
  } else if (is("-sg")) {
    // The fraction is kept and printed, but Intensity_Calc truncates it: 2.9 acts as exponent 2.
    Gloss = v;
    std::printf(" Specular gloss = %g\n", v);
  } else if (is("-h")) {
    opt->hs = v;
    std::printf(" Height/Intensity scale = %g\n", v);
  } else if (is("-la")) {
    opt->light_angle = deg;
    std::printf(" Light angle = %g\n", static_cast<double>(deg));
  } else {
    opt->light_tilt = deg;
    std::printf(" Light tilt = %g\n", static_cast<double>(deg));
  }
  return VYN_SHADOPT_TAKEN;
}
