// VYN_PAL: the colour tree and the nearest-colour search (see vyn_pal.h and,
// for the storage, vyn_pal_internal.h).  Nothing is allocated per node, so
// making the tree can never run out of memory.
//
// Nearest colour.  The 64^3 cube is cut into 4x4x4 cells.  The first search
// in a cell lists the palette entries that can be nearest to any point of it:
// those whose smallest distance to the cell is not above the smallest
// largest distance of any entry.  Every entry that reaches the minimum at a
// point of the cell, ties included, is on that list, and the list keeps
// index order, so searching it gives the plain search's answer (lowest index
// on ties) at a fraction of the cost.  Repeated entries are dropped first: a
// later copy of an entry can never win.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vyn_pal.h"
#include "vyn_pal_internal.h"

namespace vynpal {

std::uint32_t g_node[kColors];
std::uint8_t g_next[kColors];
std::uint8_t g_head[kSlices];
std::uint8_t g_tail[kSlices];

std::int32_t tree_colors = 0;
std::int32_t count_limit = 65535;
std::int32_t pal6[256][3];

namespace {

// ---- nearest-colour search -------------------------------------------------

constexpr int kCellBits = 2;                      // cells of 4 x 4 x 4 colours
constexpr int kCellSide = kSide >> kCellBits;     // 16
constexpr int kCells = kCellSide * kCellSide * kCellSide;
constexpr std::uint16_t kCellUnbuilt = 0xFFFF;

struct Nearest {
  bool ready = false;                // uniq[] matches pal6
  int nuniq = 0;
  std::uint8_t uniq[256];            // first occurrence of every distinct entry, in index order
  std::int32_t part[3][256];         // byte k of uniq[j]'s entry, for loops over j
  std::uint16_t ncand[kCells];       // candidates per cell, kCellUnbuilt until listed
  std::uint8_t cand[kCells][256];    // candidate indices per cell, index order
};
Nearest g_near;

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
    if (!seen) {
      for (int i = 0; i < 3; ++i) g_near.part[i][n] = pal6[k][i];
      g_near.uniq[n++] = static_cast<std::uint8_t>(k);
    }
  }
  g_near.nuniq = n;
  g_near.ready = true;
}

void build_cell(int cell) {
  const int ca = cell / (kCellSide * kCellSide), cb = (cell / kCellSide) % kCellSide,
            cc = cell % kCellSide;
  const std::int32_t lo[3] = {ca << kCellBits, cb << kCellBits, cc << kCellBits};
  const std::int32_t hi[3] = {lo[0] + (1 << kCellBits) - 1, lo[1] + (1 << kCellBits) - 1,
                              lo[2] + (1 << kCellBits) - 1};
  // For every entry, the squared distance from the cell (its nearest point)
  // and from the cell's farthest point, one byte at a time over all entries
  // so the loops run in vector lanes: per byte the near distance is
  // max(lo - p, p - hi, 0) and the far one max(p - lo, hi - p).
  const int nu = g_near.nuniq;
  std::int32_t mind[256] = {}, maxd[256] = {};
  for (int k = 0; k < 3; ++k) {
    const std::int32_t *p = g_near.part[k];
    const std::int32_t l = lo[k], h = hi[k];
    for (int j = 0; j < nu; ++j) {
      const std::int32_t dn = std::max(std::max(l - p[j], p[j] - h), 0);
      const std::int32_t df = std::max(p[j] - l, h - p[j]);
      mind[j] += dn * dn;
      maxd[j] += df * df;
    }
  }
  std::int32_t best_far = INT32_MAX;
  for (int j = 0; j < nu; ++j) best_far = std::min(best_far, maxd[j]);
  int n = 0;
  for (int j = 0; j < g_near.nuniq; ++j)
    if (mind[j] <= best_far) g_near.cand[cell][n++] = g_near.uniq[j];
  g_near.ncand[cell] = static_cast<std::uint16_t>(n);
}

}  // namespace

void pal6_changed() { g_near.ready = false; }

// The insertion rule; see vyn_pal.h for the list order it gives.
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

void reset_tree() {
  std::memset(g_node, 0, sizeof g_node);
  std::memset(g_next, 0, sizeof g_next);
  std::memset(g_head, 0, sizeof g_head);
  std::memset(g_tail, 0, sizeof g_tail);
  tree_colors = 0;
  count_limit = 65535;
  std::memset(pal6, 0, sizeof pal6);
  pal6_changed();
}

}  // namespace vynpal

using namespace vynpal;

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

