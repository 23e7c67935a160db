// VYN_FILT: 3x3 convolution, rank filter and separable Gaussian blur.  See
// vyn_filt.h for what each routine does and for the filter-file layout; the
// Gaussian taps and the lanes they run in are in vyn_filt_lanes.cpp.
//
// Convolution arithmetic, pinned byte for byte: each kernel row's sum is
// exact (64-bit); a float32 accumulator takes the three row sums in order,
// rounding after each; the total is divided by the divisor in double and
// rounded to float32, made positive, cut at 255 and truncated.
#include "vyn_filt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "vyn_util.h"
#include "vyn_work.h"

namespace {

constexpr const char *kWorkFile = VYN_PROC_GAUSS_WORK_FILE;

// ---- filter file -----------------------------------------------------------

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One "%d" conversion at *pos: blanks, an optional sign, decimal digits.
// False (and *pos unchanged) when there is no number or it leaves int32.
bool scan_int(const std::string &text, std::size_t *pos, std::int32_t *value) {
  std::size_t p = *pos;
  const std::size_t n = text.size();
  while (p < n && is_space(text[p])) ++p;
  bool neg = false;
  if (p < n && (text[p] == '+' || text[p] == '-')) {
    neg = text[p] == '-';
    ++p;
  }
  if (p >= n || text[p] < '0' || text[p] > '9') return false;
  long long v = 0;
  const long long limit = neg ? 2147483648LL : 2147483647LL;
  bool too_big = false;
  for (; p < n && text[p] >= '0' && text[p] <= '9'; ++p) {
    if (!too_big) {
      v = v * 10 + (text[p] - '0');
      if (v > limit) too_big = true;
    }
  }
  if (too_big) return false;
  *value = static_cast<std::int32_t>(neg ? -v : v);
  *pos = p;
  return true;
}

// fgets with a 50-byte buffer: up to 49 characters, through the line end when
// it comes first.  False at the end of the text.
bool get_chunk(const std::string &text, std::size_t *pos, std::string *chunk) {
  if (*pos >= text.size()) return false;
  std::size_t end = *pos;
  while (end < text.size() && end - *pos < 49) {
    if (text[end++] == '\n') break;
  }
  chunk->assign(text, *pos, end - *pos);
  *pos = end;
  return true;
}

// ---- rank filter -----------------------------------------------------------

// Byte sum of a pixel, 0..765.
inline unsigned pixel_sum(const vyn_IMG_PixelValue &p) {
  return static_cast<unsigned>(p.b[0]) + p.b[1] + p.b[2];
}

inline void sort2(std::uint16_t &a, std::uint16_t &b) {
  const std::uint16_t lo = std::min(a, b);
  b = std::max(a, b);
  a = lo;
}

// Position in the neighbourhood of the pixel the rank filter keeps.  Each key
// is byte sum * 16 + neighbourhood position, so keys are distinct and their
// order is the stable order of the sort by byte sum.
inline unsigned rank_select(std::uint16_t k[9], vyn_proc_RankType itype) {
  if (itype == VYN_PROC_RANK_MIN) {
    std::uint16_t m = k[0];
    for (int i = 1; i < 9; ++i) m = std::min(m, k[i]);
    return m & 15u;
  }
  if (itype == VYN_PROC_RANK_MAX) {
    std::uint16_t m = k[0];
    for (int i = 1; i < 9; ++i) m = std::max(m, k[i]);
    return m & 15u;
  }
  // Median of nine by a 19-exchange selection network.
  sort2(k[1], k[2]); sort2(k[4], k[5]); sort2(k[7], k[8]);
  sort2(k[0], k[1]); sort2(k[3], k[4]); sort2(k[6], k[7]);
  sort2(k[1], k[2]); sort2(k[4], k[5]); sort2(k[7], k[8]);
  sort2(k[0], k[3]); sort2(k[5], k[8]); sort2(k[4], k[7]);
  sort2(k[3], k[6]); sort2(k[1], k[4]); sort2(k[2], k[5]);
  sort2(k[4], k[7]); sort2(k[4], k[2]); sort2(k[6], k[4]);
  sort2(k[4], k[2]);
  return k[4] & 15u;
}

// ---- convolution -----------------------------------------------------------

// Largest |total| for which the table path is used; below 2^24 every partial
// sum is exact in float32, so the output depends on the exact total alone.
constexpr std::int64_t kTableLimit = 1 << 20;

// The kernel applied to pixels 1..width-2 through a table of results by
// exact total (valid when bound <= kTableLimit).
void convolve_line_table(const vyn_Byte *a, const vyn_Byte *c, const vyn_Byte *b, vyn_Byte *o,
                         std::size_t width, const std::int32_t *k, const vyn_Byte *table) {
  const std::size_t last = 3 * (width - 1);
  for (std::size_t j = 3; j < last; ++j) {
    const std::int32_t t = k[0] * a[j - 3] + k[1] * a[j] + k[2] * a[j + 3] +  //
                           k[3] * c[j - 3] + k[4] * c[j] + k[5] * c[j + 3] +  //
                           k[6] * b[j - 3] + k[7] * b[j] + k[8] * b[j + 3];
    o[j] = table[t];
  }
}

// The general path: exact 64-bit row sums, float32 accumulation per row.
void convolve_line_exact(const vyn_Byte *a, const vyn_Byte *c, const vyn_Byte *b, vyn_Byte *o,
                         std::size_t width, const std::int32_t *k, std::int32_t idiv) {
  const std::size_t last = 3 * (width - 1);
  const std::int64_t k0 = k[0], k1 = k[1], k2 = k[2], k3 = k[3], k4 = k[4], k5 = k[5], k6 = k[6],
                     k7 = k[7], k8 = k[8];
  for (std::size_t j = 3; j < last; ++j) {
    const std::int64_t r0 = k0 * a[j - 3] + k1 * a[j] + k2 * a[j + 3];
    const std::int64_t r1 = k3 * c[j - 3] + k4 * c[j] + k5 * c[j + 3];
    const std::int64_t r2 = k6 * b[j - 3] + k7 * b[j] + k8 * b[j + 3];
    o[j] = vyn_filt_ConvolveByte(r0, r1, r2, idiv);
  }
}

// Largest magnitude any partial sum of the kernel can reach on bytes.
std::int64_t kernel_bound(const vyn_proc_Filter &f) {
  std::int64_t s = 0;
  for (int i = 0; i < 9; ++i) s += (f.icoef[i] < 0 ? -static_cast<std::int64_t>(f.icoef[i])
                                                    : static_cast<std::int64_t>(f.icoef[i]));
  return s * 255;
}

// ---- shared frame of the 3x3 filters ---------------------------------------

bool read_line(vyn_IMG_File *f, vyn_IMG_PixelValue *line) {
  return vyn_IMG_FileReadNextLine(f, line) == VYN_FILE_ERROR_SUCCESS;
}

bool write_line(vyn_IMG_File *f, const vyn_IMG_PixelValue *line) {
  return vyn_IMG_FileWriteNextLine(f, line) == VYN_FILE_ERROR_SUCCESS;
}

// Reads infile through a ring of three lines and writes outfile: the first
// and last rows unchanged, every other row as line_fn(above, cur, below, out).
template <class LineFn>
vyn_file_Error frame3x3(vyn_IMG_File *infile, vyn_IMG_File *outfile, LineFn line_fn) {
  const int height = infile->isizey;
  // A picture without width or height has no line to hold.
  if (infile->isizex == 0 || height == 0) return VYN_FILE_ERROR_MEMORY;
  // Lines are sized for the wider of the two records so that neither
  // module call can leave its buffer.
  const std::size_t alloc = std::max<std::size_t>(infile->isizex, outfile->isizex);
  std::vector<vyn_IMG_PixelValue> b0, b1, b2, bout;
  try {
    b0.resize(alloc);
    b1.resize(alloc);
    b2.resize(alloc);
    bout.resize(alloc);
  } catch (const std::bad_alloc &) {
    return VYN_FILE_ERROR_MEMORY;
  }
  vyn_IMG_PixelValue *above = b0.data(), *cur = b1.data(), *below = b2.data();
  if (!read_line(infile, above)) return VYN_FILE_ERROR_READ;
  if (!write_line(outfile, above)) return VYN_FILE_ERROR_WRITE;
  if (!read_line(infile, cur)) return VYN_FILE_ERROR_READ;
  for (int y = 1; y < height - 1; ++y) {
    if (!read_line(infile, below)) return VYN_FILE_ERROR_READ;
    line_fn(above, cur, below, bout.data());
    if (!write_line(outfile, bout.data())) return VYN_FILE_ERROR_WRITE;
    vyn_IMG_PixelValue *old = above;
    above = cur;
    cur = below;
    below = old;
    if (y % 20 == 0) std::printf(" %d Lines Completed ...\r", y);
  }
  if (height != 1 && !write_line(outfile, cur)) return VYN_FILE_ERROR_WRITE;
  std::printf(" %d Lines Completed ...\n", height);
  return VYN_FILE_ERROR_SUCCESS;
}

// ---- steps of the Gaussian blur --------------------------------------------

// The lines of the blur: a ring of 2*isigma+1 input lines (slot i holds
// input row y - isigma + i while row y is filtered), one output line and
// the weights with their normalisation factor.
struct GaussLines {
  int isigma = 0, ntaps = 1;
  std::vector<vyn_IMG_PixelValue> store, outline;
  std::vector<vyn_IMG_PixelValue *> slot;
  std::vector<float> weights;
  float factor = 1.0f;

