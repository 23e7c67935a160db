// KERNAPP end to end: the filter echo and console lines, the kernel's
// orientation and cut on real files, the output created before the filter
// file is read, refused filter files, usage and the refused outputs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

const char kUsage[] =
    "\nUsage:  KERNAPP filterfile inputfile outputfile\n\n"
    "    This program applies a filter to the inputfile and\n"
    "    saves the result in outputfile.\n\n"
    "    where inputfile and outputfile are .IMG format files\n\n"
    "    and filterfile is an ASCII file as follows\n"
    "        1 2 3\n"
    "        4 5 6\n"
    "        7 8 9\n"
    "        div\n\n";

void write_text(const std::string &path, const std::string &text) {
  vyntest::WriteBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

Picture ramp(int w, int h) {
  return vyntest::MakePicture(w, h, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x * 20 + y), static_cast<std::uint8_t>(y * 25),
              static_cast<std::uint8_t>(200 - x * y)};
  });
}

}  // namespace

TEST(Kernapp, IdentityCopiesWithConsoleLines) {
  TempDir dir;
  const Picture in = ramp(4, 3);
  vyntest::WriteImg(dir.file("in.img"), in);
  write_text(dir.file("ident"), "0 0 0\n0 1 0\n0 0 0\n1\nidentity\n");
  const auto r = RunProgram(Bin("kernapp"), {"ident", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " Input file:   in\n"
            " Output file:  out\n"
            " Opening file in.img\n"
            "     isize 4 by 3     iscan 0 to 3     # planes = 24\n"
            " Creating file out.img\n"
            " Filter: \n"
            "   0 0 0\n   0 1 0\n   0 0 0\n   1\n"
            " Title:  identity\n\n"
            " 3 Lines Completed ...\n"
            " Updating file header for file out.img\n"
            "     isize 4 by 3     iscan 0 to 3     # planes = 24\n");
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")), in);
}

TEST(Kernapp, AsymmetricKernelAndCut) {
  TempDir dir;
  const Picture in = ramp(6, 5);
  vyntest::WriteImg(dir.file("in.img"), in);
  // Row 0 is the line above, column 2 the pixel on the right.
  write_text(dir.file("shift.flt"), "0 0 2\n0 0 0\n0 0 0\n2\n");
  const auto r = RunProgram(Bin("kernapp"), {"shift.flt", "in.img", "out.img"}, dir.path());
  ASSERT_EQ(r.status, 0);
  const Picture out = vyntest::ReadImg(dir.file("out.img"));
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool border = x == 0 || y == 0 || x == 5 || y == 4;
      EXPECT_EQ(out.at(x, y), border ? in.at(x, y) : in.at(x + 1, y - 1)) << x << "," << y;
    }
  // A Laplacian of a dark dot in white: magnitudes, cut at 255.
  const Picture dot = vyntest::MakePicture(3, 3, [](int x, int y) {
    return x == 1 && y == 1 ? Px{0, 250, 255} : Px{255, 255, 255};
  });
  vyntest::WriteImg(dir.file("dot.img"), dot);
  write_text(dir.file("lap"), "-1 -1 -1\r\n-1 8 -1\r\n-1 -1 -1\r\n1\r\n");
  ASSERT_EQ(RunProgram(Bin("kernapp"), {"lap", "dot", "lapout"}, dir.path()).status, 0);
  EXPECT_EQ(vyntest::ReadImg(dir.file("lapout.img")).at(1, 1), (Px{255, 40, 0}));
}

// A kernel large enough for a row sum past 2^24.  Byte 0 of the middle pixel
// has the rows 65793 * 255 + 2 = 16777217, 1 and 2; in float32 they add up
// to 16777216, 16777216 (the 1 is lost), then 16777218, and 16777218 /
// 4194305 = 3.9999995 is stored as 3 (the exact total 16777220 would give
// 4).  Byte 1: 65793 * 254 + 7 = 16711429, 0 and 3 give 16711432 / 4194305
// = 3.98, so 3; byte 2: 65795 + 255 = 66050 gives 0.
TEST(Kernapp, RowSumsPastTwoToThe24AreAddedInFloat32) {
  TempDir dir;
  const Picture in = vyntest::MakePicture(3, 3, [](int x, int y) {
    const Px above[3] = {{255, 254, 1}, {99, 0, 0}, {2, 7, 2}};
    const Px below[3] = {{0, 0, 0}, {2, 3, 255}, {0, 0, 0}};
    if (y == 0) return above[x];
    if (y == 2) return below[x];
    return x == 1 ? Px{1, 0, 0} : Px{50, 60, 70};
  });
  vyntest::WriteImg(dir.file("in.img"), in);
  write_text(dir.file("big"), "65793 0 1\n0 1 0\n0 1 0\n4194305\n");
  const auto r = RunProgram(Bin("kernapp"), {"big", "in", "out"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  Picture want = in;
  want.at(1, 1) = Px{3, 3, 0};
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")), want);
}

TEST(Kernapp, MissingFilterLeavesAnEmptyOutput) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp(4, 4));
  const auto r = RunProgram(Bin("kernapp"), {"nofilter", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Creating file out.img\n Error reading filtering.\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, " VYN_FILE:  vyn_proc_FileReadFilter - Error opening file\n");
  // The creation header (640 by 480, no lines) and nothing else.
  EXPECT_EQ(vyntest::ReadBytes(dir.file("out.img")),
            (std::vector<std::uint8_t>{2, 128, 1, 224, 0, 0, 0, 0, 0, 24}));
  // The filter file is opened as typed: no extension is tried.
  write_text(dir.file("nofilter.img"), "0 0 0 0 1 0 0 0 0 1\n");
  EXPECT_EQ(RunProgram(Bin("kernapp"), {"nofilter", "in", "out"}, dir.path()).status, 255);
}

TEST(Kernapp, ShortFilterFileIsRefused) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp(4, 4));
  for (const char *text : {"1 2 3\n4 5 6\n7 8 9\n", "1 2 3 4 5 6 7 8 9 4294967296\n"}) {
    write_text(dir.file("bad"), text);
    const auto r = RunProgram(Bin("kernapp"), {"bad", "in", "out"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out.find(" Filter: "), std::string::npos);
    EXPECT_NE(r.out.find(" Error reading filtering.\n"), std::string::npos);
    EXPECT_EQ(r.err, " VYN_FILE:  vyn_proc_FileReadFilter - Invalid File format\n");
  }
}

TEST(Kernapp, WrongWordCountsPrintUsage) {
  TempDir dir;
  vyntest::ExpectUsage(Bin("kernapp"), {{}, {"f", "in"}, {"f", "in", "out", "more"}}, kUsage,
                       dir.path());
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  EXPECT_FALSE(vyntest::FileExists(dir.file("more.img")));
}

TEST(Kernapp, MissingInputAndSameFile) {
  TempDir dir;
  write_text(dir.file("k"), "0 0 0 0 1 0 0 0 0 1\n");
  const auto missing = RunProgram(Bin("kernapp"), {"k", "gone", "out"}, dir.path());
  EXPECT_EQ(missing.status, 255);
  EXPECT_NE(missing.out.find(" Error creating file gone\n"), std::string::npos);
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));

  vyntest::WriteImg(dir.file("in.img"), ramp(4, 4));
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  const auto plain = RunProgram(Bin("kernapp"), {"k", "in.img", "in"}, dir.path());
  EXPECT_EQ(plain.status, 255);
  EXPECT_NE(plain.out.find(" Error creating file in\n"), std::string::npos);
  EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
}
