// BOXFIT end to end: the console lines, the switch scan (box switches take
// the next two words whatever they are), the usage example, the failure
// paths and the refused output.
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

// The notice expected when too few words are given. Spacing, blank lines, the doubled "take take"
// and the space before one line end are all part of the text handed to ExpectUsage, so edit it
// only together with what the program prints.
const char kUsage[] =
    "\nUsage:  BOXFIT switches inputfile outputfile\n\n"
    "    all operations are performed on inputfile and written to\n"
    "    a new file called outputfile\n\n"
    "    where all of the following switches are required.\n\n"
    "      -sb x y = beginning  (x,y) for box of inputfile\n"
    "      -se x y = ending     (x,y) for box of inputfile\n"
    "      -db x y = beginning  (x,y) for box of outputfile\n"
    "      -de x y = ending     (x,y) for box of outputfile\n"
    "      -i       = allow interpolation\n\n"
    " e.g.  BOXFIT -sb 20 50 -se 300 200 -db 100 0 -de 320 400 this.img new.img\n"
    "     would take take a box starting at (20, 50) and ending\n"
    "     at (300, 200) in this.img, resample it and write it to \n"
    "     a box (100, 0) (320, 400) in new.img.\n\n"
    "    where all files are/will be .IMG format files\n\n";

// The colour expected of output pixels that lie outside the destination box.
const Px kBlack{0, 0, 0};

}  // namespace

TEST(Boxfit, CopyWithConsoleLines) {
  TempDir dir;
  const Picture in = CoordPicture(3, 2);
  vyntest::WriteImg(dir.file("in.img"), in);
  // Both names come without an extension: the program adds .img and keeps the capital of "Out".
  const auto r = RunProgram(Bin("boxfit"), {"-i", "in", "Out"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  // The whole console text is compared, so an added or reordered line fails here. With no box
  // switch both boxes default to the full 3 x 2 picture, which gives scale 1 on both axes. The
  // progress counts are separated by carriage returns because each overwrites the one before.
  EXPECT_EQ(r.out,
            " Input file:   in\n"
            " Output file:  Out\n"
            " Opening file in.img\n"
            "     isize 3 by 2     iscan 0 to 2     # planes = 24\n"
            " Creating file Out.img\n"
            " Interpolation enabled.\n"
            " Source      Box is (0, 0) (3 2)\n"
            " Destination Box is (0, 0) (3 2)\n"
            " The new file's resolution will be 3 x 2\n"
            " scale = 1 1\n"
            " Indexing:\r Indexing:  0 Lines Completed ...\r Indexing:  2 Lines Completed ...\n"
            " 0 Lines Completed ...\r 2 Lines Completed ...\n"
            " Updating file header for file Out.img\n"
            "     isize 3 by 2     iscan 0 to 2     # planes = 24\n");
  // At scale 1 interpolation must not blend neighbours, so the copy has to equal the input pixel
  // for pixel.
  EXPECT_EQ(vyntest::ReadImg(dir.file("Out.img")), in);
}

TEST(Boxfit, WrongWordCountsPrintUsage) {
  TempDir dir;
  // Two file names alone are still too few: three words are the minimum, even though a plain word
  // is enough as the third (see the "x" case in SwitchScan).
  vyntest::ExpectUsage(Bin("boxfit"), {{}, {"a.img"}, {"a.img", "b.img"}}, kUsage, dir.path());
  EXPECT_FALSE(vyntest::FileExists(dir.file("b.img")));
}

TEST(Boxfit, SwitchScan) {
  const Picture in = CoordPicture(9, 6);
  const struct {
    std::vector<std::string> args;
    // Starts after the " Source      Box is " prefix that the search below puts in front, and runs
    // on into the destination line, so one search checks both lines and their order.
    const char *boxes;  // the two box lines
    // The size follows the destination box's end corner, not its extent: a box from (4, 2) to (9,
    // 6) still gives a 9 x 6 file.
    int w, h;           // output size
    Px first;           // output pixel (0, 0)
  } cases[] = {
      // Unknown words are skipped.
      {{"x", "in.img", "out.img"},
       "(0, 0) (9 6)\n Destination Box is (0, 0) (9 6)",
       9,
       6,
       in.at(0, 0)},
      // -sb takes "5" and the input's name (atol: 0) as its corner.
      {{"-sb", "5", "in.img", "out.img"},
       "(5, 0) (9 6)\n Destination Box is (0, 0) (9 6)",
       9,
       6,
       in.at(5, 0)},
      // A repeated switch overrides the earlier one; values as atol reads them.
      {{"-de", "5", "5", "-de", "3", "2x", "in.img", "out.img"},
       "(0, 0) (9 6)\n Destination Box is (0, 0) (3 2)",
       3,
       2,
       in.at(0, 0)},
      {{"-db", "4", "2", "-sb", "+1", " 1", "in.img", "out.img"},
       "(1, 1) (9 6)\n Destination Box is (4, 2) (9 6)",
       9,
       6,
       kBlack},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), in);
    const auto r = RunProgram(Bin("boxfit"), c.args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(std::string(" Source      Box is ") + c.boxes + "\n"), std::string::npos)
        << r.out;
    // No case passes -i, so the line announcing interpolation must be absent.
    EXPECT_EQ(r.out.find("Interpolation"), std::string::npos);
    const Picture out = vyntest::ReadImg(dir.file("out.img"));
    EXPECT_EQ(out.width, c.w);
    EXPECT_EQ(out.height, c.h);
    EXPECT_EQ(out.at(0, 0), c.first);
  }
}

