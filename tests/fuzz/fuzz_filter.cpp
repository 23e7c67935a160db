// Fuzz target for the filter-file reader: write the bytes as a filter file,
// read it as KERNAPP does, and when a kernel comes out, apply it to a small
// fixed neighbourhood so every coefficient and divisor meets the arithmetic.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_filt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("filter") + ".flt";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  vyn_proc_Filter filter{};
  if (vyn_proc_FileReadFilter(path.c_str(), &filter) == VYN_FILE_ERROR_SUCCESS) {
    constexpr std::size_t kWidth = 5;
    vyn_IMG_PixelValue lines[3][kWidth], out[kWidth];
    for (std::size_t y = 0; y < 3; ++y)
      for (std::size_t x = 0; x < kWidth; ++x)
        for (int b = 0; b < 3; ++b)
          lines[y][x].b[b] = static_cast<vyn_Byte>(((x + 1) * 97 + y * 31 + b * 255) & 0xFF);
    vyn_filt_ConvolveLine(lines[0], lines[1], lines[2], out, kWidth, filter);
  }
  unlink(path.c_str());
  return 0;
}