  // Lines of alloc pixels; false when memory runs out.
  bool allocate(int sigma, std::size_t alloc) {
    isigma = sigma;
    ntaps = 2 * sigma + 1;
    try {
      store.resize(static_cast<std::size_t>(ntaps) * alloc);
      outline.resize(alloc);
      weights.resize(static_cast<std::size_t>(ntaps));
      slot.resize(static_cast<std::size_t>(ntaps));
    } catch (const std::bad_alloc &) {
      return false;
    }
    for (int i = 0; i < ntaps; ++i) slot[i] = store.data() + static_cast<std::size_t>(i) * alloc;
    vyn_filt_GaussWeights(isigma, weights.data(), &factor);
    return true;
  }
};

void print_weights(const std::vector<float> &weights) {
  std::printf(" Filter weights = ");
  for (float w : weights) std::printf(" %5.3f", static_cast<double>(w));
  std::printf("\n");
}

// Creates the working file with the input's size; false after the message.
bool create_work_file(vyn_work_File *work, vyn_IMG_File *infile, vyn_IMG_File *outfile) {
  std::printf(" Temporary file:  ");
  if (work->Create(infile, outfile) == nullptr) return true;
  std::printf("%s\n Error opening temporary file.\n", kWorkFile);
  return false;
}

// Down every column of infile into tmp: the first and last isigma rows are
// copied, every row whose whole window lies in the picture is filtered.
vyn_file_Error column_pass(vyn_IMG_File *infile, vyn_IMG_File *tmp, GaussLines *g) {
  const int isigma = g->isigma, ntaps = g->ntaps, height = infile->isizey;
  const std::size_t width = infile->isizex;
  std::vector<vyn_IMG_PixelValue *> &slot = g->slot;
  std::printf(" Beginning column pass ...\n");
  for (int y = 0; y < isigma; ++y) {
    if (!read_line(infile, slot[y])) return VYN_FILE_ERROR_READ;
    if (!write_line(tmp, slot[y])) return VYN_FILE_ERROR_WRITE;
    if (y % 20 == 0) std::printf(" %d Lines Completed ...\r", y);
  }
  for (int y = isigma; y < 2 * isigma; ++y)
    if (!read_line(infile, slot[y])) return VYN_FILE_ERROR_READ;
  const vyn_Byte *rows[2 * VYN_PROC_MAX_SIGMA + 1];
  int y = isigma;
  for (; y < height - isigma; ++y) {
    if (!read_line(infile, slot[ntaps - 1])) return VYN_FILE_ERROR_READ;
    for (int i = 0; i < ntaps; ++i) rows[i] = vyn_IMG_LineBytes(slot[i]);
    vyn_filt_GaussColumn(rows, g->weights.data(), ntaps, g->factor,
                         vyn_IMG_LineBytes(g->outline.data()), 3 * width);
    if (!write_line(tmp, g->outline.data())) return VYN_FILE_ERROR_WRITE;
    std::rotate(slot.begin(), slot.begin() + 1, slot.end());
    if (y % 20 == 0) std::printf(" %d Lines Completed ...\r", y);
  }
  std::printf(" %d Lines Completed ...\n", y);
  for (int i = isigma; i < 2 * isigma; ++i)
    if (!write_line(tmp, slot[i])) return VYN_FILE_ERROR_WRITE;
  return VYN_FILE_ERROR_SUCCESS;
}

// Closes the written working file and opens it for reading; false after the message.
bool reopen_work_file(vyn_work_File *work) {
  std::printf(" Re-opening %s as an input file\n", kWorkFile);
  if (work->Reopen()) return true;
  std::printf(" Error re-opening temporary file.\n");
  return false;
}

// Along every row of height rows of tmp into outfile.
vyn_file_Error row_pass(vyn_IMG_File *tmp, vyn_IMG_File *outfile, int height, GaussLines *g) {
  const std::size_t width = tmp->isizex;
  std::printf(" Beginning row pass ...\n");
  for (int r = 0; r < height; ++r) {
    if (!read_line(tmp, g->slot[0])) return VYN_FILE_ERROR_READ;
    vyn_filt_GaussRow(g->slot[0], g->outline.data(), width, g->weights.data(), g->isigma,
                      g->factor);
    if (!write_line(outfile, g->outline.data())) return VYN_FILE_ERROR_WRITE;
    if (r % 20 == 0) std::printf(" %d Lines Completed ...\r", r);
  }
  std::printf(" %d Lines Completed ...\n", height);
  return VYN_FILE_ERROR_SUCCESS;
}

// Both passes of the blur through the working file.
vyn_file_Error blur_through(vyn_IMG_File *infile, vyn_IMG_File *outfile, vyn_work_File *work,
                            GaussLines *lines) {
  if (!create_work_file(work, infile, outfile)) return VYN_FILE_ERROR_OPEN;
  vyn_file_Error err = column_pass(infile, work->img(), lines);
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  if (!reopen_work_file(work)) return VYN_FILE_ERROR_OPEN;
  // The lines must fit the ring; a file changed under us is unreadable.
  if (work->img()->isizex != infile->isizex) return VYN_FILE_ERROR_READ;
  return row_pass(work->img(), outfile, infile->isizey, lines);
}

}  // namespace

