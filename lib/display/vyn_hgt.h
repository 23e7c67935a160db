// Height fields: a gray picture held whole as one byte of height per pixel,
// for the display programs, whose drawing needs every row at once.
#ifndef VYN_HGT_H
#define VYN_HGT_H

#include <cstdint>
#include <vector>

#include "vyn_img.h"

/// A picture's heights, row-major, in a buffer of the picture's own size.
struct vyn_hgt_Field {
  int width = 0;                   ///< pixels per row
  int height = 0;                  ///< rows
  std::vector<std::uint8_t> h;     ///< width * height heights, 0..255
  std::uint8_t at(int x, int y) const { return h[static_cast<std::size_t>(y) * width + x]; }
};

/// Sizes field for the picture of in and allocates it together with a line
/// buffer of the picture's width.  False when either allocation fails,
/// including a picture of width or height 0 (nothing to hold).
bool vyn_hgt_Alloc(const vyn_IMG_File *in, vyn_hgt_Field *field,
                   std::vector<vyn_IMG_PixelValue> *line);

/// Reads every row of in through line, storing each pixel's height as the
/// truncated mean of its three bytes.  Returns the first failed read's code.
vyn_file_Error vyn_hgt_Read(vyn_IMG_File *in, vyn_hgt_Field *field, vyn_IMG_PixelValue *line);

#endif
