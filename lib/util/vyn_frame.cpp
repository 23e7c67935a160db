// What the programs' frames share (see vyn_frame.h).
#include "vyn_frame.h"

#include "vyn_util.h"

bool vyn_frame_Collides(const std::string &outname, const vyn_frame_Files &others) {
  for (const vyn_frame_File &f : others)
    if (vyn_SameFile(f.fp, outname.c_str())) return true;
  return false;
}

void vyn_frame_PrintRootUsage(const char *program, const char *in_ext, const char *out_ext) {
  std::printf("\n");
  std::printf("Usage:  %s  <file_root>\n", program);
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. %s afile)\n", program);
  std::printf("\n");
  std::printf("    (alternately you may specify the complete input file name\n");
  std::printf("     followed by the complete output filename.)\n");
  std::printf("    (e.g. %s input.%s output.%s)\n", program, in_ext, out_ext);
  std::printf("\n");
}
