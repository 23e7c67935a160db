// DUOMERGE, POWCURVE and FLATSPAN end to end: their switches and echoes, the
// usage texts, the common size of two inputs, the gamma word read after the
// files are open, the histogram files, the refused outputs and the exit
// statuses.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// Expected usage text of DUOMERGE, handed to ExpectUsage for wrong word counts. Blanks and the
// leading and closing empty lines belong to the expected text, so a change of layout here has to
// go with one in the program.
const char kDuoUsage[] =
    "\nUsage:  DUOMERGE [-min | -max | -s] inputfile1 inputfile2 outputfile\n\n"
    "    This program combines the two input files and stores the\n"
    "    result in outputfile, all of which are IMG format files.\n\n"
    "    The switch chosen selects the type of combination (choose\n"
    "    only one).\n\n"
    "    -min  =  Minimum of the two images (by pixel)\n"
    "    -max  =  Maximum of the two images (by pixel)\n"
    "    -s    =  Square root of the sum of the squares (by pixel)\n\n";

// The blank before the line break after "outputfile," is part of the expected text; an editor that
// strips trailing blanks must not reach into the literal.
const char kPowUsage[] =
    "\nUsage:  POWCURVE gamma inputfile outputfile\n\n"
    "    This program applies gamma correction to the\n"
    "    inputfile and saves the result in outputfile, \n"
    "    where inputfile and outputfile are .IMG format files\n\n"
    "    The value gamma should be a float typically in the\n"
    "    range of 1.8 to 2.2.\n\n";

// Unlike the other two texts this one is indented with tabs, and it too keeps a blank before one
// line break.
const char kFlatUsage[] =
    "\nUsage:  FLATSPAN [-s] inputfile outputfile\n\n"
    "\tThis program applies histogram equalization to the\n"
    "\tinputfile and saves the result in outputfile, \n"
    "\twhere inputfile and outputfile are .IMG format files\n\n"
    "\t-s - if this switch is used, the before and after histograms\n"
    "\t     and eq-tables will be saved to text files 'hist_old.txt'\n"
    "\t     'hist_new.txt' and 'eqtable.txt'\n\n";

// The width is the number of pixels given and the height is 1, so a test can list input and
// expected pixels side by side, and a complete run reports exactly one finished line.
Picture row(const std::vector<Px> &px) {
  Picture p;
  p.width = static_cast<int>(px.size());
  p.height = 1;
  p.pixels = px;
  return p;
}

bool contains(const std::string &s, const std::string &part) { return s.find(part) != std::string::npos; }

// Searching backwards from position 0 lets rfind match only at the very start, so the rest of s is
// not scanned. An empty head matches.
bool starts_with(const std::string &s, const std::string &head) { return s.rfind(head, 0) == 0; }

}  // namespace

// ---- DUOMERGE ------------------------------------------------------------------

TEST(Duomerge, SwitchesEchoesAndResults) {
  // The three pixels separate the possible orderings. By sum of components, the first of a wins
  // (255 against 240), the second ties (30 against 30) and the third loses (7 against 9). A
  // comparison by largest component would not see the tie.
  const Picture a = row({{255, 0, 0}, {10, 10, 10}, {3, 4, 0}});
  const Picture b = row({{80, 80, 80}, {0, 30, 0}, {0, 0, 9}});
  const struct {
    const char *sw, *echo;
    std::vector<Px> want;
  } cases[] = {
      {"-min", " Combination by MIN.\n", {{80, 80, 80}, {0, 30, 0}, {3, 4, 0}}},
      {"-max", " Combination by MAX.\n", {{255, 0, 0}, {0, 30, 0}, {0, 0, 9}}},
      {"-s", " Combination by Square root sum of the squares.\n", {{255, 80, 80}, {10, 31, 10}, {3, 4, 9}}},
  };
  // Each switch gets its own directory, so an Out.img from an earlier case cannot satisfy a later
  // one.
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("a.img"), a);
    vyntest::WriteImg(dir.file("b.img"), b);
    const auto r = RunProgram(Bin("duomerge"), {c.sw, "a", "b", "Out"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    // Everything before the first " Opening" is the echo, which repeats the names as typed,
    // without the .img that is added when the files are opened.
    EXPECT_EQ(r.out.substr(0, r.out.find(" Opening")),
              std::string(c.echo) + " Input file1:  a\n Input file2:  b\n Output file:  Out\n");
    // The count ends in a carriage return while the run goes on, so that it overwrites itself on a
    // terminal, and in a line feed after the last line. The capital in Out.img shows that the case
    // of the name is kept.
    EXPECT_TRUE(contains(r.out, " Creating file Out.img\n 0 Lines Completed ...\r 1 Lines Completed ...\n"));
    // MIN and MAX take whole pixels, and the tie in the second pixel goes to the second file both
    // times. The square root works by component: 255 and 80 give 267, held at 255, and 10 and 30
    // give 31.6, cut to 31.
    EXPECT_EQ(vyntest::ReadImg(dir.file("Out.img")).pixels, c.want) << c.sw;
  }
}

