// Pixel mapping: the pixel callbacks against slow references (noise,
// ordered and Floyd-Steinberg dithering) and the noise generator.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "pal_fixture.h"
#include "testsupport.h"
#include "vyn_img.h"
#include "vyn_pal.h"

using namespace paltest;
using vyntest::RandomPicture;

// ---- mapping -------------------------------------------------------------------

TEST_F(Pal, OrderedDitherOffsets) {
  // 8x8x4: byte 2 has 4 levels of 16 six-bit steps, so index & 3 shows
  // (value + offset) >> 6 for byte 2 alone.
  const struct {
    int x, y, value, expect_byte2;
  } cases[] = {
      {0, 1, 62, 64},   // +2
      {3, 0, 48, 64},   // +16
      {2, 2, 70, 58},   // -12
      {3, 0, 250, 255}, // clamped
      {0, 0, 5, 0},     // -14, clamped at 0
  };
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    const std::uint8_t v = static_cast<std::uint8_t>(tc.value);
    const Picture pic = Row({{Px{0, 0, v}, 1}});
    ASSERT_EQ(Build(pic, VYN_PAL_FIXED_884, VYN_PAL_DITHER_ORDERED), VYN_FILE_ERROR_SUCCESS);
    CaptureStdout();
    const int idx = vyn_pal_GetPixel(tc.x, tc.y);  // the position only places the offset
    GetCapturedStdout();
    EXPECT_EQ(idx & 3, (tc.expect_byte2 >> 2) >> 4) << tc.x << "," << tc.y;
  }
}

TEST_F(Pal, GetPixelMatchesReference) {
  // Noise and ordered dithering on the 6x7x6 palette and on a popularity
  // palette, against a per-pixel reference.
  const Picture pic = RandomPicture(13, 7, 5);
  const struct {
    vyn_pal_Method method;
    vyn_pal_Dither dither;
    int noise;
  } cases[] = {
      {VYN_PAL_FIXED_676, VYN_PAL_DITHER_NONE, 0},     {VYN_PAL_FIXED_676, VYN_PAL_DITHER_NONE, 9},
      {VYN_PAL_FIXED_676, VYN_PAL_DITHER_ORDERED, 0},  {VYN_PAL_FIXED_676, VYN_PAL_DITHER_ORDERED, 30},
      {VYN_PAL_POPULARITY, VYN_PAL_DITHER_ORDERED, 7}, {VYN_PAL_FIXED_GRAY, VYN_PAL_DITHER_NONE, 1},
  };
  const int order[4][4] = {{-7, 1, -5, 3}, {5, -3, 7, -1}, {-4, 4, -6, 2}, {8, 0, 6, -2}};
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    ASSERT_EQ(Build(pic, tc.method, tc.dither, tc.noise), VYN_FILE_ERROR_SUCCESS);
    const PlainSearch plain;
    RefNoise noise;
    std::vector<int> expect;
    for (int y = 0; y < pic.height; ++y)
      for (int x = 0; x < pic.width; ++x) {
        const Px p = pic.at(x, y);
        int v[3] = {p.b0, p.b1, p.b2};
        if (tc.noise > 0) noise.Add(tc.noise, v);
        if (tc.dither == VYN_PAL_DITHER_ORDERED)
          for (int &q : v) q = Clamp(q + 2 * order[x % 4][y % 4]);
        expect.push_back(RefIndex(tc.method, plain, v[0] >> 2, v[1] >> 2, v[2] >> 2));
      }
    vyn_pal_SeedNoise(1965);
    EXPECT_EQ(Map(pic, false), expect) << int(tc.method) << " " << int(tc.dither) << " " << tc.noise;
    // Six draws per pixel with noise on: the generators stay in step.
    EXPECT_EQ(vyn_pal_NoiseDraw(), noise.Draw());
  }
}

// Serpentine Floyd-Steinberg written out on whole-picture arrays.
std::vector<int> ReferenceFS(const Picture &pic, int noise,
                             const std::function<int(int, int, int)> &index_of,
                             const std::function<std::array<int, 3>(int)> &pal8) {
  const int w = pic.width, h = pic.height;
  std::vector<std::array<int, 3>> v(static_cast<std::size_t>(w) * h);
  RefNoise draws;
  for (int i = 0; i < w * h; ++i) {
    const Px p = pic.pixels[i];
    v[i] = {p.b0, p.b1, p.b2};
    if (noise > 0) draws.Add(noise, v[i].data());
  }
  std::vector<int> out(v.size());
  auto at = [&](int x, int y) -> std::array<int, 3> & { return v[static_cast<std::size_t>(y) * w + x]; };
  auto plain = [&](int x, int y) {
    const std::array<int, 3> &q = at(x, y);
    out[static_cast<std::size_t>(y) * w + x] = index_of(Clamp(q[0]) >> 2, Clamp(q[1]) >> 2, Clamp(q[2]) >> 2);
  };
  for (int y = 0; y < h; ++y) {
    if (y == h - 1) {
      for (int x = 0; x < w; ++x) plain(x, y);
      continue;
    }
    const int dir = y % 2 == 0 ? 1 : -1;
    for (int i = 1; i <= w - 2; ++i) {
      const int x = dir > 0 ? i : w - 1 - i;
      const std::array<int, 3> q = {Clamp(at(x, y)[0]), Clamp(at(x, y)[1]), Clamp(at(x, y)[2])};
      const int idx = index_of(q[0] >> 2, q[1] >> 2, q[2] >> 2);
      out[static_cast<std::size_t>(y) * w + x] = idx;
      for (int k = 0; k < 3; ++k) {
        const int e = q[k] - pal8(idx)[k];
        at(x + dir, y)[k] += 7 * e / 16;
        at(x, y + 1)[k] += 5 * e / 16;
        at(x + dir, y + 1)[k] += e / 16;
        at(x - dir, y + 1)[k] += 3 * e / 16;
      }
    }
    plain(0, y);
    if (w > 1) plain(w - 1, y);
  }
  return out;
}

