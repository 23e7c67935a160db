// SOFTLENS: blurs an IMG file with a separable Gaussian of 2*sigma+1 taps
// (sigma 0..10) into a new IMG file of the same size.  The column pass goes
// through the working file "tmpfile.img" in the current directory, deleted
// at the end unless -k is given.  Exit status 0 on success, 255 on failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "vyn_filt.h"
#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_util.h"
#include "vyn_work.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  SOFTLENS [-k] sigma inputfile outputfile\n");
  std::printf("\n");
  std::printf("    This program applies a filter to the inputfile and\n");
  std::printf("    saves the result in outputfile, where inputfile and\n");
  std::printf("    outputfile are .IMG format files\n");
  std::printf("\n");
  std::printf("    sigma is the gaussian surface sigma.\n");
  std::printf("    (i.e. the bigger the fuzzier).\n");
  std::printf("\n");
  std::printf("    -k = keep temporary file(s) created during process.\n");
  std::printf("\n");
}

/// The failure report of a blur that did not succeed.
int report(vyn_file_Error err) {
  std::printf(" Error filtering.\n");
  std::fflush(stdout);
  vyn_IMG_PrintError(stderr, "vyn_proc_CrossConvGauss", err);
  return -1;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 4 || argc > 5) {
    prn_usage();
    return -1;
  }
  // -k is recognised as the first or the second word; sigma is the other one.
  vyn_Boolean keep = FALSE;
  int sigma = 0;
  if (std::strcmp(argv[1], "-k") == 0) {
    keep = TRUE;
    sigma = vyn_atoi(argv[2]);
  } else {
    sigma = vyn_atoi(argv[1]);
    if (std::strcmp(argv[2], "-k") == 0) keep = TRUE;
  }
  std::printf(" sigma = %d\n", sigma);
  if (keep) std::printf(" Keeping temporary file(s).\n");

  const std::string inname = argv[argc - 2];
  const std::string outname = argv[argc - 1];
  std::printf(" Input file:   %s\n", inname.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  // The working file is taken (opened, checked and locked) before the
  // output is created, so a run it refuses, or another run holding it,
  // leaves every file as it was.
  vyn_work_File work(VYN_PROC_GAUSS_WORK_FILE);
  vyn_file_Error err = vyn_proc_GaussTakeWorkFile(&work, inname.c_str(), sigma);
  if (err != VYN_FILE_ERROR_SUCCESS) return report(err);

  // A failure leaves the files open: the output keeps its creation header
  // and whatever lines were written under it.  An output that is the working
  // file is refused before either is truncated.
  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(inname, outname, "opening", &in, &out,
                            {{VYN_PROC_GAUSS_WORK_FILE, "working file"}}))
    return -1;

  err = vyn_proc_CrossConvGauss(in, out, sigma, keep, &work);
  if (err != VYN_FILE_ERROR_SUCCESS) return report(err);
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return 0;
}
