// UNPACKER: converts a 256-colour PCX file into an IMG file, line by line,
// each palette index expanded to the blue, green, red of its palette entry.
// One name is a file root: it reads root.pcx and writes root.img; two names
// are the input and output files.  Exit status 0 on success, 255 on every
// failure; a full disk ends the program with status 1.
#include <cstdio>
#include <memory>
#include <new>
#include <string>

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

/// The root of a one-name command line: name cut at its first ".pcx" (any case).
std::string output_root(const std::string &name) {
  const std::size_t at = vyn_FindNoCase(name, ".pcx");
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

  // The palette keeps its stored 8-bit values.
  PCXdisplaymode = 0;
  vyn_PCX_File *pcx = vyn_PCX_FileOpen(inname.c_str(), "rb");
  if (pcx == nullptr) return -1;
  // Creating the output would truncate the input when both name one file.
  const std::string imgname = vyn_IMG_FileName(outname.c_str());
  if (vyn_SameFile(pcx->fp, imgname.c_str())) {
    std::printf(" file:  %s\n", imgname.c_str());
    vyn_IMG_PrintError(stdout, "vyn_IMG_FileOpen", VYN_FILE_ERROR_OPEN);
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

  const std::size_t width = img->isizex;
  std::unique_ptr<vyn_IMG_PixelValue[]> line;
  if (width > 0 && img->isizey > 0) line.reset(new (std::nothrow) vyn_IMG_PixelValue[width]());
  if (!line) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    vyn_IMG_FileClose(img);
    vyn_PCX_FileClose(pcx);
    return -1;
  }

  bool failed = false;
  for (int i = 0; i < img->isizey; ++i) {
    const vyn_file_Error read = vyn_PCX_FileReadNextLine(pcx, line.get());
    // A line that could not be read is not written: the output keeps only good lines.
    const vyn_file_Error write =
        read == VYN_FILE_ERROR_SUCCESS ? vyn_IMG_FileWriteNextLine(img, line.get())
                                       : VYN_FILE_ERROR_SUCCESS;
    if (read != VYN_FILE_ERROR_SUCCESS || write != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      if (read != VYN_FILE_ERROR_SUCCESS)
        vyn_IMG_PrintError(stderr, "vyn_PCX_FileReadNextLine", VYN_FILE_ERROR_READ);
      if (write != VYN_FILE_ERROR_SUCCESS)
        vyn_IMG_PrintError(stderr, "vyn_IMG_FileWriteNextLine", VYN_FILE_ERROR_WRITE);
      failed = true;
      break;
    }
    if (i % 50 == 0) std::printf(" %d Lines Complete ...\r", i);
  }
  if (!failed) std::printf(" %d Lines Complete\n", static_cast<int>(img->isizey));

  line.reset();
  vyn_IMG_FileClose(img);
  vyn_PCX_FileClose(pcx);
  return failed ? -1 : 0;
}
