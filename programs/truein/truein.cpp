// TRUEIN: converts a TGA file (24-bit, raw or run-length coded, either row
// order) into an IMG file, line by line.  One name is a file root: it reads
// root.tga and writes root.img; two names are the input and output files.
// Exit status 0 on success, 255 on every failure; a full disk ends the
// program with status 1.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_tga.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  TRUEIN  <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. TRUEIN afile)\n");
  std::printf("\n");
  std::printf("    (alternately you may specify the complete input file name\n");
  std::printf("     followed by the complete output filename.)\n");
  std::printf("    (e.g. TRUEIN input.tga output.img)\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argc == 2 ? vyn_CutAtNoCase(inname, ".tga") : std::string(argv[2]);

  vyn_TGA_File *tga = vyn_TGA_FileOpen(inname.c_str(), "rb");
  if (tga == nullptr) return -1;
  // Creating the output would truncate the input when both name one file.
  if (vyn_conv_RefuseSameFile(tga->fp, vyn_IMG_FileName(outname.c_str()), stdout,
                              "vyn_IMG_FileOpen")) {
    vyn_TGA_FileClose(tga);
    return -1;
  }
  vyn_IMG_File *img = vyn_IMG_FileOpen(outname.c_str(), "wb");
  if (img == nullptr) {
    vyn_TGA_FileClose(tga);
    return -1;
  }
  img->isizex = tga->isizex;
  img->isizey = tga->isizey;

  const vyn_file_Error copied = vyn_conv_CopyLines(
      img->isizex, img->isizey,
      [tga](vyn_IMG_PixelValue *line) { return vyn_TGA_FileReadNextLine(tga, line); },
      "vyn_TGA_FileReadNextLine",
      [img](vyn_IMG_PixelValue *line) { return vyn_IMG_FileWriteNextLine(img, line); },
      "vyn_IMG_FileWriteNextLine");

  vyn_IMG_FileClose(img);
  vyn_TGA_FileClose(tga);
  return copied == VYN_FILE_ERROR_SUCCESS ? 0 : -1;
}
