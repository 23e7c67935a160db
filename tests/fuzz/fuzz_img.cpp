// Fuzz target for the IMG module: open the bytes as a file with a block
// buffer whose size the last byte picks (so headers, packets and lines
// straddle the refills), read every stored line in order, then read lines
// by number (which builds the line index).  The lines read go through the
// writer into a second file, which must read back to the same pixels.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_img.h"
#include "vyn_img_internal.h"

namespace {

using Line = std::vector<vyn_IMG_PixelValue>;

bool same_line(const Line &a, const Line &b, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x)
    for (int k = 0; k < 3; ++k)
      if (a[x].b[k] != b[x].b[k]) return false;
  return true;
}

// Writes the lines with the module's writer, reads them back and compares.
void round_trip(const std::string &path, std::uint16_t width, const std::vector<Line> &lines) {
  vyn_IMG_File *out = vyn_IMG_FileOpen(path.c_str(), "wb");
  fuzz_Check(out != nullptr, "IMG output created");
  out->isizex = width;
  out->isizey = static_cast<std::uint16_t>(lines.size());
  for (const Line &l : lines) vyn_IMG_FileWriteNextLine(out, l.data());
  vyn_IMG_FileClose(out);
  vyn_IMG_File *back = vyn_IMG_FileOpen(path.c_str(), "rb");
  fuzz_Check(back != nullptr && back->isizex == width && back->iscan_final == lines.size(),
             "IMG written header reads back");
  Line got(width + 1u);
  for (const Line &l : lines) {
    fuzz_Check(vyn_IMG_FileReadNextLine(back, got.data()) == VYN_FILE_ERROR_SUCCESS,
               "IMG written line reads back");
    fuzz_Check(same_line(got, l, width), "IMG line round trip");
  }
  vyn_IMG_FileClose(back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("img") + ".img";
  static const std::string copy = fuzz_TempStem("img") + ".copy.img";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  static const std::size_t kBlocks[] = {16, 17, 23, 64, 257, 4099, std::size_t{1} << 18};
  const std::size_t saved = vyn_img_block_bytes;
  vyn_img_block_bytes = kBlocks[(size > 0 ? data[size - 1] : 0) % 7];
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  if (f != nullptr) {
    const std::uint16_t width = f->isizex;
    Line line(width + 1u);
    std::vector<Line> lines;
    std::size_t pixels = 0;
    for (unsigned y = 0; y < f->iscan_final; ++y) {
      if (vyn_IMG_FileReadNextLine(f, line.data()) != VYN_FILE_ERROR_SUCCESS) break;
      pixels += width;
      if (pixels <= kFuzzMaxPixels) lines.push_back(line);
    }
    vyn_IMG_FileReadNextLine(f, line.data());
    const int probes[] = {0, static_cast<int>(f->iscan_final) / 2, f->iscan_final - 1, -1,
                          static_cast<int>(f->isizey)};
    for (int iline : probes) vyn_IMG_FileReadLine(f, line.data(), iline);
    // A line read by number is the line read in order.
    if (!lines.empty() && vyn_IMG_FileReadLine(f, line.data(), 0) == VYN_FILE_ERROR_SUCCESS)
      fuzz_Check(same_line(line, lines[0], width), "IMG line 0 by number");
    vyn_IMG_FileRewind(f);
    vyn_IMG_FileReadNextLine(f, line.data());
    vyn_IMG_FileClose(f);
    if (width > 0 && !lines.empty()) round_trip(copy, width, lines);
  }
  vyn_img_block_bytes = saved;
  unlink(path.c_str());
  unlink(copy.c_str());
  return 0;
}
