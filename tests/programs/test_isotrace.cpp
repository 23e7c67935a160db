// ISOTRACE end to end: the output picture (contour in the colour bytes, the
// rest black), the console lines, the switch scan, the usage text, the size
// limit and every failure path, which writes no output file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::RunResult;
using vyntest::TempDir;

namespace {

const char kUsage[] =
    "\n"
    "Usage:  ISOTRACE [switches] inputfile outputfile\n"
    "\n"
    "    Note:  -u and/or -l MUST be selected!\n"
    "\n"
    "    -u # = set upper elevation threshold\n"
    "    -l # = set lower elevation threshold\n"
    "\n"
    "    -s x y = x, y starting point on image for contour search\n"
    "\n"
    "    -r # = set contour color red   component\n"
    "    -g # = set contour color green component\n"
    "    -b # = set contour color blue  component\n"
    "\n"
    "    All files are IMG format.\n"
    "\n";

const Px kBlack{0, 0, 0};
const Px kRed{0, 0, 255};  // the default colour bytes 0, 0, 255

/// 5x5 picture: a 3x3 block (x and y 1..3) of gray 100, made of bytes whose
/// truncated mean is 100, on gray 10.
Picture block_picture() {
  return vyntest::MakePicture(5, 5, [](int x, int y) {
    const bool in = x >= 1 && x <= 3 && y >= 1 && y <= 3;
    return in ? Px{90, 100, 112} : Px{10, 10, 10};
  });
}

/// The expected output for block_picture: the block's border in colour.
Picture block_contour(Px colour) {
  return vyntest::MakePicture(5, 5, [colour](int x, int y) {
    const bool in = x >= 1 && x <= 3 && y >= 1 && y <= 3;
    return in && !(x == 2 && y == 2) ? colour : kBlack;
  });
}

RunResult isotrace(const TempDir &dir, const std::vector<std::string> &args) {
  return RunProgram(Bin("isotrace"), args, dir.path());
}

}  // namespace

TEST(Isotrace, WritesTheContourInColourAndTheRestBlack) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), block_picture());
  const RunResult r = isotrace(dir, {"-u", "100", "in.img", "out.img"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " Opening file in.img\n"
            "     isize 5 by 5     iscan 0 to 5     # planes = 24\n"
            " Storing image in buffer ...\n"
            " 0 Lines Completed ...\r 5 Lines Completed ...\n"
            " Elevation range = 100  100\n"
            " Starting point (x, y) = 2, 2\n"
            " Save the marvelous results ...\n"
            " 8 vectors in the chain.\n"
            " Creating file out.img\n"
            " 0 Lines Completed ...\r 5 Lines Completed ...\n"
            " Updating file header for file out.img\n"
            "     isize 5 by 5     iscan 0 to 5     # planes = 24\n");
  EXPECT_EQ(vyntest::ReadBytes(dir.file("out.img")), vyntest::EncodeImg(block_contour(kRed)));
}

TEST(Isotrace, ColourBytesAreTheLowBytesOfTheValues) {
  // 300 keeps 44; 4294967301 (2^32 + 5) keeps 5 of its 16 low bits; -1 is 0xFFFF.
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), block_picture());
  const RunResult r =
      isotrace(dir, {"-r", "300", "-g", "4294967301", "-b", "-1", "-l", "100", "in", "out"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")), block_contour(Px{44, 5, 255}));
}

TEST(Isotrace, SwitchScanAndEchoes) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), block_picture());
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> lines;  // each must appear in standard output
    int status;
  } cases[] = {
      {{"-l", "100", "in.img", "out.img"}, {" Elevation range = 100  100\n"}, 0},
      {{"-x", "5", "-u", "100", "in.img", "out.img"},
       {" Unknown/Invalid switch = -x\n Unknown/Invalid switch = 5\n"}, 0},
      {{"-U", "100", "-l", "100", "in.img", "out.img"}, {" Unknown/Invalid switch = -U\n"}, 0},
      // A value word is the next word, whatever it is: -u takes "-l", which
      // reads as 0, and no pixel is gray 0.
      {{"-u", "-l", "10", "in.img", "out.img"},
       {" Unknown/Invalid switch = 10\n", " Elevation range = 0  0\n"}, 255},
      // ... even the input name: -s takes "1" and "in.img", so y is 0, and
      // that start, moved to (2, 0) outside the band, circles the block.
      {{"-u", "100", "-s", "1", "in.img", "out.img"}, {" Starting point (x, y) = 1, 0\n"}, 255},
  };
  for (const auto &c : cases) {
    const RunResult r = isotrace(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << r.out << r.err;
    for (const std::string &line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  }
}

TEST(Isotrace, UsageAndMissingBand) {
  TempDir dir;
  vyntest::ExpectUsage(Bin("isotrace"), {{}, {"in", "out"}, {"-u", "1", "in"}}, kUsage, dir.path());
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-r", "5", "in", "out"}, {"-u", "-3", "-l", "-1", "in", "out"}}) {
    const RunResult r = isotrace(dir, args);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, std::string(" Elevation threshold values not set.\n") + kUsage);
  }
}