TEST(Boxfit, UsageExampleAndShrink) {
  TempDir dir;
  const Picture in = CoordPicture(640, 480);
  vyntest::WriteImg(dir.file("this.img"), in);
  auto r = RunProgram(Bin("boxfit"),
                      {"-sb", "20", "50", "-se", "300", "200", "-db", "100", "0", "-de", "320",
                       "400", "this.img", "new.img"},
                      dir.path());
  EXPECT_EQ(r.status, 0);
  // Scale is destination extent over source extent: (320 - 100) / (300 - 20) = 0.785714 and (400 -
  // 0) / (200 - 50) = 2.66667.
  EXPECT_NE(r.out.find(" scale = 0.785714 2.66667\n"), std::string::npos);
  EXPECT_NE(r.out.find(" 380 Lines Completed ...\r 480 Lines Completed ...\n"), std::string::npos);
  Picture out = vyntest::ReadImg(dir.file("new.img"));
  ASSERT_EQ(out.width, 320);
  ASSERT_EQ(out.height, 400);
  // Column 99 is the last one left of the box, which begins at 100; it is checked at the top,
  // middle and bottom rows.
  for (int y : {0, 199, 399}) EXPECT_EQ(out.at(99, y), kBlack);
  EXPECT_EQ(out.at(100, 0), in.at(20, 50));
  // Without -i the source position is truncated, not rounded: row 2 / 2.66667 = 0.75 gives offset
  // 0, so source row 50 again.
  EXPECT_EQ(out.at(100, 2), in.at(20, 50));
  // The far corner shows that end corners are exclusive: 219 / 0.785714 = 278.7 gives column 20 +
  // 278 = 298, and 399 / 2.66667 = 149.6 gives row 50 + 149 = 199.
  EXPECT_EQ(out.at(319, 399), in.at(298, 199));

  r = RunProgram(Bin("boxfit"), {"-de", "320", "200", "this.img", "half.img"}, dir.path());
  EXPECT_NE(r.out.find(" scale = 0.5 0.416667\n"), std::string::npos);
  out = vyntest::ReadImg(dir.file("half.img"));
  EXPECT_EQ(out.width, 320);
  // 7 / 0.5 = 14 and 5 / 0.416667 = 12. Both land on whole numbers, so a quotient slightly too
  // small would truncate to the pixel before and fail here.
  EXPECT_EQ(out.at(7, 5), in.at(14, 12));
}

TEST(Boxfit, ResamplingFailures) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), CoordPicture(4, 4));
  // The source box reaches one row below the input: three rows, then the line error.
  auto r = RunProgram(Bin("boxfit"), {"-sb", "0", "1", "-se", "4", "5", "in.img", "out.img"},
                      dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Error resampling.\n Updating file header for file out.img\n"
                       "     isize 4 by 4     iscan 0 to 3     # planes = 24\n"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.err, " VYN_FILE:  vyn_proc_Resample - Invalid line request made\n");
  // Rows written before the error stay in the file: the source box starts at row 1, so output row
  // 2 holds input row 3, the last one there is. Output row 3 would need input row 4.
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")).at(0, 2), CoordPicture(4, 4).at(0, 3));
  // A source box of no width, and an output size the header cannot hold.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-se", "0", "4", "in.img", "out.img"},
        std::vector<std::string>{"-de", "70000", "4", "in.img", "out.img"}}) {
    r = RunProgram(Bin("boxfit"), args, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" Error resampling.\n"), std::string::npos);
    EXPECT_EQ(r.err, " VYN_FILE:  vyn_proc_Resample - Invalid request\n");
  }
}

TEST(Boxfit, MissingInputAndRefusedOutput) {
  TempDir dir;
  auto r = RunProgram(Bin("boxfit"), {"-i", "Nothing", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" file:  Nothing.img\n VYN_FILE:  vyn_IMG_FileOpen - Error opening file\n"
                       " Error creating file Nothing\n"),
            std::string::npos);
  // A missing input must end the run before any output file is created.
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));

  vyntest::WriteImg(dir.file("in.img"), CoordPicture(4, 4));
  // Kept to show that a refusal leaves the input untouched; opening it for writing first would
  // already have emptied it.
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  ASSERT_EQ(symlink("in.img", dir.file("alias.img").c_str()), 0);
  // Three ways to reach the input: its full name, the name that gets .img added, and a symbolic
  // link, which comparing names alone would not catch.
  for (const char *out : {"in.img", "in", "alias"}) {
    r = RunProgram(Bin("boxfit"), {"-i", "in.img", out}, dir.path());
    EXPECT_EQ(r.status, 255) << out;
    EXPECT_NE(r.out.find(std::string(" Error creating file ") + out + "\n"), std::string::npos);
    EXPECT_NE(r.err.find("is the input file"), std::string::npos);
    EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
  }
}

TEST(Boxfit, ClosedConsoleDescriptorsNeverReachTheFiles) {
  // With standard input and output closed the files would take descriptors
  // 0 and 1, and the console text would land in the output (the picture is
  // tall enough for the console buffer to be written before the output closes).
  TempDir dir;
  const Picture in = CoordPicture(2, 5000);
  vyntest::WriteImg(dir.file("in.img"), in);
  // The shell closes the descriptors and then replaces itself with the program, so the status is
  // the program's own. The word after the script becomes $0, which passes the program's path
  // without quoting it inside the script.
  const auto r = RunProgram(
      "/bin/sh", {"-c", "exec 0<&- 1>&- 2>&-; exec \"$0\" -i in.img out.img", Bin("boxfit")},
      dir.path());
  EXPECT_EQ(r.status, 0);
  // Comparing raw bytes with the encoded picture, instead of decoded pixels, catches stray console
  // text anywhere in the file.
  EXPECT_EQ(vyntest::ReadBytes(dir.file("out.img")), vyntest::EncodeImg(in));
}
