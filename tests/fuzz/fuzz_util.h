// What the fuzz targets share: the modules under test read files, so each
// input is first written to a temporary file of the target's own, and their
// console progress is sent to /dev/null; a check that fails aborts, which
// the fuzzer reports as a finding.
#ifndef VYN_FUZZ_UTIL_H
#define VYN_FUZZ_UTIL_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vyn_img.h"

/// "/tmp/fuzz_<target>.<pid>": the stem of a target's temporary files, so
/// that targets running side by side never share one.
inline std::string fuzz_TempStem(const char *target) {
  return "/tmp/fuzz_" + std::string(target) + "." + std::to_string(getpid());
}

/// Sends standard output to /dev/null, once per process.
inline void fuzz_QuietStdout() {
  static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
}

/// Writes the input bytes to path.  False when the file cannot be created;
/// the target then skips the input.
inline bool fuzz_WriteBytes(const std::string &path, const std::uint8_t *data, std::size_t size) {
  std::FILE *fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  std::fwrite(data, 1, size, fp);
  std::fclose(fp);
  return true;
}

/// Aborts, which the fuzzer reports, when a round trip or a differential
/// check finds a difference.
inline void fuzz_Check(bool holds, const char *what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

/// The size of a target's pictures that a round trip still holds in memory:
/// the inputs are at most a few tens of kilobytes, so larger pictures are
/// only ever headers that promise what the data does not hold.
constexpr std::size_t kFuzzMaxPixels = std::size_t{1} << 22;

/// Runs fn() with the directory dir (made when missing) as the current
/// directory, for the routines whose working files live there, and goes
/// back: the fuzzer's own paths are relative to where it started.  fn is
/// skipped when the directory cannot be entered.
template <class Fn>
void fuzz_InDir(const std::string &dir, Fn fn) {
  static const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  mkdir(dir.c_str(), 0700);
  if (home < 0 || chdir(dir.c_str()) != 0) return;
  fn();
  fuzz_Check(fchdir(home) == 0, "back in the starting directory");
}

/// A picture in memory: width x height pixels, row after row.
struct fuzz_Picture {
  int width = 0, height = 0;
  std::vector<vyn_IMG_PixelValue> px;

  fuzz_Picture() = default;
  fuzz_Picture(int w, int h) : width(w), height(h), px(static_cast<std::size_t>(w) * h) {}
  vyn_IMG_PixelValue &at(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
  const vyn_IMG_PixelValue &at(int x, int y) const {
    return px[static_cast<std::size_t>(y) * width + x];
  }
  const vyn_IMG_PixelValue *row(int y) const {
    return px.data() + static_cast<std::size_t>(y) * width;
  }
  bool operator==(const fuzz_Picture &o) const {
    if (width != o.width || height != o.height) return false;
    for (std::size_t i = 0; i < px.size(); ++i)
      for (int b = 0; b < 3; ++b)
        if (px[i].b[b] != o.px[i].b[b]) return false;
    return true;
  }
};

/// Writes pic as an IMG file through the module's writer.  False when the
/// file cannot be created.
inline bool fuzz_WriteImg(const std::string &path, const fuzz_Picture &pic) {
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "wb");
  if (f == nullptr) return false;
  f->isizex = static_cast<std::uint16_t>(pic.width);
  f->isizey = static_cast<std::uint16_t>(pic.height);
  for (int y = 0; y < pic.height; ++y) vyn_IMG_FileWriteNextLine(f, pic.row(y));
  vyn_IMG_FileClose(f);
  return true;
}

/// The stored lines of an IMG file (at most its height of them): *pic gets
/// the file's width and as many rows as were stored.  False when the file
/// cannot be opened or a stored line cannot be read.
inline bool fuzz_ReadImg(const std::string &path, fuzz_Picture *pic) {
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  if (f == nullptr) return false;
  const int lines = f->iscan_final < f->isizey ? f->iscan_final : f->isizey;
  *pic = fuzz_Picture(f->isizex, lines);
  bool ok = true;
  for (int y = 0; y < lines && ok && pic->width > 0; ++y)
    ok = vyn_IMG_FileReadNextLine(f, &pic->at(0, y)) == VYN_FILE_ERROR_SUCCESS;
  vyn_IMG_FileClose(f);
  return ok;
}

#endif
