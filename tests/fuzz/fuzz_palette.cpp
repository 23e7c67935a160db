// Fuzz target for the palette module.  Every input serves twice:
//   - the bytes are a palette text file; the parse must agree with the C
//     library's fscanf reading of the same text, and the palette read must
//     then serve a whole mapping pass (nearest colours and Floyd-Steinberg
//     diffusion against any values) over a small fixed picture;
//   - the bytes, cycled, fill a picture of their own, whose size, method,
//     dithering, noise and kernel set of the colour ids the last four bytes
//     give (see Params).  Its palette is built by popularity or median cut
//     and the picture mapped.  The palette must be the 6-bit one scaled, its
//     first eight entries the cube's corners; popularity's other entries the
//     picture's most frequent colours by count (counted here), median cut's
//     within the picture's colours (or an empty box's gray); without
//     dithering or noise every pixel must map to its nearest entry (searched
//     here), whichever kernel set counted and mapped it.
// The target's files are removed as it goes and when it ends.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_img.h"
#include "vyn_img_internal.h"
#include "vyn_pal.h"
#include "vyn_util.h"

namespace {

std::string g_picture, g_own;

void remove_pictures() {
  unlink(g_picture.c_str());
  unlink(g_own.c_str());
}

// A small picture with every kind of pixel the mapping meets, written once
// per process and removed when the process ends.
void write_picture(const std::string &path) {
  g_picture = path;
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

// ---- the palette file ------------------------------------------------------

void palette_file(const std::string &pal_path, const std::string &img_path) {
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
}

// ---- building the palette of the input's picture ---------------------------

// What the last five bytes of the input choose (bytes it lacks count as 0):
// the method (popularity, median cut, median cut with a count limit of 1 to
// 256 from the second byte), the dithering (none, ordered, Floyd-Steinberg)
// and noise (none or an amplitude of 1 to 8) of the mapping, a picture of 1
// to 24 by 1 to 16 pixels (up to 384 colours, more than the 248 entries an
// adaptive method fills), the kernel set of the colour ids (when the
// processor has it), and the span of the picture's bytes: the input's bytes,
// cycled, modulo 1 to 256.  Narrow spans give pictures of few nearby colours
// and keep median cut, which walks every cell of the boxes it splits, short.
struct Params {
  vyn_pal_Method method;
  std::int32_t limit;
  vyn_pal_Dither dither;
  std::int32_t noise;
  int width, height;
  int lanes;
  int span;
};

Params params(const std::uint8_t *data, std::size_t size) {
  auto tail = [&](std::size_t k) { return k < size ? data[size - 1 - k] : std::uint8_t{0}; };
  const std::uint8_t p = tail(0);
  return Params{static_cast<vyn_pal_Method>(p % 3),
                1 + tail(1),
                static_cast<vyn_pal_Dither>(p / 3 % 3),
                (p & 0x80) ? 1 + (p >> 4 & 7) : 0,
                1 + tail(2) % 24,
                1 + tail(3) % 16,
                tail(3) >> 4,
                1 + tail(4)};
}

/// A 6-bit colour (a, b, c), the pixel bytes shifted right by two.
struct Colour {
  int a, b, c;
  bool operator<(const Colour &o) const {
    return a != o.a ? a < o.a : b != o.b ? b < o.b : c < o.c;
  }
  bool operator==(const Colour &o) const { return a == o.a && b == o.b && c == o.c; }
};

Colour colour_of(const vyn_IMG_PixelValue &p) { return {p.b[0] >> 2, p.b[1] >> 2, p.b[2] >> 2}; }

constexpr Colour kCorners[8] = {{0, 0, 0},   {63, 0, 0},   {0, 63, 0},  {0, 0, 63},
                                {63, 63, 0}, {0, 63, 63}, {63, 0, 63}, {63, 63, 63}};

bool is_corner(const Colour &c) {
  return std::find(std::begin(kCorners), std::end(kCorners), c) != std::end(kCorners);
}

/// What the build and the mapping pass gave.
struct Result {
  std::vector<vyn_pal_PaletteValue> palette;
  std::vector<Colour> pal6;
  std::vector<int> indices;  ///< raster order
};

Result build_and_map(const std::string &path, const Params &p) {
  vyn_pal_Reset();
  vyn_pal_SeedNoise(1965);
  vyn_IMG_File *img = vyn_IMG_FileOpen(path.c_str(), "rb");
  fuzz_Check(img != nullptr, "picture opened");
  Result r;
  r.palette.assign(256, vyn_pal_PaletteValue{0, 0, 0});
  fuzz_Check(vyn_pal_BuildPalette(img, p.noise, p.dither, p.method, r.palette.data(), nullptr,
                                  p.limit) == VYN_FILE_ERROR_SUCCESS,
             "palette built");
  for (int k = 0; k < 256; ++k) {
    std::int32_t v[3];
    vyn_pal_GetPal6(k, v);
    r.pal6.push_back({v[0], v[1], v[2]});
  }
  std::vector<vyn_Byte> row(static_cast<std::size_t>(p.width));
  for (int y = 0; y < p.height; ++y) {
    if (p.dither == VYN_PAL_DITHER_FS) {
      for (int x = 0; x < p.width; ++x) r.indices.push_back(vyn_pal_GetPixelFS(x, y));
    } else {
      vyn_pal_GetPixelRow(y, row.data());
      r.indices.insert(r.indices.end(), row.begin(), row.end());
    }
  }
  vyn_IMG_FileClose(img);
  return r;
}

// The first entry of pal6 nearest to c by squared distance.
int plain_nearest(const std::vector<Colour> &pal6, const Colour &c) {
  int best = 0, best_d = -1;
  for (int k = 0; k < 256; ++k) {
    const int da = c.a - pal6[k].a, db = c.b - pal6[k].b, dc = c.c - pal6[k].c;
    const int d = da * da + db * db + dc * dc;
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = k;
    }
  }
  return best;
}

void check_popular(const Result &r, const std::map<Colour, int> &counts) {
  std::vector<int> by_count;
  for (const auto &[c, n] : counts) by_count.push_back(n);
  std::sort(by_count.rbegin(), by_count.rend());
  const std::size_t filled = std::min<std::size_t>(248, by_count.size());
  std::vector<Colour> chosen;
  for (std::size_t i = 0; i < 248; ++i) {
    const Colour &c = r.pal6[8 + i];
    if (i >= filled) {
      fuzz_Check(c == Colour{0, 0, 0}, "popularity: entries no colour reached stay black");
      continue;
    }
    const auto it = counts.find(c);
    fuzz_Check(it != counts.end(), "popularity: entries are colours of the picture");
    fuzz_Check(it->second == by_count[i], "popularity: the most frequent colours, by count");
    // Equal counts keep the scan order: slice (a, b) by slice.
    if (i > 0 && by_count[i] == by_count[i - 1]) {
      const Colour &prev = r.pal6[8 + i - 1];
      fuzz_Check(prev.a < c.a || (prev.a == c.a && prev.b <= c.b),
                 "popularity: equal counts in scan order");
    }
    chosen.push_back(c);
  }
  std::sort(chosen.begin(), chosen.end());
  fuzz_Check(std::adjacent_find(chosen.begin(), chosen.end()) == chosen.end(),
             "popularity: every colour chosen once");
}

void check_median_cut(const Result &r, const std::map<Colour, int> &counts) {
  Colour lo{63, 63, 63}, hi{0, 0, 0};
  for (const auto &[c, n] : counts) {
    if (is_corner(c)) continue;
    lo = {std::min(lo.a, c.a), std::min(lo.b, c.b), std::min(lo.c, c.c)};
    hi = {std::max(hi.a, c.a), std::max(hi.b, c.b), std::max(hi.c, c.c)};
  }
  for (int k = 8; k < 256; ++k) {
    const Colour &c = r.pal6[k];
    const bool empty_box = c == Colour{31, 31, 31};
    const bool inside = c.a >= lo.a && c.a <= hi.a && c.b >= lo.b && c.b <= hi.b &&
                        c.c >= lo.c && c.c <= hi.c;
    fuzz_Check(empty_box || inside, "median cut: entries within the picture's colours");
  }
}

void check(const Result &r, const fuzz_Picture &pic, const Params &p) {
  for (int k = 0; k < 256; ++k) {
    const Colour &c = r.pal6[k];
    const vyn_pal_PaletteValue &e = r.palette[k];
    fuzz_Check(c.a >= 0 && c.a <= 63 && c.b >= 0 && c.b <= 63 && c.c >= 0 && c.c <= 63,
               "6-bit palette in range");
    fuzz_Check(e.c0 == c.a * 255 / 63 && e.c1 == c.b * 255 / 63 && e.c2 == c.c * 255 / 63,
               "palette is the 6-bit palette scaled");
    if (k < 8) fuzz_Check(c == kCorners[k], "entries 0 to 7 are the cube's corners");
  }
  std::map<Colour, int> counts;
  for (const vyn_IMG_PixelValue &px : pic.px) ++counts[colour_of(px)];
  if (p.method == VYN_PAL_POPULARITY)
    check_popular(r, counts);
  else
    check_median_cut(r, counts);

  fuzz_Check(r.indices.size() == pic.px.size(), "every pixel mapped");
  for (std::size_t i = 0; i < pic.px.size(); ++i) {
    fuzz_Check(r.indices[i] >= 0 && r.indices[i] <= 255, "indices are palette entries");
    if (p.dither == VYN_PAL_DITHER_NONE && p.noise == 0)
      fuzz_Check(r.indices[i] == plain_nearest(r.pal6, colour_of(pic.px[i])),
                 "pixels map to their nearest entry");
  }
}

void own_picture(const std::uint8_t *data, std::size_t size, const std::string &path) {
  const Params p = params(data, size);
  fuzz_Picture pic(p.width, p.height);
  std::size_t i = 0;
  for (vyn_IMG_PixelValue &px : pic.px)
    for (vyn_Byte &b : px.b) b = static_cast<vyn_Byte>(data[i++ % size] % p.span);
  fuzz_Check(fuzz_WriteImg(path, pic), "picture written");

  const int best = vyn_pal_BestIdLanes();
  vyn_pal_SetIdLanes(p.lanes % (best + 1));
  check(build_and_map(path, p), pic, p);
  vyn_pal_SetIdLanes(best);
  unlink(path.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string stem = fuzz_TempStem("palette");
  static const std::string pal_path = stem + ".txt";
  static const std::string img_path = stem + ".img";
  static const bool ready = [] {
    fuzz_QuietStdout();
    // Small blocks: a run opens several small files.
    vyn_img_block_bytes = 4096;
    g_own = stem + ".own.img";
    std::atexit(remove_pictures);
    write_picture(img_path);
    return true;
  }();
  (void)ready;

  if (!fuzz_WriteBytes(pal_path, data, size)) return 0;
  palette_file(pal_path, img_path);
  unlink(pal_path.c_str());
  if (size > 0) own_picture(data, size, g_own);
  return 0;
}
