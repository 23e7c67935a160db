// MONOTONE end to end: gray mean per pixel, progress lines, usage, exit
// statuses and the failure paths with real faults.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// Runs the monotone program as a separate process and judges it by the .IMG file it writes, its
// console text and its exit status. Inputs are built with the vyntest helpers, and results are
// read back and compared with means worked out here. Each test has its own temporary directory, so
// no files pass from one to another. The failure tests use damaged inputs, a device that refuses
// writes and an output that leads back to the input.
const char kUsage[] =
    "\nUsage:  MONOTONE inputfile outputfile\n\n"
    "    where inputfile and outputfile are .IMG format files\n\n";

}  // namespace

TEST(Monotone, GrayIsTruncatedMean) {
  TempDir dir;
  Picture in;
  in.width = 3;
  in.height = 1;
  in.pixels = {Px{10, 20, 31}, Px{255, 255, 255}, Px{0, 0, 2}};
  vyntest::WriteImg(dir.file("in.img"), in);
  // Both names are given without an extension; the program reads in.img and writes out.img.
  const auto r = RunProgram(Bin("monotone"), {"in", "out"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const Picture out = vyntest::ReadImg(dir.file("out.img"));
  // The sums 61, 765 and 2 divided by 3 give 20, 255 and 0: the fraction is dropped, so even two
  // thirds becomes 0.
  EXPECT_EQ(out.pixels, (std::vector<Px>{Px{20, 20, 20}, Px{255, 255, 255}, Px{0, 0, 0}}));
}

TEST(Monotone, EveryPixelOfLinesAroundSixteenPixelBlocks) {
  // Sixteen pixels are turned gray at a time; widths below, at and past a
  // block, and every byte sum up to 765, against the plain mean.
  TempDir dir;
  // The fixed seed makes a failure repeatable. The state is carried on from one width to the next,
  // so each picture gets other bytes.
  std::uint32_t s = 11;
  for (int width : {1, 15, 16, 17, 31, 32, 33, 255}) {
    const Picture in = vyntest::MakePicture(width, 4, [&](int x, int y) {
      s = s * 1103515245u + 12345u;
      // The top row holds the largest sums, which no longer fit in a byte: 765 gives 255, while
      // 764 and 763 both give 254.
      if (y == 0) return Px{255, 255, static_cast<std::uint8_t>(255 - x % 3)};  // sums 763..765
      // The lowest byte of s goes unused because the low bits of such a generator repeat after
      // short periods.
      return Px{static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(s >> 16),
                static_cast<std::uint8_t>(s >> 8)};
    });
    vyntest::WriteImg(dir.file("in.img"), in);
    const auto r = RunProgram(Bin("monotone"), {"in", "out"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Picture out = vyntest::ReadImg(dir.file("out.img"));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < width; ++x) {
        const Px p = in.at(x, y);
        // The bytes are added as int, so the sum can't overflow before the division.
        const auto g = static_cast<std::uint8_t>((p.b0 + p.b1 + p.b2) / 3);
        ASSERT_EQ(out.at(x, y), (Px{g, g, g})) << width << " " << x << " " << y;
      }
  }
}

TEST(Monotone, ConsoleLinesAndProgress) {
  TempDir dir;
  // A height of 45 is no multiple of 20, so the closing line count differs from the last progress
  // step.
  const Picture in = vyntest::MakePicture(2, 45, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 9};
  });
  vyntest::WriteImg(dir.file("Pic.IMG"), in);
  const auto r = RunProgram(Bin("monotone"), {"Pic.IMG", "Gray"}, dir.path());
  EXPECT_EQ(r.status, 0);
  // Progress appears every 20 lines and ends in a carriage return, so each count overwrites the
  // one before; only the final 45 ends the line. Pic.IMG is used as given, while Gray gains .img
  // when the file is created.
  EXPECT_EQ(r.out,
            " Input file:   Pic.IMG\n"
            " Output file:  Gray\n"
            " Opening file Pic.IMG\n"
            "     isize 2 by 45     iscan 0 to 45     # planes = 24\n"
            " Creating file Gray.img\n"
            " 0 Lines Completed ...\r 20 Lines Completed ...\r 40 Lines Completed ...\r"
            " 45 Lines Completed ...\n"
            " Updating file header for file Gray.img\n"
            "     isize 2 by 45     iscan 0 to 45     # planes = 24\n");
  const Picture out = vyntest::ReadImg(dir.file("Gray.img"));
  ASSERT_EQ(out.height, 45);
  EXPECT_EQ(out.at(1, 44), (Px{18, 18, 18}));  // (1 + 44 + 9) / 3
}

TEST(Monotone, WrongArgumentCountsPrintUsage) {
  TempDir dir;
  // No, one and three arguments surround the two that the program accepts.
  vyntest::ExpectUsage(Bin("monotone"), {{}, {"a"}, {"a", "b", "c"}}, kUsage, dir.path());
}

TEST(Monotone, MissingInput) {
  TempDir dir;
  const auto r = RunProgram(Bin("monotone"), {"Nothing", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" file:  Nothing.img\n VYN_FILE:  vyn_IMG_FileOpen - Error opening file\n"
                       " Error creating file Nothing\n"),
            std::string::npos)
      << r.out;
  // The input must be opened before the output is created, or a mistyped name would leave an empty
  // picture behind.
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
}

TEST(Monotone, TruncatedInputIsAReadFailure) {
  TempDir dir;
  const Picture in = vyntest::MakePicture(5, 4, [](int x, int) {
    return Px{static_cast<std::uint8_t>(x), 0, 0};
  });
  std::vector<std::uint8_t> bytes = vyntest::EncodeImg(in);
  // Six bytes are two of the last row's five pixels, so the first three rows are whole and reading
  // fails only in the fourth.
  bytes.resize(bytes.size() - 6);
  vyntest::WriteBytes(dir.file("cut.img"), bytes);
  const auto r = RunProgram(Bin("monotone"), {"cut.img", "out.img"}, dir.path());
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, " Unexpected end of file cut.img\n");
}

