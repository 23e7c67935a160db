// VYN_PAL: pixel mapping, dithering and noise (see vyn_pal.h).  The pixel
// callbacks take the picture's pixels in raster order from get_rgb_run and
// turn colours into indices through color_to_index (vyn_pal_ColorToIndex,
// inline), which caches every colour it meets in the colour tree.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "vyn_pal.h"
#include "vyn_pal_internal.h"

namespace vynpal {
namespace {

int rgb_pos = -1;
int pix_row = -1;
int fs_row = -1;
bool fs_started = false;
std::vector<std::int32_t> fs_rows[2][3];  // [set][byte], pal_width + 1 entries each

std::uint32_t noise_state = 1;

std::vector<int> map_ids;  // the colours of a stretch of a row, for vyn_pal_GetPixelRow

// Memory for the mapping buffers ran out after the palette was built.
[[noreturn]] void not_enough_ram() {
  std::fprintf(stderr, "\nError, not enough RAM.\n");
  std::exit(1);
}

// Indexed [x mod 4][y mod 4]; used doubled.
const int order_matrix[4][4] = {{-7, 1, -5, 3}, {5, -3, 7, -1}, {-4, 4, -6, 2}, {8, 0, 6, -2}};

// ---- colour to index -------------------------------------------------------

// vyn_pal_ColorToIndex, inline for the mapping loops: every colour met is
// cached in the colour tree, so a colour seen before is one table read.
inline int color_to_index(int a, int b, int c) {
  a &= 63;
  b &= 63;
  c &= 63;
  switch (pal_method) {
    case VYN_PAL_FIXED_GRAY:
      return (77 * a + 150 * b + 29 * c) / 64;
    case VYN_PAL_FIXED_884:
      return 32 * (a >> 3) + 4 * (b >> 3) + (c >> 4);
    case VYN_PAL_FIXED_676:
      return (a * 6 / 64) * 42 + (b * 7 / 64) * 6 + (c * 6 / 64);
    default: {
      const int id = color_id(a, b, c);
      const std::uint32_t v = g_node[id];
      if (v & kPresent) return static_cast<int>(v & kValue);
      const int idx = vyn_pal_NearestColor(a, b, c);
      tree_insert(id, static_cast<std::uint32_t>(idx));
      return idx;
    }
  }
}

// ---- pixel source ----------------------------------------------------------

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Reads the next line of the picture into pal_line (allocated on the first
// call) and starts it: rgb_pos 0.
void next_rgb_line() {
  rgb_pos = 0;
  if (pal_line.size() != static_cast<std::size_t>(pal_width)) {
    try {
      pal_line.assign(static_cast<std::size_t>(pal_width), vyn_IMG_PixelValue{});
    } catch (const std::bad_alloc &) {
      not_enough_ram();
    }
  }
  const vyn_file_Error err = vyn_IMG_FileReadNextLine(pal_img, pal_line.data());
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "get_rgb_run", err);
    std::exit(1);
  }
}

// The next pixel of the picture in raster order.
inline void get_rgb_run(int *out0, int *out1, int *out2, int *run) {
  if (rgb_pos < 0 || rgb_pos >= pal_width) next_rgb_line();
  const vyn_IMG_PixelValue &p = pal_line[static_cast<std::size_t>(rgb_pos)];
  *out0 = p.b[0];
  *out1 = p.b[1];
  *out2 = p.b[2];
  *run = 1;
  ++rgb_pos;
  // The last pixel of the last line: the line buffer is done with.
  if (rgb_pos == pal_width && pal_img->inext_line == pal_img->isizey &&
      rgb_pos == pal_img->isizex)
    std::vector<vyn_IMG_PixelValue>().swap(pal_line);
}

// value + r1 mod n - r2 mod n, clamped; the added draw comes first.
inline int add_noise(int value) {
  const int r1 = vyn_pal_NoiseDraw();
  const int r2 = vyn_pal_NoiseDraw();
  return clamp255(value + r1 % pal_noise - r2 % pal_noise);
}

void print_row_figure(int y) {
  std::printf("%4d  colors %6lu\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b\b", y,
              static_cast<unsigned long>(tree_colors));
}

// ---- Floyd-Steinberg -------------------------------------------------------

// Reads the next picture row into row set s (with noise when on).
void fs_read_row(int s) {
  std::int32_t *r0 = fs_rows[s][0].data(), *r1 = fs_rows[s][1].data(), *r2 = fs_rows[s][2].data();
  for (int x = 0; x < pal_width; ++x) {
    int p0, p1, p2, run;
    get_rgb_run(&p0, &p1, &p2, &run);
    if (pal_noise > 0) {
      p0 = add_noise(p0);
      p1 = add_noise(p1);
      p2 = add_noise(p2);
    }
    r0[x] = p0;
    r1[x] = p1;
    r2[x] = p2;
  }
}

// Maps pixel x of row set s on its own; returns its index (also stored in byte 0).
inline int fs_map_plain(int s, int x) {
  const int q0 = clamp255(fs_rows[s][0][x]), q1 = clamp255(fs_rows[s][1][x]),
            q2 = clamp255(fs_rows[s][2][x]);
  const int idx = color_to_index(q0 >> 2, q1 >> 2, q2 >> 2);
  fs_rows[s][0][x] = idx;
  return idx;
}

// Maps row set cur with serpentine diffusion into row set nxt; y gives the direction.
void fs_diffuse_row(int cur, int nxt, int y) {
  const int w = pal_width;
  std::int32_t *c[3] = {fs_rows[cur][0].data(), fs_rows[cur][1].data(), fs_rows[cur][2].data()};
  std::int32_t *n[3] = {fs_rows[nxt][0].data(), fs_rows[nxt][1].data(), fs_rows[nxt][2].data()};
  const int dir = (y % 2 == 0) ? 1 : -1;
  int x = dir > 0 ? 1 : w - 2;
  for (int left = w - 2; left > 0; --left, x += dir) {
    const int q[3] = {clamp255(c[0][x]), clamp255(c[1][x]), clamp255(c[2][x])};
    const int idx = color_to_index(q[0] >> 2, q[1] >> 2, q[2] >> 2);
    c[0][x] = idx;
    for (int k = 0; k < 3; ++k) {
      const int e = q[k] - pal8[idx][k];
      if (e == 0) continue;
      c[k][x + dir] += 7 * e / 16;
      n[k][x] += 5 * e / 16;
      n[k][x + dir] += e / 16;
      n[k][x - dir] += 3 * e / 16;
    }
  }
  fs_map_plain(cur, 0);
  if (w > 1) fs_map_plain(cur, w - 1);
}

// The six row arrays at pal_width + 1 zeroes each; false when memory runs out.
bool fs_allocate() {
  try {
    for (auto &set : fs_rows)
      for (auto &row : set) row.assign(static_cast<std::size_t>(pal_width) + 1, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The row arrays were made with the palette (reserve_map): assigning them
// their zeroes again allocates nothing then.
void fs_start() {
  if (!fs_allocate()) not_enough_ram();
  fs_read_row(1);
  std::printf("        dithering line ");
}

// Sizes the row of colour ids to the picture's width; false when memory runs out.
bool size_map_ids() {
  if (map_ids.size() == static_cast<std::size_t>(pal_width)) return true;
  try {
    map_ids.resize(static_cast<std::size_t>(pal_width));
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

}  // namespace

bool reserve_map(vyn_pal_Dither dither) {
  return dither == VYN_PAL_DITHER_FS ? fs_allocate() : size_map_ids();
}

void reset_map() {
  rgb_pos = pix_row = fs_row = -1;
  fs_started = false;
  for (auto &set : fs_rows)
    for (auto &row : set) std::vector<std::int32_t>().swap(row);
  noise_state = 1;
  std::vector<int>().swap(map_ids);
}

}  // namespace vynpal

using namespace vynpal;

// ---- noise -----------------------------------------------------------------

void vyn_pal_SeedNoise(std::uint32_t seed) { noise_state = seed; }

int vyn_pal_NoiseDraw() {
  noise_state = noise_state * 1103515245u + 12345u;
  return static_cast<int>((noise_state >> 16) & 0x7FFF);
}

// ---- colour to index -------------------------------------------------------

int vyn_pal_ColorToIndex(int a, int b, int c) { return color_to_index(a, b, c); }

// ---- mapping ---------------------------------------------------------------

namespace vynpal {
namespace {

// The row bookkeeping of vyn_pal_GetPixel: the "line" heading before the
// first row, the row figure on every 16th.
inline void start_pixel_row(int y) {
  if (pix_row == -1) std::printf("        line ");
  if (y != pix_row) {
    pix_row = y;
    if (y % 16 == 0) print_row_figure(y);
  }
}

// The index of the next pixel of the picture, as vyn_pal_GetPixel(x, y).
inline int next_pixel_index(int x, int y) {
  int v0, v1, v2, run;
  get_rgb_run(&v0, &v1, &v2, &run);
  int idx = color_to_index(v0 >> 2, v1 >> 2, v2 >> 2);
  if (pal_noise > 0) {
    v0 = add_noise(v0);
    v1 = add_noise(v1);
    v2 = add_noise(v2);
    idx = color_to_index(v0 >> 2, v1 >> 2, v2 >> 2);
  }
  if (pal_ordered) {
    const int off = 2 * order_matrix[((x % 4) + 4) % 4][((y % 4) + 4) % 4];
    v0 = clamp255(v0 + off);
    v1 = clamp255(v1 + off);
    v2 = clamp255(v2 + off);
    idx = color_to_index(v0 >> 2, v1 >> 2, v2 >> 2);
  }
  return idx;
}

}  // namespace
}  // namespace vynpal

int vyn_pal_GetPixel(int x, int y) {
  if (!pal_ready) return 0;
  start_pixel_row(y);
  return next_pixel_index(x, y);
}

void vyn_pal_GetPixelRow(int y, vyn_Byte *out) {
  if (!pal_ready) {
    for (int x = 0; x < pal_width; ++x) out[x] = 0;
    return;
  }
  start_pixel_row(y);
  if (pal_noise > 0 || pal_ordered) {
    for (int x = 0; x < pal_width; ++x) out[x] = static_cast<vyn_Byte>(next_pixel_index(x, y));
    return;
  }
  // Neither noise nor ordered dithering: every pixel is its colour's index,
  // taken a stretch of the line buffer at a time.
  const bool adaptive = pal_method != VYN_PAL_FIXED_GRAY && pal_method != VYN_PAL_FIXED_884 &&
                        pal_method != VYN_PAL_FIXED_676;
  if (adaptive && !size_map_ids()) not_enough_ram();
  for (int x = 0; x < pal_width;) {
    if (rgb_pos < 0 || rgb_pos >= pal_width) next_rgb_line();
    const int n = std::min(pal_width - x, pal_width - rgb_pos);
    const vyn_IMG_PixelValue *p = pal_line.data() + rgb_pos;
    if (adaptive) {
      // The colours of the stretch first; then their tree nodes, each
      // fetched sixteen pixels ahead: on a busy picture they are scattered
      // over the whole table.  A colour met for the first time is searched
      // and cached as color_to_index does, before the next pixel is looked at.
      int *ids = map_ids.data();
      row_ids(p, n, ids);
      constexpr int kAhead = 16;
      for (int i = 0; i < n; ++i) {
        if (i + kAhead < n) __builtin_prefetch(&g_node[ids[i + kAhead]]);
        const int id = ids[i];
        const std::uint32_t v = g_node[id];
        out[x + i] = static_cast<vyn_Byte>(v & kPresent ? static_cast<int>(v & kValue)
                                                        : color_to_index(id >> 12, id >> 6, id));
      }
    } else {
      for (int i = 0; i < n; ++i)
        out[x + i] = static_cast<vyn_Byte>(color_to_index(p[i].b[0] >> 2, p[i].b[1] >> 2, p[i].b[2] >> 2));
    }
    x += n;
    rgb_pos += n;
    // The last pixel of the last line: the line buffer is done with.
    if (rgb_pos == pal_width && pal_img->inext_line == pal_img->isizey &&
        rgb_pos == pal_img->isizex) {
      std::vector<vyn_IMG_PixelValue>().swap(pal_line);
      std::vector<int>().swap(map_ids);
    }
  }
}

int vyn_pal_GetPixelFS(int x, int y) {
  if (!pal_ready) return 0;
  if (!fs_started) {
    fs_started = true;
    fs_start();
  }
  if (y != fs_row) {
    fs_row = y;
    if (y % 16 == 0) print_row_figure(y);
    const int cur = (y + 1) & 1, nxt = y & 1;
    if (y < pal_height - 1) {
      fs_read_row(nxt);
      fs_diffuse_row(cur, nxt, y);
    } else {
      for (int i = 0; i < pal_width; ++i) fs_map_plain(cur, i);
    }
  }
  if (x < 0 || x >= pal_width) return 0;
  int v = fs_rows[(y + 1) & 1][0][static_cast<std::size_t>(x)];
  if (v < 0 || v > 255) {
    std::fflush(stdout);
    std::fprintf(stderr, "Oops, trying to pass of %d as a valid color @ %d %d.\n", v, x, y);
    v = clamp255(v);
  }
  return v;
}

// ---- test hook -------------------------------------------------------------

void vyn_pal_Reset() {
  reset_tree();
  reset_build();
  reset_map();
}
