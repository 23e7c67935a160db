// FLATSPAN: equalises the gray histogram of an IMG file and writes the gray
// result as a new IMG file of the same size.  With -s it also writes the
// histograms of the input and the output and the level table as the text
// files "hist_old.txt", "hist_new.txt" and "hist_eq.txt" in the current
// directory.  Exit status 0 on success, 255 after the usage text or a
// reported failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_pixl.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  FLATSPAN [-s] inputfile outputfile\n");
  std::printf("\n");
  std::printf("\tThis program applies histogram equalization to the\n");
  std::printf("\tinputfile and saves the result in outputfile, \n");
  std::printf("\twhere inputfile and outputfile are .IMG format files\n");
  std::printf("\n");
  std::printf("\t-s - if this switch is used, the before and after histograms\n");
  std::printf("\t     and eq-tables will be saved to text files 'hist_old.txt'\n");
  std::printf("\t     'hist_new.txt' and 'eqtable.txt'\n");
  std::printf("\n");
}

/// The failure report of an equalisation that did not succeed.
int report(vyn_file_Error err) {
  std::printf(" Error equalizing.\n");
  std::fflush(stdout);
  vyn_IMG_PrintError(stderr, "vyn_proc_HistogramEqual", err);
  return -1;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 3 || argc > 4) {
    prn_usage();
    return -1;
  }
  // The first word is tested for -s whatever the count, so "FLATSPAN -s out"
  // saves the files and takes "-s" as the input name too.
  vyn_Boolean save = FALSE;
  if (std::strcmp(argv[1], "-s") == 0) {
    std::printf(" Saving text files ...\n");
    save = TRUE;
  } else if (argc == 4) {
    std::printf(" Invalid Switch = %s\n", argv[1]);
  }
  const std::string inname = argv[argc - 2], outname = argv[argc - 1];
  std::printf(" Input file:   %s\n", inname.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  // The histogram files are taken (opened, checked and locked) before the
  // output is created, so a run they refuse leaves every file as it was.
  vyn_proc_HistogramFiles hist;
  vyn_file_Error err = VYN_FILE_ERROR_SUCCESS;
  if (save) err = vyn_proc_HistogramTakeFiles(&hist, inname.c_str(), outname.c_str());
  if (err != VYN_FILE_ERROR_SUCCESS) return report(err);

  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(inname, outname, "opening", &in, &out)) return -1;

  err = vyn_proc_HistogramEqual(in, out, save, &hist);
  if (err != VYN_FILE_ERROR_SUCCESS) return report(err);
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return 0;
}
