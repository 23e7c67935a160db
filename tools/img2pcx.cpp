// img2pcx: converts an IMG file into a 256-colour PCX file for tests and
// demos.  A picture of at most 256 colours keeps them exactly (palette in
// order of first appearance); any other gets the fixed 8 red x 8 green x
// 4 blue palette, each pixel taking the top 3, 3 and 2 bits of its channels.
// Usage: img2pcx in.img out.pcx
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <vector>

#include "vyn_img.h"
#include "vyn_pcx.h"

namespace {

struct FreeDeleter {
  void operator()(void *p) const { std::free(p); }
};

std::uint32_t key(const vyn_IMG_PixelValue &p) {
  return static_cast<std::uint32_t>(p.b[2]) << 16 | p.b[1] << 8 | p.b[0];
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: img2pcx in.img out.pcx\n");
    return 2;
  }
  const vyn_IMG_Owned in(vyn_IMG_FileOpen(argv[1], "rb"));
  if (!in) return 1;
  const std::size_t w = in->isizex;
  const int h = in->iscan_final < in->isizey ? in->iscan_final : in->isizey;
  std::vector<vyn_IMG_PixelValue> line(w);

  // First pass: the colours, until there are too many for an exact palette.
  std::unordered_map<std::uint32_t, int> index;
  for (int y = 0; y < h && index.size() <= 256; ++y) {
    if (vyn_IMG_FileReadNextLine(in.get(), line.data()) != VYN_FILE_ERROR_SUCCESS) return 1;
    for (std::size_t x = 0; x < w && index.size() <= 256; ++x)
      index.emplace(key(line[x]), static_cast<int>(index.size()));
  }
  const bool exact = index.size() <= 256;
  // Allocated with calloc: the PCX record takes it over and frees it.
  std::unique_ptr<vyn_PCX_PaletteValue[], FreeDeleter> palette(
      static_cast<vyn_PCX_PaletteValue *>(std::calloc(256, sizeof(vyn_PCX_PaletteValue))));
  if (!palette) return 1;
  if (exact) {
    for (const auto &[k, i] : index)
      palette[i] = vyn_PCX_PaletteValue{{static_cast<vyn_Byte>(k >> 16),
                                         static_cast<vyn_Byte>(k >> 8), static_cast<vyn_Byte>(k)}};
  } else {
    for (int i = 0; i < 256; ++i)
      palette[i] = vyn_PCX_PaletteValue{{static_cast<vyn_Byte>((i >> 5) * 255 / 7),
                                         static_cast<vyn_Byte>(((i >> 2) & 7) * 255 / 7),
                                         static_cast<vyn_Byte>((i & 3) * 255 / 3)}};
  }

  if (vyn_IMG_FileRewind(in.get()) != VYN_FILE_ERROR_SUCCESS) return 1;
  // A failure leaves the output unclosed.
  vyn_PCX_File *out = vyn_PCX_FileOpen(argv[2], "wb");
  if (out == nullptr) return 1;
  out->isizex = in->isizex;
  out->isizey = static_cast<std::uint16_t>(h);
  out->palette = palette.release();
  out->ipalette_size = 256;
  std::vector<vyn_PCX_PixelValue> indices(w);
  for (int y = 0; y < h; ++y) {
    if (vyn_IMG_FileReadNextLine(in.get(), line.data()) != VYN_FILE_ERROR_SUCCESS) return 1;
    for (std::size_t x = 0; x < w; ++x) {
      const vyn_IMG_PixelValue &p = line[x];
      indices[x] = exact ? static_cast<vyn_PCX_PixelValue>(index[key(p)])
                         : static_cast<vyn_PCX_PixelValue>((p.b[2] & 0xE0) | (p.b[1] >> 3 & 0x1C) |
                                                           p.b[0] >> 6);
    }
    if (vyn_PCX_FileWriteNextLine8(out, indices.data()) != VYN_FILE_ERROR_SUCCESS) return 1;
  }
  return vyn_PCX_FileClose(out) == VYN_FILE_ERROR_SUCCESS ? 0 : 1;
}
