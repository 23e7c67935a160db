// REPACKER: converts a 256-colour PCX file into a GIF87a file with the same
// picture and colour table.  The GIF encoder pulls the pixels in raster
// order through get_pixel, which reads the PCX file one line at a time, so
// only one line is ever held.  Exit status 0 on success, 255 after the usage
// text, 1 on every failure.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gifencod.h"
#include "vyn_img.h"
#include "vyn_pcx.h"
#include "vyn_util.h"

namespace {

vyn_PCX_File *gpcx_file = nullptr;    // the open input; null until opened
vyn_PCX_PixelValue *gpixelbuf = nullptr;  // the line last read, isizex indices

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  repacker  <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. repacker afile)\n");
  std::printf("\n");
  std::printf("    (alternately you may specify the complete input file name\n");
  std::printf("     followed by the complete output filename.)\n");
  std::printf("    (e.g. repacker input.pcx output.gif)\n");
  std::printf("\n");
}

/// The common exit for failures: releases what is held and ends with status 1.
[[noreturn]] void bail_dude() {
  if (gpcx_file != nullptr) vyn_PCX_FileClose(gpcx_file);
  gpcx_file = nullptr;
  std::free(gpixelbuf);
  gpixelbuf = nullptr;
  std::exit(1);
}

/// The output name: one argument is cut at its first ".pcx" (any case);
/// ".gif" is appended unless the name already contains it (any case).
std::string gif_name(const char *arg, bool cut_pcx) {
  std::string name = arg;
  if (cut_pcx) {
    const std::size_t at = vyn_FindNoCase(name, ".pcx");
    if (at != std::string::npos) name.erase(at);
  }
  if (!vyn_ContainsNoCase(name, ".gif")) name += ".gif";
  return name;
}

/// The encoder's pixel source: index x of row y, where y is the line last
/// read or the next one (the encoder asks in raster order).
int get_pixel(int x, int y) {
  const long next = static_cast<long>(gpcx_file->inext_line);
  if (y == next - 1) return gpixelbuf[x];
  if (y == next) {
    const vyn_file_Error err = vyn_PCX_FileReadNextLine8(gpcx_file, gpixelbuf);
    if (err != VYN_FILE_ERROR_SUCCESS) {
      vyn_IMG_PrintError(stderr, "vyn_PCX_FileReadNextLine8", err);
      bail_dude();
    }
    if (gpcx_file->inext_line % 50 == 0)
      std::printf("      %d Lines Completed\r", static_cast<int>(gpcx_file->inext_line));
    return gpixelbuf[x];
  }
  std::printf(" WARNING:  get_pixel requested (%d, %d) next line is %d\n", x, y,
              static_cast<int>(next));
  bail_dude();
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string cpcx_filename = argv[1];
  const std::string cgif_filename = gif_name(argv[argc - 1], argc == 2);

  gpcx_file = vyn_PCX_FileOpen(cpcx_filename.c_str(), "rb");
  if (gpcx_file == nullptr) {
    vyn_IMG_PrintError(stderr, cpcx_filename.c_str(), VYN_FILE_ERROR_OPEN);
    bail_dude();
  }
  std::printf(" Output file:  %s\n", cgif_filename.c_str());

  int red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    if (gpcx_file->palette != nullptr) {
      red[i] = gpcx_file->palette[i].b[0];
      green[i] = gpcx_file->palette[i].b[1];
      blue[i] = gpcx_file->palette[i].b[2];
    } else {
      red[i] = green[i] = blue[i] = i;
    }
  }
  const int width = gpcx_file->isizex;
  const int height = gpcx_file->isizey;
  std::printf(" Image size = %d x %d\n", width, height);

  // A picture without width or height has no line to hold.
  if (width > 0 && height > 0)
    gpixelbuf = static_cast<vyn_PCX_PixelValue *>(std::calloc(static_cast<std::size_t>(width), 1));
  if (gpixelbuf == nullptr) {
    vyn_IMG_PrintError(stderr, "calloc - gpixelbuf", VYN_FILE_ERROR_MEMORY);
    bail_dude();
  }
  // Creating the output would truncate the input when both name one file.
  if (vyn_SameFile(gpcx_file->fp, cgif_filename.c_str())) {
    std::printf("error: could not open output file\n");
    bail_dude();
  }

  std::printf(" GIF encoding in progress.\n");
  GIFEncode(cgif_filename.c_str(), width, height, 0, 0, 8, red, green, blue, get_pixel);
  std::printf("      %d Lines Completed\n", height);

  std::free(gpixelbuf);
  gpixelbuf = nullptr;
  vyn_PCX_FileClose(gpcx_file);
  gpcx_file = nullptr;
  std::printf("\n Translation Complete.\n");
  return 0;
}
