// VYN_PAL: colour tree, palette building and pixel mapping (see vyn_pal.h).
//
// Storage.  Every 6-bit colour has a fixed slot, id = a << 12 | b << 6 | c,
// in flat tables that live for the whole run (about 1.3 MB of zero pages
// until used): the node word (bit 31 set once the node exists, the low bits
// its count or palette index) and the link to the next key of its slice
// list.  Finding a colour is one table read; the links keep the list order
// the popularity scan depends on.  Nothing is allocated per node, so making
// the tree can never run out of memory.
//
// Nearest colour.  The 64^3 cube is cut into 4x4x4 cells.  The first search
// in a cell lists the palette entries that can be nearest to any point of it:
// those whose smallest distance to the cell is not above the smallest
// largest distance of any entry.  Every entry that reaches the minimum at a
// point of the cell, ties included, is on that list, and the list keeps
// index order, so searching it gives the plain search's answer (lowest index
// on ties) at a fraction of the cost.  Repeated entries are dropped first: a
// later copy of an entry can never win.
#include "vyn_pal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "vyn_util.h"

namespace {

constexpr int kSide = 64;                      // levels per byte at 6 bits
constexpr int kSlices = kSide * kSide;         // lists [a][b]
constexpr int kColors = kSlices * kSide;       // 262,144 6-bit colours
constexpr std::uint32_t kPresent = 0x80000000u;  // node word: the node exists
constexpr std::uint32_t kValue = 0x7FFFFFFFu;    // node word: count or palette index

std::uint32_t g_node[kColors];
std::uint8_t g_next[kColors];   // key + 1 of the next node of the slice, 0 at the end
std::uint8_t g_head[kSlices];   // key + 1 of the first node, 0 for an empty slice
std::uint8_t g_tail[kSlices];   // key + 1 of the last node

std::int32_t tree_colors = 0;
std::int32_t count_limit = 65535;
bool pal_ready = false;

std::int32_t pal6[256][3];
std::int32_t pal8[256][3];
vyn_pal_Box boxes[256];

vyn_IMG_File *pal_img = nullptr;
int pal_width = 0;
int pal_height = 0;
std::vector<vyn_IMG_PixelValue> pal_line;
vyn_pal_Method pal_method = VYN_PAL_POPULARITY;
std::int32_t pal_noise = 0;
bool pal_ordered = false;

int rgb_pos = -1;
int pix_row = -1;
int fs_row = -1;
bool fs_started = false;
std::vector<std::int32_t> fs_rows[2][3];  // [set][byte], pal_width + 1 entries each

std::uint32_t noise_state = 1;

// Indexed [x mod 4][y mod 4]; used doubled.
const int order_matrix[4][4] = {{-7, 1, -5, 3}, {5, -3, 7, -1}, {-4, 4, -6, 2}, {8, 0, 6, -2}};

// The eight corners of the cube, in palette order.
const int kCorners[8][3] = {{0, 0, 0},   {63, 0, 0},   {0, 63, 0},  {0, 0, 63},
                            {63, 63, 0}, {0, 63, 63}, {63, 0, 63}, {63, 63, 63}};

// ---- nearest-colour search -------------------------------------------------

constexpr int kCellBits = 2;                      // cells of 4 x 4 x 4 colours
constexpr int kCellSide = kSide >> kCellBits;     // 16
constexpr int kCells = kCellSide * kCellSide * kCellSide;
constexpr std::uint16_t kCellUnbuilt = 0xFFFF;

struct Nearest {
  bool ready = false;                // uniq[] matches pal6
  int nuniq = 0;
  std::uint8_t uniq[256];            // first occurrence of every distinct entry, in index order
  std::uint16_t ncand[kCells];       // candidates per cell, kCellUnbuilt until listed
  std::uint8_t cand[kCells][256];    // candidate indices per cell, index order
};
Nearest g_near;

void pal6_changed() { g_near.ready = false; }

// Lists the distinct entries and forgets every cell's candidates.
void nearest_prepare() {
  std::memset(g_near.ncand, 0xFF, sizeof g_near.ncand);
  int n = 0;
  for (int k = 0; k < 256; ++k) {
    bool seen = false;
    for (int j = 0; j < n && !seen; ++j) {
      const int u = g_near.uniq[j];
      seen = pal6[u][0] == pal6[k][0] && pal6[u][1] == pal6[k][1] && pal6[u][2] == pal6[k][2];
    }
    if (!seen) g_near.uniq[n++] = static_cast<std::uint8_t>(k);
  }
  g_near.nuniq = n;
  g_near.ready = true;
}

// Squared distance from value p to the interval [lo, hi], and to its far end.
inline std::int32_t near_part(std::int32_t p, std::int32_t lo, std::int32_t hi) {
  const std::int32_t d = p < lo ? lo - p : (p > hi ? p - hi : 0);
  return d * d;
}
inline std::int32_t far_part(std::int32_t p, std::int32_t lo, std::int32_t hi) {
  const std::int32_t d = std::max(p - lo < 0 ? lo - p : p - lo, p - hi < 0 ? hi - p : p - hi);
  return d * d;
}

void build_cell(int cell) {
  const int ca = cell / (kCellSide * kCellSide), cb = (cell / kCellSide) % kCellSide,
            cc = cell % kCellSide;
  const std::int32_t lo[3] = {ca << kCellBits, cb << kCellBits, cc << kCellBits};
  const std::int32_t hi[3] = {lo[0] + (1 << kCellBits) - 1, lo[1] + (1 << kCellBits) - 1,
                              lo[2] + (1 << kCellBits) - 1};
  std::int32_t mind[256];
  std::int32_t best_far = INT32_MAX;
  for (int j = 0; j < g_near.nuniq; ++j) {
    const std::int32_t *p = pal6[g_near.uniq[j]];
    std::int32_t mn = 0, mx = 0;
    for (int k = 0; k < 3; ++k) {
      mn += near_part(p[k], lo[k], hi[k]);
      mx += far_part(p[k], lo[k], hi[k]);
    }
    mind[j] = mn;
    best_far = std::min(best_far, mx);
  }
  int n = 0;
  for (int j = 0; j < g_near.nuniq; ++j)
    if (mind[j] <= best_far) g_near.cand[cell][n++] = g_near.uniq[j];
  g_near.ncand[cell] = static_cast<std::uint16_t>(n);
}

// ---- colour tree -----------------------------------------------------------

inline int color_id(int a, int b, int c) { return (a << 12) | (b << 6) | c; }

// Makes the node of colour id with the given value, by the insertion rule.
void tree_insert(int id, std::uint32_t value) {
  const int slice = id >> 6;
  const std::uint8_t key1 = static_cast<std::uint8_t>((id & 63) + 1);
  const std::uint8_t head = g_head[slice];
  if (head == 0) {
    g_head[slice] = key1;
    g_tail[slice] = key1;
    g_next[id] = 0;
  } else if (key1 < head) {
    g_next[id] = head;
    g_head[slice] = key1;
  } else {
    g_next[(slice << 6) | (g_tail[slice] - 1)] = key1;
    g_tail[slice] = key1;
    g_next[id] = 0;
  }
  g_node[id] = kPresent | (value & kValue);
  ++tree_colors;
}

inline void tree_add(int id, std::uint32_t n) {
  const std::uint32_t v = g_node[id];
  if (!(v & kPresent)) {
    tree_insert(id, n);
    return;
  }
  const std::uint32_t limit = static_cast<std::uint32_t>(count_limit);
  const std::uint32_t sum = (v & kValue) + n;  // both at most 2^31 - 1: no wrap
  g_node[id] = kPresent | (sum >= limit ? limit : sum);
}

// Calls fn(a, b, key, id) for every node in scan order: a, then b, then list order.
template <class Fn>
void tree_walk(Fn fn) {
  for (int slice = 0; slice < kSlices; ++slice) {
    for (int key1 = g_head[slice]; key1 != 0;) {
      const int id = (slice << 6) | (key1 - 1);
      fn(slice >> 6, slice & 63, key1 - 1, id);
      key1 = g_next[id];
    }
  }
}

// ---- pixel source ----------------------------------------------------------

inline int clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// The next pixel of the picture in raster order.
void get_rgb_run(int *out0, int *out1, int *out2, int *run) {
  if (rgb_pos < 0 || rgb_pos >= pal_width) {
    rgb_pos = 0;
    if (pal_line.size() != static_cast<std::size_t>(pal_width)) {
      try {
        pal_line.assign(static_cast<std::size_t>(pal_width), vyn_IMG_PixelValue{});
      } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "\nError, not enough RAM.\n");
        std::exit(1);
      }
    }
    const vyn_file_Error err = vyn_IMG_FileReadNextLine(pal_img, pal_line.data());
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "get_rgb_run", err);
      std::exit(1);
    }
  }
  const vyn_IMG_PixelValue &p = pal_line[static_cast<std::size_t>(rgb_pos)];
  *out0 = p.b[0];
  *out1 = p.b[1];
  *out2 = p.b[2];
  *run = 1;
  ++rgb_pos;
  // The last pixel of the last line: the line buffer is done with.
  if (pal_img->inext_line == pal_img->isizey && rgb_pos == pal_img->isizex)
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
  const int idx = vyn_pal_ColorToIndex(q0 >> 2, q1 >> 2, q2 >> 2);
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
    const int idx = vyn_pal_ColorToIndex(q[0] >> 2, q[1] >> 2, q[2] >> 2);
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

