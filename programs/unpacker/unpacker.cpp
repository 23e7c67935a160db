// UNPACKER: converts a 256-colour PCX file into an IMG file, line by line,
// each palette index expanded to the blue, green, red of its palette entry.
// One name is a file root: it reads root.pcx and writes root.img; two names
// are the input and output files.  Exit status 0 on success, 255 on every
// failure; a full disk ends the program with status 1.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_pcx.h"
#include "vyn_util.h"

namespace {

void prn_usage() { vyn_frame_PrintRootUsage("UNPACKER", "pcx", "img"); }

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
  const vyn_PCX_Owned pcx(vyn_PCX_FileOpen(inname.c_str(), "rb"));
  if (!pcx) return -1;
  const vyn_IMG_Owned img(vyn_conv_CreateImg({pcx->fp}, outname));
  if (!img) return -1;
  img->isizex = pcx->isizex;
  img->isizey = pcx->isizey;

  const vyn_file_Error copied = vyn_conv_CopyLines(img->isizex, img->isizey,
                                                   vyn_conv_ReadFrom(pcx.get()),
                                                   vyn_conv_WriteTo(img.get()));

  // The owners close the IMG file (its header gets the final line count), then the PCX file.
  return copied == VYN_FILE_ERROR_SUCCESS ? 0 : -1;
}
