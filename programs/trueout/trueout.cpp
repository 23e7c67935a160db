// TRUEOUT: converts an IMG file into a 24-bit TGA file (uncompressed, top
// row first), line by line.  One name is a file root: it reads root.img and
// writes root.tga; two names are the input and output files.  Exit status 0
// on success, 255 on every failure.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_tga.h"
#include "vyn_util.h"

namespace {

void prn_usage() { vyn_frame_PrintRootUsage("TRUEOUT", "img", "tga"); }

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argc == 2 ? vyn_CutAtNoCase(inname, ".img") : std::string(argv[2]);

  vyn_IMG_Owned img(vyn_IMG_FileOpen(inname.c_str(), "rb"));
  if (!img) return -1;
  vyn_TGA_Owned tga(vyn_conv_CreateTga({img->fp}, outname));
  if (!tga) return -1;
  tga->isizex = img->isizex;
  tga->isizey = img->isizey;

  const vyn_file_Error copied = vyn_conv_CopyLines(img->isizex, img->isizey,
                                                   vyn_conv_ReadFrom(img.get()),
                                                   vyn_conv_WriteTo(tga.get()));

  // Without a line buffer neither file is closed: the output keeps the
  // header it was created with.
  if (copied == VYN_FILE_ERROR_MEMORY) {
    img.release();
    tga.release();
    return -1;
  }
  img.reset();
  bool failed = copied != VYN_FILE_ERROR_SUCCESS;
  // The last lines and the final header are written here; a failure is the run's failure.
  if (vyn_TGA_FileClose(tga.release()) != VYN_FILE_ERROR_SUCCESS) {
    vyn_IMG_PrintError(stderr, "vyn_TGA_FileClose", VYN_FILE_ERROR_WRITE);
    failed = true;
  }
  return failed ? -1 : 0;
}