void fs_start() {
  try {
    for (auto &set : fs_rows)
      for (auto &row : set) row.assign(static_cast<std::size_t>(pal_width) + 1, 0);
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "\nError, not enough RAM.\n");
    std::exit(1);
  }
  fs_read_row(1);
  std::printf("        dithering line ");
}

// ---- palette text file -----------------------------------------------------

// Reads numbers from text the way fscanf's "%3d" does: white space skipped,
// then at most three characters of an optional sign and digits.  A failed
// conversion leaves a consumed sign consumed and stops before the character
// that did not fit, where the next conversion starts again.
class PaletteScanner {
 public:
  PaletteScanner(const char *text, std::size_t len) : s_(text), len_(len) {}

  bool number(std::int32_t *out) {
    while (pos_ < len_ && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    if (pos_ >= len_) return false;
    int width = 3;
    bool negative = false;
    if (s_[pos_] == '+' || s_[pos_] == '-') {
      negative = s_[pos_] == '-';
      ++pos_;
      --width;
    }
    std::int32_t value = 0;
    int digits = 0;
    while (width > 0 && pos_ < len_ && s_[pos_] >= '0' && s_[pos_] <= '9') {
      value = value * 10 + (s_[pos_] - '0');
      ++pos_;
      --width;
      ++digits;
    }
    if (digits == 0) return false;
    *out = negative ? -value : value;
    return true;
  }

 private:
  const char *s_;
  std::size_t len_;
  std::size_t pos_ = 0;
};

}  // namespace

