// Height fields of the display programs.
#include "vyn_hgt.h"

#include <new>

// Turns a picture into one byte of height per pixel in two steps: vyn_hgt_Alloc sizes the field
// and a line buffer, then vyn_hgt_Read fills the field row by row. Reading needs that success
// first, as it indexes both buffers unchecked.
bool vyn_hgt_Alloc(const vyn_IMG_File *in, vyn_hgt_Field *field,
                   std::vector<vyn_IMG_PixelValue> *line) {
  field->width = in->isizex;
  field->height = in->isizey;
  std::vector<std::uint8_t>().swap(field->h);
  const std::size_t cells = static_cast<std::size_t>(field->width) * field->height;
  if (cells == 0) return false;
  try {
    field->h.resize(cells);
    line->assign(static_cast<std::size_t>(field->width), vyn_IMG_PixelValue{});
  } catch (const std::bad_alloc &) {
    std::vector<std::uint8_t>().swap(field->h);
    return false;
  }
  return true;
}

vyn_file_Error vyn_hgt_Read(vyn_IMG_File *in, vyn_hgt_Field *field, vyn_IMG_PixelValue *line) {
  for (int y = 0; y < field->height; ++y) {
    const vyn_file_Error err = vyn_IMG_FileReadNextLine(in, line);
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
    std::uint8_t *row = field->h.data() + static_cast<std::size_t>(y) * field->width;
    // The bytes are summed as int, so 765 does not wrap; 10, 20 and 31 give 61 / 3 = 20.
    for (int x = 0; x < field->width; ++x)
      row[x] = static_cast<std::uint8_t>((line[x].b[0] + line[x].b[1] + line[x].b[2]) / 3);
  }
  return VYN_FILE_ERROR_SUCCESS;
}
