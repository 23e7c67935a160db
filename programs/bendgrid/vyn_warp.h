// VYN_WARP: two-pass warp of an 8-bit picture along a mesh of control points.
//
// A source mesh (a regular lattice) and a destination mesh (the edited one)
// of the same shape define the distortion.  Every mesh column and mesh row is
// a cubic spline through its points (vyn_spln.h), and the picture moves in two
// separable passes, each line through a one-dimensional resampler
// (vyn_rsmp.h):
//   xwarp  moves every row horizontally: the mesh column curves of both meshes
//          give, on each row, where each source column lands, and a spline
//          through those pairs is the row's forward map;
//   ywarp  then moves every column vertically the same way with the mesh row
//          curves.
// Both meshes keep mesh column 0 at x = 0 and column nx-1 at x = width-1 in
// every row, mesh row 0 at y = 0 and row ny-1 at y = height-1 in every column,
// so every curve spans the whole picture.
//
// A destination curve whose spline fails (two neighbouring points of one mesh
// column at the same y, or of one mesh row at the same x) takes the previous
// mesh column's or row's curve (zero for the first) and the pass goes on.
#ifndef VYN_WARP_H
#define VYN_WARP_H

#include <cstdint>

/// Largest picture a WarpImage holds.
constexpr int VYN_WARP_MAX_WIDTH = 320;
constexpr int VYN_WARP_MAX_HEIGHT = 200;
/// Largest mesh: points along x and along y.
constexpr int VYN_WARP_MAX_NX = 24;
constexpr int VYN_WARP_MAX_NY = 15;

/// Resampler choice, fixed at build time by VYN_WARP_RESAMPLER.
constexpr int RESAMPLE_ROUGH = 0;        ///< rough_resample: the input pixel under each centre
constexpr int RESAMPLE_ANTIALIASED = 1;  ///< antialiased_resample: area sampling
constexpr int VYN_WARP_RESAMPLER = RESAMPLE_ANTIALIASED;

/// One 8-bit picture of at most 320 x 200 pixels, stored column by column:
/// pixel (x, y) is pixel[x * 200 + y] whatever the height.
struct WarpImage {
  std::uint16_t width;   ///< columns in use, 1..320
  std::uint16_t height;  ///< rows in use, 1..200
  std::uint8_t pixel[VYN_WARP_MAX_WIDTH * VYN_WARP_MAX_HEIGHT];  ///< palette indices
  std::uint8_t &at(int x, int y) { return pixel[x * VYN_WARP_MAX_HEIGHT + y]; }
  std::uint8_t at(int x, int y) const { return pixel[x * VYN_WARP_MAX_HEIGHT + y]; }
};

/// A mesh point, in picture pixels.
struct ControlPoint {
  std::int16_t x;
  std::int16_t y;
};

/// Source and destination meshes; point [i][j] is mesh column i (along x) and
/// mesh row j (along y).  Only the first nx x ny points are used.
struct ControlGrid {
  std::uint16_t nx;  ///< points along x, at most 24 (a spline needs 4)
  std::uint16_t ny;  ///< points along y, at most 15 (a spline needs 4)
  ControlPoint src[VYN_WARP_MAX_NX][VYN_WARP_MAX_NY];  ///< the regular lattice
  ControlPoint dst[VYN_WARP_MAX_NX][VYN_WARP_MAX_NY];  ///< the edited mesh
};

/// The sample positions 0, 1, 2, ..., 319 as doubles: the points at which
/// curves are sampled on every pixel of a line.
const double *vyn_warp_Positions();

/// Moves each row of src horizontally into the same row of dst (width and
/// height from src; dst's own width and height are left as they are).  False,
/// with dst untouched, when the picture or mesh exceeds the limits above or
/// the working storage cannot be allocated.
bool xwarp(const ControlGrid *grid, const WarpImage *src, WarpImage *dst);

/// Moves each column of src vertically into the same column of dst; as xwarp.
bool ywarp(const ControlGrid *grid, const WarpImage *src, WarpImage *dst);

#endif