TEST(Monotone, FullDiskStopsWithWarning) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), vyntest::MakePicture(300, 50, [](int x, int y) {
                      return Px{static_cast<std::uint8_t>(x * y), 1, 2};
                    }));
  // Opening /dev/full succeeds but writing to it fails with no space left, so the fault arises
  // while the output is being written.
  ASSERT_EQ(symlink("/dev/full", dir.file("out.img").c_str()), 0);
  const auto r = RunProgram(Bin("monotone"), {"in.img", "out.img"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" WARNING:  Error writing to disk. Must be out of space\n"),
            std::string::npos);
}

TEST(Monotone, OutputThatIsTheInputIsRefused) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), vyntest::MakePicture(4, 4, [](int, int) {
                      return Px{1, 2, 3};
                    }));
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  // The link has another name but leads to the same file, so comparing the names alone would not
  // catch it.
  ASSERT_EQ(symlink("in.img", dir.file("alias.img").c_str()), 0);
  for (const char *out : {"in.img", "in", "alias"}) {
    const auto r = RunProgram(Bin("monotone"), {"in.img", out}, dir.path());
    EXPECT_EQ(r.status, 255) << out;
    EXPECT_NE(r.out.find(std::string(" Error creating file ") + out + "\n"), std::string::npos);
    // Opening the output for writing would empty the input, so the refusal has to come before
    // that; the bytes are compared after each attempt.
    EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
  }
}

TEST(Monotone, WidthZeroIsAnAllocationFailure) {
  TempDir dir;
  vyntest::WriteBytes(dir.file("w0.img"), {0, 0, 0, 3, 0, 0, 0, 3, 0, 24});
  const auto r = RunProgram(Bin("monotone"), {"w0.img", "out.img"}, dir.path());
  // Status 6 keeps this case apart from the 255 of an input that can't be opened and the 3 of one
  // that ends early.
  EXPECT_EQ(r.status, 6);
}