// ---- line kernels ----------------------------------------------------------

vyn_file_Error vyn_filt_ParseFilter(const std::string &text, vyn_proc_Filter *filter,
                                    std::string *title) {
  vyn_proc_Filter f{};
  std::size_t pos = 0;
  for (int i = 0; i < 9; ++i)
    if (!scan_int(text, &pos, &f.icoef[i])) return VYN_FILE_ERROR_INVALID_FORMAT;
  if (!scan_int(text, &pos, &f.idiv)) return VYN_FILE_ERROR_INVALID_FORMAT;
  std::string rest, t;
  if (get_chunk(text, &pos, &rest)) get_chunk(text, &pos, &t);
  // The title is printed as a C string: it ends at a NUL byte.
  const std::size_t nul = t.find('\0');
  if (nul != std::string::npos) t.resize(nul);
  *filter = f;
  *title = t;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_Byte vyn_filt_ConvolveByte(std::int64_t row0, std::int64_t row1, std::int64_t row2,
                               std::int32_t idiv) {
  // Row sums stay below 2^42 and the accumulator is an integer below 2^44,
  // so each double sum is exact and the cast is the one float32 rounding.
  float acc = static_cast<float>(static_cast<double>(row0));
  acc = static_cast<float>(static_cast<double>(acc) + static_cast<double>(row1));
  acc = static_cast<float>(static_cast<double>(acc) + static_cast<double>(row2));
  float q;
  if (idiv == 0) {
    // x / 0 is an infinity (255 after the cut) for x != 0 and no number for 0.
    q = acc != 0.0f ? 255.0f : 0.0f;
  } else {
    q = static_cast<float>(static_cast<double>(acc) / static_cast<double>(idiv));
  }
  if (q < 0.0f) q = -q;
  if (q > 255.0f) q = 255.0f;
  return static_cast<vyn_Byte>(static_cast<int>(q));
}

void vyn_filt_ConvolveLine(const vyn_IMG_PixelValue *above, const vyn_IMG_PixelValue *cur,
                           const vyn_IMG_PixelValue *below, vyn_IMG_PixelValue *out,
                           std::size_t width, const vyn_proc_Filter &filter) {
  if (width == 0) return;
  out[0] = cur[0];
  out[width - 1] = cur[width - 1];
  if (width < 3) return;
  convolve_line_exact(vyn_IMG_LineBytes(above), vyn_IMG_LineBytes(cur), vyn_IMG_LineBytes(below),
                      vyn_IMG_LineBytes(out), width, filter.icoef, filter.idiv);
}

void vyn_filt_RankLine(const vyn_IMG_PixelValue *above, const vyn_IMG_PixelValue *cur,
                       const vyn_IMG_PixelValue *below, vyn_IMG_PixelValue *out,
                       std::size_t width, vyn_proc_RankType itype) {
  if (width == 0) return;
  out[0] = cur[0];
  out[width - 1] = cur[width - 1];
  if (width < 3) return;
  const vyn_IMG_PixelValue *rows[3] = {above, cur, below};
  // Byte sums of the columns x-1, x, x+1 of the three lines, slid along.
  unsigned s[3][3];
  for (int r = 0; r < 3; ++r) {
    s[r][0] = pixel_sum(rows[r][0]);
    s[r][1] = pixel_sum(rows[r][1]);
  }
  for (std::size_t x = 1; x + 1 < width; ++x) {
    for (int r = 0; r < 3; ++r) s[r][2] = pixel_sum(rows[r][x + 1]);
    std::uint16_t k[9];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        k[3 * r + c] = static_cast<std::uint16_t>(s[r][c] * 16u + static_cast<unsigned>(3 * r + c));
    const unsigned p = rank_select(k, itype);
    out[x] = rows[p / 3][x - 1 + p % 3];
    for (int r = 0; r < 3; ++r) {
      s[r][0] = s[r][1];
      s[r][1] = s[r][2];
    }
  }
}

vyn_IMG_PixelValue vyn_filt_RankPick(const vyn_IMG_PixelValue nine[9], vyn_proc_RankType itype) {
  std::uint16_t k[9];
  for (unsigned i = 0; i < 9; ++i) k[i] = static_cast<std::uint16_t>(pixel_sum(nine[i]) * 16u + i);
  return nine[rank_select(k, itype)];
}

void vyn_filt_GaussWeights(int isigma, float *weights, float *factor) {
  const float v = isigma == 0 ? 1.0f : static_cast<float>(1.0 / (isigma * isigma * 2.0));
  weights[isigma] = 1.0f;
  for (int k = 1; k <= isigma; ++k) {
    const float w = static_cast<float>(std::exp(-static_cast<double>(k * k) * v));
    weights[isigma - k] = w;
    weights[isigma + k] = w;
  }
  double sum = 0.0;
  for (int i = 0; i < 2 * isigma + 1; ++i) sum += weights[i];
  const float s = static_cast<float>(sum);
  *factor = (s == 0.0f || isigma == 0) ? 1.0f : static_cast<float>(1.0 / static_cast<double>(s));
}

// ---- file-driving routines -------------------------------------------------

int vyn_proc_PixelPtrCmp(const void *a, const void *b) {
  const vyn_Byte *pa = static_cast<const vyn_Byte *>(a);
  const vyn_Byte *pb = static_cast<const vyn_Byte *>(b);
  return (pa[0] + pa[1] + pa[2]) - (pb[0] + pb[1] + pb[2]);
}

vyn_file_Error vyn_proc_FileReadFilter(const char *cfilterfile, vyn_proc_Filter *filter) {
  std::string text;
  const vyn_TextStatus read = vyn_ReadTextFile(cfilterfile, &text);
  if (read == VYN_TEXT_NOT_OPENED) return VYN_FILE_ERROR_OPEN;
  if (read == VYN_TEXT_READ_ERROR) return VYN_FILE_ERROR_READ;
  if (read == VYN_TEXT_TOO_LONG) return VYN_FILE_ERROR_INVALID_FORMAT;
  if (read == VYN_TEXT_NO_MEMORY) return VYN_FILE_ERROR_MEMORY;
  vyn_proc_Filter f;
  std::string title;
  const vyn_file_Error err = vyn_filt_ParseFilter(text, &f, &title);
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  *filter = f;
  const std::int32_t *k = f.icoef;
  std::printf(" Filter: \n");
  std::printf("   %d %d %d\n   %d %d %d\n   %d %d %d\n   %d\n", k[0], k[1], k[2], k[3], k[4],
              k[5], k[6], k[7], k[8], f.idiv);
  if (!title.empty()) std::printf(" Title:  %s\n", title.c_str());
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_ApplyFilter(vyn_IMG_File *infile, vyn_IMG_File *outfile,
                                    const vyn_proc_Filter *filter) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  const vyn_proc_Filter k = *filter;
  const std::size_t width = infile->isizex;
  // Small kernels: one division per possible total instead of one per byte.
  const std::int64_t bound = kernel_bound(k);
  std::vector<vyn_Byte> table;
  if (bound <= kTableLimit) {
    try {
      table.resize(static_cast<std::size_t>(2 * bound + 1));
    } catch (const std::bad_alloc &) {
      return VYN_FILE_ERROR_MEMORY;
    }
    for (std::int64_t t = -bound; t <= bound; ++t)
      table[static_cast<std::size_t>(t + bound)] = vyn_filt_ConvolveByte(t, 0, 0, k.idiv);
  }
  return frame3x3(infile, outfile,
                  [&](const vyn_IMG_PixelValue *a, const vyn_IMG_PixelValue *c,
                      const vyn_IMG_PixelValue *b, vyn_IMG_PixelValue *o) {
                    if (table.empty()) {
                      vyn_filt_ConvolveLine(a, c, b, o, width, k);
                      return;
                    }
                    if (width == 0) return;
                    o[0] = c[0];
                    o[width - 1] = c[width - 1];
                    if (width < 3) return;
                    convolve_line_table(vyn_IMG_LineBytes(a), vyn_IMG_LineBytes(c),
                                        vyn_IMG_LineBytes(b), vyn_IMG_LineBytes(o), width,
                                        k.icoef, table.data() + bound);
                  });
}

vyn_file_Error vyn_proc_RankFilter(vyn_IMG_File *infile, vyn_IMG_File *outfile,
                                   vyn_proc_RankType itype) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  if (itype > VYN_PROC_RANK_MEDIAN) {
    std::printf(" Illegal filter type\n");
    return VYN_FILE_ERROR_INVALID_REQUEST;
  }
  const std::size_t width = infile->isizex;
  return frame3x3(infile, outfile,
                  [&](const vyn_IMG_PixelValue *a, const vyn_IMG_PixelValue *c,
                      const vyn_IMG_PixelValue *b, vyn_IMG_PixelValue *o) {
                    vyn_filt_RankLine(a, c, b, o, width, itype);
                  });
}

