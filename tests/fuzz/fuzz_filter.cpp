// Fuzz target for KERNAPP's filter path: the bytes are written as a filter
// file and read as KERNAPP reads it; a kernel that comes out is applied to
// a small picture through vyn_proc_ApplyFilter, the routine KERNAPP runs
// (its table of results for small kernels, else the exact arithmetic), and
// every output line must equal what the plain line kernel gives for the
// same three input lines.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_filt.h"
#include "vyn_img.h"

namespace {

constexpr int kWidth = 7;
constexpr int kHeight = 5;

using Line = std::vector<vyn_IMG_PixelValue>;

// The picture: bytes spread over 0..255 so that every coefficient and sign
// matters.
std::vector<Line> picture() {
  std::vector<Line> rows(kHeight, Line(kWidth));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int b = 0; b < 3; ++b)
        rows[y][x].b[b] = static_cast<vyn_Byte>(((x + 1) * 97 + y * 31 + b * 255 + x * y * 13) & 0xFF);
  return rows;
}

std::string g_in, g_out;

void remove_files() {
  unlink(g_in.c_str());
  unlink(g_out.c_str());
}

// Writes the picture once per process; the files go when the process ends.
void write_picture(const std::vector<Line> &rows) {
  g_in = fuzz_TempStem("filter") + ".in.img";
  g_out = fuzz_TempStem("filter") + ".out.img";
  std::atexit(remove_files);
  vyn_IMG_File *f = vyn_IMG_FileOpen(g_in.c_str(), "wb");
  fuzz_Check(f != nullptr, "filter picture created");
  f->isizex = kWidth;
  f->isizey = kHeight;
  for (const Line &l : rows) vyn_IMG_FileWriteNextLine(f, l.data());
  vyn_IMG_FileClose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("filter") + ".flt";
  static const std::vector<Line> rows = picture();
  static const bool ready = [] {
    fuzz_QuietStdout();
    write_picture(rows);
    return true;
  }();
  (void)ready;
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  vyn_proc_Filter filter{};
  if (vyn_proc_FileReadFilter(path.c_str(), &filter) == VYN_FILE_ERROR_SUCCESS) {
    vyn_IMG_File *in = vyn_IMG_FileOpen(g_in.c_str(), "rb");
    vyn_IMG_File *out = vyn_IMG_FileOpen(g_out.c_str(), "wb");
    fuzz_Check(in != nullptr && out != nullptr, "filter files opened");
    out->isizex = kWidth;
    out->isizey = kHeight;
    fuzz_Check(vyn_proc_ApplyFilter(in, out, &filter) == VYN_FILE_ERROR_SUCCESS, "filter applied");
    vyn_IMG_FileClose(in);
    vyn_IMG_FileClose(out);
    vyn_IMG_File *back = vyn_IMG_FileOpen(g_out.c_str(), "rb");
    fuzz_Check(back != nullptr, "filtered picture opened");
    Line got(kWidth), want(kWidth);
    for (int y = 0; y < kHeight; ++y) {
      fuzz_Check(vyn_IMG_FileReadNextLine(back, got.data()) == VYN_FILE_ERROR_SUCCESS,
                 "filtered line read");
      if (y == 0 || y == kHeight - 1)
        want = rows[y];
      else
        vyn_filt_ConvolveLine(rows[y - 1].data(), rows[y].data(), rows[y + 1].data(), want.data(),
                              kWidth, filter);
      fuzz_Check(std::memcmp(got.data(), want.data(), sizeof(vyn_IMG_PixelValue) * kWidth) == 0,
                 "filtered line equals the plain kernel");
    }
    vyn_IMG_FileClose(back);
  }
  unlink(path.c_str());
  return 0;
}
