// The palette module's test fixture and the plain references its tests
// compare with: a built palette over a picture written to a fresh folder,
// the plain nearest-colour search, the noise generator and the index
// formulas written out.
#ifndef VYN_PAL_FIXTURE_H
#define VYN_PAL_FIXTURE_H

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"
#include "vyn_img.h"
#include "vyn_pal.h"

namespace paltest {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using vyntest::Picture;
using vyntest::Px;
using vyntest::TempDir;

class Pal : public testing::Test {
 protected:
  void SetUp() override { vyn_pal_Reset(); }
  void TearDown() override {
    vyn_IMG_FileClose(img_);
    vyn_pal_Reset();
  }

  // Writes pic, opens it and builds the palette; the console output of the
  // build goes to *out when given.
  vyn_file_Error Build(const Picture &pic, vyn_pal_Method method,
                       vyn_pal_Dither dither = VYN_PAL_DITHER_NONE, int noise = 0,
                       const char *name = nullptr, int limit = 65535, std::string *out = nullptr) {
    vyn_IMG_FileClose(img_);
    vyntest::WriteImg(dir_.file("in.img"), pic);
    CaptureStdout();
    img_ = vyn_IMG_FileOpen(dir_.file("in.img").c_str(), "rb");
    GetCapturedStdout();
    EXPECT_NE(img_, nullptr);
    palette_.assign(256, vyn_pal_PaletteValue{0, 0, 0});
    CaptureStdout();
    const vyn_file_Error err =
        vyn_pal_BuildPalette(img_, noise, dither, method, palette_.data(), name, limit);
    const std::string text = GetCapturedStdout();
    if (out) *out = text;
    return err;
  }

  // Every pixel's index through the callback, in raster order.
  std::vector<int> Map(const Picture &pic, bool fs, std::string *out = nullptr) {
    std::vector<int> idx;
    CaptureStdout();
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x)
        idx.push_back(fs ? vyn_pal_GetPixelFS(x, y) : vyn_pal_GetPixel(x, y));
    const std::string text = GetCapturedStdout();
    if (out) *out = text;
    return idx;
  }

  static Px P6(int a, int b, int c) {  // a pixel in the middle of a 6-bit cell
    return Px{static_cast<std::uint8_t>(a * 4 + 1), static_cast<std::uint8_t>(b * 4 + 2),
              static_cast<std::uint8_t>(c * 4 + 3)};
  }

  std::array<int, 3> Entry(int k) const {
    return {palette_[k].c0, palette_[k].c1, palette_[k].c2};
  }

  TempDir dir_;
  vyn_IMG_File *img_ = nullptr;
  std::vector<vyn_pal_PaletteValue> palette_;
};


// Picture from a list of (pixel, how many times), one row.
inline Picture Row(const std::vector<std::pair<Px, int>> &runs) {
  Picture p;
  for (const auto &[px, n] : runs)
    for (int i = 0; i < n; ++i) p.pixels.push_back(px);
  p.width = static_cast<int>(p.pixels.size());
  p.height = 1;
  return p;
}

inline int Clamp(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The plain nearest-colour search over a copy of the module's 6-bit palette.
struct PlainSearch {
  std::int32_t p6[256][3];
  PlainSearch() {
    for (int k = 0; k < 256; ++k) vyn_pal_GetPal6(k, p6[k]);
  }
  int operator()(int a, int b, int c) const {
    int best = -1, best_d = 0;
    for (int k = 0; k < 256; ++k) {
      const std::int32_t *p = p6[k];
      const int d = (a - p[0]) * (a - p[0]) + (b - p[1]) * (b - p[1]) + (c - p[2]) * (c - p[2]);
      if (best < 0 || d < best_d) best = k, best_d = d;
    }
    return best;
  }
};

// The index of 6-bit colour (a, b, c) under method: the fixed tables by
// formula, every other palette by the plain search.
inline int RefIndex(vyn_pal_Method method, const PlainSearch &plain, int a, int b, int c) {
  switch (method) {
    case VYN_PAL_FIXED_GRAY: return (77 * a + 150 * b + 29 * c) / 64;
    case VYN_PAL_FIXED_884: return 32 * (a >> 3) + 4 * (b >> 3) + (c >> 4);
    case VYN_PAL_FIXED_676: return (a * 6 / 64) * 42 + (b * 7 / 64) * 6 + (c * 6 / 64);
    default: return plain(a, b, c);
  }
}

// The noise generator written out, and its noise on the three bytes of v:
// byte + r1 mod n - r2 mod n, clamped, the added draw first.
struct RefNoise {
  std::uint32_t state = 1965;
  int Draw() {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
  }
  void Add(int noise, int *v) {
    for (int i = 0; i < 3; ++i) {
      const int r1 = Draw();
      const int r2 = Draw();
      v[i] = Clamp(v[i] + r1 % noise - r2 % noise);
    }
  }
};

}  // namespace paltest

#endif
