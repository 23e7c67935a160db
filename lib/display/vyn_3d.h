// VYN_3D: projection of 3D points onto the screen and drawing of points,
// lines, triangles and quadrilaterals through VYN_GRAF.
//
// The view is an angle about the vertical axis and a tilt.  The projection
// uses the exact angles given to Init_Plotting; View_Vector, the unit viewing
// direction of back-face tests and lighting, uses them truncated to whole
// degrees.  Screen positions are computed in 32 bits (saturated far off
// screen) so that a vertex far outside never wraps back onto the screen.
#ifndef VYN_3D_H
#define VYN_3D_H

#include <cstdint>

#include "vyn_vec.h"

extern std::int16_t Angl;   ///< view angle, whole degrees
extern std::int16_t Tilt;   ///< view tilt, whole degrees
extern float CosA, SinA;    ///< of the exact view angle
extern float CosB, SinB;    ///< of the exact tilt
extern float CosACosB, SinASinB, CosASinB, SinACosB;
extern Vector3 View_Vector; ///< unit viewing direction
extern std::int16_t PerspectivePlot; ///< non-zero: perspective projection, else parallel
extern float Mx, My;        ///< offsets added to the rotated x and y
extern float Mz;            ///< viewer distance of the perspective projection
extern float ds;            ///< screen scale of the perspective projection
extern std::int16_t Draw_Axis_And_Palette;  ///< flag read by Axis_And_Palette

/// Sets the view: angles, their sines and cosines and View_Vector.
void Init_Plotting(float angle, float tilt);

/// Chooses the projection and its parameters.
void Init_Perspective(std::int16_t perspective, float mx, float my, float mz, float scale);

/// Screen position of the point (needs the screen open for its centre).
void Map_Coordinates(float X, float Y, float Z, std::int32_t *xs, std::int32_t *ys);

void Cartesian_Plot_3D(float X, float Y, float Z, std::uint8_t colour);
void Cylindrical_Plot_3D(float rho, float theta, float z, std::uint8_t colour);
void Spherical_Plot_3D(float rho, float theta, float phi, std::uint8_t colour);
void Draw_Line_3D(const Vector3 *a, const Vector3 *b, std::uint8_t colour);

/// Solid triangle a, b, c in fill with its closed outline in edge.
void Draw_Filled_Triangle_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c,
                             std::uint8_t fill, std::uint8_t edge);
/// Open outline: a to b and b to c (c back to a is not drawn).
void Draw_Triangle_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c, std::uint8_t colour);
void Draw_Filled_Quadrilateral_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c,
                                  const Vector3 *d, std::uint8_t fill, std::uint8_t edge);
/// Open outline a-b, b-c, c-d.
void Draw_Quadrilateral_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c,
                           const Vector3 *d, std::uint8_t colour);

void Put_Axis_And_Palette(std::int16_t flag);
/// The three axes in the brightest blue, green and cyan of Init_Palette_2, tips in gray.
void Display_Axis();
/// Chart of the seven Init_Palette_2 ramps, one column per colour.
void Display_Palette();
/// Display_Axis and Display_Palette when the flag is set.
void Axis_And_Palette();

#endif
