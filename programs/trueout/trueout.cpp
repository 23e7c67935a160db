// TRUEOUT: converts an IMG file into a 24-bit TGA file (uncompressed, top
// row first), line by line.  One name is a file root: it reads root.img and
// writes root.tga; two names are the input and output files.  Exit status 0
// on success, 255 on every failure.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_tga.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  TRUEOUT  <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. TRUEOUT afile)\n");
  std::printf("\n");
  std::printf("    (alternately you may specify the complete input file name\n");
  std::printf("     followed by the complete output filename.)\n");
  std::printf("    (e.g. TRUEOUT input.img output.tga)\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argc == 2 ? vyn_CutAtNoCase(inname, ".img") : std::string(argv[2]);

  vyn_IMG_File *img = vyn_IMG_FileOpen(inname.c_str(), "rb");
  if (img == nullptr) return -1;
  // Creating the output would truncate the input when both name one file.
  if (vyn_conv_RefuseSameFile(img->fp, vyn_TGA_FileName(outname.c_str()), stderr,
                              "vyn_TGA_FileOpen")) {
    vyn_IMG_FileClose(img);
    return -1;
  }
  vyn_TGA_File *tga = vyn_TGA_FileOpen(outname.c_str(), "wb");
  if (tga == nullptr) {
    vyn_IMG_FileClose(img);
    return -1;
  }
  tga->isizex = img->isizex;
  tga->isizey = img->isizey;

  const vyn_file_Error copied = vyn_conv_CopyLines(
      img->isizex, img->isizey,
      [img](vyn_IMG_PixelValue *line) { return vyn_IMG_FileReadNextLine(img, line); },
      "vyn_IMG_FileReadNextLine",
      [tga](vyn_IMG_PixelValue *line) { return vyn_TGA_FileWriteNextLine(tga, line); },
      "vyn_TGA_FileWriteNextLine");

  vyn_IMG_FileClose(img);
  if (copied == VYN_FILE_ERROR_MEMORY) {
    // Nothing was copied; the close is not checked.
    vyn_TGA_FileClose(tga);
    return -1;
  }
  bool failed = copied != VYN_FILE_ERROR_SUCCESS;
  // The last lines and the final header are written here; a failure is the run's failure.
  if (vyn_TGA_FileClose(tga) != VYN_FILE_ERROR_SUCCESS) {
    vyn_IMG_PrintError(stderr, "vyn_TGA_FileClose", VYN_FILE_ERROR_WRITE);
    failed = true;
  }
  return failed ? -1 : 0;
}
