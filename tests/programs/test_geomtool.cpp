// geomtool end to end: every command runs its routine once with the output
// sized as a caller must, the exit status is the routine's result, and
// malformed command lines, refused parameters and refused outputs fail.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::CoordPicture;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// Runs the geomtool program on small pictures and checks one output pixel, the size and the
// messages for a good command, or the status and error text for a bad one. This helper appends the
// fixed file names, so the tables that use it list just the command and its numbers. The last test
// calls RunProgram directly, because there the file names or their absence are what is tested.
// Three outcomes are told apart: 0 for success, a small code from the routine, and 255 when the
// tool itself refuses.
vyntest::RunResult Geomtool(const TempDir &dir, std::vector<std::string> args) {
  args.push_back("in.img");
  args.push_back("out.img");
  return RunProgram(Bin("tools/geomtool"), args, dir.path());
}

}  // namespace

TEST(Geomtool, EveryCommandRunsItsRoutine) {
  const Picture in = CoordPicture(6, 4);
  const struct {
    std::vector<std::string> args;
    int w, h;
    int x, y;             // an output pixel ...
    int sx, sy;           // ... and the input pixel it must be (-1: black)
    const char *console;  // a line the routine prints
  } cases[] = {
      {{"flip-h"}, 6, 4, 0, 1, 5, 1, " 4 Lines Completed ...\n"},
      {{"flip-v"}, 6, 4, 2, 0, 2, 3, " 0 Lines to go ...\r"},
      {{"halve", "1", "0"}, 6, 2, 3, 1, 3, 2, " The new file's resolution will be 6 x 2\n"},
      {{"double", "0", "1"}, 12, 4, 11, 3, 5, 3, " The new file's resolution will be 12 x 4\n"},
      {{"translate", "-2", "1", "1"}, 6, 4, 5, 0, 1, 3, " 4 Lines Completed ...\n"},
      {{"translate", "2", "0", "0"}, 6, 4, 1, 2, -1, -1, " 4 Lines Completed ...\n"},
      {{"crop", "1", "2", "4", "6"},
       3,
       4,
       2,
       1,
       3,
       3,
       " The new file's resolution will be 3 x 4\n"},
      {{"rotate", "90", "0", "0", "0", "0"}, 10, 10, 5, 3, 5, 2, " 4 Lines Completed ...\n"},
      {{"rotate", "90abc", "1", "1", "640", "480"}, 10, 10, 5, 5, 3, 2, " in/px = "},
  };
  // One pixel is traced for each command. For "translate -2 1 1", output (5, 0) comes from column
  // (5 + 2) mod 6 = 1 and row (0 - 1) mod 4 = 3, because the last 1 turns wrapping on. With
  // wrapping off, column 1 moved by 2 would come from column -1 and is black. The crop bounds
  // exclude their ends: 4 - 1 = 3 wide and 6 - 2 = 4 high, although the input has no rows 4 and 5.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), in);
    const auto r = Geomtool(dir, c.args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(c.console), std::string::npos) << r.out;
    const Picture out = vyntest::ReadImg(dir.file("out.img"));
    EXPECT_EQ(out.width, c.w);
    EXPECT_EQ(out.height, c.h);
    // The rotated pictures are 10 x 10, and their centre (5, 5) must show the input's centre (3,
    // 2). The angle "90abc" is read up to its first letter.
    EXPECT_EQ(out.at(c.x, c.y), (c.sx < 0 ? Px{0, 0, 0} : in.at(c.sx, c.sy)));
  }
}

TEST(Geomtool, ExitStatusIsTheRoutinesResult) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char *err;
  } cases[] = {
      {{"crop", "2", "0", "2", "3"}, 1, " VYN_FILE:  vyn_proc_Crop - Invalid request\n"},
      {{"double", "1", "1"}, 1, " VYN_FILE:  vyn_proc_DoubleSize - Invalid request\n"},
      {{"rotate", "nan", "0", "0", "0", "0"}, 1, " VYN_FILE:  vyn_proc_Rotate - Invalid request\n"},
      {{"rotate", "-inf", "0", "0", "0", "0"},
       1,
       " VYN_FILE:  vyn_proc_Rotate - Invalid request\n"},
      {{"rotate", "1e300", "0", "0", "0", "0"},
       1,
       " VYN_FILE:  vyn_proc_Rotate - Invalid request\n"},
      {{"rotate", "1e20", "0", "0", "0", "0"},
       1,
       " VYN_FILE:  vyn_proc_Rotate - Invalid request\n"},
      {{"rotate", "30", "0", "1", "640", "0"},
       1,
       " VYN_FILE:  vyn_proc_Rotate - Invalid request\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    TempDir dir;
    // The width matters to "double 1 1": 80000 does not fit the two-byte width of the header. The
    // crop row is refused for another reason, since its columns run from 2 to 2 and hold nothing.
    vyntest::WriteImg(dir.file("in.img"), vyntest::MakePicture(40000, 2, [](int, int) {
                        return Px{1, 2, 3};
                      }));
    const auto r = Geomtool(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // The output is created before the routine looks at its parameters, so a refused request still
    // leaves a file.
    EXPECT_TRUE(vyntest::FileExists(dir.file("out.img")));
  }
  // A file cut short: the read failure's code.
  TempDir dir;
  std::vector<std::uint8_t> cut = vyntest::EncodeImg(CoordPicture(5, 3));
  // The last row loses its end, so the routine starts normally and fails while reading.
  cut.resize(cut.size() - 4);
  vyntest::WriteBytes(dir.file("in.img"), cut);
  const auto r = Geomtool(dir, {"halve", "0", "0"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, " Unexpected end of file in.img\n VYN_FILE:  vyn_proc_HalveSize - Read Error\n");
}

TEST(Geomtool, MalformedCommandLinesAndRefusedFiles) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), CoordPicture(3, 3));
  // The rows cover no command, an unknown one, too few words, and flags other than 0 or 1 ("2" and
  // "yes").
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"spin", "in.img", "out.img"},
      {"flip-h", "in.img"},
      {"halve", "1", "in.img", "out.img"},
      {"halve", "2", "0", "in.img", "out.img"},
      {"translate", "1", "1", "yes", "in.img", "out.img"},
      {"rotate", "30", "0", "0", "0", "in.img", "out.img"},
  };
  for (const auto &args : bad) {
    const auto r = RunProgram(Bin("tools/geomtool"), args, dir.path());
    EXPECT_EQ(r.status, 255) << args.size();
    // Searching backwards from position 0 can match just at the start, so this tests the beginning
    // of the message and leaves its remainder open.
    EXPECT_EQ(r.err.rfind("usage: geomtool", 0), 0u);
  }
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));

  auto r = RunProgram(Bin("tools/geomtool"), {"flip-h", "missing", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  ASSERT_EQ(symlink("in.img", dir.file("alias.img").c_str()), 0);
  // "in" gains its extension and becomes the input's own name, while alias.img reaches the same
  // file through a link. Both must be refused before the output is opened for writing, or the
  // input would be lost.
  for (const char *out : {"in", "alias.img"}) {
    r = RunProgram(Bin("tools/geomtool"), {"flip-v", "in.img", out}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("is the input file"), std::string::npos);
    EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
  }
}
