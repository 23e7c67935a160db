// VYN_CONV: what the format converters TRUEIN, TRUEOUT and UNPACKER share
// besides the program frame: one pass that copies every line of the input
// to the output through one line buffer, with a progress line on the
// console.  The file records stay the programs' own; a converter hands in a
// reader and a writer for one line of IMG pixels.
#ifndef VYN_CONV_H
#define VYN_CONV_H

#include <functional>

#include "vyn_img.h"

/// Reads the next line of the input, or writes the next line of the output.
using vyn_conv_LineFn = std::function<vyn_file_Error(vyn_IMG_PixelValue *line)>;

/// Copies height lines of width pixels: each line is read with read and, when
/// that succeeded, written with write; " <i> Lines Complete ...\r" is printed
/// for every 50th line i and " <height> Lines Complete\n" after the last.
/// Returns VYN_FILE_ERROR_SUCCESS; VYN_FILE_ERROR_MEMORY when the line buffer
/// cannot be had (also for a width or height of 0), reported as "main"; or,
/// after " Failure copying file." and the failed call named on stderr (as
/// read_name or write_name), VYN_FILE_ERROR_READ or VYN_FILE_ERROR_WRITE.
/// The output then keeps the lines copied before the failure.
vyn_file_Error vyn_conv_CopyLines(int width, int height, const vyn_conv_LineFn &read,
                                  const char *read_name, const vyn_conv_LineFn &write,
                                  const char *write_name);

#endif
