// UNPACKER: converts a 256-colour PCX file into an IMG file, line by line,
// each palette index expanded to the blue, green, red of its palette entry.
// One name is a file root: it reads root.pcx and writes root.img; two names
// are the input and output files.  Exit status 0 on success, 255 on every
// failure; a full disk ends the program with status 1.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_pcx.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  UNPACKER  <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. UNPACKER afile)\n");
  std::printf("\n");
  std::printf("    (alternately you may specify the complete input file name\n");
  std::printf("     followed by the complete output filename.)\n");
  std::printf("    (e.g. UNPACKER input.pcx output.img)\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argc == 2 ? vyn_CutAtNoCase(inname, ".pcx") : std::string(argv[2]);

  // The palette keeps its stored 8-bit values.
  PCXdisplaymode = 0;
  vyn_PCX_File *pcx = vyn_PCX_FileOpen(inname.c_str(), "rb");
  if (pcx == nullptr) return -1;
  // Creating the output would truncate the input when both name one file.
  if (vyn_conv_RefuseSameFile(pcx->fp, vyn_IMG_FileName(outname.c_str()), stdout,
                              "vyn_IMG_FileOpen")) {
    vyn_PCX_FileClose(pcx);
    return -1;
  }
  vyn_IMG_File *img = vyn_IMG_FileOpen(outname.c_str(), "wb");
  if (img == nullptr) {
    vyn_PCX_FileClose(pcx);
    return -1;
  }
  img->isizex = pcx->isizex;
  img->isizey = pcx->isizey;

  const vyn_file_Error copied = vyn_conv_CopyLines(
      img->isizex, img->isizey,
      [pcx](vyn_IMG_PixelValue *line) { return vyn_PCX_FileReadNextLine(pcx, line); },
      "vyn_PCX_FileReadNextLine",
      [img](vyn_IMG_PixelValue *line) { return vyn_IMG_FileWriteNextLine(img, line); },
      "vyn_IMG_FileWriteNextLine");

  vyn_IMG_FileClose(img);
  vyn_PCX_FileClose(pcx);
  return copied == VYN_FILE_ERROR_SUCCESS ? 0 : -1;
}
