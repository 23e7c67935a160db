// VYN_PAL: the colour ids of a row of pixels (id = (byte 0 >> 2) << 12 |
// (byte 1 >> 2) << 6 | byte 2 >> 2), for the counting and mapping loops,
// in the widest registers the processor has.
#include <bit>
#include <cstdint>
#include <cstring>

#include "vyn_lanes.h"
#include "vyn_pal.h"
#include "vyn_pal_internal.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VYN_PAL_SIMD 1
#else
#define VYN_PAL_SIMD 0
#endif

namespace {

int lanes_supported() {
#if VYN_PAL_SIMD
  if (__builtin_cpu_supports("ssse3")) return VYN_PAL_LANES_SSSE3;
#endif
  return VYN_PAL_LANES_PLAIN;
}

vyn_LaneChoice &lanes() {
  static vyn_LaneChoice choice(lanes_supported());
  return choice;
}

// The id of a pixel's bytes b0, b1, b2 packed as b0 | b1 << 8 | b2 << 16
// (bits above ignored).
inline std::uint32_t packed_id(std::uint32_t v) {
  return (v << 10 & 0x3F000u) | (v >> 4 & 0xFC0u) | (v >> 18 & 0x3Fu);
}

// Pixels from .. n-1; on a little-endian machine each but the last is read
// as one 32-bit word, the byte after the pixel ignored.
void ids_plain(const vyn_Byte *b, int from, int n, int *ids) {
  int i = from;
  if constexpr (std::endian::native == std::endian::little) {
    for (; i + 1 < n; ++i) {
      std::uint32_t v;
      std::memcpy(&v, b + 3 * i, sizeof v);
      ids[i] = static_cast<int>(packed_id(v));
    }
  }
  for (; i < n; ++i) ids[i] = vynpal::color_id(b[3 * i] >> 2, b[3 * i + 1] >> 2, b[3 * i + 2] >> 2);
}

#if VYN_PAL_SIMD
// Four pixels (12 bytes) from each 16-byte load while the load ends inside
// the row; returns the first pixel left.
__attribute__((target("ssse3"))) int ids_ssse3(const vyn_Byte *b, int n, int *ids) {
  const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
  const __m128i m0 = _mm_set1_epi32(0xFC), m1 = _mm_set1_epi32(0xFC00),
                m2 = _mm_set1_epi32(0xFC0000);
  int i = 0;
  for (; 3 * i + 16 <= 3 * n; i += 4) {
    const __m128i w =
        _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(b + 3 * i)), spread);
    const __m128i id = _mm_or_si128(
        _mm_or_si128(_mm_slli_epi32(_mm_and_si128(w, m0), 10),
                     _mm_srli_epi32(_mm_and_si128(w, m1), 4)),
        _mm_srli_epi32(_mm_and_si128(w, m2), 18));
    _mm_storeu_si128(reinterpret_cast<__m128i *>(ids + i), id);
  }
  return i;
}
#endif

}  // namespace

void vynpal::row_ids(const vyn_IMG_PixelValue *pixels, int n, int *ids) {
  const vyn_Byte *b = vyn_IMG_LineBytes(pixels);
  int from = 0;
#if VYN_PAL_SIMD
  if (lanes().use() >= VYN_PAL_LANES_SSSE3) from = ids_ssse3(b, n, ids);
#endif
  ids_plain(b, from, n, ids);
}

int vyn_pal_SetIdLanes(int lanes_wanted) { return lanes().set(lanes_wanted); }

int vyn_pal_BestIdLanes() { return lanes().best(); }