TEST_F(Pal, FloydSteinbergMatchesReference) {
  const struct {
    int w, h, noise;
    vyn_pal_Method method;
  } cases[] = {
      {1, 1, 0, VYN_PAL_FIXED_884},  {1, 6, 0, VYN_PAL_FIXED_884},  {2, 5, 0, VYN_PAL_FIXED_884},
      {9, 1, 0, VYN_PAL_FIXED_884},  {11, 8, 0, VYN_PAL_FIXED_884}, {11, 8, 25, VYN_PAL_FIXED_884},
      {17, 9, 0, VYN_PAL_POPULARITY}, {16, 6, 3, VYN_PAL_MEDIAN_CUT}, {7, 5, 0, VYN_PAL_FIXED_GRAY},
      {12, 4, 0, VYN_PAL_FIXED_676},
  };
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    const Picture pic = RandomPicture(tc.w, tc.h, 11u * tc.w + tc.h);
    ASSERT_EQ(Build(pic, tc.method, VYN_PAL_DITHER_FS, tc.noise), VYN_FILE_ERROR_SUCCESS);
    const PlainSearch plain;
    auto index_of = [&](int a, int b, int c) { return RefIndex(tc.method, plain, a, b, c); };
    auto pal8 = [&](int k) { return Entry(k); };
    const std::vector<int> expect = ReferenceFS(pic, tc.noise, index_of, pal8);
    vyn_pal_SeedNoise(1965);
    std::string out;
    const std::vector<int> got = Map(pic, true, &out);
    EXPECT_EQ(got, expect) << tc.w << "x" << tc.h << " noise " << tc.noise;
    EXPECT_EQ(out.rfind("        dithering line    0  colors ", 0), 0u) << out;
  }
}

TEST_F(Pal, FloydSteinbergErrorShares) {
  // Gray palette, 4 x 2, one pixel (83, 0, 0) at (1, 0): a = 20, index 24,
  // error 83 - 24 = 59 on byte 0, shares 7*59/16 = 25 ahead, 5*59/16 = 18,
  // 59/16 = 3 and 3*59/16 = 11 on the next row.
  const Picture pic = vyntest::MakePicture(4, 2, [](int x, int y) {
    return (x == 1 && y == 0) ? Px{83, 0, 0} : Px{0, 0, 0};
  });
  ASSERT_EQ(Build(pic, VYN_PAL_FIXED_GRAY, VYN_PAL_DITHER_FS), VYN_FILE_ERROR_SUCCESS);
  const std::vector<int> got = Map(pic, true);
  EXPECT_EQ(got[1], 24);
  EXPECT_EQ(got[2], (77 * (25 >> 2)) / 64);
  // Row 1 is the last row (no diffusion); x = 0 got only the share 11: a = 2.
  EXPECT_EQ(got[4], (77 * (11 >> 2)) / 64);
}

TEST_F(Pal, LineFreedAfterLastPixel) {
  const Picture pic = RandomPicture(3, 2, 9);
  ASSERT_EQ(Build(pic, VYN_PAL_FIXED_884), VYN_FILE_ERROR_SUCCESS);
  Map(pic, false);
  // One call too many reads past the picture: a message, no stale memory.
  CaptureStdout();
  vyn_pal_GetPixel(0, 2);
  const std::string out = GetCapturedStdout();
  EXPECT_NE(out.find("Entire file already read"), std::string::npos) << out;
}

