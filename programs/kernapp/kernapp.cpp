// KERNAPP: applies a 3x3 kernel with a divisor, read from a filter file, to
// every inner pixel of an IMG file and writes a new IMG file of the same size
// (border rows and columns copied).  Results are made positive and cut at
// 255, so edge kernels give magnitudes.  Both image files are opened before
// the filter file is read.  Exit status 0 on success, 255 on failure.
//
// Filter file: nine integers (three lines of three, row 0 the line above,
// column 0 the left pixel), the divisor, then an optional title line.
#include <cstdio>
#include <string>

#include "vyn_filt.h"
#include "vyn_conv.h"
#include "vyn_img.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  KERNAPP filterfile inputfile outputfile\n");
  std::printf("\n");
  std::printf("    This program applies a filter to the inputfile and\n");
  std::printf("    saves the result in outputfile.\n");
  std::printf("\n");
  std::printf("    where inputfile and outputfile are .IMG format files\n");
  std::printf("\n");
  std::printf("    and filterfile is an ASCII file as follows\n");
  std::printf("        1 2 3\n");
  std::printf("        4 5 6\n");
  std::printf("        7 8 9\n");
  std::printf("        div\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 4) {
    prn_usage();
    return -1;
  }
  const std::string filtername = argv[1];
  const std::string inname = argv[2];
  const std::string outname = argv[3];
  std::printf(" Input file:   %s\n", inname.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  // A failure leaves the files open: the output keeps its creation header
  // and whatever lines were written under it.  The filter file is read after
  // the output is created, so an output that is the filter file is refused.
  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(inname, outname, "creating", &in, &out,
                            {{filtername, "filter file"}}))
    return -1;

  vyn_proc_Filter filter{};
  vyn_file_Error err = vyn_proc_FileReadFilter(filtername.c_str(), &filter);
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Error reading filtering.\n");
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_proc_FileReadFilter", err);
    return -1;
  }
  err = vyn_proc_ApplyFilter(in, out, &filter);
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Error filtering.\n");
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_proc_ApplyFilter", err);
    return -1;
  }
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return 0;
}
