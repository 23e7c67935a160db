// What the two halves of VYN_PIXL share (vyn_pixl.cpp, vyn_pixl_cut.cpp);
// not part of the module's interface.
#ifndef VYN_PIXL_INTERNAL_H
#define VYN_PIXL_INTERNAL_H

#include <cstddef>
#include <cstdio>
#include <vector>

#include "vyn_img.h"

/// Sizes *a (and *b when not null) to width zeroed pixels; false when the
/// memory cannot be had.
bool vyn_pixl_AllocLines(std::size_t width, std::vector<vyn_IMG_PixelValue> *a,
                         std::vector<vyn_IMG_PixelValue> *b);

/// Prints " <row> <what> Completed ...\r" when row is a multiple of every.
void vyn_pixl_Progress(int row, int every, const char *what);

/// Reads height lines of from into line, makes done from it with
/// fn(line, done) and writes done to `to` (nothing is written when `to` is
/// null), with a progress line every `every` rows and " <height> <what>
/// Completed ...\n" after the last.  VYN_FILE_ERROR_READ or
/// VYN_FILE_ERROR_WRITE when a line call fails.
template <class LineFn>
vyn_file_Error vyn_pixl_Pass(vyn_IMG_File *from, vyn_IMG_File *to, int height, int every,
                             const char *what, std::vector<vyn_IMG_PixelValue> &line,
                             std::vector<vyn_IMG_PixelValue> &done, LineFn fn) {
  for (int row = 0; row < height; ++row) {
    if (vyn_IMG_FileReadNextLine(from, line.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_READ;
    fn(line.data(), done.data());
    if (to != nullptr && vyn_IMG_FileWriteNextLine(to, done.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_WRITE;
    vyn_pixl_Progress(row, every, what);
  }
  std::printf(" %d %s Completed ...\n", height, what);
  return VYN_FILE_ERROR_SUCCESS;
}

#endif
