// POWCURVE: applies the power curve 10 * b^(1/gamma), cut at 255, to every
// byte of an IMG file and writes a new IMG file of the same size.  The gamma
// word is read (strtod) after both files are open; 0, a value that is 0 in
// float32, or no number at all is refused.  Exit status 0 on success, 255
// after the usage text or a reported failure.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_pixl.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  POWCURVE gamma inputfile outputfile\n");
  std::printf("\n");
  std::printf("    This program applies gamma correction to the\n");
  std::printf("    inputfile and saves the result in outputfile, \n");
  std::printf("    where inputfile and outputfile are .IMG format files\n");
  std::printf("\n");
  std::printf("    The value gamma should be a float typically in the\n");
  std::printf("    range of 1.8 to 2.2.\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 4) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[2], outname = argv[3];
  std::printf(" Input file:   %s\n", inname.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(inname, outname, "opening", &in, &out)) return -1;

  const double gamma = vyn_atof(argv[1]);
  std::printf(" using gamma value = %g\n", gamma);
  const vyn_file_Error err = vyn_proc_GammaCorrect(in, out, static_cast<float>(gamma));
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Error correcting.\n");
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_proc_GammaCorrect", err);
    return -1;
  }
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return 0;
}