// The inputs are 100 by 50 and 80 by 60, so neither contains the other and the result must take
// its width from b and its height from a.
TEST(Duomerge, CommonSize) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), vyntest::MakePicture(100, 50, [](int x, int) {
                      return Px{static_cast<std::uint8_t>(x), 0, 0};
                    }));
  vyntest::WriteImg(dir.file("b.img"), vyntest::MakePicture(80, 60, [](int, int y) {
                      return Px{0, static_cast<std::uint8_t>(y), 0};
                    }));
  const auto r = RunProgram(Bin("duomerge"), {"-s", "a", "b", "c"}, dir.path());
  EXPECT_EQ(r.status, 0);
  const Picture out = vyntest::ReadImg(dir.file("c.img"));
  ASSERT_EQ(out.width, 80);
  ASSERT_EQ(out.height, 50);
  // The last pixel of the common area: a supplies only the first component (x = 79) and b only the
  // second (y = 49), so the value is right only if both inputs were read at the same position.
  EXPECT_EQ(out.at(79, 49), (Px{79, 49, 0}));
}

TEST(Duomerge, UsageInvalidSwitchAndRefusedOutput) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), row({{1, 2, 3}}));
  // No words, three and five are refused. The case with three shows that the switch cannot be left
  // out.
  vyntest::ExpectUsage(Bin("duomerge"), {{}, {"a", "a", "c"}, {"-min", "a", "a", "c", "d"}}, kDuoUsage,
                       dir.path());
  auto r = RunProgram(Bin("duomerge"), {"-avg", "a", "a", "c"}, dir.path());
  EXPECT_EQ(r.status, 255);
  // The whole output is this one line: the switch is judged before the names are echoed or a file
  // is opened.
  EXPECT_EQ(r.out, " Invalid switch -avg\n");
  EXPECT_FALSE(vyntest::FileExists(dir.file("c.img")));
  const auto before = vyntest::ReadBytes(dir.file("a.img"));
  vyntest::WriteImg(dir.file("b.img"), row({{4, 5, 6}}));
  // Each input is tried as the output, one name without and one with its extension, so the clash
  // must be found on the completed file name or the file itself, not on the words typed.
  for (const char *out : {"a", "b.img"}) {
    r = RunProgram(Bin("duomerge"), {"-max", "a", "b", out}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_TRUE(contains(r.out, std::string(" Error creating file ") + out + "\n")) << r.out;
  }
  EXPECT_EQ(vyntest::ReadBytes(dir.file("a.img")), before);
  // The first input exists and the second does not. The output must not appear, which requires
  // both inputs to be opened before it is created.
  r = RunProgram(Bin("duomerge"), {"-max", "a", "none", "c"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(contains(r.out, " Error opening file none\n"));
  EXPECT_FALSE(vyntest::FileExists(dir.file("c.img")));
}

// ---- POWCURVE ------------------------------------------------------------------

TEST(Powcurve, CorrectsEveryByte) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), row({{1, 2, 100}, {200, 255, 0}}));
  const auto r = RunProgram(Bin("powcurve"), {"2.2", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out,
            " Input file:   in\n Output file:  out\n"
            " Opening file in.img\n     isize 2 by 1     iscan 0 to 1     # planes = 24\n"
            " Creating file out.img\n"
            " using gamma value = 2.2\n"
            " 0 Lines Completed ...\r 1 Lines Completed ...\n"
            " Updating file header for file out.img\n"
            "     isize 2 by 1     iscan 0 to 1     # planes = 24\n");
  // The values follow 10 * v^(1/gamma), cut to an integer: for 100 at 2.2, 100^(1/2.2) is about
  // 8.11, giving 81, and 255 gives 124. Zero stays zero.
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")).pixels, (std::vector<Px>{{10, 13, 81}, {111, 124, 0}}));
}

