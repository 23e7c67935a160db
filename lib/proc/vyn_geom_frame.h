// What the geometry routines share inside the module (see vyn_geom.h): the
// resolution line, the empty-picture test, row numbers for the IMG module's
// reader and zero-filled line buffers as wide as the wider of the two files,
// so that neither the reader nor the writer can leave a line.
#ifndef VYN_GEOM_FRAME_H
#define VYN_GEOM_FRAME_H

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <new>
#include <vector>

#include "vyn_img.h"

namespace vyn_geom_frame {

using Line = std::vector<vyn_IMG_PixelValue>;

/// " The new file's resolution will be <w> x <h>\n" with the output's fields.
inline void PrintResolution(const vyn_IMG_File *out) {
  std::printf(" The new file's resolution will be %d x %d\n", out->isizex, out->isizey);
}

/// True when the input or the output has no pixels: the routines report that
/// as the allocation failure a line of no pixels would be.
inline bool NoPixels(const vyn_IMG_File *in, const vyn_IMG_File *out) {
  return in->isizex == 0 || in->isizey == 0 || out->isizex == 0 || out->isizey == 0;
}

/// Pixels in every line buffer: the wider of the two files.
inline std::size_t LineWidth(const vyn_IMG_File *in, const vyn_IMG_File *out) {
  return std::max<std::size_t>(in->isizex, out->isizex);
}

/// A row number as vyn_IMG_FileReadLine takes it: one beyond int is as far
/// outside the picture as -1.
inline int LineNumber(std::int64_t row) {
  return (row < INT_MIN || row > INT_MAX) ? -1 : static_cast<int>(row);
}

/// Gives every line width black pixels; false when memory runs out.
inline bool AllocLines(std::size_t width, std::initializer_list<Line *> lines) {
  try {
    for (Line *l : lines) l->assign(width, vyn_IMG_PixelValue{});
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

}  // namespace vyn_geom_frame

#endif