// ---- noise -----------------------------------------------------------------

void vyn_pal_SeedNoise(std::uint32_t seed) { noise_state = seed; }

int vyn_pal_NoiseDraw() {
  noise_state = noise_state * 1103515245u + 12345u;
  return static_cast<int>((noise_state >> 16) & 0x7FFF);
}

// ---- tree ------------------------------------------------------------------

void vyn_pal_TreeAdd(int a, int b, int c, std::int32_t n) {
  if (n > count_limit) n = count_limit;
  if (n < 0) n = 0;
  tree_add(color_id(a & 63, b & 63, c & 63), static_cast<std::uint32_t>(n));
}

void vyn_pal_TreeSet(int a, int b, int c, std::int32_t value) {
  const int id = color_id(a & 63, b & 63, c & 63);
  const std::uint32_t v = static_cast<std::uint32_t>(value) & kValue;
  if (g_node[id] & kPresent)
    g_node[id] = kPresent | v;
  else
    tree_insert(id, v);
}

bool vyn_pal_TreeFind(int a, int b, int c, std::int32_t *value) {
  const std::uint32_t v = g_node[color_id(a & 63, b & 63, c & 63)];
  if (!(v & kPresent)) return false;
  *value = static_cast<std::int32_t>(v & kValue);
  return true;
}

