// VYN_CONV: what the one-input, one-output programs share.  The format
// converters (TRUEIN, TRUEOUT, UNPACKER) refuse an output that is the input
// and copy every line of the input to the output through one line buffer,
// with a progress line on the console; the file records stay the programs'
// own, and the converter hands in a reader and a writer for one line of IMG
// pixels.  The IMG editors (MONOTONE, KERNAPP, SOFTLENS) open their input and
// create their output in one step.
#ifndef VYN_CONV_H
#define VYN_CONV_H

#include <cstdio>
#include <functional>
#include <string>

#include "vyn_img.h"

/// Reads the next line of the input, or writes the next line of the output.
using vyn_conv_LineFn = std::function<vyn_file_Error(vyn_IMG_PixelValue *line)>;

/// True when outfile (the output's full file name) is the open input stream
/// in; then " file:  <outfile>" is printed and VYN_FILE_ERROR_OPEN reported
/// on report (stdout or stderr) under the output module's opener name.
/// Called before the output is created, so the input is never truncated.
bool vyn_conv_RefuseSameFile(std::FILE *in, const std::string &outfile, std::FILE *report,
                             const char *opener);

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

/// Opens the IMG file inname for reading, then creates the IMG file outname
/// with the input's size; an output that is the input is refused before it
/// is created.  Returns false after printing " Error <in_verb> file <inname>"
/// when the input cannot be opened (the editors say "opening" or, as they
/// always have, "creating"), or " Error creating file <outname>" when the
/// output is refused or cannot be created.  Nothing is closed on failure: the
/// program ends.
bool vyn_conv_OpenImgPair(const std::string &inname, const std::string &outname,
                          const char *in_verb, vyn_IMG_File **in, vyn_IMG_File **out);

#endif
