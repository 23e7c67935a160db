// VYN_CONV: the converters' line copy (see vyn_conv.h).
#include "vyn_conv.h"

#include <memory>
#include <new>

vyn_file_Error vyn_conv_CopyLines(int width, int height, const vyn_conv_LineFn &read,
                                  const char *read_name, const vyn_conv_LineFn &write,
                                  const char *write_name) {
  std::unique_ptr<vyn_IMG_PixelValue[]> line;
  if (width > 0 && height > 0)
    line.reset(new (std::nothrow) vyn_IMG_PixelValue[static_cast<std::size_t>(width)]());
  if (!line) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    return VYN_FILE_ERROR_MEMORY;
  }

  for (int i = 0; i < height; ++i) {
    // A line that could not be read is not written: the output keeps only good lines.
    if (read(line.get()) != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      vyn_IMG_PrintError(stderr, read_name, VYN_FILE_ERROR_READ);
      return VYN_FILE_ERROR_READ;
    }
    if (write(line.get()) != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      vyn_IMG_PrintError(stderr, write_name, VYN_FILE_ERROR_WRITE);
      return VYN_FILE_ERROR_WRITE;
    }
    if (i % 50 == 0) std::printf(" %d Lines Complete ...\r", i);
  }
  std::printf(" %d Lines Complete\n", height);
  return VYN_FILE_ERROR_SUCCESS;
}