// The word is read as a leading number, so "abc" counts as 0 and "2.2xyz" as 2.2. Zero and nan are
// refused, but negative and infinite values are carried out: at -1, 26 gives 10/26, cut to 0; at
// inf the exponent is 0 and each byte becomes 10; at 1, 26 gives 260, held at 255.
TEST(Powcurve, GammaWords) {
  const struct {
    const char *word, *echo;
    bool refused;
    Px want;  // of the input pixel (1, 26, 255)
  } cases[] = {
      {"abc", "0", true, {}},
      {"-0", "-0", true, {}},
      {"nan", "nan", true, {}},
      {"1e-50", "1e-50", true, {}},  // zero in float32
      {"1", "1", false, {10, 255, 255}},
      {"-1", "-1", false, {10, 0, 0}},
      {"1e999", "inf", false, {10, 10, 10}},
      {"2.2xyz", "2.2", false, {10, 43, 124}},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), row({{1, 26, 255}}));
    const auto r = RunProgram(Bin("powcurve"), {c.word, "in", "out"}, dir.path());
    // The echo follows the creation of the output for refused words too, so a bad gamma is found
    // only when out.img already exists. 1e-50 is echoed unrounded although it is refused as zero.
    EXPECT_TRUE(contains(r.out, std::string(" Creating file out.img\n using gamma value = ") + c.echo + "\n"))
        << c.word << r.out;
    if (c.refused) {
      EXPECT_EQ(r.status, 255) << c.word;
      EXPECT_TRUE(contains(r.out, " Error correcting.\n"));
      EXPECT_EQ(r.err, " VYN_FILE:  vyn_proc_GammaCorrect - Invalid request\n");
      // Left unclosed: the creation header is all the output holds.
      EXPECT_EQ(vyntest::ReadBytes(dir.file("out.img")),
                (std::vector<std::uint8_t>{2, 0x80, 1, 0xE0, 0, 0, 0, 0, 0, 24}));
    } else {
      EXPECT_EQ(r.status, 0) << c.word;
      EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")).pixels, std::vector<Px>{c.want}) << c.word;
    }
  }
}

