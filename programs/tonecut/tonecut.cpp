// TONECUT: converts a 24-bit IMG picture into a 256-colour PCX file.  The
// palette module chooses the colours (popularity by default, median cut, a
// fixed table or a palette file) and hands out every pixel's palette index
// in raster order, with optional noise and ordered or Floyd-Steinberg
// dithering; TONECUT writes the indices line by line and gives the palette
// to the PCX file, which stores it when it is closed.  With -p the palette
// is read from the named file when it exists, else written to it.
// Exit status 0 on success, 255 after the usage text or a reported failure,
// 1 when the palette module stops the program or the palette file could not
// be written (the picture is then written all the same).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_pal.h"
#include "vyn_palopt.h"
#include "vyn_pcx.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  TONECUT [switches] <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. TONECUT afile)\n");
  std::printf("\n");
  std::printf("    or specify both names completely.\n");
  std::printf("    (e.g. TONECUT afile.img myfile.pcx)\n");
  std::printf("\n");
  vyn_palopt_PrintSwitches();
  std::printf("\n");
}

/// What the command line asked for.
struct Options {
  vyn_palopt_Options pal;     ///< the palette switches
  std::string input, output;  ///< as the IMG and PCX modules are to open them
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
  } else {
    opt->input = last;
    opt->output = last;
    const std::size_t at = vyn_FindNoCase(opt->output, ".img");
    if (at != std::string::npos) opt->output.erase(at);
  }
  return true;
}

/// Pixel byte 2 becomes red, byte 1 green, byte 0 blue; each its low 8 bits.
void pcx_palette_from(const std::vector<vyn_pal_PaletteValue> &palette, vyn_PCX_PaletteValue *out) {
  for (int i = 0; i < 256; ++i) {
    out[i].b[0] = static_cast<vyn_Byte>(palette[i].c2 & 0xFF);
    out[i].b[1] = static_cast<vyn_Byte>(palette[i].c1 & 0xFF);
    out[i].b[2] = static_cast<vyn_Byte>(palette[i].c0 & 0xFF);
  }
}

/// The create-failure report: the output's name with the open error.
int report_create_failure(const std::string &output) {
  std::fflush(stdout);
  vyn_IMG_PrintError(stderr, output.c_str(), VYN_FILE_ERROR_OPEN);
  return -1;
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

  // The output may be neither the input nor the palette file; that is
  // known before the palette pass, so it is refused before it too.
  const std::string pcxname = vyn_PCX_FileName(opt.output.c_str());
  const vyn_frame_Files run = vyn_palopt_RunFiles(img.get(), opt.pal);
  if (vyn_frame_RefuseOutput(pcxname, run)) return report_create_failure(opt.output);

  bool palette_unsaved = false;
  if (!vyn_palopt_SetUpPalette(img.get(), opt.pal, palette.data(), &palette_unsaved)) return -1;

  const int width = img->isizex, height = img->isizey;
  std::vector<vyn_PCX_PixelValue> pixelbuf;
  if (!vyn_palopt_AllocateIndices(&pixelbuf, width)) return -1;

  // The owners close what is open on every failure; the PCX file then gets
  // the gray-ramp palette.
  vyn_PCX_Owned pcx(vyn_frame_CreateOutput(
      run, pcxname, [&] { return vyn_PCX_FileOpen(opt.output.c_str(), "wb"); }));
  if (!pcx) return report_create_failure(opt.output);
  pcx->isizex = img->isizex;
  pcx->isizey = img->isizey;

  const bool fs = opt.pal.dither == VYN_PAL_DITHER_FS;
  for (int y = 0; y < height; ++y) {
    if (fs) {
      for (int x = 0; x < width; ++x)
        pixelbuf[x] = static_cast<vyn_PCX_PixelValue>(vyn_pal_GetPixelFS(x, y) & 0xFF);
    } else {
      vyn_pal_GetPixelRow(y, pixelbuf.data());
    }
    const vyn_file_Error err = vyn_PCX_FileWriteNextLine8(pcx.get(), pixelbuf.data());
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::printf("\n");
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_PCX_FileWriteNextLine8", err);
      return -1;
    }
  }
  std::printf("\n");

  // The record takes the palette and releases it with std::free.
  auto *pcx_palette =
      static_cast<vyn_PCX_PaletteValue *>(std::calloc(256, sizeof(vyn_PCX_PaletteValue)));
  if (pcx_palette == nullptr) {
    vyn_IMG_PrintError(stderr, "calloc - pcx_palette", VYN_FILE_ERROR_MEMORY);
    return -1;
  }
  pcx_palette_from(palette, pcx_palette);
  pcx->palette = pcx_palette;
  pcx->ipalette_size = 256;

  // Closing writes the palette and the final header: a failure is the run's failure.
  const vyn_file_Error closed = vyn_PCX_FileClose(pcx.release());
  if (closed != VYN_FILE_ERROR_SUCCESS) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_PCX_FileClose", closed);
    return -1;
  }
  // The picture is written, but the palette file asked for is not.
  return palette_unsaved ? 1 : 0;
}
