// CUTOFF end to end: the switch words and their echoes (a value switch takes
// the next word even when it is a file name), the threshold line, the
// stretch with and without -k, the refused working files and outputs, and
// the exit statuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// Runs the cutoff program in fresh temporary directories and checks its exit status, its console
// text and the pictures it leaves. Most tests feed it the same one-row ramp, whose levels are
// known by column, so a result can be worked out by hand or rebuilt from the cut rule in the
// switch test. The refusal tests also compare file bytes before and after a run, because an exit
// status alone would not show that an existing file had been touched.
const char kUsage[] =
    "\nUsage:  CUTOFF [-u x | -l x | -lc | -uc | -uw | -k | -s] inputfile outputfile\n\n"
    "    This program performs thresholding on the input file and\n"
    "    stores result in outputfile, both of which are IMG format files.\n\n"
    "    The switches chosen select the type of thresholding.\n\n"
    "    -u x = Set upper threshold value to x. (0 <= x <= 255).\n"
    "    -l x = Set lower threshold value to x. (0 <= x <= 255).\n"
    "    -lc  = Set all image values < lower threshold to lower threshold.\n"
    "    -uc  = Set all image values > upper threshold to upper threshold.\n"
    "    -uw  = All values > upper threshold will be set to WHITE.\n"
    "    -s   = Stretch (sort of normalize) results acrossed [0,255].\n"
    "    -k   = Keep temporary file(s) generated during stretch.\n\n"
    "    The default is upper threshold = 255, lower = 0, \n"
    "    and set values outside of threshold to 0 (BLACK).\n\n";

// Gray levels 0, 10, ..., 250 and 255 in one row.
Picture ramp() {
  Picture p = vyntest::MakePicture(27, 1, [](int x, int) {
    const auto v = static_cast<std::uint8_t>(x == 26 ? 255 : 10 * x);
    return Px{v, v, v};
  });
  return p;
}

// Only b0 is read. That is enough for pictures made from ramp(), where the three bytes of a pixel
// are equal, but it would miss a difference confined to b1 or b2.
std::vector<int> row_levels(const Picture &p) {
  std::vector<int> v;
  for (const Px &px : p.pixels) v.push_back(px.b0);
  return v;
}

}  // namespace

// The table pairs switches with the thresholds they must lead to. A value keeps its low eight
// bits: 300 becomes 300 - 256 = 44, and -1 becomes 255. Switches may come in any order, and the
// echoes follow the order given, as the -uw -uc row shows.
TEST(Cutoff, SwitchesTheirEchoesAndResults) {
  const struct {
    std::vector<std::string> switches;
    std::string echo;  // what is printed before " Input file:"
    int lower, upper;
    bool stretch;
  } cases[] = {
      {{}, "", 0, 255, false},
      {{"-u", "300"}, "", 0, 44, false},
      {{"-u", "-1", "-l", "20"}, "", 20, 255, false},
      {{"-u", "200", "-uw"}, " Clamp upper threshold to white.\n", 0, 200, false},
      {{"-uw", "-uc", "-u", "200"}, " Clamp upper threshold to white.\n Clamp upper threshold.\n", 0, 200,
       false},
      {{"-lc", "-l", "50"}, " Clamp lower threshold.\n", 50, 255, false},
      {{"-u", "100", "-l", "150"}, "", 150, 100, false},
      {{"-s", "-u", "101"}, " Stretch results.\n", 0, 101, true},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), ramp());
    std::vector<std::string> args = c.switches;
    // The files are given without an extension, yet the fixture and the result are in.img and
    // out.img. The echo keeps the names as typed.
    args.insert(args.end(), {"in", "out"});
    const auto r = RunProgram(Bin("cutoff"), args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string head = c.echo + " Threshold: (" + std::to_string(c.lower) + ", " +
                             std::to_string(c.upper) + ")\n Input file:   in\n Output file:  out\n";
    // The head is compared before the flags below are read from the same output. Those flags come
    // from the echoes and not from the switches, so the expected levels can be relied on only if
    // the echo is right.
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // The full stop matters: the -uw echo reads "Clamp upper threshold to white." and must not
    // count as -uc.
    const bool uc = r.out.find("Clamp upper threshold.") != std::string::npos;
    const bool uw = r.out.find("to white") != std::string::npos;
    const bool lc = r.out.find("Clamp lower") != std::string::npos;
    std::vector<int> want;
    for (int g : row_levels(ramp())) {
      // Both comparisons include the threshold itself, so with the default (0, 255) a level of 255
      // turns black. The upper test comes first and -uc wins over -uw. With lower 150 and upper
      // 100 the whole row goes black: 100 and above fail the first test, and the rest fail the
      // second.
      int v = g >= c.upper ? (uc ? c.upper : uw ? 255 : 0) : g <= c.lower ? (lc ? c.lower : 0) : g;
      want.push_back(v);
    }
    // With -u 101 the highest level kept is 100, so the stretched row ends its kept part at 200.
    if (c.stretch) {
      // Levels 0..100 after the cut: factor 2.
      for (int &v : want) v *= 2;
    }
    EXPECT_EQ(row_levels(vyntest::ReadImg(dir.file("out.img"))), want) << head;
  }
}

