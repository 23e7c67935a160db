// Fuzz target for the geometry routines, which read IMG files in order and
// by line number: the first 8 bytes choose the routine and its parameters,
// the rest is the input file.  Pictures larger than 64 x 64 (by their
// header) are skipped to keep each run short; the line count is not limited.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_util.h"
#include "vyn_geom.h"

namespace {

constexpr std::size_t kParams = 8;
constexpr int kMaxSide = 64;

vyn_Boolean flag(std::uint8_t b, int bit) { return (b >> bit) & 1 ? TRUE : FALSE; }

// A parameter byte as a small signed coordinate.
std::int32_t coord(std::uint8_t b) { return static_cast<std::int8_t>(b); }

void run(const std::uint8_t *p, vyn_IMG_File *in, vyn_IMG_File *out) {
  switch (p[0] % 8) {
    case 0:
      vyn_proc_FlipHorizontal(in, out);
      break;
    case 1:
      vyn_proc_FlipVertical(in, out);
      break;
    case 2:
      vyn_proc_HalveSize(in, out, flag(p[1], 0), flag(p[1], 1));
      break;
    case 3:
      vyn_proc_DoubleSize(in, out, flag(p[1], 0), flag(p[1], 1));
      break;
    case 4:
      vyn_proc_Translate(in, out, coord(p[2]), coord(p[3]), flag(p[1], 0));
      break;
    case 5:
      vyn_proc_Crop(in, out, coord(p[2]), coord(p[3]), coord(p[4]), coord(p[5]));
      break;
    case 6:
      // Destination ending corners stay small; negative ones are refused.
      vyn_proc_Resample(in, out, coord(p[2]), coord(p[3]), coord(p[4]), coord(p[5]),
                        coord(p[6]) / 4, coord(p[7]) / 4, (p[6] & 0x3F) - 2, (p[7] & 0x3F) - 2,
                        flag(p[1], 0));
      break;
    default:
      vyn_proc_Rotate(in, out, static_cast<float>(coord(p[2]) * 7.5 + coord(p[3]) / 16.0),
                      flag(p[1], 0), flag(p[1], 1), coord(p[4]) * 20, coord(p[5]) * 20);
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string stem = fuzz_TempStem("geom");
  static const std::string in_path = stem + ".in.img", out_path = stem + ".out.img";
  fuzz_QuietStdout();
  if (size < kParams || !fuzz_WriteBytes(in_path, data + kParams, size - kParams)) return 0;

  vyn_IMG_File *in = vyn_IMG_FileOpen(in_path.c_str(), "rb");
  if (in != nullptr && in->isizex <= kMaxSide && in->isizey <= kMaxSide) {
    vyn_IMG_File *out = vyn_IMG_FileOpen(out_path.c_str(), "wb");
    if (out != nullptr) {
      out->isizex = in->isizex;
      out->isizey = in->isizey;
      run(data, in, out);
      vyn_IMG_FileClose(out);
    }
  }
  vyn_IMG_FileClose(in);
  unlink(in_path.c_str());
  unlink(out_path.c_str());
  return 0;
}
