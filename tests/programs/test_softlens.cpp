// SOFTLENS end to end: the argument forms (-k first or second, sigma taken
// with atoi), the console lines, the working file's life, the refused sigmas
// and the refused outputs and working files.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The synopsis shows -k only in front of sigma, yet the program also takes it right after sigma;
// ArgumentForms covers both places. WrongWordCountsPrintUsage hands this text to ExpectUsage, so a
// change to the program's wording has to be made here too.
const char kUsage[] =
    "\nUsage:  SOFTLENS [-k] sigma inputfile outputfile\n\n"
    "    This program applies a filter to the inputfile and\n"
    "    saves the result in outputfile, where inputfile and\n"
    "    outputfile are .IMG format files\n\n"
    "    sigma is the gaussian surface sigma.\n"
    "    (i.e. the bigger the fuzzier).\n\n"
    "    -k = keep temporary file(s) created during process.\n\n";

// Builds a picture whose three components differ from pixel to pixel, so that a blur has something
// to change. The casts keep the low 8 bits: at x = 7 the first component is 280 - 256 = 24, and at
// y = 9 the second is 270 - 256 = 14. The third runs through multiples of 30 up to 180. Equal
// sizes give equal pictures, which the refusal tests rely on.
Picture ramp(int w, int h) {
  return vyntest::MakePicture(w, h, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 30),
              static_cast<std::uint8_t>((x * y) % 7 * 30)};
  });
}

}  // namespace

// Runs the smallest full blur and compares the whole console text, so the order of the steps is
// fixed as well: output created, weights printed, working file written, reopened and deleted,
// output header updated last. The output keeps the case of the name as typed, and .img is added to
// it.
TEST(Softlens, BlursWithConsoleLines) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), vyntest::GrayPicture(3, 3, 255));
  const auto r = RunProgram(Bin("softlens"), {"1", "in", "Out"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " sigma = 1\n"
            " Input file:   in\n"
            " Output file:  Out\n"
            " Opening file in.img\n"
            "     isize 3 by 3     iscan 0 to 3     # planes = 24\n"
            " Creating file Out.img\n"
            " Filter weights =  0.607 1.000 0.607\n"
            " Temporary file:   Creating file tmpfile.img\n"
            " Beginning column pass ...\n"
            " 0 Lines Completed ...\r"
            " 2 Lines Completed ...\n"
            " Re-opening tmpfile.img as an input file\n"
            " Updating file header for file tmpfile.img\n"
            "     isize 3 by 3     iscan 0 to 3     # planes = 24\n"
            " Opening file tmpfile.img\n"
            "     isize 3 by 3     iscan 0 to 3     # planes = 24\n"
            " Beginning row pass ...\n"
            " 0 Lines Completed ...\r"
            " 3 Lines Completed ...\n"
            " Deleting temporary file tmpfile.img\n"
            " Updating file header for file Out.img\n"
            "     isize 3 by 3     iscan 0 to 3     # planes = 24\n");
  const Picture out = vyntest::ReadImg(dir.file("Out.img"));
  // A flat 255 picture does not come back flat: each pass takes one level off the middle pixel of
  // its line. The corner is in the middle for neither pass and stays 255, (1, 0) and (0, 1) are in
  // the middle for one and give 254, and (1, 1) loses a level twice and gives 253.
  EXPECT_EQ(out.at(0, 0), (Px{255, 255, 255}));
  EXPECT_EQ(out.at(1, 0), (Px{254, 254, 254}));
  EXPECT_EQ(out.at(0, 1), (Px{254, 254, 254}));
  EXPECT_EQ(out.at(1, 1), (Px{253, 253, 253}));
  EXPECT_FALSE(vyntest::FileExists(dir.file("tmpfile.img")));
}

// With three or four words the last two are the input and the output, whatever comes before them.
// In "-k in out" the word "in" therefore serves both as sigma and as the input name. In "3 x in
// out" the stray second word is neither reported nor taken for -k.
TEST(Softlens, ArgumentForms) {
  const struct {
    std::vector<std::string> args;
    int sigma;
    bool keep;
  } cases[] = {
      {{"3", "in", "out"}, 3, false},
      {{"-k", "3", "in", "out"}, 3, true},
      {{"3", "-k", "in", "out"}, 3, true},
      {{"-k", "in", "out"}, 0, true},   // sigma from the word "in": atoi gives 0
      {{"3", "x", "in", "out"}, 3, false},
      {{"0", "in", "out"}, 0, false},
  };
  const Picture in = ramp(9, 8);
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), in);
    const auto r = RunProgram(Bin("softlens"), c.args, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string head = " sigma = " + std::to_string(c.sigma) + "\n" +
                             (c.keep ? " Keeping temporary file(s).\n" : "") +
                             " Input file:   in\n Output file:  out\n";
    EXPECT_EQ(r.out.substr(0, head.size()), head);
    // Without -k a successful run must delete its working file; with -k it must leave it.
    EXPECT_EQ(vyntest::FileExists(dir.file("tmpfile.img")), c.keep) << c.args[0];
    const Picture out = vyntest::ReadImg(dir.file("out.img"));
    // Sigma 0 must copy the picture unchanged, while sigma 3 must alter at least one pixel of the
    // ramp.
    if (c.sigma == 0) {
      EXPECT_EQ(out, in);
    } else {
      EXPECT_NE(out, in);
    }
  }
}