std::vector<int> vyn_pal_TreeKeys(int a, int b) {
  std::vector<int> keys;
  const int slice = ((a & 63) << 6) | (b & 63);
  for (int key1 = g_head[slice]; key1 != 0; key1 = g_next[(slice << 6) | (key1 - 1)])
    keys.push_back(key1 - 1);
  return keys;
}

std::int32_t vyn_pal_TreeColors() { return tree_colors; }

void vyn_pal_SetCountLimit(std::int32_t limit) { count_limit = limit < 0 ? 0 : limit; }

// ---- palette tables --------------------------------------------------------

void vyn_pal_SetPal6(int k, std::int32_t p0, std::int32_t p1, std::int32_t p2) {
  pal6[k & 255][0] = p0;
  pal6[k & 255][1] = p1;
  pal6[k & 255][2] = p2;
  pal6_changed();
}

void vyn_pal_GetPal6(int k, std::int32_t out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = pal6[k & 255][i];
}

int vyn_pal_NearestColor(int a, int b, int c) {
  a &= 63;
  b &= 63;
  c &= 63;
  if (!g_near.ready) nearest_prepare();
  const int cell = ((a >> kCellBits) * kCellSide + (b >> kCellBits)) * kCellSide + (c >> kCellBits);
  if (g_near.ncand[cell] == kCellUnbuilt) build_cell(cell);
  const std::uint8_t *cand = g_near.cand[cell];
  const int n = g_near.ncand[cell];
  std::int32_t best = INT32_MAX;
  int best_index = 0;
  for (int j = 0; j < n; ++j) {
    const std::int32_t *p = pal6[cand[j]];
    const std::int32_t d0 = a - p[0], d1 = b - p[1], d2 = c - p[2];
    const std::int32_t d = d0 * d0 + d1 * d1 + d2 * d2;
    if (d < best) {
      best = d;
      best_index = cand[j];
    }
  }
  return best_index;
}

void vyn_pal_ChoosePopular() {
  std::printf(" Choosing palette by popularity.\n");
  std::uint32_t counts[256] = {};
  for (int k = 0; k < 8; ++k) {
    vyn_pal_TreeAdd(kCorners[k][0], kCorners[k][1], kCorners[k][2], 0);
    for (int i = 0; i < 3; ++i) pal6[k][i] = kCorners[k][i];
  }
  for (int k = 8; k < 256; ++k) pal6[k][0] = pal6[k][1] = pal6[k][2] = 0;
  // Entries 8..255 stay sorted by descending count; a node enters only with a
  // count strictly above the last entry's and rises past strictly smaller
  // ones, so among equal counts the colour scanned first stays above.
  tree_walk([&](int a, int b, int key, int id) {
    const std::uint32_t count = g_node[id] & kValue;
    if (count <= counts[255]) return;
    int k = 255;
    while (k > 8 && count > counts[k - 1]) {
      counts[k] = counts[k - 1];
      std::memcpy(pal6[k], pal6[k - 1], sizeof pal6[k]);
      --k;
    }
    counts[k] = count;
    pal6[k][0] = a;
    pal6[k][1] = b;
    pal6[k][2] = key;
  });
  pal6_changed();
}

void vyn_pal_BoxInit(int a, int b, int c, int k, std::int32_t weight) {
  vyn_pal_Box &box = boxes[k & 255];
  box.lo0 = box.hi0 = a;
  box.lo1 = box.hi1 = b;
  box.lo2 = box.hi2 = c;
  box.weight = weight;
}