// The word after -u is used twice: "in" has no digits and gives an upper threshold of 0, and it is
// still the input name, because the last two words are the files.
TEST(Cutoff, ValueSwitchTakesTheInputName) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp());
  const auto r = RunProgram(Bin("cutoff"), {"-u", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 0);
  // The three lines take 19 + 18 + 19 = 56 characters, so the comparison stops before the file
  // messages.
  EXPECT_EQ(r.out.substr(0, 56), " Threshold: (0, 0)\n Input file:   in\n Output file:  out\n");
  // Every level is at or above 0: all black.
  for (int v : row_levels(vyntest::ReadImg(dir.file("out.img")))) EXPECT_EQ(v, 0);
}

// Switches are handled from left to right and echoed at once, so the -s line is printed before -x
// ends the run. The exact comparison also shows that no threshold line follows.
TEST(Cutoff, UnknownSwitchAndWrongCounts) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp());
  const auto r = RunProgram(Bin("cutoff"), {"-s", "-x", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, " Stretch results.\n Invalid switch -x\n");
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  vyntest::ExpectUsage(Bin("cutoff"), {{}, {"in"}}, kUsage, dir.path());
}

// The stretch takes two passes: the cut levels go to cutofftmp.img, then the output is made from
// them. Without -k the working file must be gone after a successful run.
TEST(Cutoff, StretchKeepsTheWorkingFileOnlyWithK) {
  for (bool keep : {false, true}) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), ramp());
    std::vector<std::string> args = {"-s", "-u", "120", "-uc"};
    if (keep) args.push_back("-k");
    args.insert(args.end(), {"in", "out"});
    const auto r = RunProgram(Bin("cutoff"), args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(vyntest::FileExists(dir.file("cutofftmp.img")), keep);
    EXPECT_EQ(r.out.find(" Keep temporary files.\n") != std::string::npos, keep);
    // The minimum and maximum are those of the cut picture. The ramp reaches 255, but -uc has
    // already brought the top down to 120.
    EXPECT_NE(r.out.find(" Original image min = 0  max = 120\n"), std::string::npos);
    const auto out = row_levels(vyntest::ReadImg(dir.file("out.img")));
    // Index 5 is level 50 and index 20 is level 200. The second result is 240 and not 255, so the
    // factor is the whole number 2 and not 255 / 120 = 2.125.
    EXPECT_EQ(out[5], 100);   // 50 * 2
    EXPECT_EQ(out[20], 240);  // clamped 120 * 2
    if (keep) {
      const auto work = row_levels(vyntest::ReadImg(dir.file("cutofftmp.img")));
      // The working file holds levels after the cut and before the stretch: 50 is still 50, and
      // the 255 in the last column is 120.
      EXPECT_EQ(work[5], 50);
      EXPECT_EQ(work[26], 120);
    }
  }
}