vyn_file_Error vyn_proc_GaussTakeWorkFile(vyn_work_File *work, const char *inname, int isigma) {
  // The blur's own refusal of isigma comes first, as it always has.
  if (isigma < 0 || isigma > VYN_PROC_MAX_SIGMA) return VYN_FILE_ERROR_SUCCESS;
  if (work->Take(inname, nullptr) == nullptr) return VYN_FILE_ERROR_SUCCESS;
  std::printf(" Error opening temporary file.\n");
  return VYN_FILE_ERROR_OPEN;
}

vyn_file_Error vyn_proc_CrossConvGauss(vyn_IMG_File *infile, vyn_IMG_File *outfile, int isigma,
                                       vyn_Boolean lkeep, vyn_work_File *work) {
  if (infile == nullptr || outfile == nullptr || isigma > VYN_PROC_MAX_SIGMA)
    return VYN_FILE_ERROR_INVALID_REQUEST;
  if (isigma < 0) return VYN_FILE_ERROR_MEMORY;
  // A picture without width or height has no line to hold.
  if (infile->isizex == 0 || infile->isizey == 0) return VYN_FILE_ERROR_MEMORY;
  GaussLines lines;
  if (!lines.allocate(isigma, std::max<std::size_t>({1, infile->isizex, outfile->isizex})))
    return VYN_FILE_ERROR_MEMORY;
  print_weights(lines.weights);

  vyn_work_File own(kWorkFile);
  vyn_work_File *const w = work != nullptr ? work : &own;
  const vyn_file_Error err = blur_through(infile, outfile, w, &lines);
  if (err == VYN_FILE_ERROR_SUCCESS) w->Finish(lkeep == TRUE);
  // A failed run keeps the working file on disk, closed, for inspection.
  w->Close();
  return err;
}
