// TONEPACK: converts a 24-bit IMG picture into a 256-colour GIF87a file.
// The palette module chooses the colours (popularity by default, median cut,
// a fixed table or a palette file); the GIF encoder takes the palette as its
// colour table and pulls every pixel's palette index in raster order from
// the module's pixel callback, which applies noise and ordered or
// Floyd-Steinberg dithering.  With -p the palette is read from the named
// file when it exists, else written to it.
// Exit status 0 on success, 255 after the usage text or a reported failure,
// 1 when the palette module or the GIF encoder stops the program.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gifencod.h"
#include "vyn_img.h"
#include "vyn_pal.h"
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
  std::printf("    -d    - use Floyd-Steinberg Dithering\n");
  std::printf("    -f #  - use fixed palette (fast but potentially ugly)\n");
  std::printf("               # = 0  => gray scale\n");
  std::printf("               # = 1  => 8 red x 8 green x 4 blue shades\n");
  std::printf("               # = 2  => 6 red x 7 green x 6 blue shades\n");
  std::printf("    -m    - use median cut to create palette\n");
  std::printf("            (the default is by popularity)\n");
  std::printf("    -m #  - use median cut but limit to the number #\n");
  std::printf("    -o    - use ordered dithering\n");
  std::printf("    -p x  - use palette if it exists, otherwise createwith filename x\n");
  std::printf("    -r #  - add some random noise\n");
  std::printf("\n");
}

/// What the command line asked for.
struct Options {
  vyn_pal_Method method = VYN_PAL_POPULARITY;
  vyn_pal_Dither dither = VYN_PAL_DITHER_NONE;
  int noise = 0;
  int limit = 0;              ///< count limit of -m #
  std::string palname;        ///< the -p file
  bool write_palette = false; ///< -p named a file that did not exist
  std::string input, output;  ///< the IMG module opens the input, the GIF encoder creates the output as named
};

bool starts_with_digit(const char *s) { return s[0] >= '0' && s[0] <= '9'; }

/// Parses the switches (all words but the last, up to the first non-switch)
/// and the names.  Returns false after an unknown -f type.
bool parse_command_line(int argc, char *argv[], Options *opt) {
  bool two_names = false;
  int i = 1;
  for (; i < argc - 1; ++i) {
    const char *w = argv[i];
    if (std::strcmp(w, "-d") == 0) {
      opt->dither = VYN_PAL_DITHER_FS;
    } else if (std::strcmp(w, "-o") == 0) {
      opt->dither = VYN_PAL_DITHER_ORDERED;
    } else if (std::strcmp(w, "-f") == 0) {
      const int type = vyn_atoi(argv[++i]);
      if (type == 0) {
        opt->method = VYN_PAL_FIXED_GRAY;
        std::printf(" Use Fixed gray palette.\n");
      } else if (type == 1) {
        opt->method = VYN_PAL_FIXED_884;
        std::printf(" Use Fixed 8 x 8 x 4 palette.\n");
      } else if (type == 2) {
        opt->method = VYN_PAL_FIXED_676;
        std::printf(" Use Fixed 6 x 7 x 6 palette.\n");
      } else {
        std::printf(" Unknown fixed palette type = %d (0, 1, 2)\n", type);
        return false;
      }
    } else if (std::strcmp(w, "-m") == 0) {
      if (starts_with_digit(argv[i + 1])) {
        opt->method = VYN_PAL_MEDIAN_CUT_LIMIT;
        opt->limit = vyn_atoi(argv[++i]);
      } else {
        opt->method = VYN_PAL_MEDIAN_CUT;
      }
    } else if (std::strcmp(w, "-p") == 0) {
      opt->palname = argv[++i];
      if (access(opt->palname.c_str(), F_OK) == 0)
        opt->method = VYN_PAL_FROM_FILE;
      else
        opt->write_palette = true;
    } else if (std::strcmp(w, "-r") == 0) {
      vyn_pal_SeedNoise(1965);
      opt->noise = starts_with_digit(argv[i + 1]) ? vyn_atoi(argv[++i]) : 0;
      std::printf(" Using noise = %d\n", opt->noise);
    } else {
      two_names = true;
      break;
    }
  }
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

  std::vector<vyn_pal_PaletteValue> palette(256, vyn_pal_PaletteValue{0, 0, 0});
  vyn_IMG_File *img = vyn_IMG_FileOpen(opt.input.c_str(), "rb");
  if (img == nullptr) return -1;
  std::printf(" Output file:  %s\n", opt.output.c_str());

  const vyn_file_Error built =
      vyn_pal_BuildPalette(img, opt.noise, opt.dither, opt.method, palette.data(),
                           opt.palname.c_str(), opt.limit);
  if (built != VYN_FILE_ERROR_SUCCESS) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_pal_BuildPalette", built);
    vyn_IMG_FileClose(img);
    return -1;
  }
  if (opt.write_palette) {
    const vyn_file_Error err = vyn_pal_WritePalette(opt.palname.c_str(), palette.data(), 256);
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_pal_WritePalette", err);
    }
  }

  // The GIF colour table: red from the value paired with pixel byte 2,
  // green byte 1, blue byte 0 (the encoder writes the low 8 bits).
  int red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    red[i] = palette[i].c2;
    green[i] = palette[i].c1;
    blue[i] = palette[i].c0;
  }

  // Creating the output would truncate the input when both name one file.
  if (vyn_SameFile(img->fp, opt.output.c_str())) {
    std::printf("error: could not open output file\n");
    std::exit(1);
  }
  std::printf(" GIF encoding in progress.\n");
  const int height = img->isizey;
  GIFEncode(opt.output.c_str(), img->isizex, height, 0, 0, 8, red, green, blue,
            opt.dither == VYN_PAL_DITHER_FS ? vyn_pal_GetPixelFS : vyn_pal_GetPixel);
  std::printf("      %d Lines Completed\n", height);
  vyn_IMG_FileClose(img);
  return 0;
}
