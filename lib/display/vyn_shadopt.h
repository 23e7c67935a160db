// VYN_SHADOPT: the lighting switches MESAVIEW and SUNSHADE share, with their
// defaults (vyn_shadopt_PrintSwitches prints their usage lines):
//   -h #      height scale                                      1.3
//   -ca gray  ambient colour (gray, gray, gray)                 5
//   -cd gray  diffuse colour                                    55
//   -cs gray  specular colour                                   10
//   -sg #     specular gloss exponent                           10
//   -la #     light angle, degrees (whole degrees toward zero)  150
//   -lt #     light tilt, likewise                              90
// Each takes the next word as its value, read as atof reads it (0 when it is
// no number, and 0 past the last word), and echoes what it set.  The colours
// and the gloss go straight into the lighting module's globals.
#ifndef VYN_SHADOPT_H
#define VYN_SHADOPT_H

#include <cstdint>

/// What the lighting switches set besides the lighting module's globals.
struct vyn_shadopt_Options {
  float hs = 1.3f;                  ///< height scale of the height field
  std::int16_t light_angle = 150;  ///< whole degrees
  std::int16_t light_tilt = 90;    ///< whole degrees
};

/// What vyn_shadopt_ParseSwitch made of a word.
enum vyn_shadopt_Result {
  VYN_SHADOPT_NOT_MINE,  ///< not a lighting switch; nothing read
  VYN_SHADOPT_TAKEN,     ///< set and echoed
  VYN_SHADOPT_FAILED     ///< its value is not a finite number; reported
};

/// Sets AmbColor, DifColor, SpcColor and Gloss to their defaults and clears Intensity.
void vyn_shadopt_SetDefaults();

/// Prints the usage lines of the lighting switches.
void vyn_shadopt_PrintSwitches();

/// The value of a switch at argv[k] (0 when k is past the last argument).
/// False, after VYN_FILE_ERROR_INVALID_REQUEST is reported under "main" on
/// stderr, when it is not a finite float.
bool vyn_shadopt_Value(int argc, char *argv[], int k, float *value);

/// When argv[*i] is a lighting switch: reads its value from the next word
/// (*i moves onto it), sets it in opt or the lighting module and echoes it.
vyn_shadopt_Result vyn_shadopt_ParseSwitch(int argc, char *argv[], int *i,
                                           vyn_shadopt_Options *opt);

#endif
