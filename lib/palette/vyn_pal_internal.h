// VYN_PAL's own state, shared by its three source files and by no one else:
//   vyn_pal_tree.cpp   the colour tree and the nearest-colour search
//   vyn_pal_build.cpp  palette building and the palette text file
//   vyn_pal_map.cpp    pixel mapping, dithering and noise
//   vyn_pal_ids.cpp    the colour ids of a row of pixels
//
// Storage of the tree.  Every 6-bit colour has a fixed slot, id = a << 12 |
// b << 6 | c, in flat tables that live for the whole run: the node word (bit
// 31 set once the node exists, the low bits its count or palette index) and
// the link to the next key of its slice list.  Finding a colour is one table
// read; the links keep the list order the popularity scan depends on.
#ifndef VYN_PAL_INTERNAL_H
#define VYN_PAL_INTERNAL_H

#include <cstdint>
#include <vector>

#include "vyn_img.h"
#include "vyn_pal.h"

namespace vynpal {

constexpr int kSide = 64;                        // levels per byte at 6 bits
constexpr int kSlices = kSide * kSide;           // lists [a][b]
constexpr int kColors = kSlices * kSide;         // 262,144 6-bit colours
constexpr std::uint32_t kPresent = 0x80000000u;  // node word: the node exists
constexpr std::uint32_t kValue = 0x7FFFFFFFu;    // node word: count or palette index

// ---- the colour tree (vyn_pal_tree.cpp) ------------------------------------

extern std::uint32_t g_node[kColors];
extern std::uint8_t g_next[kColors];  // key + 1 of the next node of the slice, 0 at the end
extern std::uint8_t g_head[kSlices];  // key + 1 of the first node, 0 for an empty slice
extern std::uint8_t g_tail[kSlices];  // key + 1 of the last node

extern std::int32_t tree_colors;  // nodes made so far
extern std::int32_t count_limit;  // cap of counts and box weights

/// The palette in 6-bit units, what nearest-colour searches measure against.
extern std::int32_t pal6[256][3];

inline int color_id(int a, int b, int c) { return (a << 12) | (b << 6) | c; }

/// ids[i] = the colour id of pixel i (its bytes >> 2) for n pixels, in the
/// lanes vyn_pal_SetIdLanes chose (vyn_pal_ids.cpp).
void row_ids(const vyn_IMG_PixelValue *pixels, int n, int *ids);

/// Makes the node of colour id with the given value, by the insertion rule:
/// a key smaller than the head goes in front, any other at the end.
void tree_insert(int id, std::uint32_t value);

/// Adds n (already capped) pixels to colour id; the count saturates at count_limit.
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

/// Calls fn(a, b, key, id) for every node in scan order: a, then b, then list order.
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

/// To be called whenever pal6 changes: the search lists its entries again.
void pal6_changed();

// ---- what palette building leaves for the mapping pass -----------------------

extern bool pal_ready;                              // the palette is chosen
extern vyn_IMG_File *pal_img;                       // the picture
extern int pal_width, pal_height;                   // its isizex and isizey
extern std::vector<vyn_IMG_PixelValue> pal_line;    // one line of it
extern vyn_pal_Method pal_method;                   // how the palette was chosen
extern std::int32_t pal_noise;                      // noise amplitude, 0 for none
extern bool pal_ordered;                            // ordered dithering
extern std::int32_t pal8[256][3];                   // the final palette, 8-bit units

/// Allocates the mapping pass's buffers for the picture kept (the
/// Floyd-Steinberg rows for that dithering, else the row of colour ids), so
/// that mapping, which runs after the output is created, does not run out
/// of memory (vyn_pal_map.cpp).  False when memory runs out.
bool reserve_map(vyn_pal_Dither dither);

// ---- program-start state of each file, for vyn_pal_Reset ---------------------

void reset_tree();
void reset_build();
void reset_map();

}  // namespace vynpal

#endif
