// The threshold's stretch through the working file "cutofftmp.img": its
// console lines, its life (kept, deleted, left after a failed pass), and
// every refusal (the input, the output, a link, a directory, a file another
// run holds), each leaving what is on disk as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "pixl_run.h"
#include "testsupport.h"
#include "vyn_img.h"
#include "vyn_pixl.h"

using vyntest::Picture;
using vyntest::Px;
using vyntest::TempDir;

namespace {

// The name has no directory, so it refers to the current one. Tests that reach the file by this
// name must first enter their temporary directory.
constexpr const char *kWork = "cutofftmp.img";

// Builds one row of gray pixels, one for each value. It also serves for expected pictures, since
// thresholded output is gray.
Picture levels(const std::vector<int> &v) {
  return vyntest::MakePicture(static_cast<int>(v.size()), 1, [&](int x, int) {
    const auto b = static_cast<std::uint8_t>(v[static_cast<std::size_t>(x)]);
    return Px{b, b, b};
  });
}

// Stretch with the plain threshold (upper 255, lower 0) of dir/in.img.
vyn_file_Error stretch(vyn_IMG_File *i, vyn_IMG_File *o, vyn_Boolean keep) {
  return vyn_proc_Threshold(i, o, 255, FALSE, 0, FALSE, FALSE, TRUE, keep);
}

// Takes the working file for a run on the names in and out, as CUTOFF does
// before it creates its output, and lets it go again.
vyn_file_Error take_work(const char *in, const char *out) {
  // The object lives only until the return, so whatever hold the call below takes on the file ends
  // with this function. The tests can therefore call it repeatedly.
  vyn_work_File work(kWork);
  return vyn_proc_ThresholdTakeWorkFile(&work, in, out);
}

// Both lines go to standard output, while the reason for a refusal goes to standard error. The
// check by names alone prints just the second line.
const std::string kRefusal = " Temporary file:  cutofftmp.img\n Error opening temporary file cutofftmp.img\n";

}  // namespace