TEST(Isotrace, DefaultStartIsTheCentreAndMovesLeft) {
  // All of a 100x51 picture is in the band: the search starts at (50, 25),
  // the tracer moves it to (0, 25), and the contour is the picture's border.
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), vyntest::MakePicture(100, 51, [](int, int) { return kBlack; }));
  const RunResult r = isotrace(dir, {"-g", "7", "-u", "0", "in.img", "out.img"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" Starting point (x, y) = 50, 25\n"), std::string::npos);
  EXPECT_NE(r.out.find(" 298 vectors in the chain.\n"), std::string::npos) << r.out;
  const Picture expected = vyntest::MakePicture(100, 51, [](int x, int y) {
    return (x == 0 || y == 0 || x == 99 || y == 50) ? Px{0, 7, 255} : kBlack;
  });
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")), expected);
}

TEST(Isotrace, GrayIsTheTruncatedMean) {
  // (255, 255, 254) is gray 254: the first two pixels form the region.
  TempDir dir;
  Picture in;
  in.width = 3;
  in.height = 1;
  in.pixels = {Px{255, 255, 254}, Px{254, 255, 255}, Px{255, 255, 255}};
  vyntest::WriteImg(dir.file("in.img"), in);
  const RunResult r = isotrace(dir, {"-u", "254", "-s", "1", "0", "in.img", "out.img"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" 2 vectors in the chain.\n"), std::string::npos) << r.out;
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")).pixels, (std::vector<Px>{kRed, kRed, kBlack}));
}

TEST(Isotrace, PictureSizeLimits) {
  TempDir dir;
  const std::string kTooBig = " Static image buffer size exceed (640, 480)\n";
  const std::string kNoBuffer = " VYN_FILE:  calloc - pixelbuf - Memory Allocation Error\n";
  const std::string kNoPixels = " in.img holds no pixels: width ";
  const struct {
    int w, h;
    std::string out_line, err;
  } cases[] = {
      {641, 10, kTooBig, ""}, {10, 481, kTooBig, ""},
      {0, 3, "", kNoPixels + "0, height 3\n" + kNoBuffer},  // empty before too big
      {1000, 0, "", kNoPixels + "1000, height 0\n" + kNoBuffer},
  };
  for (const auto &c : cases) {
    // A header alone: nothing is read when the size is refused.
    vyntest::WriteBytes(dir.file("in.img"),
                        {static_cast<std::uint8_t>(c.w >> 8), static_cast<std::uint8_t>(c.w),
                         static_cast<std::uint8_t>(c.h >> 8), static_cast<std::uint8_t>(c.h), 0, 0,
                         0, 0, 0, 24});
    const RunResult r = isotrace(dir, {"-u", "0", "in.img", "out.img"});
    EXPECT_EQ(r.status, 255) << c.w << "x" << c.h;
    EXPECT_EQ(r.err, c.err) << c.w << "x" << c.h;
    if (!c.out_line.empty()) {
      EXPECT_NE(r.out.find(c.out_line), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.out.find("Storing"), std::string::npos);
    EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  }
  // The largest picture is traced: its border, 2 * (639 + 479) steps.
  vyntest::WriteImg(dir.file("in.img"), vyntest::MakePicture(640, 480, [](int, int) { return kBlack; }));
  const RunResult r = isotrace(dir, {"-u", "0", "in.img", "out.img"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(" 2236 vectors in the chain.\n"), std::string::npos);
}

TEST(Isotrace, FailedTracesWriteNoOutput) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), block_picture());
  // The block one pixel further right: a start at (0, 2) moves to (1, 2),
  // outside the band beside the block, and the trace circles it for ever.
  const Picture block = block_picture();
  vyntest::WriteImg(dir.file("gap.img"), vyntest::MakePicture(6, 5, [&block](int x, int y) {
                      return x == 0 ? block.at(0, y) : block.at(x - 1, y);
                    }));
  const struct {
    std::vector<std::string> args;
    std::string out_line, err;
  } cases[] = {
      {{"-l", "50", "-u", "40", "in.img", "out.img"},
       " Point has no neighbors of the same contour\n", ""},
      {{"-u", "100", "-s", "4", "2", "in.img", "out.img"},
       " Point has no neighbors of the same contour\n", ""},
      {{"-u", "100", "-s", "0", "2", "gap.img", "out.img"}, "",
       " Contour does not return to the starting point\n"},
  };
  for (const auto &c : cases) {
    const RunResult r = isotrace(dir, c.args);
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_EQ(r.err, c.err);
    if (!c.out_line.empty()) {
      EXPECT_NE(r.out.find(c.out_line), std::string::npos) << r.out;
    }
    EXPECT_EQ(r.out.find("Save the marvelous"), std::string::npos);
    EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  }
}

