// LZREADER: converts a GIF87a file (one image with a global colour table,
// not interlaced) into an IMG file.  One name is a file root: it reads
// root.gif and writes root.img; two names are the input and output files
// (".gif" and ".img" appended when missing).  Exit status 0 on success,
// 255 after a decoder failure or corrupt codes, 1 when a file cannot be
// opened, created or accepted, or ends before its picture does.
#include <cstdio>
#include <string>

#include "gifread.h"
#include "vyn_frame.h"
#include "vyn_util.h"

namespace {

void prn_usage() { vyn_frame_PrintRootUsage("LZREADER", "gif", "img"); }

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  std::string inname = argv[1];
  if (!vyn_ContainsNoCase(inname, ".gif")) inname += ".gif";
  const std::string outname = argc == 2 ? vyn_CutAtNoCase(argv[1], ".gif") : std::string(argv[2]);
  return vyn_GIF_ConvertToImg(inname, outname);
}
