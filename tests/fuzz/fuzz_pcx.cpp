// Fuzz target for the PCX module.  Unless bit 1 of the last byte is set, the
// bytes are the header and the line data and the target appends a palette
// block, so that mutations reach the line decoder instead of failing the
// palette check (the block must be the file's last 769 bytes); with it set
// the bytes are the whole file.  Bit 0 of the last byte turns the display
// mode's palette shift on.  The target opens the file, reads every line as
// indices, rewinds and reads them again expanded through the palette, then
// reads once past the last line.  The indices read go through the writer
// into a second file, which must read back to the same indices.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_pcx.h"

namespace {

using Line = std::vector<vyn_PCX_PixelValue>;

// The palette block the target appends: the mark, then entry i = (i, 2i, 255 - i).
std::vector<std::uint8_t> palette_block() {
  std::vector<std::uint8_t> b = {0x0C};
  for (int i = 0; i < 256; ++i) {
    b.push_back(static_cast<std::uint8_t>(i));
    b.push_back(static_cast<std::uint8_t>(2 * i));
    b.push_back(static_cast<std::uint8_t>(255 - i));
  }
  return b;
}

// Writes the lines with the module's writer, reads them back and compares.
void round_trip(const std::string &path, std::uint16_t width, const std::vector<Line> &lines) {
  vyn_PCX_File *out = vyn_PCX_FileOpen(path.c_str(), "wb");
  fuzz_Check(out != nullptr, "PCX output created");
  out->isizex = width;
  out->isizey = static_cast<std::uint16_t>(lines.size());
  for (const Line &l : lines) vyn_PCX_FileWriteNextLine8(out, l.data());
  fuzz_Check(vyn_PCX_FileClose(out) == VYN_FILE_ERROR_SUCCESS, "PCX output closed");
  vyn_PCX_File *back = vyn_PCX_FileOpen(path.c_str(), "rb");
  fuzz_Check(back != nullptr && back->isizex == width && back->isizey == lines.size(),
             "PCX written header reads back");
  Line got(width + 1u);
  for (const Line &l : lines) {
    fuzz_Check(vyn_PCX_FileReadNextLine8(back, got.data()) == VYN_FILE_ERROR_SUCCESS,
               "PCX written line reads back");
    fuzz_Check(std::memcmp(got.data(), l.data(), width) == 0, "PCX line round trip");
  }
  vyn_PCX_FileClose(back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("pcx") + ".pcx";
  static const std::string copy = fuzz_TempStem("pcx") + ".copy.pcx";
  static const std::vector<std::uint8_t> block = palette_block();
  fuzz_QuietStdout();
  const std::uint8_t last = size > 0 ? data[size - 1] : 0;
  std::vector<std::uint8_t> file(data, data + size);
  if ((last & 2) == 0) file.insert(file.end(), block.begin(), block.end());
  if (!fuzz_WriteBytes(path, file.data(), file.size())) return 0;

  PCXdisplaymode = (last & 1) ? 1 : 0;
  vyn_PCX_File *f = vyn_PCX_FileOpen(path.c_str(), "rb");
  PCXdisplaymode = 0;
  if (f != nullptr) {
    const std::uint16_t width = f->isizex;
    Line index(width + 1u);
    std::vector<vyn_IMG_PixelValue> pixels(width + 1u);
    std::vector<Line> lines;
    for (unsigned y = 0; y < f->isizey; ++y) {
      if (vyn_PCX_FileReadNextLine8(f, index.data()) != VYN_FILE_ERROR_SUCCESS) break;
      if ((lines.size() + 1) * width <= kFuzzMaxPixels) lines.push_back(index);
    }
    vyn_PCX_FileReadNextLine8(f, index.data());
    vyn_PCX_FileRewind(f);
    f->inext_line = 0;
    for (unsigned y = 0; y < f->isizey; ++y) {
      if (vyn_PCX_FileReadNextLine(f, pixels.data()) != VYN_FILE_ERROR_SUCCESS) break;
      // Each pixel is its index's palette entry, bytes reversed.
      if (y < lines.size() && f->palette != nullptr)
        for (std::size_t x = 0; x < width; ++x) {
          const vyn_PCX_PaletteValue &e = f->palette[lines[y][x]];
          fuzz_Check(pixels[x].b[0] == e.b[2] && pixels[x].b[1] == e.b[1] && pixels[x].b[2] == e.b[0],
                     "PCX pixel through the palette");
        }
    }
    vyn_PCX_FileReadNextLine(f, pixels.data());
    vyn_PCX_FileClose(f);
    if (width > 0 && !lines.empty()) round_trip(copy, width, lines);
  }
  unlink(path.c_str());
  unlink(copy.c_str());
  return 0;
}
