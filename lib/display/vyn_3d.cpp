// VYN_3D: viewing state, parallel and perspective projection, 3D drawing.
#include "vyn_3d.h"

#include <cmath>

#include "vyn_graf.h"
#include "vyn_math.h"
#include "vyn_platform.h"

// Turns 3D points into screen positions and draws pixels, segments and polygons there.
// Init_Plotting and Init_Perspective store the view in these globals, and the drawing calls reach
// the screen through Map_Coordinates, which reads them. Init_Plotting must come first, since sines
// and cosines of 0 put every point on one spot; without Init_Perspective the view is parallel with
// no offsets. The screen must be open as well, because its centre and Asp enter each position.
std::int16_t Angl = 0;
std::int16_t Tilt = 0;
float CosA = 0, SinA = 0, CosB = 0, SinB = 0;
float CosACosB = 0, SinASinB = 0, CosASinB = 0, SinACosB = 0;
Vector3 View_Vector = {0, 0, 0};
std::int16_t PerspectivePlot = 0;
float Mx = 0, My = 0, Mz = 0, ds = 0;
std::int16_t Draw_Axis_And_Palette = 0;

namespace {

// Widening one factor makes the whole product double, so an expression is rounded to float32 once,
// by f, and not at each step.
inline double d(float v) { return static_cast<double>(v); }
inline float f(double v) { return static_cast<float>(v); }

// Projects n corners into the x, y pairs the platform's polygon calls take.
void project(const Vector3 *const *corners, int n, int *xy) {
  for (int i = 0; i < n; ++i) {
    std::int32_t xs = 0, ys = 0;
    Map_Coordinates(corners[i]->x, corners[i]->y, corners[i]->z, &xs, &ys);
    xy[2 * i] = xs;
    xy[2 * i + 1] = ys;
  }
}

void fill_poly(const Vector3 *const *corners, int n, std::uint8_t fill, std::uint8_t edge) {
  // Room for four x, y pairs, so n must not exceed 4.
  int xy[8];
  project(corners, n, xy);
  vyn_GfxSetFillStyle(VYN_GFX_SOLID_FILL, fill);
  vyn_GfxSetColor(edge);
  vyn_GfxFillPoly(n, xy);
}

void draw_poly(const Vector3 *const *corners, int n, std::uint8_t colour) {
  int xy[8];
  project(corners, n, xy);
  vyn_GfxSetColor(colour);
  vyn_GfxDrawPoly(n, xy);
}

}  // namespace

void Init_Plotting(float angle, float tilt) {
  Angl = Trunc(angle);
  Tilt = Trunc(tilt);
  CosA = f(CosD(angle));
  SinA = f(SinD(angle));
  CosB = f(CosD(tilt));
  SinB = f(SinD(tilt));
  CosACosB = f(d(CosA) * CosB);
  SinASinB = f(d(SinA) * SinB);
  CosASinB = f(d(CosA) * SinB);
  SinACosB = f(d(SinA) * CosB);
  // View_Vector uses the whole-degree angles. Angle 0 and tilt 0 give ph = 270 and th = 90
  // degrees, hence (0, -1, 0); tilt 90 gives th = 0 and (0, 0, 1), straight up.
  const float ph = f(Radians(270.0f - static_cast<float>(Angl)));
  const float th = f(Radians(90.0f - static_cast<float>(Tilt)));
  Vec(f(std::sin(d(th)) * std::cos(d(ph))), f(std::sin(d(th)) * std::sin(d(ph))),
      f(std::cos(d(th))), &View_Vector);
  VecNormalize(&View_Vector);
}

void Init_Perspective(std::int16_t perspective, float mx, float my, float mz, float scale) {
  PerspectivePlot = perspective;
  Mx = mx;
  My = my;
  Mz = mz;
  ds = scale;
}

// Parallel: the rotated x and y straight onto the screen.  Perspective:
// scaled by ds over the distance; a point in the viewer's plane (distance 0)
// divides by zero and lands, saturated, far off screen.
void Map_Coordinates(float X, float Y, float Z, std::int32_t *xs, std::int32_t *ys) {
  const float Xt = f(d(Mx) + d(X) * CosA - d(Y) * SinA);
  const float Yt = f(d(My) + d(X) * SinASinB + d(Y) * CosASinB + d(Z) * CosB);
  // Screen rows grow downwards, so both branches subtract the vertical part from CentreY.
  if (PerspectivePlot == 0) {
    *xs = CentreX + RoundLong(Xt);
    *ys = CentreY - RoundLong(d(Asp) * Yt);
  } else {
    // Depth along the line of sight, measured from the viewer. With both angles 0, Mz = 500 and ds
    // = 1000, a point at X = 100, Y = 0 has distance 500 and lands 200 pixels right of the centre;
    // at Y = 500 the distance is 1000 and the shift 100.
    const float dist = f(d(Mz) + d(X) * SinACosB + d(Y) * CosACosB - d(Z) * SinB);
    const float q = f(1.0 / d(dist));
    *xs = CentreX + RoundLong(d(ds) * Xt * q);
    *ys = CentreY - RoundLong(d(ds) * Yt * q * Asp);
  }
}

