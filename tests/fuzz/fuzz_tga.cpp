// Fuzz target for the TGA module: open the bytes as a file, read every line
// (raw or run-length, either row order), one more past the end, then rewind
// and read again.  The lines read go
// through the writer into a second file, which must read back to the same
// pixels.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_tga.h"

namespace {

using Line = std::vector<vyn_IMG_PixelValue>;

bool same_line(const Line &a, const Line &b, std::size_t width) {
  return std::memcmp(a.data(), b.data(), 3 * width) == 0;
}

// Writes the lines with the module's writer, reads them back and compares.
void round_trip(const std::string &path, std::uint16_t width, const std::vector<Line> &lines) {
  vyn_TGA_File *out = vyn_TGA_FileOpen(path.c_str(), "wb");
  fuzz_Check(out != nullptr, "TGA output created");
  out->isizex = width;
  out->isizey = static_cast<std::uint16_t>(lines.size());
  for (const Line &l : lines) vyn_TGA_FileWriteNextLine(out, l.data());
  fuzz_Check(vyn_TGA_FileClose(out) == VYN_FILE_ERROR_SUCCESS, "TGA output closed");
  vyn_TGA_File *back = vyn_TGA_FileOpen(path.c_str(), "rb");
  fuzz_Check(back != nullptr && back->isizex == width && back->isizey == lines.size(),
             "TGA written header reads back");
  Line got(width + 1u);
  for (const Line &l : lines) {
    fuzz_Check(vyn_TGA_FileReadNextLine(back, got.data()) == VYN_FILE_ERROR_SUCCESS,
               "TGA written line reads back");
    fuzz_Check(same_line(got, l, width), "TGA line round trip");
  }
  vyn_TGA_FileClose(back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("tga") + ".tga";
  static const std::string copy = fuzz_TempStem("tga") + ".copy.tga";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  vyn_TGA_File *f = vyn_TGA_FileOpen(path.c_str(), "rb");
  if (f != nullptr) {
    const std::uint16_t width = f->isizex;
    Line line(width + 1u);
    std::vector<Line> lines;
    for (unsigned y = 0; y <= f->isizey; ++y) {
      if (vyn_TGA_FileReadNextLine(f, line.data()) != VYN_FILE_ERROR_SUCCESS) break;
      if (y < f->isizey && (lines.size() + 1) * width <= kFuzzMaxPixels) lines.push_back(line);
    }
    vyn_TGA_FileRewind(f);
    vyn_TGA_FileReadNextLine(f, line.data());
    vyn_TGA_FileClose(f);
    if (width > 0 && !lines.empty()) round_trip(copy, width, lines);
  }
  unlink(path.c_str());
  unlink(copy.c_str());
  return 0;
}
