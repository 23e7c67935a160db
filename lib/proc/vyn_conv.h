// VYN_CONV: what the format converters TRUEIN, TRUEOUT and UNPACKER share
// besides the program frame.  Each creates its output through the frame and
// copies every line of the input to it in one pass, through one line buffer
// of IMG pixels, with a progress line on the console.  The file records stay
// the programs' own: a converter hands in a reader and a writer for one line.
// The IMG editors (MONOTONE, KERNAPP, SOFTLENS and the point operations)
// share their open step.
#ifndef VYN_CONV_H
#define VYN_CONV_H

#include <functional>
#include <string>

#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_pcx.h"
#include "vyn_tga.h"

/// Reads the next line of the input, or writes the next line of the output.
using vyn_conv_LineFn = std::function<vyn_file_Error(vyn_IMG_PixelValue *line)>;

/// One end of a copy: the line function and the routine name a failure is
/// reported under.
struct vyn_conv_End {
  vyn_conv_LineFn line;  ///< reads or writes one line
  const char *name;      ///< the file module's routine, e.g. "vyn_TGA_FileReadNextLine"
};

/// The reading end of a TGA, PCX or IMG file, and the writing end of an IMG
/// or TGA file; the record must outlive the copy.
vyn_conv_End vyn_conv_ReadFrom(vyn_TGA_File *file);
vyn_conv_End vyn_conv_ReadFrom(vyn_PCX_File *file);
vyn_conv_End vyn_conv_ReadFrom(vyn_IMG_File *file);
vyn_conv_End vyn_conv_WriteTo(vyn_IMG_File *file);
vyn_conv_End vyn_conv_WriteTo(vyn_TGA_File *file);

/// Creates a converter's IMG or TGA output under outname (the module adds
/// its extension) through the program frame.  An output that is one of
/// others is refused the way the output module reports a file it cannot
/// create: " file:  <name>" on standard output and the error line for
/// VYN_FILE_ERROR_OPEN under the module's opener (IMG on standard output,
/// TGA on standard error).  Null when refused or not created.
vyn_IMG_File *vyn_conv_CreateImg(const vyn_frame_Files &others, const std::string &outname);
vyn_TGA_File *vyn_conv_CreateTga(const vyn_frame_Files &others, const std::string &outname);

/// Copies height lines of width pixels: each line is read from `from` and,
/// when that succeeded, written to `to`; " <i> Lines Complete ...\r" is
/// printed for every 50th line i and " <height> Lines Complete\n" after the
/// last.  Returns VYN_FILE_ERROR_SUCCESS; VYN_FILE_ERROR_MEMORY when the line
/// buffer cannot be had (also for a width or height of 0), reported as
/// "main"; or, after " Failure copying file." and the failed end's name on
/// stderr, VYN_FILE_ERROR_READ or VYN_FILE_ERROR_WRITE.  The output then
/// keeps the lines copied before the failure.
vyn_file_Error vyn_conv_CopyLines(int width, int height, const vyn_conv_End &from,
                                  const vyn_conv_End &to);

/// The IMG editors' open step: opens the IMG file inname for reading, then
/// creates the IMG file outname with the input's size through the program
/// frame (refused when it is the input or one of others).  False after
/// " Error <in_verb> file <inname>" when the input cannot be opened (the
/// editors say "opening" or, as they always have, "creating"), or after
/// " Error creating file <outname>" when the output is refused or cannot be
/// created.  Nothing is closed on failure: the program ends, and the files
/// stay as they are.
bool vyn_conv_OpenImgEdit(const std::string &inname, const std::string &outname,
                          const char *in_verb, vyn_IMG_File **in, vyn_IMG_File **out,
                          const vyn_frame_Files &others = {});

#endif
