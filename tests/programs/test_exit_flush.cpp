// Outputs that a failure path leaves open: the program ends without closing
// them, and the lines written so far must still reach the file, under the
// header written when it was created.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Bytes;
using vyntest::Picture;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// What the IMG module writes when it creates a file: 640 by 480, no lines.
const Bytes kCreationHeader = {0x02, 0x80, 0x01, 0xE0, 0, 0, 0, 0, 0, 24};

// A gray picture, which every case below passes through unchanged.
Picture GrayRows(int w, int h) {
  return vyntest::MakePicture(w, h, [](int x, int y) {
    const auto v = static_cast<std::uint8_t>(x * 20 + y * 3);
    return vyntest::Px{v, v, v};
  });
}

// The packets of the first n rows of pic, as the toolkit writes them.
Bytes FirstRows(const Picture &pic, int n) {
  Picture top = pic;
  top.height = n;
  top.pixels.resize(static_cast<std::size_t>(pic.width) * n);
  const Bytes all = vyntest::EncodeImg(top);
  return Bytes(all.begin() + 10, all.end());
}

}  // namespace

TEST(ExitFlush, LinesWrittenBeforeAFailureReachTheFile) {
  // The input stores 35 whole lines of the 60 it announces.
  const Picture pic = GrayRows(10, 60);
  const Bytes cut = [&] {
    Bytes b = vyntest::EncodeImg(pic);
    const Bytes head = FirstRows(pic, 35);
    b.resize(10 + head.size());
    return b;
  }();
  const struct {
    const char *program;
    std::vector<std::string> args;
    int status;
    int kept;  ///< lines the program wrote before the failing read
  } cases[] = {
      {"monotone", {"cut", "out"}, 3, 35},
      {"kernapp", {"id.flt", "cut", "out"}, 255, 34},
      {"duomerge", {"-min", "cut", "white", "out"}, 255, 35},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteBytes(dir.file("cut.img"), cut);
    vyntest::WriteImg(dir.file("white.img"), vyntest::GrayPicture(10, 60, 255));
    vyntest::WriteBytes(dir.file("id.flt"), {'0', ' ', '0', ' ', '0', '\n', '0', ' ', '1', ' ',
                                             '0', '\n', '0', ' ', '0', ' ', '0', '\n', '1', '\n'});
    const auto r = RunProgram(Bin(c.program), c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.program << r.out << r.err;
    Bytes want = kCreationHeader;
    const Bytes rows = FirstRows(pic, c.kept);
    want.insert(want.end(), rows.begin(), rows.end());
    EXPECT_EQ(ReadBytes(dir.file("out.img")), want) << c.program;
  }
}