TEST_F(Pal, RowMappingIsThePixelCallbackRowByRow) {
  // Each method with and without noise and ordered dithering: a row at a
  // time gives the indices, console lines and noise draws of the pixel
  // callback, and frees the line buffer after the last pixel alike.
  const Picture pic = RandomPicture(37, 21, 4);
  const struct {
    vyn_pal_Method method;
    vyn_pal_Dither dither;
    int noise;
  } cases[] = {{VYN_PAL_POPULARITY, VYN_PAL_DITHER_NONE, 0},
               {VYN_PAL_MEDIAN_CUT, VYN_PAL_DITHER_NONE, 0},
               {VYN_PAL_POPULARITY, VYN_PAL_DITHER_NONE, 6},
               {VYN_PAL_MEDIAN_CUT, VYN_PAL_DITHER_ORDERED, 0},
               {VYN_PAL_FIXED_GRAY, VYN_PAL_DITHER_NONE, 0},
               {VYN_PAL_FIXED_884, VYN_PAL_DITHER_ORDERED, 3},
               {VYN_PAL_FIXED_676, VYN_PAL_DITHER_NONE, 0}};
  for (const auto &c : cases) {
    vyn_pal_Reset();
    ASSERT_EQ(Build(pic, c.method, c.dither, c.noise), VYN_FILE_ERROR_SUCCESS);
    std::string want_text;
    const std::vector<int> want = Map(pic, false, &want_text);
    const int draw_after = vyn_pal_NoiseDraw();

    vyn_pal_Reset();
    ASSERT_EQ(Build(pic, c.method, c.dither, c.noise), VYN_FILE_ERROR_SUCCESS);
    std::vector<int> got;
    std::vector<vyn_Byte> row(static_cast<std::size_t>(pic.width));
    CaptureStdout();
    for (int y = 0; y < pic.height; ++y) {
      vyn_pal_GetPixelRow(y, row.data());
      got.insert(got.end(), row.begin(), row.end());
    }
    const int got_draw_after = vyn_pal_NoiseDraw();
    vyn_pal_GetPixel(0, pic.height);  // past the picture: the line buffer was let go
    const std::string got_text = GetCapturedStdout();
    EXPECT_EQ(got, want) << c.method << " " << c.dither << " " << c.noise;
    EXPECT_EQ(got_text.substr(0, want_text.size()), want_text);
    EXPECT_NE(got_text.find("Entire file already read", want_text.size()), std::string::npos);
    EXPECT_EQ(got_draw_after, draw_after);
  }
}

// ---- noise -----------------------------------------------------------------------

TEST_F(Pal, NoiseGenerator) {
  // The state starts at 1: the classic first draws.
  EXPECT_EQ(vyn_pal_NoiseDraw(), 16838);
  EXPECT_EQ(vyn_pal_NoiseDraw(), 5758);
  EXPECT_EQ(vyn_pal_NoiseDraw(), 10113);
  vyn_pal_SeedNoise(1965);
  RefNoise ref;
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(vyn_pal_NoiseDraw(), ref.Draw());
}

TEST_F(Pal, EveryIdLaneSetBuildsAndMapsAlike) {
  // Widths around the four-pixel blocks and the 16-byte loads; pictures of
  // many colours, and of few colours with busy low bits (so counts add up
  // and the >> 2 matters).  Every set gives the plain code's palette,
  // indices and console lines, and the rows map as the pixel callback does.
  const int best = vyn_pal_BestIdLanes();
  const int before = vyn_pal_SetIdLanes(VYN_PAL_LANES_PLAIN);
  for (int w = 1; w <= 23; ++w) {
    for (int kind = 0; kind < 2; ++kind) {
      Picture pic = RandomPicture(w, 5, static_cast<unsigned>(w * 7 + kind));
      if (kind == 1)
        for (Px &px : pic.pixels)
          for (int b = 0; b < 3; ++b) px[b] = static_cast<std::uint8_t>(px[b] & 0xC3);
      for (vyn_pal_Method method : {VYN_PAL_POPULARITY, VYN_PAL_MEDIAN_CUT}) {
        std::vector<int> want_rows;
        std::vector<vyn_pal_PaletteValue> want_palette;
        std::string want_text;
        for (int lanes = VYN_PAL_LANES_PLAIN; lanes <= best; ++lanes) {
          SCOPED_TRACE(testing::Message() << "width " << w << " kind " << kind << " method "
                                          << method << " lanes " << lanes);
          vyn_pal_SetIdLanes(lanes);
          vyn_pal_Reset();
          std::string text;
          ASSERT_EQ(Build(pic, method, VYN_PAL_DITHER_NONE, 0, nullptr, 65535, &text),
                    VYN_FILE_ERROR_SUCCESS);
          std::vector<int> rows;
          std::vector<vyn_Byte> row(static_cast<std::size_t>(w));
          CaptureStdout();
          for (int y = 0; y < pic.height; ++y) {
            vyn_pal_GetPixelRow(y, row.data());
            rows.insert(rows.end(), row.begin(), row.end());
          }
          GetCapturedStdout();
          vyn_pal_Reset();
          ASSERT_EQ(Build(pic, method), VYN_FILE_ERROR_SUCCESS);
          EXPECT_EQ(rows, Map(pic, false));
          if (lanes == VYN_PAL_LANES_PLAIN) {
            want_rows = rows;
            want_palette = palette_;
            want_text = text;
            continue;
          }
          EXPECT_EQ(rows, want_rows);
          EXPECT_EQ(text, want_text);
          for (int k = 0; k < 256; ++k) {
            EXPECT_EQ(palette_[k].c0, want_palette[k].c0) << k;
            EXPECT_EQ(palette_[k].c1, want_palette[k].c1) << k;
            EXPECT_EQ(palette_[k].c2, want_palette[k].c2) << k;
          }
        }
      }
    }
  }
  vyn_pal_SetIdLanes(before);
}
