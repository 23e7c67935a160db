// TRUEOUT: converts an IMG file into a 24-bit TGA file (uncompressed, top
// row first), line by line.  One name is a file root: it reads root.img and
// writes root.tga; two names are the input and output files.  Exit status 0
// on success, 255 on every failure.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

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

/// The root of a one-name command line: name cut at its first ".img" (any case).
std::string output_root(const std::string &name) {
  const std::size_t at = vyn_FindNoCase(name, ".img");
  return at == std::string::npos ? name : name.substr(0, at);
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argc == 2 ? output_root(argv[1]) : std::string(argv[2]);

  vyn_IMG_File *img = vyn_IMG_FileOpen(inname.c_str(), "rb");
  if (img == nullptr) return -1;
  // Creating the output would truncate the input when both name one file.
  const std::string tganame = vyn_TGA_FileName(outname.c_str());
  if (vyn_SameFile(img->fp, tganame.c_str())) {
    std::printf(" file:  %s\n", tganame.c_str());
    vyn_IMG_PrintError(stderr, "vyn_TGA_FileOpen", VYN_FILE_ERROR_OPEN);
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

  const std::size_t width = img->isizex;
  std::unique_ptr<vyn_IMG_PixelValue[]> line;
  if (width > 0 && img->isizey > 0) line.reset(new (std::nothrow) vyn_IMG_PixelValue[width]());
  if (!line) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    vyn_IMG_FileClose(img);
    vyn_TGA_FileClose(tga);
    return -1;
  }

  bool failed = false;
  for (int i = 0; i < img->isizey; ++i) {
    const vyn_file_Error read = vyn_IMG_FileReadNextLine(img, line.get());
    // A line that could not be read is not written: the output keeps only good lines.
    const vyn_file_Error write =
        read == VYN_FILE_ERROR_SUCCESS ? vyn_TGA_FileWriteNextLine(tga, line.get())
                                       : VYN_FILE_ERROR_SUCCESS;
    if (read != VYN_FILE_ERROR_SUCCESS || write != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      if (read != VYN_FILE_ERROR_SUCCESS)
        vyn_IMG_PrintError(stderr, "vyn_IMG_FileReadNextLine", VYN_FILE_ERROR_READ);
      if (write != VYN_FILE_ERROR_SUCCESS)
        vyn_IMG_PrintError(stderr, "vyn_TGA_FileWriteNextLine", VYN_FILE_ERROR_WRITE);
      failed = true;
      break;
    }
    if (i % 50 == 0) std::printf(" %d Lines Complete ...\r", i);
  }
  if (!failed) std::printf(" %d Lines Complete\n", static_cast<int>(img->isizey));

  vyn_IMG_FileClose(img);
  // The last lines and the final header are written here; a failure is the run's failure.
  if (vyn_TGA_FileClose(tga) != VYN_FILE_ERROR_SUCCESS) {
    vyn_IMG_PrintError(stderr, "vyn_TGA_FileClose", VYN_FILE_ERROR_WRITE);
    failed = true;
  }
  return failed ? -1 : 0;
}
