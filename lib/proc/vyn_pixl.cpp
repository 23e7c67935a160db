// VYN_PIXL: histogram equalisation, gamma correction, two-picture combination
// and the line kernels of the threshold.  See vyn_pixl.h for what each
// routine does; the threshold's file driver and its working file are in
// vyn_pixl_cut.cpp.
//
// Arithmetic is pinned byte for byte:
//   equalisation  the excluded count and the running sum are float32, each
//                 step computed in double and rounded once; the scale is
//                 238 / divisor rounded to float32.
//   gamma         10 * exp(log(b) / gamma) in double, rounded to float32,
//                 then truncated; every byte goes through a 256-entry table
//                 built with that one expression.
//   combination   sqrt of the exact integer a^2 + b^2, truncated; through a
//                 65536-entry table.
#include "vyn_pixl.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "vyn_pixl_internal.h"
#include "vyn_util.h"

namespace {

constexpr int kLow = 16;    // levels below this map to themselves
constexpr int kHigh = 254;  // the top of the equalised span; 255 maps to itself
// 254 - 16 = 238, the numerator of the equalisation scale. A running sum equal to the divisor
// therefore lands on 238 + 16 = 254, the top of the span.
constexpr int kSpan = kHigh - kLow;

// table[s] = s / 3 for every byte sum.
struct MeanTable {
  // The largest sum, 765, gives 255, so every quotient fits in a byte.
  vyn_Byte mean[VYN_PIXL_SUMS];
  MeanTable() {
    for (std::size_t s = 0; s < VYN_PIXL_SUMS; ++s) mean[s] = static_cast<vyn_Byte>(s / 3);
  }
};

// The table is built on the first call and shared by every later one, so callers can index it
// inside loops without rebuilding it.
const MeanTable &means() {
  static const MeanTable table;
  return table;
}

// rss[a * 256 + b] = vyn_pixl_RssByte(a, b).
struct RssTable {
  vyn_Byte rss[256 * 256];
  // Loop counters are int because a byte counter would wrap from 255 to 0 and never end the loop.
  RssTable() {
    for (int a = 0; a < 256; ++a)
      for (int b = 0; b < 256; ++b)
        rss[a * 256 + b] = vyn_pixl_RssByte(static_cast<vyn_Byte>(a), static_cast<vyn_Byte>(b));
  }
};

// The bytes are widened before adding, so 255 + 255 + 255 gives 765 instead of wrapping. The
// result is always a valid index into a table of VYN_PIXL_SUMS entries.
inline unsigned pixel_sum(const vyn_IMG_PixelValue &p) {
  return static_cast<unsigned>(p.b[0]) + p.b[1] + p.b[2];
}

// kCount is fixed at compile time, which keeps the choice out of the pixel loop. sums may be null
// only when kCount is false.
template <bool kCount>
void map_gray(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
              const vyn_Byte *by_sum, std::uint64_t *sums) {
  for (std::size_t x = 0; x < width; ++x) {
    // The sum is taken before out[x] is written, so in and out may be the same line and the count
    // below still describes the input pixel.
    const unsigned s = pixel_sum(in[x]);
    const vyn_Byte g = by_sum[s];
    out[x].b[0] = g;
    out[x].b[1] = g;
    out[x].b[2] = g;
    if constexpr (kCount) ++sums[s];
  }
}

// ---- histogram files ---------------------------------------------------------

// Writes one histogram text file in the current directory, taking it first
// when the caller has not; a file that is the input or the output picture
// is refused before anything of it is replaced.
vyn_file_Error save_histogram(vyn_work_File *file, const std::int64_t values[256],
                              const vyn_IMG_File *in, const vyn_IMG_File *out) {
  // A non-null result is a refusal, and it ends the call before any text is built or written.
  if (file->Take(in, out) != nullptr) return VYN_FILE_ERROR_OPEN;
  // The text is made first: without memory for it the file keeps its content.
  std::string text;
  try {
    text = vyn_pixl_HistogramText(values);
  } catch (const std::bad_alloc &) {
    return VYN_FILE_ERROR_MEMORY;
  }
  return file->Replace(text) ? VYN_FILE_ERROR_SUCCESS : VYN_FILE_ERROR_WRITE;
}

// Brings both the 64-bit counts and the 32-bit level table into the one type the histogram text is
// made from.
template <class T>
void widen(const T *from, std::int64_t to[256]) {
  for (int i = 0; i < 256; ++i) to[i] = static_cast<std::int64_t>(from[i]);
}

}  // namespace

// ---- shared with vyn_pixl_cut.cpp -------------------------------------------