void vyn_pal_BoxShrink(int k) {
  vyn_pal_Box &box = boxes[k & 255];
  // The old bounds, limited to the cube: no node lies outside it.
  const int lo0 = std::max(box.lo0, 0), hi0 = std::min(box.hi0, 63);
  const int lo1 = std::max(box.lo1, 0), hi1 = std::min(box.hi1, 63);
  const int lo2 = std::max(box.lo2, 0), hi2 = std::min(box.hi2, 63);
  std::uint64_t sum0 = 0, sum1 = 0, sum2 = 0, total = 0;
  int nlo0 = 63, nhi0 = 0, nlo1 = 63, nhi1 = 0, nlo2 = 63, nhi2 = 0;
  for (int a = lo0; a <= hi0; ++a) {
    for (int b = lo1; b <= hi1; ++b) {
      const std::uint32_t *row = g_node + color_id(a, b, 0);
      std::uint64_t rsum2 = 0, rtotal = 0;
      for (int c = lo2; c <= hi2; ++c) {
        const std::uint32_t count = row[c] & kValue;
        if (count == 0) continue;
        nlo2 = std::min(nlo2, c);
        nhi2 = std::max(nhi2, c);
        rsum2 += static_cast<std::uint64_t>(c) * count;
        rtotal += count;
      }
      if (rtotal == 0) continue;
      nlo0 = std::min(nlo0, a);
      nhi0 = std::max(nhi0, a);
      nlo1 = std::min(nlo1, b);
      nhi1 = std::max(nhi1, b);
      sum0 += static_cast<std::uint64_t>(a) * rtotal;
      sum1 += static_cast<std::uint64_t>(b) * rtotal;
      sum2 += rsum2;
      total += rtotal;
    }
  }
  box.lo0 = nlo0;
  box.hi0 = nhi0;
  box.lo1 = nlo1;
  box.hi1 = nhi1;
  box.lo2 = nlo2;
  box.hi2 = nhi2;
  box.mean0 = box.mean1 = box.mean2 = 0;
  if (total != 0) {
    box.mean0 = static_cast<std::int32_t>(sum0 / total);
    box.mean1 = static_cast<std::int32_t>(sum1 / total);
    box.mean2 = static_cast<std::int32_t>(sum2 / total);
  }
  const std::uint64_t limit = static_cast<std::uint64_t>(count_limit);
  box.weight = static_cast<std::int32_t>(total >= limit ? limit : total);
  if (box.lo0 == box.hi0 && box.lo1 == box.hi1 && box.lo2 == box.hi2) box.weight = 1;
}

void vyn_pal_BoxSplit(int k, int n) {
  vyn_pal_Box &bk = boxes[k & 255];
  vyn_pal_Box &bn = boxes[n & 255];
  bn = bk;
  const std::int32_t d0 = bk.hi0 - bk.lo0, d1 = bk.hi1 - bk.lo1, d2 = bk.hi2 - bk.lo2;
  std::int32_t vyn_pal_Box::*lo, vyn_pal_Box::*hi, vyn_pal_Box::*mean;
  std::int32_t d;
  if (d0 >= d1 && d0 >= d2) {
    lo = &vyn_pal_Box::lo0, hi = &vyn_pal_Box::hi0, mean = &vyn_pal_Box::mean0, d = d0;
  } else if (d2 > d1) {
    lo = &vyn_pal_Box::lo2, hi = &vyn_pal_Box::hi2, mean = &vyn_pal_Box::mean2, d = d2;
  } else {
    lo = &vyn_pal_Box::lo1, hi = &vyn_pal_Box::hi1, mean = &vyn_pal_Box::mean1, d = d1;
  }
  if (d == 2) {
    // The middle slice goes to neither box.
    bn.*hi = bn.*lo;
    bk.*lo = bk.*hi;
  } else {
    std::int32_t s = bk.*mean;
    if (s == bk.*hi) s -= 1;
    bk.*hi = s;
    bn.*lo = s + 1;
  }
  vyn_pal_BoxShrink(n);
  vyn_pal_BoxShrink(k);
}

