// ISOTRACE's contour tracer: follows the boundary of the region whose gray
// values lie in a band [gielev_min, gielev_max], starting from a point, as a
// chain of one-pixel steps in eight directions, and afterwards marks that
// chain in the gray buffer.  ISOTRACE is its only user; it owns the globals
// below, loads the gray picture into gimage and sets the band before tracing.
//
// Coordinates are 16-bit: x is the column, y the line number of the file
// (so "up" is the next line).  Steps that leave the picture are allowed and
// wrap as 16-bit integers do; points outside the picture are never in the band.
#ifndef ISOTRACE_CONTOUR_H
#define ISOTRACE_CONTOUR_H

#include <cstdint>

#include "vyn_img.h"

/// The largest picture the static gray buffer holds.
constexpr int VYN_PROC_GRAY_MAX_X = 640;
constexpr int VYN_PROC_GRAY_MAX_Y = 480;

/// One gray value.
typedef std::uint8_t vyn_proc_GrayImage;

/// The gray buffer, indexed [x][y]: the values of one column lie together.
/// Only x < giimage_max_x, y < giimage_max_y is in use.  It holds the gray
/// picture, and after marking 255 on the chain and 0 elsewhere.
extern vyn_proc_GrayImage gimage[VYN_PROC_GRAY_MAX_X][VYN_PROC_GRAY_MAX_Y];

/// Width and height of the loaded picture, 0..640 and 0..480 (the caller keeps them there).
extern std::int16_t giimage_max_x, giimage_max_y;

/// The inclusive band of gray values that belong to the region.
extern std::int16_t gielev_min, gielev_max;

/// One step of a chain.  Even values are the straight steps, odd values the
/// diagonal ones; a value outside 0..7 is no step (the position stays).
enum vyn_proc_ContourDir : std::int16_t {
  VYN_PROC_CONTDIR_RIGHT = 0,       ///< x + 1
  VYN_PROC_CONTDIR_RIGHT_UP = 1,    ///< x + 1, y + 1
  VYN_PROC_CONTDIR_UP = 2,          ///< y + 1
  VYN_PROC_CONTDIR_LEFT_UP = 3,     ///< x - 1, y + 1
  VYN_PROC_CONTDIR_LEFT = 4,        ///< x - 1
  VYN_PROC_CONTDIR_LEFT_DOWN = 5,   ///< x - 1, y - 1
  VYN_PROC_CONTDIR_DOWN = 6,        ///< y - 1
  VYN_PROC_CONTDIR_RIGHT_DOWN = 7   ///< x + 1, y - 1
};

/// One step of a traced chain; the chain is a singly linked list in trace
/// order and its first step is the chain's handle.
struct vyn_proc_ContourVectorStruct {
  vyn_proc_ContourDir dir;                ///< direction of the step
  vyn_proc_ContourVectorStruct *next;     ///< the next step, null after the last
};
typedef vyn_proc_ContourVectorStruct vyn_proc_ContourVector;

/// True when (ix, iy) lies in the loaded picture and its gray value in the band.
vyn_Boolean vyn_proc_IsInContour(std::int16_t ix, std::int16_t iy);

/// Stores the point one step in direction dir from (ix, iy) in *inew_x,
/// *inew_y and returns whether that point is in the band.
vyn_Boolean vyn_proc_CheckNeighbor(std::int16_t ix, std::int16_t iy, vyn_proc_ContourDir dir,
                                   std::int16_t *inew_x, std::int16_t *inew_y);

/// The direction of the next boundary step from (x, y), given the direction
/// dir_last (0..7) of the step that led there: the directions are tried
/// clockwise, starting two past a diagonal dir_last or one past a straight
/// one, and the first whose neighbour is in the band is returned with that
/// neighbour in *inew_x, *inew_y.  When none is, the first direction tried is
/// returned and the point left is the neighbour in the last one tried.
vyn_proc_ContourDir vyn_proc_GetNeighbor(std::int16_t x, std::int16_t y, vyn_proc_ContourDir dir_last,
                                         std::int16_t *inew_x, std::int16_t *inew_y);

/// Traces the chain from the caller's start point.  The start first moves
/// left to the leftmost in-band pixel of its run (a start outside the band
/// moves one pixel right, untested); the moved point is left in *istartx,
/// *istarty.  Returns the chain, whose last step lands on the start, or null
/// after " Point has no neighbors of the same contour\n" (standard output),
/// " Contour does not return to the starting point\n" (standard error, when
/// 8 x width x height steps never land on the start: no closing trace is
/// longer) or the "calloc - new vector" memory error line (standard
/// error).  The chain's steps belong to the tracer and stay valid until the
/// next call.
vyn_proc_ContourVector *vyn_proc_BuildContour(std::int16_t *istartx, std::int16_t *istarty);

/// Sets the loaded picture in gimage to 0, then walks chain from the moved
/// start point and sets every point it reaches inside the picture to 255,
/// and prints " <steps> vectors in the chain.\n".
void vyn_proc_BuildContourDisplay(std::int16_t istartx, std::int16_t istarty,
                                  const vyn_proc_ContourVector *chain);

#endif
