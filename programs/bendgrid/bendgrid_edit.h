// BENDGRID's screens and mesh editor: everything of the program but main,
// kept apart so that the tests can drive the editor on the headless screen.
//
//   warping                     the screen becomes the source picture; then
//                               editing and warping alternate until a key
//   grid_control_points         the regular 8 x 5 lattice over the picture
//   spline_edit_control_points  one editing pass with the mouse
//   display_credits             four lines of help over the picture
//   display_exit_notice         the framed notice in text mode, with the usage
//
// The mesh is drawn as spline curves in colour 255 with XOR lines whose two
// ends are one point (one pixel each), so drawing a curve twice erases it and
// where a column and a row curve cross the picture shows through.  Mesh
// column curve i is x as a spline of y through dst[i][0..ny-1], one pixel per
// row; mesh row curve j is y as a spline of x through dst[0..nx-1][j], one
// pixel per column; positions are truncated toward zero.
#ifndef BENDGRID_EDIT_H
#define BENDGRID_EDIT_H

#include <cstdint>

#include "vyn_graf.h"
#include "vyn_warp.h"

/// Mesh points along x and along y.
constexpr int BENDGRID_NX = 8;
constexpr int BENDGRID_NY = 5;

/// Milliseconds the editor waits on a poll where the dragged point's pointer rests.
constexpr unsigned BENDGRID_REST_MS = 20;

/// Copies the screen (XRes x YRes, at most 320 x 200) into the source picture,
/// shows the credits and alternates editing passes and warps until a key is
/// pressed; the key is left waiting.  False when its records cannot be
/// allocated (the screen is then left as it is).
bool warping();

/// Sets src and dst of every mesh point to the lattice point
/// (trunc(i / (nx-1) * (width-1)), trunc(j / (ny-1) * (height-1))): for 8 x 5
/// points over 320 x 200 pixels, columns at x = 0, 45, 91, 136, 182, 227,
/// 273, 319 and rows at y = 0, 49, 99, 149, 199.
void grid_control_points(ControlGrid *grid, const WarpImage *image);

/// One editing pass over the picture's width and height: draws the mesh,
/// resets the mouse and shows the cursor, then polls.  A left press selects
/// the inner destination point nearest the pointer (ties to the lower mesh
/// column, then the lower mesh row) and snaps the pointer onto it; while the
/// left button is held the point follows the pointer, its two curves redrawn;
/// a poll whose pointer equals the last position applied waits 20 ms instead.
/// Returns 0 after the poll that saw the right button (cursor hidden, mesh
/// left on the screen), 1 as soon as a key is waiting (the key unread, the
/// cursor shown), -1 when its working arrays cannot be allocated.
std::int16_t spline_edit_control_points(ControlGrid *grid, const WarpImage *image);

/// Forgets the last position applied to a dragged point (it starts at 0, 0
/// and is otherwise kept from one editing pass to the next), for tests.
void spline_edit_ForgetLast();

/// Four lines of help in colour 255: two at the top left, two at the bottom left.
void display_credits();

/// Prints the framed notice (80 columns a line, box-drawing characters in
/// UTF-8) with the usage line on standard output and returns the next key.
std::int16_t display_exit_notice();

/// Entries 0..254 of palette become gray (i, i, i); entry 255 is left alone.
void Grey_Palette(RGBPalette *palette);

#endif
