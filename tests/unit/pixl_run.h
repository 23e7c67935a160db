// Runs a point-operation routine on IMG files in a test directory and
// collects what it printed and wrote (shared by the VYN_PIXL unit tests).
#ifndef PIXL_RUN_H
#define PIXL_RUN_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_img.h"

/// Makes dir the current directory for the life of the object (the
/// routines' working and histogram files live there).
class InDir {
 public:
  explicit InDir(const std::string &dir) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDir() { (void)!chdir(old_.c_str()); }
  InDir(const InDir &) = delete;
  InDir &operator=(const InDir &) = delete;

 private:
  std::string old_;
};

struct PixlRun {
  vyn_file_Error err = VYN_FILE_ERROR_SUCCESS;
  std::string out;  ///< what the routine printed on stdout (the opens and closes excluded)
  std::string err_text;  ///< what it printed on stderr
  vyntest::Picture pic;  ///< dir/out.img as written
};

/// Opens the inputs named (files of dir), creates dir/out.img, runs
/// fn(inputs, out), closes everything and reads out.img back.
template <class Fn>
PixlRun pixl_run_files(const vyntest::TempDir &dir, const std::vector<std::string> &inputs, Fn fn) {
  PixlRun run;
  testing::internal::CaptureStdout();
  std::vector<vyn_IMG_File *> in;
  for (const std::string &name : inputs) in.push_back(vyn_IMG_FileOpen(dir.file(name).c_str(), "rb"));
  vyn_IMG_File *o = vyn_IMG_FileOpen(dir.file("out.img").c_str(), "wb");
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();
  for (vyn_IMG_File *f : in) EXPECT_NE(f, nullptr);
  EXPECT_NE(o, nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  run.err = fn(in, o);
  std::fflush(stdout);
  run.out = testing::internal::GetCapturedStdout();
  run.err_text = testing::internal::GetCapturedStderr();
  testing::internal::CaptureStdout();
  for (vyn_IMG_File *f : in) vyn_IMG_FileClose(f);
  vyn_IMG_FileClose(o);
  testing::internal::GetCapturedStdout();
  if (!vyntest::DecodeImg(vyntest::ReadBytes(dir.file("out.img")), &run.pic)) run.pic = {};
  return run;
}

/// pixl_run_files with the one input dir/in.img, as it is.
template <class Fn>
PixlRun pixl_run_file(const vyntest::TempDir &dir, Fn fn) {
  return pixl_run_files(dir, {"in.img"},
                        [&](std::vector<vyn_IMG_File *> in, vyn_IMG_File *o) { return fn(in[0], o); });
}

/// Writes pic as dir/in.img, then pixl_run_file.
template <class Fn>
PixlRun pixl_run(const vyntest::TempDir &dir, const vyntest::Picture &pic, Fn fn) {
  vyntest::WriteImg(dir.file("in.img"), pic);
  return pixl_run_file(dir, fn);
}

#endif