vyn_pal_Box *vyn_pal_GetBox(int k) { return &boxes[k & 255]; }

void vyn_pal_MedianCut() {
  for (int k = 0; k < 8; ++k) vyn_pal_TreeSet(kCorners[k][0], kCorners[k][1], kCorners[k][2], 0);
  for (int k = 0; k < 8; ++k) vyn_pal_BoxInit(kCorners[k][0], kCorners[k][1], kCorners[k][2], k, 1);
  vyn_pal_Box &whole = boxes[8];
  whole.lo0 = whole.lo1 = whole.lo2 = 0;
  whole.hi0 = whole.hi1 = whole.hi2 = 63;
  vyn_pal_BoxShrink(8);
  std::printf(" Choosing palette using median cut with boxes.\n");
  std::printf("        Counting by pixel, limit = %u.\n", static_cast<unsigned>(count_limit));
  std::printf("        palette entry ");
  for (int n = 9; n < 256; ++n) {
    std::printf("%3d\b\b\b", n + 1);
    int k = 8;
    for (int j = 9; j < n; ++j)
      if (boxes[j].weight > boxes[k].weight) k = j;
    vyn_pal_BoxSplit(k, n);
  }
  std::printf("\n");
  for (int k = 0; k < 256; ++k) {
    pal6[k][0] = (boxes[k].lo0 + boxes[k].hi0) / 2;
    pal6[k][1] = (boxes[k].lo1 + boxes[k].hi1) / 2;
    pal6[k][2] = (boxes[k].lo2 + boxes[k].hi2) / 2;
  }
  pal6_changed();
}

void vyn_pal_RemapTree() {
  std::printf(" Remapping tree to palette.\n        colors to go = ");
  unsigned long to_go = static_cast<unsigned long>(tree_colors);
  tree_walk([&](int a, int b, int key, int id) {
    --to_go;
    g_node[id] = kPresent | static_cast<std::uint32_t>(vyn_pal_NearestColor(a, b, key));
    if (to_go % 32 == 0) std::printf("%8lu\b\b\b\b\b\b\b\b", to_go);
  });
  std::printf("%8lu\b\b\b\b\b\b\b\b", to_go);
  std::printf("\n");
}

void vyn_pal_SetFixedPalette(vyn_pal_Method method) {
  if (method == VYN_PAL_FIXED_884) {
    std::printf(" Using Fixed palette 8 x 8 x 4.\n");
    for (int i = 0; i < 256; ++i) {
      pal6[i][0] = (i >> 5) * 63 / 7;
      pal6[i][1] = ((i >> 2) & 7) * 63 / 7;
      pal6[i][2] = (i & 3) * 63 / 3;
    }
  } else if (method == VYN_PAL_FIXED_676) {
    std::printf(" Using Fixed palette 6 x 7 x 6.\n");
    for (int p = 0; p < 6; ++p)
      for (int q = 0; q < 7; ++q)
        for (int r = 0; r < 6; ++r) {
          const int i = 42 * p + 6 * q + r;
          pal6[i][0] = p * 63 / 5;
          pal6[i][1] = q * 63 / 6;
          pal6[i][2] = r * 63 / 5;
        }
    for (int i = 252; i < 256; ++i) pal6[i][0] = pal6[i][1] = pal6[i][2] = 0;
  }
  pal6_changed();
}