TEST(Isotrace, FileFailures) {
  TempDir dir;
  // Missing input: the module's line on standard output, the input's name on standard error.
  RunResult r = isotrace(dir, {"-u", "1", "nothing", "out.img"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" file:  nothing.img\n"), std::string::npos);
  EXPECT_EQ(r.err, " VYN_FILE:  nothing - Error opening file\n");

  // A file cut short is a read failure.
  std::vector<std::uint8_t> bytes = vyntest::EncodeImg(block_picture());
  bytes.resize(bytes.size() - 6);
  vyntest::WriteBytes(dir.file("cut.img"), bytes);
  r = isotrace(dir, {"-u", "100", "cut.img", "out.img"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " Unexpected end of file cut.img\n VYN_FILE:  vyn_IMG_FileReadNextLine - Read Error\n");
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));

  // An output that cannot be created.
  vyntest::WriteImg(dir.file("in.img"), block_picture());
  r = isotrace(dir, {"-u", "100", "in.img", "no/such/out"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " VYN_FILE:  no/such/out - Error opening file\n");

  // A full disk stops at the last write with the warning.
  ASSERT_EQ(symlink("/dev/full", dir.file("full.img").c_str()), 0);
  r = isotrace(dir, {"-u", "100", "in.img", "full.img"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" WARNING:  Error writing to disk. Must be out of space\n"),
            std::string::npos);
}

TEST(Isotrace, OutputThatIsTheInputIsRefusedBeforeTheTrace) {
  // The input is read whole and closed before the output is created, but
  // the output would still replace the picture: it is refused at once, by
  // name or through a link, as an output that cannot be created.
  TempDir dir;
  vyntest::WriteImg(dir.file("pic.img"), block_picture());
  const auto before = vyntest::ReadBytes(dir.file("pic.img"));
  ASSERT_EQ(symlink("pic.img", dir.file("alias.img").c_str()), 0);
  const std::pair<std::string, std::string> outs[] = {
      {"pic.img", "pic.img"}, {"pic", "pic.img"}, {"alias", "alias.img"}};
  for (const auto &[out, name] : outs) {
    const RunResult r = isotrace(dir, {"-u", "100", "pic.img", out});
    EXPECT_EQ(r.status, 255) << out;
    EXPECT_EQ(r.err, " Output file " + name + " is the input file; it is not overwritten.\n"
                     " VYN_FILE:  " + out + " - Error opening file\n") << out;
    EXPECT_EQ(r.out.find("Storing image"), std::string::npos) << out;
    EXPECT_EQ(vyntest::ReadBytes(dir.file("pic.img")), before) << out;
  }
}

TEST(Isotrace, ClosedStandardOutputDoesNotReachTheOutput) {
  // Run with standard output closed, the output file would take its place;
  // the long name fills the console buffer, which would then be written
  // into the picture.
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), block_picture());
  std::string deep = std::string(250, 'd');
  for (int i = 0; i < 14; ++i) deep += "/" + std::string(250, 'd');
  std::filesystem::create_directories(dir.file(deep));
  const RunResult r = RunProgram(
      "/bin/sh", {"-c", "exec >&-; exec \"$0\" -u 100 in.img \"$1\"", Bin("isotrace"), deep + "/out"},
      dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vyntest::ReadBytes(dir.file(deep + "/out.img")), vyntest::EncodeImg(block_contour(kRed)));
}
