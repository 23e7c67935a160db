// Running one geometry routine on a picture in a temporary directory, for the
// geometry module's unit tests.
#ifndef VYN_TEST_GEOM_RUN_H
#define VYN_TEST_GEOM_RUN_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_img.h"

namespace geomtest {

/// What a routine left behind: its result, the output picture (as the
/// test's own decoder reads it) and everything the routine printed, with the
/// temporary directory's path written "DIR".
struct RoutineRun {
  int err = -1;
  vyntest::Picture out;
  std::string console;
  std::string errors;  ///< what it printed on standard error
};

using Routine = std::function<int(vyn_IMG_File *in, vyn_IMG_File *out)>;

/// IMG bytes of the first `stored` rows of pic whose header still says
/// pic.height rows: a file that stores fewer lines than its height.
inline std::vector<std::uint8_t> StoredImg(const vyntest::Picture &pic, int stored) {
  vyntest::Picture top = pic;
  top.height = stored;
  top.pixels.resize(static_cast<std::size_t>(pic.width) * stored);
  std::vector<std::uint8_t> bytes = vyntest::EncodeImg(top);
  bytes[2] = static_cast<std::uint8_t>(pic.height >> 8);
  bytes[3] = static_cast<std::uint8_t>(pic.height);
  return bytes;
}

/// Writes bytes as in.img in a fresh directory, opens it, creates out.img
/// with the input's size, runs routine with standard output captured, closes
/// both files and reads the output back.
inline RoutineRun RunOnBytes(const std::vector<std::uint8_t> &bytes, const Routine &routine) {
  vyntest::TempDir dir;
  vyntest::WriteBytes(dir.file("in.img"), bytes);
  RoutineRun r;
  testing::internal::CaptureStdout();
  vyn_IMG_File *in = vyn_IMG_FileOpen(dir.file("in.img").c_str(), "rb");
  vyn_IMG_File *out = vyn_IMG_FileOpen(dir.file("out.img").c_str(), "wb");
  const std::string opening = testing::internal::GetCapturedStdout();
  if (in == nullptr || out == nullptr) {
    ADD_FAILURE() << opening;
    return r;
  }
  out->isizex = in->isizex;
  out->isizey = in->isizey;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  r.err = routine(in, out);
  r.errors = testing::internal::GetCapturedStderr();
  r.console = testing::internal::GetCapturedStdout();
  for (std::size_t at; (at = r.console.find(dir.path())) != std::string::npos;)
    r.console.replace(at, dir.path().size(), "DIR");
  testing::internal::CaptureStdout();
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(vyntest::DecodeImg(vyntest::ReadBytes(dir.file("out.img")), &r.out));
  return r;
}

/// RunOnBytes on the picture as a whole file.
inline RoutineRun RunOn(const vyntest::Picture &pic, const Routine &routine) {
  return RunOnBytes(vyntest::EncodeImg(pic), routine);
}

}  // namespace geomtest

#endif
