// Fuzz target for the palette text-file reader.  The bytes are read as a
// palette file; the parse must agree with the C library's fscanf reading of
// the same text, and the palette read must then serve a whole mapping pass
// (nearest colours and Floyd-Steinberg diffusion against any values).  The
// target's files are removed as it goes and when it ends.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_img.h"
#include "vyn_pal.h"
#include "vyn_util.h"

namespace {

std::string g_picture;

void remove_picture() { unlink(g_picture.c_str()); }

// A small picture with every kind of pixel the mapping meets, written once
// per process and removed when the process ends.
void write_picture(const std::string &path) {
  g_picture = path;
  std::atexit(remove_picture);
  vyn_IMG_File *out = vyn_IMG_FileOpen(path.c_str(), "wb");
  if (out == nullptr) std::abort();
  out->isizex = 5;
  out->isizey = 3;
  const vyn_IMG_PixelValue rows[3][5] = {
      {{{0, 0, 0}}, {{255, 255, 255}}, {{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}},
      {{{12, 200, 99}}, {{128, 128, 128}}, {{1, 2, 3}}, {{250, 5, 130}}, {{77, 77, 200}}},
      {{{255, 255, 0}}, {{3, 3, 3}}, {{90, 180, 45}}, {{200, 10, 10}}, {{0, 128, 255}}}};
  for (const auto &row : rows) vyn_IMG_FileWriteNextLine(out, row);
  vyn_IMG_FileClose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string stem = fuzz_TempStem("palette");
  static const std::string pal_path = stem + ".txt";
  static const std::string img_path = stem + ".img";
  static bool ready = [] {
    fuzz_QuietStdout();
    write_picture(img_path);
    return true;
  }();
  (void)ready;

  if (!fuzz_WriteBytes(pal_path, data, size)) return 0;

  std::vector<vyn_pal_PaletteValue> ours(256, vyn_pal_PaletteValue{0, 0, 0});
  if (vyn_pal_ReadPalette(pal_path.c_str(), ours.data(), 256) != VYN_FILE_ERROR_SUCCESS)
    std::abort();

  // The same text through fscanf.
  std::FILE *fp = std::fopen(pal_path.c_str(), "rb");
  std::string text;
  (void)vyn_ReadText(fp, &text);
  std::fclose(fp);
  std::vector<vyn_pal_PaletteValue> libc(256, vyn_pal_PaletteValue{0, 0, 0});
  if (!text.empty()) {
    std::FILE *mem = fmemopen(text.data(), text.size(), "r");
    if (mem != nullptr) {
      for (auto &e : libc) {
        const int got = std::fscanf(mem, "%3d %3d %3d", &e.c0, &e.c1, &e.c2);
        (void)got;
      }
      std::fclose(mem);
      if (std::memcmp(ours.data(), libc.data(), 256 * sizeof(vyn_pal_PaletteValue)) != 0)
        std::abort();
    }
  }

  // Map the picture with the palette read, Floyd-Steinberg with noise.
  vyn_pal_Reset();
  vyn_pal_SeedNoise(1965);
  vyn_IMG_File *img = vyn_IMG_FileOpen(img_path.c_str(), "rb");
  std::vector<vyn_pal_PaletteValue> palette(256, vyn_pal_PaletteValue{0, 0, 0});
  if (vyn_pal_BuildPalette(img, 5, VYN_PAL_DITHER_FS, VYN_PAL_FROM_FILE, palette.data(),
                           pal_path.c_str()) == VYN_FILE_ERROR_SUCCESS) {
    for (int y = 0; y < img->isizey; ++y)
      for (int x = 0; x < img->isizex; ++x) {
        const int idx = vyn_pal_GetPixelFS(x, y);
        if (idx < 0 || idx > 255) std::abort();
      }
  }
  vyn_IMG_FileClose(img);
  unlink(pal_path.c_str());
  return 0;
}
