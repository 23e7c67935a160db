// LZREADER: converts a GIF87a file (one image with a global colour table,
// not interlaced) into an IMG file.  One name is a file root: it reads
// root.gif and writes root.img; two names are the input and output files
// (".gif" and ".img" appended when missing).  Exit status 0 on success,
// 255 after a decoder failure or corrupt codes, 1 when a file cannot be
// opened, created or accepted.
#include <cstdio>
#include <string>

#include "gifread.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  LZREADER  <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. LZREADER afile)\n");
  std::printf("\n");
  std::printf("    (alternately you may specify the complete input file name\n");
  std::printf("     followed by the complete output filename.)\n");
  std::printf("    (e.g. LZREADER input.gif output.img)\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  std::string inname = argv[1];
  std::string outname = argv[argc - 1];
  if (!vyn_ContainsNoCase(inname, ".gif")) inname += ".gif";
  if (argc == 2) {
    const std::size_t at = vyn_FindNoCase(outname, ".gif");
    if (at != std::string::npos) outname.resize(at);
  }
  return lzr_ConvertGif(inname, outname);
}
