// What the fuzz targets share: the modules under test read files, so each
// input is first written to a temporary file of the target's own, and their
// console progress is sent to /dev/null; a check that fails aborts, which
// the fuzzer reports as a finding.
#ifndef VYN_FUZZ_UTIL_H
#define VYN_FUZZ_UTIL_H

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

#endif
