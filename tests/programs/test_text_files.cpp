// Text files longer than a text file may hold (1 MiB) are refused with the
// reason and the reading program's own failure, never cut silently: a
// filter, a palette or a histogram padded past the limit, and a headless
// script without end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "testsupport.h"

using vyntest::Bin;
using vyntest::Bytes;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// text, then blanks up to one byte past the limit.
Bytes Padded(const std::string &text) {
  Bytes b(text.begin(), text.end());
  b.resize((1u << 20) + 1, ' ');
  return b;
}

std::string TooLong(const std::string &name) {
  return " " + name + " is longer than the 1048576 bytes a text file may hold\n";
}

}  // namespace

TEST(TextFiles, LongerThanTheLimitIsRefused) {
  std::string palette;
  for (int i = 0; i < 256; ++i) palette += "255 255 255\n";
  const struct {
    const char *what;
    const char *program;
    std::vector<std::string> args;
    const char *file;
    std::string text;
    int status;
    std::string err_after;  ///< what follows the reason on standard error
  } cases[] = {
      {"filter", "kernapp", {"f.flt", "in", "out"}, "f.flt", "0 0 0 0 1 0 0 0 0 1\n", 255,
       " VYN_FILE:  vyn_proc_FileReadFilter - Invalid File format\n"},
      {"palette", "tonecut", {"-p", "p.txt", "in", "out"}, "p.txt", palette, 255,
       " VYN_FILE:  vyn_pal_ReadPalette - Invalid File format\n"
       " VYN_FILE:  vyn_pal_BuildPalette - Invalid File format\n"},
      {"histogram", "barscope-headless", {}, "hist_old.txt", "", 1, ""},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), vyntest::GrayPicture(4, 3, 9));
    vyntest::WriteBytes(dir.file(c.file), Padded(c.text));
    const auto r = RunProgram(Bin(c.program), c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.what << r.out;
    EXPECT_EQ(r.err, TooLong(c.file) + c.err_after) << c.what;
  }
  // A script without end is read no further than any text file.
  TempDir dir;
  const auto r = vyntest::RunHeadless("barscope", {}, dir, "@/dev/zero");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, TooLong("/dev/zero") + "headless script: cannot read /dev/zero\n");
}
