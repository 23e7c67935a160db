// TRUEIN: converts a TGA file (24-bit, raw or run-length coded, either row
// order) into an IMG file, line by line.  One name is a file root: it reads
// root.tga and writes root.img; two names are the input and output files.
// Exit status 0 on success, 255 on every failure; a full disk ends the
// program with status 1.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_tga.h"
#include "vyn_util.h"

namespace {

void prn_usage() { vyn_frame_PrintRootUsage("TRUEIN", "tga", "img"); }

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argc == 2 ? vyn_CutAtNoCase(inname, ".tga") : std::string(argv[2]);

  vyn_TGA_Owned tga(vyn_TGA_FileOpen(inname.c_str(), "rb"));
  if (!tga) return -1;
  vyn_IMG_Owned img(vyn_conv_CreateImg({tga->fp}, outname));
  if (!img) return -1;
  img->isizex = tga->isizex;
  img->isizey = tga->isizey;

  const vyn_file_Error copied = vyn_conv_CopyLines(img->isizex, img->isizey,
                                                   vyn_conv_ReadFrom(tga.get()),
                                                   vyn_conv_WriteTo(img.get()));

  // Without a line buffer neither file is closed: the output keeps the
  // header it was created with.
  if (copied == VYN_FILE_ERROR_MEMORY) {
    img.release();
    tga.release();
    return -1;
  }
  // The owners close the IMG file (its header gets the final line count), then the TGA file.
  return copied == VYN_FILE_ERROR_SUCCESS ? 0 : -1;
}
