// VYN_PALOPT: the palette switches TONECUT and TONEPACK share, and the
// palette set-up both do before their pixel pass.
//
// Switches (vyn_palopt_PrintSwitches prints their usage lines):
//   -d     Floyd-Steinberg dithering        -o     ordered dithering
//   -f #   fixed palette 0 (gray), 1 (8x8x4) or 2 (6x7x6)
//   -m     median cut                       -m #   median cut, count limit #
//   -p x   read palette file x when it exists, else write the palette to it
//   -r [#] noise of amplitude # (0 without a number); seeds the noise with 1965
// A switch's argument is the word after it, taken even when it is the last
// word; -m and -r take the next word only when it starts with a digit.
#ifndef VYN_PALOPT_H
#define VYN_PALOPT_H

#include <string>
#include <vector>

#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_pal.h"

/// What the palette switches asked for.
struct vyn_palopt_Options {
  vyn_pal_Method method = VYN_PAL_POPULARITY;  ///< how the colours are chosen
  vyn_pal_Dither dither = VYN_PAL_DITHER_NONE; ///< dithering of the mapping pass
  int noise = 0;                               ///< noise amplitude of -r
  int limit = 0;                               ///< count limit of -m #
  std::string palname;                         ///< the -p file
  bool write_palette = false;                  ///< -p named a file that did not exist
};

/// Prints the switch lines of the usage text.
void vyn_palopt_PrintSwitches();

/// Parses the switches among argv[1..argc-2], stopping at the first word that
/// is not one; the last word is never read as a switch.  *two_names is set
/// when such a word was met (the last two words are then the two file names),
/// else cleared.  -f prints the fixed palette chosen and -r the noise.
/// Returns false after an unknown -f type, with the message printed.
bool vyn_palopt_ParseSwitches(int argc, char *argv[], vyn_palopt_Options *opt, bool *two_names);

/// The files of a TONECUT or TONEPACK run besides its output: the input
/// picture and, with -p, the palette file (read or about to be written).
vyn_frame_Files vyn_palopt_RunFiles(vyn_IMG_File *img, const vyn_palopt_Options &opt);

/// Makes palette the 256 zeroed entries the programs fill.  False, after the
/// error line for VYN_FILE_ERROR_MEMORY under "main - palette" on stderr,
/// when memory runs out.
bool vyn_palopt_AllocatePalette(std::vector<vyn_pal_PaletteValue> *palette);

/// Makes indices a row of width zeroed palette indices, the row the pixel
/// pass fills.  False, after the error line for VYN_FILE_ERROR_MEMORY under
/// "calloc - pixelbuf" on stderr, when memory runs out.
bool vyn_palopt_AllocateIndices(std::vector<vyn_Byte> *indices, int width);

/// Chooses the palette for img (open for reading, at its first line) into
/// palette (256 zeroed entries) and, when -p named a file that did not exist,
/// writes it there.  A failed build is reported on stderr and returns false;
/// img is left open for the caller to close.  A failed palette write is
/// reported, *write_failed is set and the program goes on: its work is done,
/// but it must not end as a success.
bool vyn_palopt_SetUpPalette(vyn_IMG_File *img, const vyn_palopt_Options &opt,
                             vyn_pal_PaletteValue *palette, bool *write_failed);

#endif