void Cartesian_Plot_3D(float X, float Y, float Z, std::uint8_t colour) {
  std::int32_t xs = 0, ys = 0;
  Map_Coordinates(X, Y, Z, &xs, &ys);
  // Beyond 16 bits is off every screen.
  if (xs < INT16_MIN || xs > INT16_MAX || ys < INT16_MIN || ys > INT16_MAX) return;
  // The range test keeps this narrowing exact: a position of 65546 would otherwise wrap to 10 and
  // light a visible pixel.
  Plot(static_cast<std::int16_t>(xs), static_cast<std::int16_t>(ys), colour);
}

void Cylindrical_Plot_3D(float rho, float theta, float z, std::uint8_t colour) {
  const float t = f(Radians(theta));
  Cartesian_Plot_3D(f(d(rho) * std::cos(d(t))), f(d(rho) * std::sin(d(t))), z, colour);
}

// Here theta is the angle from the z axis and phi the turn about it, both in degrees, whereas
// Cylindrical_Plot_3D uses theta for the turn. For example, rho 10, theta 90, phi 0 is the point
// (10, 0, 0).
void Spherical_Plot_3D(float rho, float theta, float phi, std::uint8_t colour) {
  const float t = f(Radians(theta));
  const float p = f(Radians(phi));
  Cartesian_Plot_3D(f(d(rho) * std::sin(d(t)) * std::cos(d(p))),
                    f(d(rho) * std::sin(d(t)) * std::sin(d(p))), f(d(rho) * std::cos(d(t))),
                    colour);
}

void Draw_Line_3D(const Vector3 *a, const Vector3 *b, std::uint8_t colour) {
  std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  Map_Coordinates(a->x, a->y, a->z, &x1, &y1);
  Map_Coordinates(b->x, b->y, b->z, &x2, &y2);
  // Line takes 32-bit positions, so a far-off end needs no range test here and the segment keeps
  // its slope.
  Line(x1, y1, x2, y2, colour);
}

void Draw_Filled_Triangle_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c,
                             std::uint8_t fill, std::uint8_t edge) {
  const Vector3 *corners[3] = {a, b, c};
  fill_poly(corners, 3, fill, edge);
}

void Draw_Triangle_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c, std::uint8_t colour) {
  const Vector3 *corners[3] = {a, b, c};
  draw_poly(corners, 3, colour);
}

void Draw_Filled_Quadrilateral_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c,
                                  const Vector3 *dd, std::uint8_t fill, std::uint8_t edge) {
  // Corners are joined in the order given, so they must follow the outline; swapping two
  // neighbours makes the sides cross.
  const Vector3 *corners[4] = {a, b, c, dd};
  fill_poly(corners, 4, fill, edge);
}

void Draw_Quadrilateral_3D(const Vector3 *a, const Vector3 *b, const Vector3 *c,
                           const Vector3 *dd, std::uint8_t colour) {
  const Vector3 *corners[4] = {a, b, c, dd};
  draw_poly(corners, 4, colour);
}

void Put_Axis_And_Palette(std::int16_t flag) { Draw_Axis_And_Palette = flag != 0 ? 1 : 0; }

void Display_Axis() {
  // Whole multiples of a 320 x 200 screen: 640 x 480 gives 2 and 2, so the x axis runs from -200
  // to 201.
  const int sx = XRes / 320;
  const int sy = YRes / 200;
  for (int i = -100 * sx; i < 101 * sx; ++i) {
    Cartesian_Plot_3D(static_cast<float>(i), 0, 0, 35);
    // Plotted again after each axis point, so the tip stays gray when the axis passes over it at i
    // = 100 * sx.
    Cartesian_Plot_3D(static_cast<float>(100 * sx), 0, 0, 251);
  }
  for (int i = -100 * sy; i < 101 * sy; ++i) {
    Cartesian_Plot_3D(0, static_cast<float>(i), 0, 71);
    Cartesian_Plot_3D(0, static_cast<float>(100 * sy), 0, 251);
  }
  for (int i = -100 * sx; i < 101 * sx; ++i) {
    Cartesian_Plot_3D(0, 0, static_cast<float>(i), 107);
    Cartesian_Plot_3D(0, 0, static_cast<float>(100 * sx), 251);
  }
}

void Display_Palette() {
  const int sx = XRes / 320;
  const int sy = YRes / 200;
  // Each colour is a column of cells 4 * sx wide with a gap of sx, intensity rising upwards from
  // row 190 * sy. At 640 x 400, colour 1 covers x 10 to 17 and its darkest cell rows 373 to 380.
  // Put_Pixel ends the program above intensity 35, so n must stop there.
  for (int c = 1; c <= 7; ++c)
    for (int n = 0; n <= 35; ++n)
      for (int k = 0; k < 4 * sx; ++k)
        for (int l = 0; l < 4 * sy; ++l)
          Put_Pixel(static_cast<std::int16_t>(5 * sx * c + k),
                    static_cast<std::int16_t>(190 * sy - 5 * sy * n - l),
                    static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(n));
}

void Axis_And_Palette() {
  if (Draw_Axis_And_Palette != 0) {
    Display_Axis();
    Display_Palette();
  }
}
