// A picture of width 0 or height 0 has no line to hold: every program that
// reads an IMG picture says so and takes its allocation-failure path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::RunProgram;
using vyntest::TempDir;

// Runs a table of programs on a picture with one side of 0 and compares the exit status and the
// whole of standard error. The outer loop writes the fixtures for one size, and the inner loop
// runs the table in that same directory. The expected text is the reason, which depends on the
// size, followed by the program's own line from the table.
TEST(EmptyPictures, EveryImgReaderTakesTheAllocationFailurePath) {
  const struct {
    const char *program;
    std::vector<std::string> args;  ///< the input is "in", the output "out"
    int status;
    std::string err;  ///< what follows the reason on standard error
  } cases[] = {
      {"monotone", {"in", "out"}, 6, ""},
      {"softlens", {"1", "in", "out"}, 255, " VYN_FILE:  vyn_proc_CrossConvGauss - Memory Allocation Error\n"},
      {"kernapp", {"id.flt", "in", "out"}, 255, " VYN_FILE:  vyn_proc_ApplyFilter - Memory Allocation Error\n"},
      {"cutoff", {"-s", "in", "out"}, 255, " VYN_FILE:  vyn_proc_Threshold - Memory Allocation Error\n"},
      {"duomerge", {"-s", "full", "in", "out"}, 255, " VYN_FILE:  vyn_proc_DuoMerge - Memory Allocation Error\n"},
      {"powcurve", {"2", "in", "out"}, 255, " VYN_FILE:  vyn_proc_GammaCorrect - Memory Allocation Error\n"},
      {"flatspan", {"in", "out"}, 255, " VYN_FILE:  vyn_proc_HistogramEqual - Memory Allocation Error\n"},
      {"fivebits", {"-c", "in", "out"}, 255, " VYN_FILE:  calloc - pixelbuf - Memory Allocation Error\n"},
      {"boxfit", {"-i", "in", "out"}, 255, " VYN_FILE:  vyn_proc_Resample - Memory Allocation Error\n"},
      {"isotrace", {"-l", "1", "in", "out"}, 255, " VYN_FILE:  calloc - pixelbuf - Memory Allocation Error\n"},
      {"tonecut", {"in.img", "out.pcx"}, 255, " VYN_FILE:  vyn_pal_BuildPalette - Memory Allocation Error\n"},
      {"tonepack", {"in.img", "out.gif"}, 255, " VYN_FILE:  vyn_pal_BuildPalette - Memory Allocation Error\n"},
      {"trueout", {"in.img", "out.tga"}, 255, " VYN_FILE:  main - Memory Allocation Error\n"},
      {"sunshade-headless", {"in", "out"}, 255, " VYN_FILE:  main - Memory Allocation Error\n"},
      {"mesaview-headless", {"-p", "in"}, 255, " VYN_FILE:  main - Memory Allocation Error\n"},
  };
  // The first size announces five lines without a pixel in them, the second a width but no lines.
  // A check of one side alone would let the other through.
  for (const auto &size : {std::make_pair(0, 5), std::make_pair(4, 0)}) {
    TempDir dir;
    vyntest::Picture empty;
    // Setting the sides without adding pixels is consistent here, since 0 x 5 and 4 x 0 both come
    // to no pixels.
    empty.width = size.first;
    empty.height = size.second;
    vyntest::WriteImg(dir.file("in.img"), empty);
    // The 4 x 5 partner for duomerge shares its height with the 0 x 5 picture and its width with
    // the 4 x 0 one.
    vyntest::WriteImg(dir.file("full.img"), vyntest::GrayPicture(4, 5, 1));
    // The filter must be readable, so that kernapp fails on the picture and not on id.flt.
    vyntest::WriteBytes(dir.file("id.flt"), {'0', ' ', '0', ' ', '0', ' ', '0', ' ', '1', ' ',
                                             '0', ' ', '0', ' ', '0', ' ', '0', ' ', '1', '\n'});
    const std::string reason = " in.img holds no pixels: width " + std::to_string(size.first) +
                               ", height " + std::to_string(size.second) + "\n";
    for (const auto &c : cases) {
      const auto r = RunProgram(Bin(c.program), c.args, dir.path());
      EXPECT_EQ(r.status, c.status) << c.program << " " << size.first << "x" << size.second;
      // Equality fixes the order as well: the reason comes first. For monotone it is the entire
      // text.
      EXPECT_EQ(r.err, reason + c.err) << c.program << " " << size.first << "x" << size.second;
    }
  }
}