TEST(Powcurve, UsageAndRefusedOutput) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), row({{1, 2, 3}}));
  vyntest::ExpectUsage(Bin("powcurve"), {{}, {"2", "in"}, {"2", "in", "out", "x"}}, kPowUsage, dir.path());
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  // The input is named once without and once with its extension. Since gamma is echoed only after
  // both files are open, its absence below shows that the run stopped at the output.
  const auto r = RunProgram(Bin("powcurve"), {"2", "in", "in.img"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(contains(r.out, " Error creating file in.img\n"));
  EXPECT_FALSE(contains(r.out, "using gamma"));
  EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
}

// ---- FLATSPAN ------------------------------------------------------------------

TEST(Flatspan, SavesTheThreeHistograms) {
  TempDir dir;
  // Two pixels keep the table easy to work out. The second has unequal components but counts as
  // level 200 in the histogram.
  vyntest::WriteImg(dir.file("in.img"), vyntest::MakePicture(2, 1, [](int x, int) {
                      return x == 0 ? Px{50, 50, 50} : Px{200, 201, 199};
                    }));
  const auto r = RunProgram(Bin("flatspan"), {"-s", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(starts_with(r.out, " Saving text files ...\n Input file:   in\n Output file:  out\n")) << r.out;
  // The table is looked up once per pixel, by its gray level, and the result fills all three
  // components: the 199 in the second pixel becomes 254, although level 199 by itself maps to 135.
  EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")).pixels, (std::vector<Px>{{135, 135, 135}, {254, 254, 254}}));
  const struct {
    const char *name;
    std::vector<std::pair<int, std::string>> lines;  // (level, value) checked
  } files[] = {
      {"hist_old.txt", {{50, "1"}, {200, "1"}, {135, "0"}}},
      {"hist_eq.txt", {{0, "0"}, {15, "15"}, {16, "16"}, {50, "135"}, {199, "135"}, {200, "254"}, {255, "255"}}},
      {"hist_new.txt", {{135, "1"}, {254, "1"}, {50, "0"}}},
  };
  for (const auto &f : files) {
    const auto bytes = vyntest::ReadBytes(dir.file(f.name));
    const std::string text(bytes.begin(), bytes.end());
    // The two heading lines are 14 and 15 characters long with their line feeds, 29 together.
    EXPECT_EQ(text.substr(0, 29), " Gray   Count\n------ -------\n") << f.name;
    // Two heading lines and one line for each of the 256 levels.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 258) << f.name;
    EXPECT_EQ(text.find('\r'), std::string::npos) << f.name;
    for (const auto &[level, value] : f.lines) {
      char line[32];
      // The line feeds at both ends tie the match to a whole line, so a value of "1" cannot be
      // found inside "135".
      std::snprintf(line, sizeof line, "\n  %3d  %s\n", level, value.c_str());
      EXPECT_TRUE(contains(text, line)) << f.name << " level " << level;
    }
  }
}

TEST(Flatspan, SwitchForms) {
  const Picture in = row({{10, 20, 30}, {100, 100, 100}});
  // An unknown switch is reported and ignored.
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), in);
  auto r = RunProgram(Bin("flatspan"), {"-t", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(starts_with(r.out, " Invalid Switch = -t\n Input file:   in\n Output file:  out\n")) << r.out;
  // Must be checked before the run with -s below, which writes the histogram files into the same
  // directory.
  EXPECT_FALSE(vyntest::FileExists(dir.file("hist_old.txt")));
  // Three words starting with -s: the flag is set and "-s" is the input too.
  vyntest::WriteImg(dir.file("-s.img"), in);
  r = RunProgram(Bin("flatspan"), {"-s", "eq"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(starts_with(r.out, " Saving text files ...\n Input file:   -s\n Output file:  eq\n")) << r.out;
  EXPECT_TRUE(vyntest::FileExists(dir.file("hist_new.txt")));
  vyntest::ExpectUsage(Bin("flatspan"), {{}, {"in"}, {"-s", "in", "out", "x"}}, kFlatUsage, dir.path());
}

TEST(Flatspan, FailuresLeaveTheInputAlone) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), row({{10, 20, 30}}));
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  // The link leads to the input, so a histogram written through it would destroy the picture being
  // read.
  ASSERT_EQ(symlink("in.img", dir.file("hist_new.txt").c_str()), 0);
  auto r = RunProgram(Bin("flatspan"), {"-s", "in", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(contains(r.out, " Error equalizing.\n"));
  EXPECT_EQ(r.err, " hist_new.txt is a symbolic link\n"
                   " VYN_FILE:  vyn_proc_HistogramEqual - Error opening file\n");
  EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
  // Without -s the link left in place above does not matter, and the run gets as far as refusing
  // its own input as the output.
  r = RunProgram(Bin("flatspan"), {"in", "in"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_TRUE(contains(r.out, " Error creating file in\n"));
  EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
}

TEST(Flatspan, HistogramFileThatIsNotOursIsRefusedBeforeTheOutput) {
  // The histogram files have fixed names in the current directory, like a
  // working file.  A FIFO (which would block the run for ever), a link
  // (which would be written through), a directory, a file another run holds
  // and a second name of the input are refused before either picture is
  // opened: every file stays as it was, and none of the three names is left
  // behind that was not there before.
  const char *const names[] = {"hist_old.txt", "hist_eq.txt", "hist_new.txt"};
  const struct {
    const char *name;
    const char *what;
    // The setups return nothing because the ASSERT macros need a void function. A failed one
    // leaves only the setup, not the test.
    std::function<void(const TempDir &, const std::string &path)> setup;
    const char *why;
  } cases[] = {
      {"hist_old.txt", "fifo",
       [](const TempDir &, const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "is not a regular file"},
      {"hist_eq.txt", "link",
       [](const TempDir &, const std::string &p) { ASSERT_EQ(symlink("precious", p.c_str()), 0); },
       "is a symbolic link"},
      {"hist_new.txt", "directory",
       [](const TempDir &, const std::string &p) { ASSERT_EQ(mkdir(p.c_str(), 0755), 0); },
       "is not a regular file"},
      {"hist_new.txt", "another run",
       [](const TempDir &, const std::string &p) { vyntest::WriteBytes(p, {7, 7}); },
       "is in use by another run"},
      {"hist_old.txt", "the input",
       [](const TempDir &d, const std::string &p) {
         // A hard link has a name of its own but is the same file, so comparing names would not
         // find it.
         ASSERT_EQ(link(d.file("in.img").c_str(), p.c_str()), 0);
       },
       "is the input file"},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), row({{10, 20, 30}, {100, 100, 100}}));
    // An output from before, with other contents than the run would write, shows whether out.img
    // was truncated or replaced.
    vyntest::WriteImg(dir.file("out.img"), row({{1, 2, 3}}));
    vyntest::WriteBytes(dir.file("precious"), {1, 2, 3});
    const auto input = vyntest::ReadBytes(dir.file("in.img"));
    const auto earlier = vyntest::ReadBytes(dir.file("out.img"));
    c.setup(dir, dir.file(c.name));
    // A reader on the FIFO, so that a run writing into it would not block;
    // the run in progress holding its file's lock.
    const std::string what = c.what;
    int fd = -1;
    // Without O_NONBLOCK this open would itself wait for a writer.
    if (what == "fifo") fd = open(dir.file(c.name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (what == "another run") {
      fd = open(dir.file(c.name).c_str(), O_RDONLY | O_CLOEXEC);
      // An flock belongs to the open file, so the program's own open of the same name meets it as
      // a conflict. The lock lasts until fd is closed, which therefore has to wait until the run
      // is over.
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
    }
    const auto r = RunProgram(Bin("flatspan"), {"-s", "in", "out"}, dir.path());
    if (fd >= 0) close(fd);
    EXPECT_EQ(r.status, 255) << what;
    // The complete output is compared: no line about opening or creating a picture may stand
    // between the echo and the error.
    EXPECT_EQ(r.out, " Saving text files ...\n Input file:   in\n Output file:  out\n"
                     " Error equalizing.\n") << what;
    EXPECT_EQ(r.err, std::string(" ") + c.name + " " + c.why +
                         "\n VYN_FILE:  vyn_proc_HistogramEqual - Error opening file\n") << what;
    EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), input) << what;
    EXPECT_EQ(vyntest::ReadBytes(dir.file("out.img")), earlier) << what;
    EXPECT_EQ(vyntest::ReadBytes(dir.file("precious")), (vyntest::Bytes{1, 2, 3})) << what;
    if (what == "another run") {
      EXPECT_EQ(vyntest::ReadBytes(dir.file(c.name)), (vyntest::Bytes{7, 7}));
    }
    // The two names the case did not set up must be absent, also when the refused one is the last
    // of the three and the others could have been created first.
    for (const char *other : names)
      if (std::string(other) != c.name) {
        EXPECT_FALSE(vyntest::FileExists(dir.file(other))) << what << " " << other;
      }
  }
}

TEST(Flatspan, HistogramThatCannotBeWrittenIsReported) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), row({{10, 20, 30}, {100, 100, 100}}));
  vyntest::RunStreams full;
  // The shortest histogram line has 9 characters, so 256 of them and the 29 of the heading make at
  // least 2333 bytes, well above the limit.
  full.file_size_limit = 1000;  // the pictures fit, a histogram file (2.3 KB) does not
  const auto r = RunProgram(Bin("flatspan"), {"-s", "in", "out"}, dir.path(), "", {}, full);
  EXPECT_EQ(r.status, 255);
  // Here the file could be opened and the failure comes while writing the first histogram, hence
  // "Write Error" below instead of the "Error opening file" of the refused files.
  EXPECT_TRUE(contains(r.out, " Saving histogram to hist_old.txt ...\n Error equalizing.\n")) << r.out;
  EXPECT_EQ(r.err, " VYN_FILE:  vyn_proc_HistogramEqual - Write Error\n");
}
