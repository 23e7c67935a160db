// TONEPACK: converts a 24-bit IMG picture into a 256-colour GIF87a file.
// The palette module chooses the colours (popularity by default, median cut,
// a fixed table or a palette file); the GIF encoder takes the palette as its
// colour table and pulls the palette indices in raster order: a row at a
// time from the module's row mapping (which applies noise and ordered
// dithering), or pixel by pixel from its Floyd-Steinberg callback.  With -p the palette is read from the named
// file when it exists, else written to it.
// Exit status 0 on success, 255 after the usage text or a reported failure,
// 1 when the palette module or the GIF encoder stops the program, or when
// the palette file could not be written (the picture is written all the same).
#include <cstdio>
#include <string>
#include <vector>

#include "gifencod.h"
#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_pal.h"
#include "vyn_palopt.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  TONEPACK [switches] <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. TONEPACK afile)\n");
  std::printf("\n");
  std::printf("    or specify both names completely.\n");
  std::printf("    (e.g. TONEPACK afile.img myfile.gif)\n");
  std::printf("\n");
  vyn_palopt_PrintSwitches();
  std::printf("\n");
}

/// What the command line asked for.
struct Options {
  vyn_palopt_Options pal;     ///< the palette switches
  std::string input, output;  ///< the IMG module opens the input, the GIF encoder creates the output as named
};

/// Parses the switches (all words but the last, up to the first non-switch)
/// and the names.  Returns false after an unknown -f type.
bool parse_command_line(int argc, char *argv[], Options *opt) {
  bool two_names = false;
  if (!vyn_palopt_ParseSwitches(argc, argv, &opt->pal, &two_names)) return false;
  const std::string last = argv[argc - 1];
  if (two_names) {
    opt->input = argv[argc - 2];
    opt->output = last;
    if (!vyn_ContainsNoCase(opt->output, ".gif")) opt->output += ".gif";
  } else {
    opt->input = last;
    opt->output = last;
    const std::size_t at = vyn_FindNoCase(opt->output, ".img");
    if (at != std::string::npos) opt->output.erase(at);
    opt->output += ".gif";
  }
  return true;
}

/// The row of indices get_row serves.
std::vector<vyn_Byte> grow_indices;

/// The encoder's row source without dithering: the palette module maps each
/// row whole (vyn_pal_GetPixelRow), the encoder asking for the rows in order.
const unsigned char *get_row(int y) {
  vyn_pal_GetPixelRow(y, grow_indices.data());
  return grow_indices.data();
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 2) {
    prn_usage();
    return -1;
  }
  Options opt;
  if (!parse_command_line(argc, argv, &opt)) {
    prn_usage();
    return -1;
  }

  std::vector<vyn_pal_PaletteValue> palette;
  if (!vyn_palopt_AllocatePalette(&palette)) return -1;
  const vyn_IMG_Owned img(vyn_IMG_FileOpen(opt.input.c_str(), "rb"));
  if (!img) return -1;
  std::printf(" Output file:  %s\n", opt.output.c_str());

  // The output may be neither the input nor the palette file; that is
  // known before the palette pass, so it is refused before it too, the way
  // a file the encoder cannot create stops the program.
  const vyn_frame_Files run = vyn_palopt_RunFiles(img.get(), opt.pal);
  if (vyn_frame_RefuseOutput(opt.output, run)) GIFEncodeCannotCreate();

  bool palette_unsaved = false;
  if (!vyn_palopt_SetUpPalette(img.get(), opt.pal, palette.data(), &palette_unsaved)) return -1;

  // The GIF colour table: red from the value paired with pixel byte 2,
  // green byte 1, blue byte 0 (the encoder writes the low 8 bits).
  int red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    red[i] = palette[i].c2;
    green[i] = palette[i].c1;
    blue[i] = palette[i].c0;
  }

  // The encoder creates the output as it encodes.
  const int height = img->isizey;
  if (!vyn_palopt_AllocateIndices(&grow_indices, img->isizex)) return -1;
  vyn_frame_CreateOutput(
      run, opt.output,
      [&] {
        std::printf(" GIF encoding in progress.\n");
        if (opt.pal.dither == VYN_PAL_DITHER_FS)
          GIFEncode(opt.output.c_str(), img->isizex, height, 0, 0, 8, red, green, blue,
                    vyn_pal_GetPixelFS);
        else
          GIFEncodeRows(opt.output.c_str(), img->isizex, height, 0, 0, 8, red, green, blue,
                        get_row);
      },
      GIFEncodeCannotCreate);
  std::printf("      %d Lines Completed\n", height);
  // The picture is written, but the palette file asked for is not.
  return palette_unsaved ? 1 : 0;
}