TEST(Softlens, SigmaBeyondTenIsRefused) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp(4, 4));
  for (const char *sigma : {"11", "-1", "99999999999"}) {
    const auto r = RunProgram(Bin("softlens"), {sigma, "in", "out"}, dir.path());
    EXPECT_EQ(r.status, 255);
    // The two lines must be adjacent: the output has already been created when sigma is refused,
    // but no filter weights have been printed.
    EXPECT_NE(r.out.find(" Creating file out.img\n Error filtering.\n"), std::string::npos) << r.out;
    // A negative sigma is reported as an allocation failure, and only the values above ten as an
    // invalid request.
    const std::string text = std::string(sigma) == "-1" ? "Memory Allocation Error" : "Invalid request";
    EXPECT_EQ(r.err, " VYN_FILE:  vyn_proc_CrossConvGauss - " + text + "\n");
    EXPECT_FALSE(vyntest::FileExists(dir.file("tmpfile.img")));
  }
  const auto r = RunProgram(Bin("softlens"), {"99999999999", "in", "out"}, dir.path());
  // The echo shows the largest 32-bit int, so a sigma too big for int is held at the limit.
  // Keeping just the low 32 bits would have given 1215752191.
  EXPECT_EQ(r.out.substr(0, 20), " sigma = 2147483647\n");
  // The sigma is refused before the working file is come to: a working
  // file that would be refused is neither reported nor replaced.
  ASSERT_EQ(mkfifo(dir.file("tmpfile.img").c_str(), 0600), 0);
  const auto fifo = RunProgram(Bin("softlens"), {"11", "in", "out"}, dir.path());
  EXPECT_EQ(fifo.err, " VYN_FILE:  vyn_proc_CrossConvGauss - Invalid request\n");
  // lstat looks at the name itself without opening it, so the check cannot block on the FIFO and
  // would notice a regular file put in its place.
  struct stat st {};
  EXPECT_TRUE(lstat(dir.file("tmpfile.img").c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
}

TEST(Softlens, WrongWordCountsPrintUsage) {
  TempDir dir;
  // Three and four words are the accepted counts, so none, two and five are tried. The b.img and
  // c.img checks below make sure that no word of the long form was taken as an output.
  vyntest::ExpectUsage(Bin("softlens"), {{}, {"3", "in"}, {"-k", "3", "a", "b", "c"}}, kUsage,
                       dir.path());
  EXPECT_FALSE(vyntest::FileExists(dir.file("b.img")));
  EXPECT_FALSE(vyntest::FileExists(dir.file("c.img")));
}

TEST(Softlens, MissingInput) {
  TempDir dir;
  const auto r = RunProgram(Bin("softlens"), {"2", "none", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  // This failure is looked for on standard output, unlike the vyn_proc_CrossConvGauss lines, which
  // the other tests expect on standard error.
  EXPECT_NE(r.out.find(" VYN_FILE:  vyn_IMG_FileOpen - Error opening file\n Error opening file none\n"),
            std::string::npos)
      << r.out;
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  EXPECT_FALSE(vyntest::FileExists(dir.file("tmpfile.img")));
}

TEST(Softlens, OutputOrWorkingFileThatIsTheInputIsRefused) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp(5, 5));
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  // The names differ as typed, but "in" gets the extension and becomes in.img, so the comparison
  // has to be made on the files and not on the words.
  const auto same = RunProgram(Bin("softlens"), {"1", "in.img", "in"}, dir.path());
  EXPECT_EQ(same.status, 255);
  EXPECT_NE(same.out.find(" Error creating file in\n"), std::string::npos);
  EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);

  // The working file's fixed name may not be the input: refused before
  // either picture is opened.
  vyntest::WriteImg(dir.file("tmpfile.img"), ramp(5, 5));
  const auto work = RunProgram(Bin("softlens"), {"1", "tmpfile", "out"}, dir.path());
  EXPECT_EQ(work.status, 255);
  EXPECT_EQ(work.out, " sigma = 1\n Input file:   tmpfile\n Output file:  out\n"
                      " Error opening temporary file.\n Error filtering.\n");
  EXPECT_EQ(work.err, " tmpfile.img is the input file\n"
                      " VYN_FILE:  vyn_proc_CrossConvGauss - Error opening file\n");
  // The bytes of in.img serve here as well, since tmpfile.img was written from the same ramp(5,
  // 5).
  EXPECT_EQ(vyntest::ReadBytes(dir.file("tmpfile.img")), before);
  EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
}

