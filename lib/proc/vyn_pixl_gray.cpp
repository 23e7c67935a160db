// VYN_PIXL: the gray mean of a line (see vyn_pixl.h), in the widest
// registers the processor has.  The mean of a byte sum s (0..765) is
// s * 43691 >> 17, which equals s / 3 truncated for every such sum.
#include <cstdint>

#include "vyn_lanes.h"
#include "vyn_pixl.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VYN_PIXL_SIMD 1
#else
#define VYN_PIXL_SIMD 0
#endif

namespace {

int lanes_supported() {
#if VYN_PIXL_SIMD
  if (__builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi"))
    return VYN_PIXL_LANES_AVX512;
  if (__builtin_cpu_supports("ssse3")) return VYN_PIXL_LANES_SSSE3;
#endif
  return VYN_PIXL_LANES_PLAIN;
}

vyn_LaneChoice &lanes() {
  static vyn_LaneChoice choice(lanes_supported());
  return choice;
}

// Pixels from .. width-1 of the line at in, one at a time.
void gray_plain(const vyn_Byte *in, vyn_Byte *out, std::size_t from, std::size_t width) {
  for (std::size_t x = from; x < width; ++x) {
    const unsigned s = static_cast<unsigned>(in[3 * x]) + in[3 * x + 1] + in[3 * x + 2];
    const auto g = static_cast<vyn_Byte>(s * 43691u >> 17);
    out[3 * x] = g;
    out[3 * x + 1] = g;
    out[3 * x + 2] = g;
  }
}

#if VYN_PIXL_SIMD
// Sixteen pixels (48 bytes) at a time while they last; returns the first
// pixel left.
__attribute__((target("ssse3"))) std::size_t gray_ssse3(const vyn_Byte *in, vyn_Byte *out,
                                                         std::size_t width) {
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
    const __m128i *p = reinterpret_cast<const __m128i *>(in + 3 * x);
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
    __m128i *o = reinterpret_cast<__m128i *>(out + 3 * x);
    for (int k = 0; k < 3; ++k) _mm_storeu_si128(o + k, _mm_shuffle_epi8(gray, spread_masks[k]));
  }
  return x;
}

// Twenty-one pixels (63 bytes) at a time, from one 64-byte load, while the
// load ends inside the line; returns the first pixel left.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t gray_avx512(
    const vyn_Byte *in, vyn_Byte *out, std::size_t width) {
  alignas(64) vyn_Byte pick[3][64], spread[64];
  for (int j = 0; j < 64; ++j) {
    for (int c = 0; c < 3; ++c) pick[c][j] = static_cast<vyn_Byte>(j < 21 ? 3 * j + c : 0);
    spread[j] = static_cast<vyn_Byte>(j / 3);
  }
  const __m512i picks[3] = {_mm512_load_si512(pick[0]), _mm512_load_si512(pick[1]),
                            _mm512_load_si512(pick[2])};
  const __m512i spreads = _mm512_load_si512(spread);
  const __m512i third = _mm512_set1_epi16(static_cast<short>(43691));
  constexpr __mmask64 kAll64 = ~std::uint64_t{0};
  constexpr __mmask64 k63 = kAll64 >> 1;  // the 63 bytes of 21 pixels
  // Each block is loaded before the block before it is stored: in place, a
  // load overlapping a store still on its way would wait for it.
  std::size_t x = 0;
  if (width < 22) return 0;
  __m512i v = _mm512_loadu_si512(in);
  for (;;) {
    const bool more = x + 21 + 22 <= width;
    const __m512i next = more ? _mm512_loadu_si512(in + 3 * (x + 21)) : v;
    // Byte c of pixels 0..31 (0..20 used) widened to 16 bits, summed.
    // (The masked forms with every lane selected are the plain operations;
    // the plain ones leave pass-through lanes undefined, which the
    // compiler warns of.)
    __m512i sum = _mm512_setzero_si512();
    for (const __m512i &m : picks) {
      const __m512i bytes = _mm512_maskz_permutexvar_epi8(kAll64, m, v);
      sum = _mm512_add_epi16(sum, _mm512_cvtepu8_epi16(_mm512_maskz_extracti64x4_epi64(0xFF, bytes, 0)));
    }
    const __m512i gray = _mm512_srli_epi16(_mm512_mulhi_epu16(sum, third), 1);
    const __m512i bytes = _mm512_castsi256_si512(_mm512_maskz_cvtepi16_epi8(0xFFFFFFFFu, gray));
    // All 64 bytes are stored, the last one (the next pixel's first byte)
    // as it was read.
    _mm512_storeu_si512(out + 3 * x,
                        _mm512_mask_blend_epi8(k63, v, _mm512_maskz_permutexvar_epi8(kAll64, spreads, bytes)));
    x += 21;
    if (!more) break;
    v = next;
  }
  return x;
}
#endif

}  // namespace

int vyn_pixl_SetGrayLanes(int set) { return lanes().set(set); }

int vyn_pixl_BestGrayLanes() { return lanes().best(); }

void vyn_pixl_GrayMean(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width) {
  const vyn_Byte *src = vyn_IMG_LineBytes(in);
  vyn_Byte *dst = vyn_IMG_LineBytes(out);
  std::size_t x = 0;
#if VYN_PIXL_SIMD
  const int use = lanes().use();
  if (use == VYN_PIXL_LANES_AVX512) x = gray_avx512(src, dst, width);
  if (use == VYN_PIXL_LANES_SSSE3) x = gray_ssse3(src, dst, width);
#endif
  gray_plain(src, dst, x, width);
}
