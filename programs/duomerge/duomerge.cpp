// DUOMERGE: combines two IMG files pixel by pixel over their common size (the
// smaller width and the smaller height) into a new IMG file: the pixel with
// the smaller byte sum (-min), the larger (-max), ties going to the second
// file, or per byte the square root of the sum of the squares, cut at 255
// (-s).  Exit status 0 on success, 255 after the usage text, an unknown
// switch or a reported failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_pixl.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  DUOMERGE [-min | -max | -s] inputfile1 inputfile2 outputfile\n");
  std::printf("\n");
  std::printf("    This program combines the two input files and stores the\n");
  std::printf("    result in outputfile, all of which are IMG format files.\n");
  std::printf("\n");
  std::printf("    The switch chosen selects the type of combination (choose\n");
  std::printf("    only one).\n");
  std::printf("\n");
  std::printf("    -min  =  Minimum of the two images (by pixel)\n");
  std::printf("    -max  =  Maximum of the two images (by pixel)\n");
  std::printf("    -s    =  Square root of the sum of the squares (by pixel)\n");
  std::printf("\n");
}

/// The combination named by the switch word, echoed; false after
/// " Invalid switch <word>".
bool parse_switch(const char *word, vyn_proc_MergeType *type) {
  if (std::strcmp(word, "-min") == 0) {
    *type = VYN_PROC_MERGE_MIN;
    std::printf(" Combination by MIN.\n");
  } else if (std::strcmp(word, "-max") == 0) {
    *type = VYN_PROC_MERGE_MAX;
    std::printf(" Combination by MAX.\n");
  } else if (std::strcmp(word, "-s") == 0) {
    *type = VYN_PROC_MERGE_RSS;
    std::printf(" Combination by Square root sum of the squares.\n");
  } else {
    std::printf(" Invalid switch %s\n", word);
    return false;
  }
  return true;
}

/// Opens an input for reading; null after " Error opening file <name>".
vyn_IMG_File *open_input(const std::string &name) {
  vyn_IMG_File *f = vyn_IMG_FileOpen(name.c_str(), "rb");
  if (f == nullptr) std::printf(" Error opening file %s\n", name.c_str());
  return f;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 5) {
    prn_usage();
    return -1;
  }
  vyn_proc_MergeType type = VYN_PROC_MERGE_MIN;
  if (!parse_switch(argv[1], &type)) return -1;
  const std::string in1name = argv[2], in2name = argv[3], outname = argv[4];
  std::printf(" Input file1:  %s\n", in1name.c_str());
  std::printf(" Input file2:  %s\n", in2name.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  vyn_IMG_File *in1 = open_input(in1name);
  if (in1 == nullptr) return -1;
  vyn_IMG_File *in2 = open_input(in2name);
  if (in2 == nullptr) return -1;
  vyn_IMG_File *out = vyn_frame_CreateOutput({in1->fp, in2->fp}, vyn_IMG_FileName(outname.c_str()),
                                             [&] { return vyn_IMG_FileOpen(outname.c_str(), "wb"); });
  if (out == nullptr) {
    std::printf(" Error creating file %s\n", outname.c_str());
    return -1;
  }

  const vyn_file_Error err = vyn_proc_DuoMerge(in1, in2, out, type);
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Error combining.\n");
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_proc_DuoMerge", err);
    return -1;
  }
  vyn_IMG_FileClose(in1);
  vyn_IMG_FileClose(in2);
  vyn_IMG_FileClose(out);
  return 0;
}