TEST(Softlens, WorkingFileThatIsNotOursIsRefusedBeforeTheOutput) {
  // A FIFO (which would block the run for ever), a link to an unrelated
  // file (which would be overwritten), a directory and a file another run
  // holds locked are all refused through the working file's failure path
  // before either picture is opened: the working file, the link's target
  // and an output of an earlier run stay byte for byte as they were.
  const struct {
    // Besides labelling failures, this selects the locking: the loop compares it with "another
    // run", so renaming that case would leave the file unlocked.
    const char *what;
    // An ASSERT inside a setup returns from the lambda only; the failure is recorded, but the loop
    // goes on with that case.
    std::function<void(const TempDir &)> setup;
    const char *why;
  } cases[] = {
      {"fifo", [](const TempDir &d) { ASSERT_EQ(mkfifo(d.file("tmpfile.img").c_str(), 0600), 0); },
       "is not a regular file"},
      {"link", [](const TempDir &d) { ASSERT_EQ(symlink("precious", d.file("tmpfile.img").c_str()), 0); },
       "is a symbolic link"},
      {"dangling link",
       [](const TempDir &d) { ASSERT_EQ(symlink("nowhere", d.file("tmpfile.img").c_str()), 0); },
       "is a symbolic link"},
      {"directory", [](const TempDir &d) { ASSERT_EQ(mkdir(d.file("tmpfile.img").c_str(), 0755), 0); },
       "is not a regular file"},
      {"another run", [](const TempDir &d) { vyntest::WriteBytes(d.file("tmpfile.img"), {7, 7}); },
       "is in use by another run"},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), ramp(5, 5));
    vyntest::WriteImg(dir.file("out.img"), ramp(3, 2));
    const auto earlier = vyntest::ReadBytes(dir.file("out.img"));
    vyntest::WriteBytes(dir.file("precious"), {1, 2, 3});
    c.setup(dir);
    // The run in progress holds the working file's lock.
    const bool held = std::string(c.what) == "another run";
    // A flock lock belongs to the open descriptor, so it must stay open until the program has
    // ended. Closing it releases the lock. Read access is enough for LOCK_EX.
    const int fd = held ? open(dir.file("tmpfile.img").c_str(), O_RDONLY) : -1;
    if (held) {
      ASSERT_EQ(flock(fd, LOCK_EX), 0);
    }
    const auto r = RunProgram(Bin("softlens"), {"1", "in", "out"}, dir.path());
    if (fd >= 0) close(fd);
    EXPECT_EQ(r.status, 255) << c.what;
    EXPECT_EQ(r.out, " sigma = 1\n Input file:   in\n Output file:  out\n"
                     " Error opening temporary file.\n Error filtering.\n") << c.what;
    EXPECT_EQ(r.err, std::string(" tmpfile.img ") + c.why +
                         "\n VYN_FILE:  vyn_proc_CrossConvGauss - Error opening file\n") << c.what;
    EXPECT_EQ(vyntest::ReadBytes(dir.file("out.img")), earlier) << c.what;
    EXPECT_EQ(vyntest::ReadBytes(dir.file("precious")), (vyntest::Bytes{1, 2, 3})) << c.what;
    // Creating the working file through the dangling link would have made this file.
    EXPECT_FALSE(vyntest::FileExists(dir.file("nowhere"))) << c.what;
    if (held) {
      EXPECT_EQ(vyntest::ReadBytes(dir.file("tmpfile.img")), (vyntest::Bytes{7, 7}));
    }
  }
  // Once the other run has let go, the next run uses the file.
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp(5, 5));
  // A leftover regular file that nobody holds is no obstacle: its two bytes are replaced, and
  // without -k the file is gone after the run.
  vyntest::WriteBytes(dir.file("tmpfile.img"), {7, 7});
  EXPECT_EQ(RunProgram(Bin("softlens"), {"1", "in", "out"}, dir.path()).status, 0);
  EXPECT_FALSE(vyntest::FileExists(dir.file("tmpfile.img")));
}

TEST(Softlens, FullDiskStopsWithWarning) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), ramp(300, 40));
  // Linux lets /dev/full be opened but fails every write to it with "no space left". The output
  // may be a link, whereas a link in the working file's place is refused.
  ASSERT_EQ(symlink("/dev/full", dir.file("out.img").c_str()), 0);
  const auto r = RunProgram(Bin("softlens"), {"2", "in", "out"}, dir.path());
  // Running out of space ends with status 1, not with the 255 of the refusals.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" WARNING:  Error writing to disk. Must be out of space\n"),
            std::string::npos);
  // The run ended before it wrote the working file it had taken.
  EXPECT_FALSE(vyntest::FileExists(dir.file("tmpfile.img")));
}