// The working file has a fixed name, so the user's own input or output can be that very file. The
// third row spells it with a directory and an extension, which a plain comparison of the words
// would not match.
TEST(Cutoff, WorkingFileRefusedBeforeTheOutputIsCreated) {
  const struct {
    std::vector<std::string> args;
    const char *why;
  } cases[] = {
      {{"-s", "cutofftmp", "out"}, "is the input file"},
      {{"-s", "in", "cutofftmp"}, "is the output file"},
      {{"-s", "in", "./cutofftmp.img"}, "is the output file"},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), ramp());
    // The file must exist beforehand, both to serve as the input of the first row and to show by
    // its bytes that the refused run did not empty it.
    vyntest::WriteImg(dir.file("cutofftmp.img"), ramp());
    const auto before = vyntest::ReadBytes(dir.file("cutofftmp.img"));
    const auto r = RunProgram(Bin("cutoff"), c.args, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" Error opening temporary file cutofftmp.img\n Error thresholding.\n"),
              std::string::npos)
        << r.out;
    // A message about creating a file would mean that the run had gone past the working file
    // before giving up.
    EXPECT_EQ(r.out.find("Creating"), std::string::npos) << r.out;
    EXPECT_EQ(r.err, std::string(" cutofftmp.img ") + c.why +
                         "\n VYN_FILE:  vyn_proc_Threshold - Error opening file\n");
    EXPECT_EQ(vyntest::ReadBytes(dir.file("cutofftmp.img")), before);
    EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  }
}

TEST(Cutoff, SecondRunInTheDirectoryIsRefused) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp());
  vyntest::WriteBytes(dir.file("cutofftmp.img"), {1, 2, 3});
  // A run in progress holds the working file's lock.
  const int fd = open(dir.file("cutofftmp.img").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // An flock lock belongs to this open of the file, so the program's own open of the same name
  // conflicts with it even though this test started the program.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const auto r = RunProgram(Bin("cutoff"), {"-s", "in", "out"}, dir.path());
  close(fd);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " cutofftmp.img is in use by another run\n"
                   " VYN_FILE:  vyn_proc_Threshold - Error opening file\n");
  // Three bytes are too short for a picture header, so truncating or rewriting the file would
  // change them.
  EXPECT_EQ(vyntest::ReadBytes(dir.file("cutofftmp.img")), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  // Without -s the working file is not in the way.
  EXPECT_EQ(RunProgram(Bin("cutoff"), {"in", "out"}, dir.path()).status, 0);
}

TEST(Cutoff, OutputThatIsTheInputAndMissingInput) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp());
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  // The link makes alias.img a second name for in.img. The refusal must therefore compare the
  // files and not the names, or creating the output would empty the input before it was read.
  ASSERT_EQ(symlink("in.img", dir.file("alias.img").c_str()), 0);
  for (const char *out : {"in", "alias"}) {
    // A threshold of 9 would blacken nearly the whole ramp, so a rewritten input could not pass
    // for the old one.
    const auto r = RunProgram(Bin("cutoff"), {"-u", "9", "in.img", out}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(std::string(" Error creating file ") + out + "\n"), std::string::npos);
    EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
  }
  const auto r = RunProgram(Bin("cutoff"), {"none", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Error opening file none\n"), std::string::npos);
  // The input is opened before the output is created, so a mistyped input name leaves no empty
  // picture behind.
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
}

TEST(Cutoff, TruncatedInputIsReported) {
  TempDir dir;
  auto bytes = vyntest::EncodeImg(vyntest::MakePicture(6, 5, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x * 40 + y), 3, 4};
  }));
  // The three missing bytes come out of the fifth and last line, which leaves four whole ones.
  // This is why the header message says 0 to 4 for a picture 5 high.
  bytes.resize(bytes.size() - 3);
  vyntest::WriteBytes(dir.file("cut.img"), bytes);
  const auto r = RunProgram(Bin("cutoff"), {"-s", "cut", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Updating file header for file cutofftmp.img\n"
                       "     isize 6 by 5     iscan 0 to 4     # planes = 24\n"
                       " Error thresholding.\n"),
            std::string::npos)
      << r.out;
  // The run had no -k, but a failure skips the deletion that a successful stretch ends with.
  EXPECT_EQ(r.out.find("Deleting"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, " Unexpected end of file cut.img\n VYN_FILE:  vyn_proc_Threshold - Read Error\n");
  // The working file stays with the lines written before the failure.
  EXPECT_EQ(vyntest::StoredLines(vyntest::ReadBytes(dir.file("cutofftmp.img"))), 4);
}