// The largest level is 100, so the factor is 255 / 100 = 2, and the levels become (20 - 20) * 2 =
// 0, (60 - 20) * 2 = 80 and (100 - 20) * 2 = 160. The console text fixes the order: write the
// working file, report the range, reopen it, stretch into the output, delete it.
TEST(PixlWorkFile, StretchConsoleLinesAndResult) {
  TempDir dir;
  InDir here(dir.path());
  const PixlRun run = pixl_run(dir, levels({20, 60, 100}), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return stretch(i, o, FALSE);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(run.pic.pixels, (std::vector<Px>{{0, 0, 0}, {80, 80, 80}, {160, 160, 160}}));
  EXPECT_EQ(run.out,
            " Temporary file:   Creating file cutofftmp.img\n"
            " 0 Lines Completed ...\r 1 Lines Completed ...\n"
            " Stretching results ...\n"
            " Original image min = 20  max = 100\n"
            " Re-opening temporary file.\n"
            " Updating file header for file cutofftmp.img\n"
            "     isize 3 by 1     iscan 0 to 1     # planes = 24\n"
            " Opening file cutofftmp.img\n"
            "     isize 3 by 1     iscan 0 to 1     # planes = 24\n"
            " 0 Lines Completed ...\r 1 Lines Completed ...\n"
            " Deleting temporary file cutofftmp.img\n");
  EXPECT_EQ(run.err_text, "");
  EXPECT_FALSE(vyntest::FileExists(dir.file(kWork)));
}

TEST(PixlWorkFile, KeptFileHoldsTheThresholdedPicture) {
  TempDir dir;
  InDir here(dir.path());
  vyntest::WriteBytes(dir.file(kWork), std::vector<std::uint8_t>(50, 7));  // replaced
  Picture in = levels({20, 90, 200, 255});
  // A coloured pixel with mean 90. The expected working file has (90, 90, 90) there, so the first
  // pass stores gray, not the input's colours.
  in.pixels[1] = Px{80, 90, 100};
  const PixlRun run = pixl_run(dir, in, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return stretch(i, o, TRUE);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  // 255 is at the upper threshold and becomes 0: levels 0..200, factor 1.
  EXPECT_EQ(vyntest::ReadImg(dir.file(kWork)), levels({20, 90, 200, 0}));
  // The range is 0 to 200, so the minimum subtracts nothing and 255 / 200 gives 1. The stretched
  // output equals the working file.
  EXPECT_EQ(run.pic, levels({20, 90, 200, 0}));
  EXPECT_EQ(run.out.find("Deleting"), std::string::npos);
}

TEST(PixlWorkFile, BlackPictureStretchesToBlack) {
  TempDir dir;
  InDir here(dir.path());
  // The 255 is cut to 0 by the upper threshold, so the reported maximum of 0 shows that the range
  // is measured after the threshold. The factor is then 1, since 255 cannot be divided by 0.
  const PixlRun run = pixl_run(dir, levels({0, 255, 0}), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return stretch(i, o, FALSE);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(run.pic, levels({0, 0, 0}));
  EXPECT_NE(run.out.find(" Original image min = 0  max = 0\n"), std::string::npos);
}

TEST(PixlWorkFile, FailedPassLeavesTheWorkingFileOnDisk) {
  // Kept or not: a failed run leaves the lines it wrote there, closed.
  for (vyn_Boolean keep : {FALSE, TRUE}) {
    TempDir dir;
    InDir here(dir.path());
    auto bytes = vyntest::EncodeImg(vyntest::MakePicture(4, 6, [](int x, int y) {
      return Px{static_cast<std::uint8_t>(x * 9 + y), 1, 2};
    }));
    // Cutting five bytes off the end leaves the sixth line incomplete, so the first pass fails
    // after five good lines.
    bytes.resize(bytes.size() - 5);
    vyntest::WriteBytes(dir.file("in.img"), bytes);
    const PixlRun run = pixl_run_file(dir, [keep](vyn_IMG_File *i, vyn_IMG_File *o) {
      return stretch(i, o, keep);
    });
    EXPECT_EQ(run.err, VYN_FILE_ERROR_READ);
    const Picture work = vyntest::ReadImg(dir.file(kWork));
    // The header already gives the full height of 6 although only five lines are stored. Both hold
    // with keep off too, so the deletion belongs to successful runs.
    EXPECT_EQ(work.height, 6);
    EXPECT_EQ(vyntest::StoredLines(vyntest::ReadBytes(dir.file(kWork))), 5);
  }
}

// The rows put something at the working file's name that must not be overwritten. Symbolic links
// are refused wherever they lead. The hard link is an ordinary file under another name, so only
// comparing the files themselves can reveal it as the input.
TEST(PixlWorkFile, Refusals) {
  const struct {
    const char *what;
    std::function<void(const TempDir &)> setup;  // in.img exists already
    std::vector<std::string> inputs;             // opened by the run
    const char *why;
    const char *untouched;                       // a file whose bytes must stay
  } cases[] = {
      {"input", [](const TempDir &) {}, {kWork}, "is the input file", kWork},
      {"output by link", [](const TempDir &d) { (void)!symlink("out.img", d.file(kWork).c_str()); },
       {"in.img"}, "is a symbolic link", nullptr},
      {"link to the input", [](const TempDir &d) { (void)!symlink("in.img", d.file(kWork).c_str()); },
       {"in.img"}, "is a symbolic link", "in.img"},
      {"dangling link", [](const TempDir &d) { (void)!symlink("elsewhere.img", d.file(kWork).c_str()); },
       {"in.img"}, "is a symbolic link", nullptr},
      {"directory", [](const TempDir &d) { mkdir(d.file(kWork).c_str(), 0755); }, {"in.img"},
       "is not a regular file", nullptr},
      {"hard link to the input", [](const TempDir &d) {
         (void)!link(d.file("in.img").c_str(), d.file(kWork).c_str());
       }, {"in.img"}, "is the input file", "in.img"},
  };
  const Picture pic = levels({30, 60});
  for (const auto &c : cases) {
    TempDir dir;
    InDir here(dir.path());
    vyntest::WriteImg(dir.file("in.img"), pic);
    // In the first row the working file is itself the input and has to exist before the run opens
    // it. In the others the name must stay free for setup to use.
    if (std::string(c.inputs[0]) == kWork) vyntest::WriteImg(dir.file(kWork), pic);
    c.setup(dir);
    // Read after setup, since a file may only get its final state there, and before the run that
    // must leave it unchanged.
    const auto before = c.untouched ? vyntest::ReadBytes(dir.file(c.untouched)) : std::vector<std::uint8_t>{};
    const PixlRun run = pixl_run_files(dir, c.inputs, [](std::vector<vyn_IMG_File *> in, vyn_IMG_File *o) {
      return stretch(in[0], o, FALSE);
    });
    EXPECT_EQ(run.err, VYN_FILE_ERROR_OPEN) << c.what;
    EXPECT_EQ(run.out, kRefusal) << c.what;
    EXPECT_EQ(run.err_text, std::string(" cutofftmp.img ") + c.why + "\n") << c.what;
    if (c.untouched) {
      EXPECT_EQ(vyntest::ReadBytes(dir.file(c.untouched)), before) << c.what;
    }
    // Creating a file through a dangling link would make its target, so the target must still be
    // absent.
    EXPECT_FALSE(vyntest::FileExists(dir.file("elsewhere.img"))) << c.what;
  }
}

TEST(PixlWorkFile, OutputIsTheWorkingFile) {
  TempDir dir;
  InDir here(dir.path());
  vyntest::WriteImg(dir.file("in.img"), levels({1, 2}));
  testing::internal::CaptureStdout();
  vyn_IMG_File *i = vyn_IMG_FileOpen("in.img", "rb");
  vyn_IMG_File *o = vyn_IMG_FileOpen(kWork, "wb");
  // Throws away what opening the two files printed, so the next capture holds only the output of
  // the stretch.
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The output was opened under the working file's own name, so the stretch would read from and
  // write to one file. It must refuse before its first pass.
  EXPECT_EQ(stretch(i, o, FALSE), VYN_FILE_ERROR_OPEN);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kRefusal);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " cutofftmp.img is the output file\n");
  testing::internal::CaptureStdout();
  vyn_IMG_FileClose(i);
  vyn_IMG_FileClose(o);
  testing::internal::GetCapturedStdout();
}

TEST(PixlWorkFile, FileHeldByAnotherRunIsLeftAlone) {
  TempDir dir;
  InDir here(dir.path());
  vyntest::WriteBytes(dir.file(kWork), {9, 9, 9});
  const int fd = open(kWork, O_RDONLY);
  ASSERT_GE(fd, 0);
  // flock belongs to the open file, not to the process, so a second open of the same name
  // conflicts with this one. That lets a single process play both runs.
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  const PixlRun run = pixl_run(dir, levels({5, 6}), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return stretch(i, o, FALSE);
  });
  EXPECT_EQ(run.err, VYN_FILE_ERROR_OPEN);
  EXPECT_EQ(run.out, kRefusal);
  EXPECT_EQ(run.err_text, " cutofftmp.img is in use by another run\n");
  // The three bytes must survive, so the run may not empty the file before it holds the lock.
  EXPECT_EQ(vyntest::ReadBytes(dir.file(kWork)), (std::vector<std::uint8_t>{9, 9, 9}));
  // The early check by names respects the lock as well, even though neither name given is the
  // working file.
  EXPECT_EQ(take_work("in", "out"), VYN_FILE_ERROR_OPEN);
  // Closing the only descriptor releases the lock.
  close(fd);
  // Released: the next run takes it.
  const PixlRun again = pixl_run(dir, levels({5, 6}), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return stretch(i, o, FALSE);
  });
  EXPECT_EQ(again.err, VYN_FILE_ERROR_SUCCESS);
  EXPECT_FALSE(vyntest::FileExists(dir.file(kWork)));
}

