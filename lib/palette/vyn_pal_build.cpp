// VYN_PAL: palette building and the palette text file (see vyn_pal.h).
//
// vyn_pal_BuildPalette runs these steps: keep the picture and allocate its
// line, count every pixel into the colour tree (adaptive methods), choose
// the 6-bit palette (popularity or median cut, a fixed table, or a palette
// file), give every counted colour its nearest index, and hand the palette
// out in 8-bit units to the caller and to the mapping pass.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "vyn_pal.h"
#include "vyn_pal_internal.h"
#include "vyn_util.h"

namespace vynpal {

bool pal_ready = false;
vyn_IMG_File *pal_img = nullptr;
int pal_width = 0;
int pal_height = 0;
std::vector<vyn_IMG_PixelValue> pal_line;
vyn_pal_Method pal_method = VYN_PAL_POPULARITY;
std::int32_t pal_noise = 0;
bool pal_ordered = false;
std::int32_t pal8[256][3];

namespace {

vyn_pal_Box boxes[256];

// The colour ids of the line being counted.
std::vector<int> line_ids;

// The eight corners of the cube, in palette order.
const int kCorners[8][3] = {{0, 0, 0},   {63, 0, 0},   {0, 63, 0},  {0, 0, 63},
                            {63, 63, 0}, {0, 63, 63}, {63, 0, 63}, {63, 63, 63}};

// ---- the steps of vyn_pal_BuildPalette -------------------------------------

// Keeps the picture for the mapping pass and allocates its line buffer,
// the colour ids of a line for the counting and the mapping pass's buffers
// for the dithering asked for.  False after the message when there is no
// memory for them (also for an empty picture, which has no line to hold).
bool keep_picture(vyn_IMG_File *img, std::int32_t noise, vyn_pal_Method method,
                  vyn_pal_Dither dither) {
  pal_method = method;
  pal_width = img->isizex;
  pal_height = img->isizey;
  pal_img = img;
  pal_noise = noise;
  bool have_line = pal_width > 0 && pal_height > 0;
  if (have_line) {
    try {
      pal_line.assign(static_cast<std::size_t>(pal_width), vyn_IMG_PixelValue{});
      line_ids.resize(static_cast<std::size_t>(pal_width));
    } catch (const std::bad_alloc &) {
      have_line = false;
    }
  }
  if (have_line) have_line = reserve_map(dither);
  if (!have_line) std::printf(" Error allocating memory to build palette.\n");
  return have_line;
}

// Ordered dithering is decided here; Floyd-Steinberg only selects the
// caller's pixel callback.  An unknown type is reported and ignored.
void set_dither(vyn_pal_Dither dither) {
  if (dither == VYN_PAL_DITHER_ORDERED)
    pal_ordered = true;
  else if (dither > VYN_PAL_DITHER_FS)
    std::printf(" Invalid dithering type %d\n", static_cast<int>(dither));
}

// Counts every pixel of img into the tree, with a progress line every 20
// lines while the colour count moves.  A failed read is reported, frees the
// line buffer and is returned.
vyn_file_Error count_tree(vyn_IMG_File *img) {
  std::printf(" Building Tree.\n");
  const std::uint32_t n = count_limit < 1 ? 0u : 1u;
  long shown = 0;
  // The colours of a line first, so that their nodes can be fetched ahead
  // of the counting: on a busy picture the nodes are scattered over the
  // whole table.
  std::vector<int> &ids = line_ids;
  constexpr std::size_t kAhead = 16;
  for (int y = 0; y < pal_height; ++y) {
    const vyn_file_Error err = vyn_IMG_FileReadNextLine(img, pal_line.data());
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Error reading file while building palette.\n");
      std::vector<vyn_IMG_PixelValue>().swap(pal_line);
      return err;
    }
    const std::size_t w = pal_line.size();
    row_ids(pal_line.data(), static_cast<int>(w), ids.data());
    for (std::size_t x = 0; x < w; ++x) {
      if (x + kAhead < w) __builtin_prefetch(&g_node[ids[x + kAhead]], 1);
      tree_add(ids[x], n);
    }
    if (y % 20 == 0 && tree_colors != shown) {
      std::printf("     total colors = %8ld  lines = %d\r", static_cast<long>(tree_colors), y);
      shown = tree_colors;
    }
  }
  std::printf("     total colors = %8ld  lines = %d\n", static_cast<long>(tree_colors),
              pal_height);
  return VYN_FILE_ERROR_SUCCESS;
}

// The adaptive methods: count, choose, give every counted colour its index,
// and rewind the picture for the mapping pass.
vyn_file_Error choose_adaptive(vyn_IMG_File *img, vyn_pal_Method method, std::int32_t ilimit) {
  if (method == VYN_PAL_MEDIAN_CUT_LIMIT) vyn_pal_SetCountLimit(ilimit);
  const vyn_file_Error err = count_tree(img);
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  if (method == VYN_PAL_POPULARITY)
    vyn_pal_ChoosePopular();
  else
    vyn_pal_MedianCut();
  vyn_pal_RemapTree();
  vyn_IMG_FileRewind(img);
  return VYN_FILE_ERROR_SUCCESS;
}

// Reads the palette file into palette and its 6-bit values into pal6.  A
// failed read is reported on stderr and returned.
vyn_file_Error choose_from_file(const char *cpalname, vyn_pal_PaletteValue *palette) {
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
  return VYN_FILE_ERROR_SUCCESS;
}

// The caller's palette in 8-bit units (the gray ramp as is, a file's values
// as read, every other method's 6-bit entries scaled), copied into pal8 for
// the Floyd-Steinberg error.
void hand_out_palette(vyn_pal_Method method, vyn_pal_PaletteValue *palette) {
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
}

// ---- palette text file: the number scanner ---------------------------------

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

void reset_build() {
  pal_ready = false;
  pal_img = nullptr;
  pal_width = pal_height = 0;
  std::vector<vyn_IMG_PixelValue>().swap(pal_line);
  std::vector<int>().swap(line_ids);
  pal_method = VYN_PAL_POPULARITY;
  pal_noise = 0;
  pal_ordered = false;
  std::memset(pal8, 0, sizeof pal8);
  std::memset(boxes, 0, sizeof boxes);
}

}  // namespace vynpal

