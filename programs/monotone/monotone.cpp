// MONOTONE: turns a colour IMG file into a gray one.  Every pixel's three
// bytes become their mean, truncated.  Unlike the other programs, a failed
// allocation, line read or line write is returned as the exit status
// (6, 3 or 5); usage and open failures return -1, success 0.
#include <cstdio>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "vyn_conv.h"
#include "vyn_img.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  MONOTONE inputfile outputfile\n");
  std::printf("\n");
  std::printf("    where inputfile and outputfile are .IMG format files\n");
  std::printf("\n");
}

/// Mean of a byte sum 0..765, truncated, for every sum: one lookup per pixel.
struct MeanTable {
  vyn_Byte mean[766];
  MeanTable() {
    for (int s = 0; s < 766; ++s) mean[s] = static_cast<vyn_Byte>(s / 3);
  }
};

/// Pixels from..width-1 of line (bytes) replaced by the truncated mean of their bytes.
void gray_pixels(vyn_Byte *line, std::size_t from, std::size_t width) {
  static const MeanTable table;
  for (std::size_t x = from; x < width; ++x) {
    vyn_Byte *p = line + 3 * x;
    const vyn_Byte g = table.mean[p[0] + p[1] + p[2]];
    p[0] = g;
    p[1] = g;
    p[2] = g;
  }
}

#if defined(__x86_64__) || defined(__i386__)
const bool kHaveSsse3 = __builtin_cpu_supports("ssse3");

/// The same for sixteen pixels at a time while they last; returns the first
/// pixel left.  The mean is s * 43691 >> 17, which equals s / 3 for every
/// sum up to 765.
__attribute__((target("ssse3"))) std::size_t gray_blocks(vyn_Byte *line, std::size_t width) {
  // Byte c of pixels 0..15 from the three 16-byte parts of 48 bytes; each
  // shuffle takes the bytes that lie in its part.
  auto pick = [](int c, int part) {
    alignas(16) signed char m[16];
    for (int i = 0; i < 16; ++i) {
      const int at = 3 * i + c - 16 * part;
      m[i] = static_cast<signed char>(at >= 0 && at < 16 ? at : -1);
    }
    return _mm_load_si128(reinterpret_cast<const __m128i *>(m));
  };
  // Gray byte of pixel j / 3 into byte j of the 48 (three parts).
  auto spread = [](int part) {
    alignas(16) signed char m[16];
    for (int j = 0; j < 16; ++j) m[j] = static_cast<signed char>((16 * part + j) / 3);
    return _mm_load_si128(reinterpret_cast<const __m128i *>(m));
  };
  const __m128i pick_masks[3][3] = {{pick(0, 0), pick(0, 1), pick(0, 2)},
                                    {pick(1, 0), pick(1, 1), pick(1, 2)},
                                    {pick(2, 0), pick(2, 1), pick(2, 2)}};
  const __m128i spread_masks[3] = {spread(0), spread(1), spread(2)};
  const __m128i third = _mm_set1_epi16(static_cast<short>(43691));
  const __m128i zero = _mm_setzero_si128();
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __m128i *p = reinterpret_cast<__m128i *>(line + 3 * x);
    const __m128i part[3] = {_mm_loadu_si128(p), _mm_loadu_si128(p + 1), _mm_loadu_si128(p + 2)};
    __m128i lo = zero, hi = zero;  // byte sums of pixels 0..7 and 8..15
    for (int c = 0; c < 3; ++c) {
      const __m128i bytes =
          _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(part[0], pick_masks[c][0]),
                                    _mm_shuffle_epi8(part[1], pick_masks[c][1])),
                       _mm_shuffle_epi8(part[2], pick_masks[c][2]));
      lo = _mm_add_epi16(lo, _mm_unpacklo_epi8(bytes, zero));
      hi = _mm_add_epi16(hi, _mm_unpackhi_epi8(bytes, zero));
    }
    const __m128i gray = _mm_packus_epi16(_mm_srli_epi16(_mm_mulhi_epu16(lo, third), 1),
                                          _mm_srli_epi16(_mm_mulhi_epu16(hi, third), 1));
    for (int k = 0; k < 3; ++k) _mm_storeu_si128(p + k, _mm_shuffle_epi8(gray, spread_masks[k]));
  }
  return x;
}
#endif

/// Replaces each pixel of line by the truncated mean of its bytes.
void gray_line(vyn_IMG_PixelValue *line, std::size_t width) {
  vyn_Byte *bytes = vyn_IMG_LineBytes(line);
  std::size_t x = 0;
#if defined(__x86_64__) || defined(__i386__)
  if (kHaveSsse3) x = gray_blocks(bytes, width);
#endif
  gray_pixels(bytes, x, width);
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argv[2];
  std::printf(" Input file:   %s\n", inname.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  // Failures leave the files as they are: an output keeps its creation header.
  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(inname, outname, "creating", &in, &out)) return -1;

  // A picture without width or height has no line to hold.
  const std::size_t width = in->isizex;
  if (width == 0 || in->isizey == 0) return VYN_FILE_ERROR_MEMORY;
  std::vector<vyn_IMG_PixelValue> line(width, vyn_IMG_PixelValue{});

  for (int row = 0; row < in->isizey; ++row) {
    if (vyn_IMG_FileReadNextLine(in, line.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_READ;
    gray_line(line.data(), width);
    if (vyn_IMG_FileWriteNextLine(out, line.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_WRITE;
    if (row % 20 == 0) std::printf(" %d Lines Completed ...\r", row);
  }
  std::printf(" %d Lines Completed ...\n", static_cast<int>(in->isizey));

  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return 0;
}
