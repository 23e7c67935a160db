// CUTOFF: thresholds an IMG file into a gray IMG file of the same size.  Every
// pixel becomes its gray level (the truncated mean of its bytes); levels at
// or above the upper threshold become 0, the threshold (-uc) or 255 (-uw),
// levels at or below the lower threshold 0 or the threshold (-lc).  With -s
// the result is stretched through the working file "cutofftmp.img" in the
// current directory, which -k keeps.  Exit status 0 on success, 255 after
// the usage text, an unknown switch or a reported failure.
#include <cstdio>
#include <string>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_pixl.h"
#include "vyn_util.h"
#include "vyn_work.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  CUTOFF [-u x | -l x | -lc | -uc | -uw | -k | -s] inputfile outputfile\n");
  std::printf("\n");
  std::printf("    This program performs thresholding on the input file and\n");
  std::printf("    stores result in outputfile, both of which are IMG format files.\n");
  std::printf("\n");
  std::printf("    The switches chosen select the type of thresholding.\n");
  std::printf("\n");
  std::printf("    -u x = Set upper threshold value to x. (0 <= x <= 255).\n");
  std::printf("    -l x = Set lower threshold value to x. (0 <= x <= 255).\n");
  std::printf("    -lc  = Set all image values < lower threshold to lower threshold.\n");
  std::printf("    -uc  = Set all image values > upper threshold to upper threshold.\n");
  std::printf("    -uw  = All values > upper threshold will be set to WHITE.\n");
  std::printf("    -s   = Stretch (sort of normalize) results acrossed [0,255].\n");
  std::printf("    -k   = Keep temporary file(s) generated during stretch.\n");
  std::printf("\n");
  std::printf("    The default is upper threshold = 255, lower = 0, \n");
  std::printf("    and set values outside of threshold to 0 (BLACK).\n");
  std::printf("\n");
}

/// What the command line asked for.
struct Options {
  vyn_Byte upper = 255;           ///< -u x: the low 8 bits of atoi(x)
  vyn_Byte lower = 0;             ///< -l x: the low 8 bits of atoi(x)
  vyn_Boolean uclamp = FALSE;     ///< -uc
  vyn_Boolean lclamp = FALSE;     ///< -lc
  vyn_Boolean uwhite = FALSE;     ///< -uw
  vyn_Boolean stretch = FALSE;    ///< -s
  vyn_Boolean keep = FALSE;       ///< -k
  std::string input, output;      ///< the last two words
};

vyn_Byte low_byte(int v) { return static_cast<vyn_Byte>(static_cast<unsigned>(v) & 0xFFu); }

/// Reads the switches, every word before the two file names, left to right,
/// echoing the flags; -u and -l take the next word as their value, even a
/// file name.  Returns false after " Invalid switch <word>".
bool parse_command_line(int argc, char *argv[], Options *opt) {
  for (int i = 1; i < argc - 2; ++i) {
    const std::string word = argv[i];
    if (word == "-u") {
      opt->upper = low_byte(vyn_atoi(argv[++i]));
    } else if (word == "-l") {
      opt->lower = low_byte(vyn_atoi(argv[++i]));
    } else if (word == "-uc") {
      opt->uclamp = TRUE;
      std::printf(" Clamp upper threshold.\n");
    } else if (word == "-lc") {
      opt->lclamp = TRUE;
      std::printf(" Clamp lower threshold.\n");
    } else if (word == "-uw") {
      opt->uwhite = TRUE;
      std::printf(" Clamp upper threshold to white.\n");
    } else if (word == "-s") {
      opt->stretch = TRUE;
      std::printf(" Stretch results.\n");
    } else if (word == "-k") {
      opt->keep = TRUE;
      std::printf(" Keep temporary files.\n");
    } else {
      std::printf(" Invalid switch %s\n", argv[i]);
      return false;
    }
  }
  opt->input = argv[argc - 2];
  opt->output = argv[argc - 1];
  return true;
}

/// The failure report of a thresholding that did not succeed.
int report(vyn_file_Error err) {
  std::printf(" Error thresholding.\n");
  std::fflush(stdout);
  vyn_IMG_PrintError(stderr, "vyn_proc_Threshold", err);
  return -1;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 3) {
    prn_usage();
    return -1;
  }
  Options opt;
  if (!parse_command_line(argc, argv, &opt)) return -1;
  std::printf(" Threshold: (%d, %d)\n", opt.lower, opt.upper);
  std::printf(" Input file:   %s\n", opt.input.c_str());
  std::printf(" Output file:  %s\n", opt.output.c_str());

  // The working file is taken (opened, checked and locked) before the
  // output is created, so a run it refuses, or another run holding it,
  // leaves every file as it was.
  vyn_work_File work(VYN_PIXL_WORK_FILE);
  if (opt.stretch) {
    const vyn_file_Error err =
        vyn_proc_ThresholdTakeWorkFile(&work, opt.input.c_str(), opt.output.c_str());
    if (err != VYN_FILE_ERROR_SUCCESS) return report(err);
  }
  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(opt.input, opt.output, "opening", &in, &out)) return -1;

  const vyn_file_Error err = vyn_proc_Threshold(in, out, opt.upper, opt.uclamp, opt.lower,
                                                opt.lclamp, opt.uwhite, opt.stretch, opt.keep,
                                                &work);
  if (err != VYN_FILE_ERROR_SUCCESS) return report(err);
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return 0;
}