int vyn_pal_ColorToIndex(int a, int b, int c) {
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

// ---- building --------------------------------------------------------------

vyn_file_Error vyn_pal_BuildPalette(vyn_IMG_File *img, std::int32_t noise, vyn_pal_Dither dither,
                                    vyn_pal_Method method, vyn_pal_PaletteValue *palette,
                                    const char *cpalname, std::int32_t ilimit) {
  if (img == nullptr || palette == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  pal_ready = false;
  pal_method = method;
  pal_width = img->isizex;
  pal_height = img->isizey;
  pal_img = img;
  pal_noise = noise;

  // An empty picture has no line to hold: the allocation-failure path.
  bool have_line = pal_width > 0 && pal_height > 0;
  if (have_line) {
    try {
      pal_line.assign(static_cast<std::size_t>(pal_width), vyn_IMG_PixelValue{});
    } catch (const std::bad_alloc &) {
      have_line = false;
    }
  }
  if (!have_line) {
    std::printf(" Error allocating memory to build palette.\n");
    return VYN_FILE_ERROR_MEMORY;
  }

  if (dither == VYN_PAL_DITHER_ORDERED)
    pal_ordered = true;
  else if (dither > VYN_PAL_DITHER_FS)
    std::printf(" Invalid dithering type %d\n", static_cast<int>(dither));

  if (method > VYN_PAL_FROM_FILE) return VYN_FILE_ERROR_INVALID_REQUEST;

  if (method <= VYN_PAL_MEDIAN_CUT_LIMIT) {
    if (method == VYN_PAL_MEDIAN_CUT_LIMIT) vyn_pal_SetCountLimit(ilimit);
    std::printf(" Building Tree.\n");
    const std::uint32_t n = count_limit < 1 ? 0u : 1u;
    long shown = 0;
    for (int y = 0; y < pal_height; ++y) {
      const vyn_file_Error err = vyn_IMG_FileReadNextLine(img, pal_line.data());
      if (err != VYN_FILE_ERROR_SUCCESS) {
        std::printf(" Error reading file while building palette.\n");
        std::vector<vyn_IMG_PixelValue>().swap(pal_line);
        return err;
      }
      for (const vyn_IMG_PixelValue &p : pal_line)
        tree_add(color_id(p.b[0] >> 2, p.b[1] >> 2, p.b[2] >> 2), n);
      if (y % 20 == 0 && tree_colors != shown) {
        std::printf("     total colors = %8ld  lines = %d\r", static_cast<long>(tree_colors), y);
        shown = tree_colors;
      }
    }
    std::printf("     total colors = %8ld  lines = %d\n", static_cast<long>(tree_colors),
                pal_height);
    if (method == VYN_PAL_POPULARITY)
      vyn_pal_ChoosePopular();
    else
      vyn_pal_MedianCut();
    vyn_pal_RemapTree();
    vyn_IMG_FileRewind(img);
  } else if (method == VYN_PAL_FIXED_884 || method == VYN_PAL_FIXED_676) {
    vyn_pal_SetFixedPalette(method);
  } else if (method == VYN_PAL_FROM_FILE) {
    const vyn_file_Error err = vyn_pal_ReadPalette(cpalname, palette, 256);
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_pal_ReadPalette", err);
      return err;
    }
    for (int k = 0; k < 256; ++k) {
      pal6[k][0] = palette[k].c0 >> 2;
      pal6[k][1] = palette[k].c1 >> 2;
      pal6[k][2] = palette[k].c2 >> 2;
    }
    pal6_changed();
  }

  for (int i = 0; i < 256; ++i) {
    if (method == VYN_PAL_FIXED_GRAY) {
      palette[i] = {i, i, i};
    } else if (method != VYN_PAL_FROM_FILE) {
      palette[i] = {pal6[i][0] * 255 / 63, pal6[i][1] * 255 / 63, pal6[i][2] * 255 / 63};
    }
    pal8[i][0] = palette[i].c0;
    pal8[i][1] = palette[i].c1;
    pal8[i][2] = palette[i].c2;
  }
  pal_ready = true;
  return VYN_FILE_ERROR_SUCCESS;
}

// ---- mapping ---------------------------------------------------------------

int vyn_pal_GetPixel(int x, int y) {
  if (!pal_ready) return 0;
  if (pix_row == -1) std::printf("        line ");
  if (y != pix_row) {
    pix_row = y;
    if (y % 16 == 0) print_row_figure(y);
  }
  int v0, v1, v2, run;
  get_rgb_run(&v0, &v1, &v2, &run);
  int idx = vyn_pal_ColorToIndex(v0 >> 2, v1 >> 2, v2 >> 2);
  if (pal_noise > 0) {
    v0 = add_noise(v0);
    v1 = add_noise(v1);
    v2 = add_noise(v2);
    idx = vyn_pal_ColorToIndex(v0 >> 2, v1 >> 2, v2 >> 2);
  }
  if (pal_ordered) {
    const int off = 2 * order_matrix[((x % 4) + 4) % 4][((y % 4) + 4) % 4];
    v0 = clamp255(v0 + off);
    v1 = clamp255(v1 + off);
    v2 = clamp255(v2 + off);
    idx = vyn_pal_ColorToIndex(v0 >> 2, v1 >> 2, v2 >> 2);
  }
  return idx;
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

// ---- palette text file -----------------------------------------------------

vyn_file_Error vyn_pal_WritePalette(const char *cname, const vyn_pal_PaletteValue *palette,
                                    int n) {
  if (cname == nullptr || palette == nullptr || n < 1) return VYN_FILE_ERROR_INVALID_REQUEST;
  std::FILE *fp = std::fopen(cname, "w");
  if (fp == nullptr) return VYN_FILE_ERROR_OPEN;
  bool ok = true;
  for (int i = 0; i < n && ok; ++i)
    ok = std::fprintf(fp, "%3d %3d %3d\n", static_cast<int>(palette[i].c0),
                      static_cast<int>(palette[i].c1), static_cast<int>(palette[i].c2)) >= 0;
  if (std::fflush(fp) != 0 || std::ferror(fp)) ok = false;
  if (std::fclose(fp) != 0) ok = false;
  return ok ? VYN_FILE_ERROR_SUCCESS : VYN_FILE_ERROR_WRITE;
}

void vyn_pal_ParsePalette(const char *text, std::size_t len, vyn_pal_PaletteValue *palette,
                          int n) {
  PaletteScanner scan(text, len);
  for (int i = 0; i < n; ++i) {
    if (!scan.number(&palette[i].c0)) continue;
    if (!scan.number(&palette[i].c1)) continue;
    scan.number(&palette[i].c2);
  }
}

vyn_file_Error vyn_pal_ReadPalette(const char *cname, vyn_pal_PaletteValue *palette, int n) {
  if (cname == nullptr || palette == nullptr || n < 1) return VYN_FILE_ERROR_INVALID_REQUEST;
  std::FILE *fp = std::fopen(cname, "r");
  if (fp == nullptr) return VYN_FILE_ERROR_OPEN;
  std::string text;
  const bool ok = vyn_ReadText(fp, &text);
  std::fclose(fp);
  if (!ok) return VYN_FILE_ERROR_READ;
  vyn_pal_ParsePalette(text.data(), text.size(), palette, n);
  return VYN_FILE_ERROR_SUCCESS;
}

// ---- test hook -------------------------------------------------------------

void vyn_pal_Reset() {
  std::memset(g_node, 0, sizeof g_node);
  std::memset(g_next, 0, sizeof g_next);
  std::memset(g_head, 0, sizeof g_head);
  std::memset(g_tail, 0, sizeof g_tail);
  tree_colors = 0;
  count_limit = 65535;
  pal_ready = false;
  std::memset(pal6, 0, sizeof pal6);
  std::memset(pal8, 0, sizeof pal8);
  std::memset(boxes, 0, sizeof boxes);
  pal_img = nullptr;
  pal_width = pal_height = 0;
  std::vector<vyn_IMG_PixelValue>().swap(pal_line);
  pal_method = VYN_PAL_POPULARITY;
  pal_noise = 0;
  pal_ordered = false;
  rgb_pos = pix_row = fs_row = -1;
  fs_started = false;
  for (auto &set : fs_rows)
    for (auto &row : set) std::vector<std::int32_t>().swap(row);
  noise_state = 1;
  pal6_changed();
}
