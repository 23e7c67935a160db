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
#include "vyn_record.h"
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

  const vyn_TGA_Owned tga(vyn_TGA_FileOpen(inname.c_str(), "rb"));
  if (!tga) return -1;
  // An output that is the input is reported as an output that cannot be created.
  const std::string imgname = vyn_IMG_FileName(outname.c_str());
  const vyn_IMG_Owned img(vyn_frame_CreateOutput(
      {tga->fp}, imgname, [&] { return vyn_IMG_FileOpen(outname.c_str(), "wb"); },
      [&] { vyn_record_ReportOpenFailure(imgname.c_str(), stdout, "vyn_IMG_FileOpen"); }));
  if (!img) return -1;
  img->isizex = tga->isizex;
  img->isizey = tga->isizey;

  const vyn_file_Error copied = vyn_conv_CopyLines(
      img->isizex, img->isizey,
      [&](vyn_IMG_PixelValue *line) { return vyn_TGA_FileReadNextLine(tga.get(), line); },
      "vyn_TGA_FileReadNextLine",
      [&](vyn_IMG_PixelValue *line) { return vyn_IMG_FileWriteNextLine(img.get(), line); },
      "vyn_IMG_FileWriteNextLine");

  // The owners close the IMG file (its header gets the final line count), then the TGA file.
  return copied == VYN_FILE_ERROR_SUCCESS ? 0 : -1;
}