bool vyn_pixl_AllocLines(std::size_t width, std::vector<vyn_IMG_PixelValue> *a,
                         std::vector<vyn_IMG_PixelValue> *b) {
  try {
    // Both lines start as zero pixels. Callers that need one buffer pass null for b. After a false
    // return a may already have its new size, so neither line should be relied on.
    a->assign(width, vyn_IMG_PixelValue{});
    if (b != nullptr) b->assign(width, vyn_IMG_PixelValue{});
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// The carriage return leaves the cursor on the same line, so each message overwrites the last.
// With every = 50, rows 0, 50 and 100 print. every must not be 0, as it is a divisor.
void vyn_pixl_Progress(int row, int every, const char *what) {
  if (row % every == 0) std::printf(" %d %s Completed ...\r", row, what);
}

// ---- line kernels ------------------------------------------------------------

void vyn_pixl_CountSums(const vyn_IMG_PixelValue *line, std::size_t width, std::uint64_t *sums) {
  // Counts are added to what sums already holds, so the caller must clear it before a new pass.
  for (std::size_t x = 0; x < width; ++x) ++sums[pixel_sum(line[x])];
}

void vyn_pixl_SumsToLevels(const std::uint64_t *sums, std::uint64_t hist[256]) {
  for (int i = 0; i < 256; ++i) hist[i] = 0;
  // Three neighbouring sums share a level: 48, 49 and 50 all go to level 16.
  for (std::size_t s = 0; s < VYN_PIXL_SUMS; ++s) hist[s / 3] += sums[s];
}

// Worked case: 100 pixels, 20 at level 0, 40 at 16 and 40 at 254. The divisor is 100 - 20 = 80 and
// the scale 238 / 80 = 2.975. Level 16 becomes 40 * 2.975 + 16 = 135, levels 17..253 add nothing
// and also get 135, and level 254 becomes 80 * 2.975 + 16 = 254.
void vyn_pixl_EqualizeTable(const std::uint64_t hist[256], std::uint32_t width,
                            std::uint32_t height, std::int32_t table[256]) {
  // Starting from the identity covers levels 0..15 and 255, which the loop below never touches,
  // and both early returns.
  for (int k = 0; k < 256; ++k) table[k] = k;
  std::uint64_t low = 0, middle = 0;
  for (int k = 0; k < kLow; ++k) low += hist[k];
  for (int k = kLow; k <= kHigh; ++k) middle += hist[k];
  // No pixel is mapped through 16..254 then: they stay as they are.
  if (middle == 0) return;
  // Above 16777216 float32 cannot hold every integer, so the order of these additions and
  // roundings affects the table. Merging them into one integer sum could change output bytes.
  float excluded = static_cast<float>(low);
  excluded = static_cast<float>(static_cast<double>(excluded) + static_cast<double>(hist[255]));
  const double divisor =
      static_cast<double>(width) * static_cast<double>(height) - static_cast<double>(excluded);
  // Rounding can bring the divisor to 0 although the span holds pixels. In a 5000 x 5000 picture
  // with 24999999 pixels below level 16, the excluded count rounds to 25000000. The identity is
  // kept then, and the division is avoided.
  if (divisor == 0.0) return;
  const float scale = static_cast<float>(kSpan / divisor);
  float running = 0.0f;
  for (int k = kLow; k <= kHigh; ++k) {
    // The level is computed from the unrounded double s; only the sum carried to the next level is
    // rounded to float32.
    const double s = static_cast<double>(running) + static_cast<double>(hist[k]);
    float v = static_cast<float>(s * static_cast<double>(scale) + kLow);
    running = static_cast<float>(s);
    // Rounding of the excluded count can push v out of range. A divisor of -1 gives scale -238, so
    // a running sum of 1 yields -222, which is cut to 0.
    if (v > 255.0f) {
      v = 255.0f;
    } else if (v <= 0.0f) {
      v = 0.0f;
    }
    // v is not negative here, so adding 0.5 and truncating rounds to nearest: 134.6 becomes 135.1
    // and then 135. The limit keeps 255.5 at 255.
    table[k] = static_cast<std::int32_t>(vyn_DoubleToIntSat(static_cast<double>(v) + 0.5, 0, 255));
  }
}

void vyn_pixl_MapGray(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                      const vyn_Byte *by_sum, std::uint64_t *sums) {
  // The counting choice is made once per line, not per pixel.
  if (sums != nullptr) {
    map_gray<true>(in, out, width, by_sum, sums);
  } else {
    map_gray<false>(in, out, width, by_sum, nullptr);
  }
}

void vyn_pixl_MapBytes(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                       const vyn_Byte table[256]) {
  const auto *src = vyn_IMG_LineBytes(in);
  auto *dst = vyn_IMG_LineBytes(out);
  // All three channels use the same table, so the line is treated as 3 * width plain bytes.
  for (std::size_t i = 0; i < 3 * width; ++i) dst[i] = table[src[i]];
}

void vyn_pixl_MapFirstByte(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out,
                           std::size_t width, const vyn_Byte table[256]) {
  for (std::size_t x = 0; x < width; ++x) {
    // Only the first byte is read, so b[1] and b[2] of the input have no effect. It is fetched
    // before the writes, which lets in and out be the same line.
    const vyn_Byte v = table[in[x].b[0]];
    out[x].b[0] = v;
    out[x].b[1] = v;
    out[x].b[2] = v;
  }
}

// At gamma 2, byte 16 gives 10 * 4 = 40 and byte 255 gives 159.68, cut to 159. At gamma 1, byte
// 255 gives 2550 and saturates to 255. Zero is handled apart because its logarithm is not finite.
vyn_Byte vyn_pixl_GammaByte(vyn_Byte b, float gamma) {
  if (b == 0) return 0;
  const double p = 10.0 * std::exp(std::log(static_cast<double>(b)) / static_cast<double>(gamma));
  // Rounded to float32 first, so exact products stay exact (10 * b at gamma 1).
  return static_cast<vyn_Byte>(vyn_DoubleToIntSat(static_cast<float>(p), 0, 255));
}

void vyn_pixl_GammaTable(float gamma, vyn_Byte table[256]) {
  for (int b = 0; b < 256; ++b) table[b] = vyn_pixl_GammaByte(static_cast<vyn_Byte>(b), gamma);
}

vyn_Byte vyn_pixl_RssByte(vyn_Byte a, vyn_Byte b) {
  // The sum is at most 2 * 255 * 255 = 130050, well within int. Bytes 100 and 100 give 141.4, so
  // 141; 200 and 200 give 282.8, cut to 255.
  const int sq = a * a + b * b;
  return static_cast<vyn_Byte>(vyn_DoubleToIntSat(std::sqrt(static_cast<double>(sq)), 0, 255));
}

void vyn_pixl_MergeLine(const vyn_IMG_PixelValue *a, const vyn_IMG_PixelValue *b,
                        vyn_IMG_PixelValue *out, std::size_t width, vyn_proc_MergeType type) {
  if (type == VYN_PROC_MERGE_MIN) {
    // The chosen pixel is copied whole, so channels of the two pictures are never mixed. The
    // strict comparison sends equal sums to b.
    for (std::size_t x = 0; x < width; ++x) out[x] = pixel_sum(a[x]) < pixel_sum(b[x]) ? a[x] : b[x];
  } else if (type == VYN_PROC_MERGE_MAX) {
    for (std::size_t x = 0; x < width; ++x) out[x] = pixel_sum(a[x]) > pixel_sum(b[x]) ? a[x] : b[x];
  } else if (type == VYN_PROC_MERGE_RSS) {
    // Built only when the first RSS line is merged, then kept for all later lines, which need one
    // lookup per byte instead of a square root.
    static const RssTable table;
    const auto *pa = vyn_IMG_LineBytes(a), *pb = vyn_IMG_LineBytes(b);
    auto *po = vyn_IMG_LineBytes(out);
    for (std::size_t i = 0; i < 3 * width; ++i) po[i] = table.rss[pa[i] * 256 + pb[i]];
  }
}

vyn_pixl_Cut vyn_pixl_MakeCut(vyn_Byte upper, vyn_Boolean uclamp, vyn_Byte lower,
                              vyn_Boolean lclamp, vyn_Boolean uwhite) {
  vyn_pixl_Cut cut{};
  cut.upper = upper;
  // With upper = 200, levels from 200 up become 200 when uclamp is set, otherwise 255 with uwhite
  // and 0 without it.
  cut.upper_value = uclamp ? upper : (uwhite ? 255 : 0);
  cut.lower = lower;
  cut.lower_value = lclamp ? lower : 0;
  return cut;
}

vyn_Byte vyn_pixl_CutLevel(const vyn_pixl_Cut &cut, vyn_Byte g) {
  // The upper test comes first, so with lower >= upper the upper rule wins.
  if (g >= cut.upper) return cut.upper_value;
  // With upper = 100 and lower = 150, level 120 has already taken the upper value and level 99
  // takes the lower one, so no level passes unchanged.
  if (g <= cut.lower) return cut.lower_value;
  return g;
}

void vyn_pixl_CutTable(const vyn_pixl_Cut &cut, vyn_Byte by_sum[VYN_PIXL_SUMS]) {
  // Folding the division by 3 and the cut into one table lets a line be thresholded with a single
  // lookup per pixel.
  for (std::size_t s = 0; s < VYN_PIXL_SUMS; ++s) by_sum[s] = vyn_pixl_CutLevel(cut, means().mean[s]);
}

vyn_Byte vyn_pixl_StretchFactor(vyn_Byte largest) {
  // A largest level of 100 gives 2, so it is stretched to at most 200. Any largest level above 127
  // gives 1, which leaves the spacing of levels unchanged.
  return largest == 0 ? 1 : static_cast<vyn_Byte>(255 / largest);
}

void vyn_pixl_StretchTable(vyn_Byte smallest, vyn_Byte factor, vyn_Byte table[256]) {
  // With smallest = 10 and factor = 2, level 60 becomes 100. Entries below smallest go negative
  // and wrap: level 0 gives -20, stored as 236.
  for (int v = 0; v < 256; ++v)
    table[v] = static_cast<vyn_Byte>(static_cast<unsigned>((v - smallest) * factor) & 0xFFu);
}

std::string vyn_pixl_HistogramText(const std::int64_t values[256]) {
  std::string text = " Gray   Count\n------ -------\n";
  // The longest line takes 2 + 3 + 2 characters, up to 20 for the value and a line end, so 48
  // bytes never truncate it and n is the true length to append.
  char line[48];
  for (int i = 0; i < 256; ++i) {
    const int n = std::snprintf(line, sizeof line, "  %3d  %lld\n", i,
                                static_cast<long long>(values[i]));
    text.append(line, static_cast<std::size_t>(n));
  }
  return text;
}

// ---- file-driving routines -------------------------------------------------

vyn_file_Error vyn_proc_HistogramTakeFiles(vyn_proc_HistogramFiles *files, const char *inname,
                                           const char *outname) {
  for (vyn_work_File *f : {&files->old_hist, &files->table, &files->new_hist})
    if (f->Take(inname, outname) != nullptr) return VYN_FILE_ERROR_OPEN;
  return VYN_FILE_ERROR_SUCCESS;
}

// Reads the input twice: the first pass only counts, the table is derived from those counts, and
// the second pass maps the pixels. A text file that fails before the second pass ends the run
// before any line is mapped to out.
vyn_file_Error vyn_proc_HistogramEqual(vyn_IMG_File *in, vyn_IMG_File *out, vyn_Boolean save,
                                       vyn_proc_HistogramFiles *files) {
  if (in == nullptr || out == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  const std::size_t width = in->isizex;
  const int height = in->isizey;
  std::vector<vyn_IMG_PixelValue> line, gray;
  if (width == 0 || height == 0 || !vyn_pixl_AllocLines(width, &line, &gray))
    return VYN_FILE_ERROR_MEMORY;
  out->isizex = in->isizex;
  out->isizey = in->isizey;

  // Byte sums are counted; their levels follow from them once per pass.
  vyn_proc_HistogramFiles own;
  // The caller's files are used when given; otherwise the local set, with its default names,
  // serves for the whole call.
  vyn_proc_HistogramFiles *const hist_files = files != nullptr ? files : &own;
  std::uint64_t sums[VYN_PIXL_SUMS] = {};
  // No output is passed here; the callback only counts and leaves its second line unused.
  vyn_file_Error err = vyn_pixl_Pass(
      in, nullptr, height, 50, "Histogram Lines", line, gray,
      [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *) { vyn_pixl_CountSums(l, width, sums); });
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  std::uint64_t hist[256];
  std::int64_t values[256];
  vyn_pixl_SumsToLevels(sums, hist);
  if (save) {
    std::printf(" Saving histogram to %s ...\n", hist_files->old_hist.name());
    widen(hist, values);
    err = save_histogram(&hist_files->old_hist, values, in, out);
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
  }

  std::printf(" Re-mapping through histogram ...\n");
  std::int32_t table[256];
  vyn_pixl_EqualizeTable(hist, in->isizex, in->isizey, table);
  if (save) {
    std::printf(" Saving eqtable to %s ...\n", hist_files->table.name());
    widen(table, values);
    err = save_histogram(&hist_files->table, values, in, out);
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
  }
  // Joins both steps into one lookup: sum 50 has level 16, so by_sum[50] is table[16]. Table
  // entries lie in 0..255, so the cast loses nothing.
  vyn_Byte by_sum[VYN_PIXL_SUMS];
  for (std::size_t s = 0; s < VYN_PIXL_SUMS; ++s)
    by_sum[s] = static_cast<vyn_Byte>(table[means().mean[s]]);

  // The counting pass has consumed the input's lines, so it must go back to the first one before
  // they are read again.
  if (vyn_IMG_FileRewind(in) != VYN_FILE_ERROR_SUCCESS) return VYN_FILE_ERROR_SEEK;
  // The same array counts the second pass; without clearing, each pixel would appear twice in the
  // new histogram.
  std::memset(sums, 0, sizeof sums);
  err = vyn_pixl_Pass(in, out, height, 50, "Equalization Lines", line, gray,
                      [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *g) {
                        vyn_pixl_MapGray(l, g, width, by_sum, sums);
                      });
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  if (save) {
    // Every output pixel of input level k has level table[k].
    std::printf(" Saving equalized histogram to %s ...\n", hist_files->new_hist.name());
    vyn_pixl_SumsToLevels(sums, hist);
    for (int i = 0; i < 256; ++i) values[i] = 0;
    // Several input levels can share one output level, so counts are added, not assigned. If
    // levels 16 and 17 both map to 135, values[135] receives both counts.
    for (int k = 0; k < 256; ++k) values[table[k]] += static_cast<std::int64_t>(hist[k]);
    err = save_histogram(&hist_files->new_hist, values, in, out);
  }
  return err;
}

vyn_file_Error vyn_proc_GammaCorrect(vyn_IMG_File *in, vyn_IMG_File *out, float gamma) {
  // The comparison with 0 also catches -0. Negative and infinite values pass this check.
  if (in == nullptr || out == nullptr || gamma == 0.0f || std::isnan(gamma))
    return VYN_FILE_ERROR_INVALID_REQUEST;
  const std::size_t width = in->isizex;
  std::vector<vyn_IMG_PixelValue> line, done;
  if (width == 0 || in->isizey == 0 || !vyn_pixl_AllocLines(width, &line, &done))
    return VYN_FILE_ERROR_MEMORY;
  out->isizex = in->isizex;
  out->isizey = in->isizey;
  vyn_Byte table[256];
  // The logarithm and exponential run at most once per byte value here, however large the picture
  // is.
  vyn_pixl_GammaTable(gamma, table);
  return vyn_pixl_Pass(in, out, in->isizey, 20, "Lines", line, done,
                       [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *d) {
                         vyn_pixl_MapBytes(l, d, width, table);
                       });
}

vyn_file_Error vyn_proc_DuoMerge(vyn_IMG_File *in1, vyn_IMG_File *in2, vyn_IMG_File *out,
                                 vyn_proc_MergeType type) {
  if (in1 == nullptr || in2 == nullptr || out == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  // The type is unsigned, so this one comparison rejects every unknown value. MergeLine would skip
  // such a type silently and leave the merged line as zeros.
  if (type > VYN_PROC_MERGE_RSS) {
    std::printf(" Illegal operation.\n");
    return VYN_FILE_ERROR_INVALID_REQUEST;
  }
  const std::uint16_t w = in1->isizex < in2->isizex ? in1->isizex : in2->isizex;
  const std::uint16_t h = in1->isizey < in2->isizey ? in1->isizey : in2->isizey;
  std::vector<vyn_IMG_PixelValue> line1, line2, merged;
  // Each input line is read at its picture's own width, so its buffer must hold all of it even
  // though only the first w pixels are combined.
  if (w == 0 || h == 0 || !vyn_pixl_AllocLines(in1->isizex, &line1, nullptr) ||
      !vyn_pixl_AllocLines(in2->isizex, &line2, nullptr) ||
      !vyn_pixl_AllocLines(w, &merged, nullptr))
    return VYN_FILE_ERROR_MEMORY;
  out->isizex = w;
  out->isizey = h;
  const int height = h;
  for (int row = 0; row < height; ++row) {
    // Both inputs advance one line per row, which keeps equal rows paired. A failed read ends the
    // run with the earlier rows already written to out.
    if (vyn_IMG_FileReadNextLine(in1, line1.data()) != VYN_FILE_ERROR_SUCCESS ||
        vyn_IMG_FileReadNextLine(in2, line2.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_READ;
    vyn_pixl_MergeLine(line1.data(), line2.data(), merged.data(), w, type);
    if (vyn_IMG_FileWriteNextLine(out, merged.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_WRITE;
    vyn_pixl_Progress(row, 50, "Lines");
  }
  // Ends with a line feed, so the final count stays on screen after the overwritten progress
  // messages.
  std::printf(" %d Lines Completed ...\n", height);
  return VYN_FILE_ERROR_SUCCESS;
}