TEST(PixlWorkFile, CheckByNamesBeforeTheOutputExists) {
  TempDir dir;
  InDir here(dir.path());
  // The directory has to exist for sub/../cutofftmp.img to lead back to the working file.
  ASSERT_EQ(mkdir("sub", 0755), 0);
  vyntest::WriteImg(dir.file("in.img"), levels({1}));
  // Names are compared by the file they lead to, with the .img ending supplied when it is left
  // out. So cutofftmp, ./cutofftmp.img and the absolute path are all refused, while the same name
  // inside sub is a different file and is accepted.
  const struct {
    std::string in, out;
    bool refused;
  } cases[] = {
      {"in", "out", false},
      {"in", "cutofftmp", true},
      {"in", "./cutofftmp.img", true},
      {"in", "sub/../cutofftmp.img", true},
      {"in", dir.path() + "/cutofftmp", true},
      {"in", "sub/cutofftmp.img", false},
      {"in", "Cutofftmp.img", false},  // another file on this system
  };
  for (const auto &c : cases) {
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto err = take_work(c.in.c_str(), c.out.c_str());
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string errs = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, c.refused ? VYN_FILE_ERROR_OPEN : VYN_FILE_ERROR_SUCCESS) << c.out;
    EXPECT_EQ(out, c.refused ? " Error opening temporary file cutofftmp.img\n" : "") << c.out;
    EXPECT_EQ(errs, c.refused ? " cutofftmp.img is the output file\n" : "") << c.out;
  }
  // The accepted calls let the file go again without leaving one behind, and the refused ones
  // create none.
  EXPECT_FALSE(vyntest::FileExists(dir.file(kWork)));
  // An existing working file that is the input, or a link.
  vyntest::WriteImg(dir.file(kWork), levels({1}));
  testing::internal::CaptureStderr();
  EXPECT_EQ(take_work("cutofftmp", "out"), VYN_FILE_ERROR_OPEN);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " cutofftmp.img is the input file\n");
  // symlink fails when the name is already taken, so the regular file has to go first.
  std::remove(kWork);
  ASSERT_EQ(symlink("in.img", kWork), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(take_work("in", "out"), VYN_FILE_ERROR_OPEN);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " cutofftmp.img is a symbolic link\n");
}