using namespace vynpal;

vyn_file_Error vyn_pal_BuildPalette(vyn_IMG_File *img, std::int32_t noise, vyn_pal_Dither dither,
                                    vyn_pal_Method method, vyn_pal_PaletteValue *palette,
                                    const char *cpalname, std::int32_t ilimit) {
  if (img == nullptr || palette == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  pal_ready = false;
  if (!keep_picture(img, noise, method, dither)) return VYN_FILE_ERROR_MEMORY;
  set_dither(dither);
  if (method > VYN_PAL_FROM_FILE) return VYN_FILE_ERROR_INVALID_REQUEST;

  vyn_file_Error err = VYN_FILE_ERROR_SUCCESS;
  if (method <= VYN_PAL_MEDIAN_CUT_LIMIT)
    err = choose_adaptive(img, method, ilimit);
  else if (method == VYN_PAL_FIXED_884 || method == VYN_PAL_FIXED_676)
    vyn_pal_SetFixedPalette(method);
  else if (method == VYN_PAL_FROM_FILE)
    err = choose_from_file(cpalname, palette);
  if (err != VYN_FILE_ERROR_SUCCESS) return err;

  hand_out_palette(method, palette);
  pal_ready = true;
  return VYN_FILE_ERROR_SUCCESS;
}

// ---- choosing the palette --------------------------------------------------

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
  struct stat st {};
  const bool regular = fstat(fileno(fp), &st) == 0 && S_ISREG(st.st_mode);
  if (std::fclose(fp) != 0) ok = false;
  if (ok) return VYN_FILE_ERROR_SUCCESS;
  // A partial palette would read as a palette of black entries.
  if (regular) std::remove(cname);
  return VYN_FILE_ERROR_WRITE;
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
  std::string text;
  const vyn_TextStatus read = vyn_ReadTextFile(cname, &text);
  if (read == VYN_TEXT_NOT_OPENED) return VYN_FILE_ERROR_OPEN;
  if (read == VYN_TEXT_READ_ERROR) return VYN_FILE_ERROR_READ;
  if (read == VYN_TEXT_TOO_LONG) return VYN_FILE_ERROR_INVALID_FORMAT;
  if (read == VYN_TEXT_NO_MEMORY) return VYN_FILE_ERROR_MEMORY;
  vyn_pal_ParsePalette(text.data(), text.size(), palette, n);
  return VYN_FILE_ERROR_SUCCESS;
}

