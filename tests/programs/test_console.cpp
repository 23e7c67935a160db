// What every program does with its console whatever it was started with:
// closed descriptors 0-2 are taken by /dev/null before any file is opened,
// so console text never lands in a picture, and a standard output that
// cannot be written is reported at exit with a failure status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::RunStreams;
using vyntest::TempDir;

namespace {

/// One program run on the fixture files: its words and the file it writes.
struct ConsoleCase {
  const char *program;
  std::vector<std::string> args;
  const char *output;
};

const ConsoleCase kCases[] = {
    {"monotone", {"in.img", "out.img"}, "out.img"},
    {"trueout", {"in.img", "out.tga"}, "out.tga"},
    {"repacker", {"in.pcx", "out.gif"}, "out.gif"},
    {"lzreader", {"in.gif", "out.img"}, "out.img"},
};

/// A directory holding in.img, in.pcx and in.gif (made by REPACKER from in.pcx).
void WriteFixtures(const TempDir &dir) {
  vyntest::WriteImg(dir.file("in.img"), vyntest::RandomPicture(23, 30, 5));
  std::vector<int> indices;
  for (int i = 0; i < 23 * 30; ++i) indices.push_back((i * 37) % 256);
  vyntest::WriteBytes(dir.file("in.pcx"), vyntest::MakePcx(23, 30, vyntest::PcxIndexBytes(indices)));
  ASSERT_EQ(RunProgram(Bin("repacker"), {"in.pcx", "in.gif"}, dir.path()).status, 0);
}

}  // namespace

TEST(Console, ClosedDescriptorsNeverReceiveTheOutput) {
  // Each program writes the same file with descriptors 0 and 1 closed (and
  // 2 as well) as with all three open.
  for (const auto &c : kCases) {
    TempDir plain, closed;
    WriteFixtures(plain);
    WriteFixtures(closed);
    ASSERT_EQ(RunProgram(Bin(c.program), c.args, plain.path()).status, 0) << c.program;
    const auto expected = ReadBytes(plain.file(c.output));
    ASSERT_FALSE(expected.empty()) << c.program;
    for (const bool close_stderr : {false, true}) {
      RunStreams streams;
      streams.close_stdin = streams.close_stdout = true;
      streams.close_stderr = close_stderr;
      const auto r = RunProgram(Bin(c.program), c.args, closed.path(), "", {}, streams);
      EXPECT_EQ(r.status, 0) << c.program << " " << close_stderr;
      EXPECT_EQ(ReadBytes(closed.file(c.output)), expected) << c.program << " " << close_stderr;
    }
  }
}

TEST(Console, FailedWritesToStandardOutputAreReported) {
  // A run that would succeed ends with status 1 and the reason; a failing
  // run keeps its own status.
  TempDir dir;
  WriteFixtures(dir);
  RunStreams full;
  full.stdout_path = "/dev/full";
  for (const auto &c : kCases) {
    const auto r = RunProgram(Bin(c.program), c.args, dir.path(), "", {}, full);
    EXPECT_EQ(r.status, 1) << c.program;
    EXPECT_EQ(r.err, " Error writing to standard output: No space left on device\n") << c.program;
  }
  const auto r = RunProgram(Bin("monotone"), {"none.img", "out.img"}, dir.path(), "", {}, full);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " Error writing to standard output: No space left on device\n");
}
