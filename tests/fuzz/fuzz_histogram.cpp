// Fuzz target for BARSCOPE's histogram file reader.  The bytes are read as a
// histogram file; the counts must agree with the C library reading the same
// text with two line reads of 19 characters and the scan format
// "  %3d  %ld" (every record from the first that fails counting 0, counts
// saturated to 32 bits), and every bar height at every scale must lie in
// 0..480.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "barhist.h"
#include "fuzz_util.h"
#include "vyn_util.h"

namespace {

std::int32_t clamp32(long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

// The counts as the C library's formatted reads give them.
void libc_counts(std::string text, std::int32_t counts[BAR_RECORDS]) {
  for (int k = 0; k < BAR_RECORDS; ++k) counts[k] = 0;
  if (text.empty()) return;
  std::FILE *mem = fmemopen(text.data(), text.size(), "r");
  if (mem == nullptr) std::abort();
  char line[20];
  for (int h = 0; h < 2; ++h)
    if (std::fgets(line, sizeof line, mem) == nullptr) break;
  for (int k = 0; k < BAR_RECORDS; ++k) {
    int level = 0;
    long count = 0;
    if (std::fscanf(mem, "  %3d  %ld", &level, &count) != 2) break;
    counts[k] = clamp32(count);
  }
  std::fclose(mem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("histogram") + ".txt";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  std::int32_t ours[BAR_RECORDS];
  if (!bar_ReadHistogram(path.c_str(), ours)) std::abort();

  std::FILE *fp = std::fopen(path.c_str(), "rb");
  if (fp == nullptr) std::abort();
  std::string text;
  (void)vyn_ReadText(fp, &text);
  std::fclose(fp);
  std::int32_t libc[BAR_RECORDS];
  libc_counts(text, libc);
  for (int k = 0; k < BAR_RECORDS; ++k)
    if (ours[k] != libc[k]) std::abort();

  const std::int32_t max = bar_Largest(ours);
  for (const std::int16_t scale : {INT16_MIN, -1, 0, 1, 2, 4464, INT16_MAX})
    for (int k = 0; k < BAR_RECORDS; ++k) {
      const int q = bar_Height(ours[k], scale, max);
      if (q < 0 || q > BAR_FULL_HEIGHT) std::abort();
    }
  unlink(path.c_str());
  return 0;
}
