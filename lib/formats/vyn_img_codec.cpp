// The IMG line codec's kernels (see vyn_img_codec.h).
//
// Camera pictures are mostly packets of one to three pixels mixed with
// longer runs, so the block kernels never ask per pixel whether a run goes
// on.  The encoder compares sixteen pixels with their right neighbours in
// one step, works out the count of every run that ends among them, and
// moves those packets together.  The decoder takes eight packets of one
// pixel with two shuffles, four packets of one to four pixels through one
// table entry; any other packet stores a whole block of copies of its
// pixel and moves on by its count, so the next packet overwrites the
// spare copies.
//
// The loops over a line are shared by the kernel sets; the encoder's block
// step runs in SSSE3 (16-byte registers) or AVX-512 (64-byte registers,
// byte shuffles within 16-byte lanes), and the decoder's blocks of copies
// are three 16-byte stores or one 64-byte one.
#include "vyn_img_codec.h"

#include <cstdint>

#include "vyn_bytes.h"
#include "vyn_lanes.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VYN_IMG_BLOCKS 1
#else
#define VYN_IMG_BLOCKS 0
#endif

namespace {

constexpr std::size_t kMaxRun = 254;  // the longest run the encoder writes

int kernels_supported() {
#if VYN_IMG_BLOCKS
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
    return VYN_IMG_KERNELS_AVX512;
  if (__builtin_cpu_supports("ssse3") && __builtin_cpu_supports("popcnt"))
    return VYN_IMG_KERNELS_SSSE3;
#endif
  return VYN_IMG_KERNELS_PLAIN;
}

vyn_LaneChoice &kernels() {
  static vyn_LaneChoice choice(kernels_supported());
  return choice;
}

// Pixel i of a line as a 24-bit word (byte 0 lowest).
inline std::uint32_t pixel_at(const vyn_Byte *line, std::size_t i) { return get24le(line + 3 * i); }

// One packet: the count in the low byte, then the pixel's bytes.
inline vyn_Byte *put_packet(vyn_Byte *o, std::size_t count, std::uint32_t pixel) {
  put32le(o, static_cast<std::uint32_t>(count) | pixel << 8);
  return o + 4;
}

// ---- plain kernels -----------------------------------------------------------

// The greedy runs of pixels s .. width-1, a pixel at a time.
vyn_Byte *plain_encode(const vyn_Byte *line, std::size_t s, std::size_t width, vyn_Byte *o) {
  while (s < width) {
    const std::uint32_t v = pixel_at(line, s);
    const std::size_t limit = width - s < kMaxRun ? width - s : kMaxRun;
    std::size_t run = 1;
    while (run < limit && pixel_at(line, s + run) == v) ++run;
    o = put_packet(o, run, v);
    s += run;
  }
  return o;
}

// Pixels x .. x+count-1 set to the packet's pixel, three bytes at a time.
inline void plain_fill(vyn_Byte *line, std::size_t x, std::size_t count, const vyn_Byte *packet) {
  vyn_Byte *o = line + 3 * x;
  for (std::size_t i = 0; i < count; ++i, o += 3) {
    o[0] = packet[1];
    o[1] = packet[2];
    o[2] = packet[3];
  }
}

std::size_t plain_decode(const vyn_Byte **pp, const vyn_Byte *end, vyn_Byte *line, std::size_t x,
                         std::size_t width) {
  const vyn_Byte *p = *pp;
  for (; p != end && x < width; p += 4) {
    std::size_t count = p[0];
    if (count > width - x) count = width - x;  // a run never leaves its line
    plain_fill(line, x, count, p);
    x += count;
  }
  *pp = p;
  return x;
}

#if VYN_IMG_BLOCKS

// ---- tables of the block kernels ---------------------------------------------

struct Tables {
  // Encoder: the pixels of a group of four spread into the pixel bytes of
  // four packets (count bytes 0); the counts of group g put into those
  // count bytes; the packets of a group whose bit is set moved to the front.
  alignas(16) vyn_Byte spread[16];
  alignas(16) vyn_Byte counts[4][16];
  alignas(16) vyn_Byte left_pack[16][16];
  // Decoder: for four packets of one to four pixels (key: count - 1 in two
  // bits each, packet 0 lowest), the bytes of the pixels they make, each
  // naming the byte of the four packets it copies (0x80: none).
  alignas(16) vyn_Byte short_runs[256][48];
  // Decoder: copies of the pixel of a packet (its bytes 1..3), 64 bytes on;
  // every 16-byte lane starts where the last left off, for the shuffles of
  // one 16-byte or one 64-byte register holding the packet in each lane.
  alignas(64) vyn_Byte copies[64];

  Tables() {
    for (int j = 0; j < 16; ++j) {
      spread[j] = static_cast<vyn_Byte>(j % 4 == 0 ? 0x80 : j / 4 * 3 + j % 4 - 1);
      for (int g = 0; g < 4; ++g)
        counts[g][j] = static_cast<vyn_Byte>(j % 4 == 0 ? 4 * g + j / 4 : 0x80);
    }
    for (int m = 0; m < 16; ++m) {
      int n = 0;
      for (int k = 0; k < 4; ++k)
        if (m >> k & 1) {
          for (int b = 0; b < 4; ++b) left_pack[m][4 * n + b] = static_cast<vyn_Byte>(4 * k + b);
          ++n;
        }
      for (int j = 4 * n; j < 16; ++j) left_pack[m][j] = 0x80;
    }
    for (int key = 0; key < 256; ++key) {
      int n = 0;
      for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= (key >> (2 * k) & 3); ++i, ++n)
          for (int b = 0; b < 3; ++b) short_runs[key][3 * n + b] = static_cast<vyn_Byte>(4 * k + 1 + b);
      for (int j = 3 * n; j < 48; ++j) short_runs[key][j] = 0x80;
    }
    for (int j = 0; j < 64; ++j) copies[j] = static_cast<vyn_Byte>(1 + j % 3);
  }
};
const Tables kTables;

// True when each of the four count bytes is at most 16.
inline bool counts_at_most_16(std::uint32_t counts) {
  return ((counts | ((counts & 0x7F7F7F7Fu) + 0x6F6F6F6Fu)) & 0x80808080u) == 0;
}

// The four count bytes of four packets, packet 0 lowest, minus one each; a
// table key when every count is 1 to 4 (the bits of 0xFCFCFCFC clear).
inline std::uint32_t short_run_key(std::uint32_t less) { return less * 0x01041040u >> 24; }
// The pixels four such packets make.
inline std::size_t short_run_pixels(std::uint32_t less) { return 4 + (less * 0x01010101u >> 24); }

// ---- encoder blocks: SSSE3 -----------------------------------------------------

inline __attribute__((target("ssse3"))) __m128i load16(const void *p) {
  return _mm_loadu_si128(static_cast<const __m128i *>(p));
}
inline __attribute__((target("ssse3"))) __m128i table16(const vyn_Byte *t) {
  return _mm_load_si128(reinterpret_cast<const __m128i *>(t));
}
inline __attribute__((target("ssse3"))) void store16(vyn_Byte *o, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(o), v);
}

// The encoder's block in 16-byte registers.
struct Ssse3Lanes {
  // Packets for the run ends among pixels 0..15 at p (51 bytes readable),
  // whose open run began back (0..127) pixels before p; the stores may
  // write 12 spare bytes after the packets.  Returns the end of the packets
  // and sets *ends: bit i when pixel i differs from pixel i + 1.
  __attribute__((target("ssse3,popcnt"))) static vyn_Byte *encode_block(const vyn_Byte *p, int back,
                                                                        vyn_Byte *o, unsigned *ends) {
    const Tables &t = kTables;
    const __m128i spread = table16(t.spread);
    const __m128i a0 = load16(p), a1 = load16(p + 16), a2 = load16(p + 32);
    const __m128i b0 = load16(p + 3), b1 = load16(p + 19), b2 = load16(p + 35);
    // Pixels 4g .. 4g+3, and the pixel after each, in packet slots.
    const __m128i pix[4] = {_mm_shuffle_epi8(a0, spread),
                            _mm_shuffle_epi8(_mm_alignr_epi8(a1, a0, 12), spread),
                            _mm_shuffle_epi8(_mm_alignr_epi8(a2, a1, 8), spread),
                            _mm_shuffle_epi8(_mm_srli_si128(a2, 4), spread)};
    const __m128i next[4] = {_mm_shuffle_epi8(b0, spread),
                             _mm_shuffle_epi8(_mm_alignr_epi8(b1, b0, 12), spread),
                             _mm_shuffle_epi8(_mm_alignr_epi8(b2, b1, 8), spread),
                             _mm_shuffle_epi8(_mm_srli_si128(b2, 4), spread)};
    // Byte lane i: 0xFF when pixel i equals pixel i + 1.
    const __m128i same = _mm_packs_epi16(
        _mm_packs_epi32(_mm_cmpeq_epi32(pix[0], next[0]), _mm_cmpeq_epi32(pix[1], next[1])),
        _mm_packs_epi32(_mm_cmpeq_epi32(pix[2], next[2]), _mm_cmpeq_epi32(pix[3], next[3])));
    const unsigned end_bits = ~static_cast<unsigned>(_mm_movemask_epi8(same)) & 0xFFFFu;
    *ends = end_bits;
    // Counts: lane i, where a run ends, minus the lane of the run end
    // before it, or of the pixel before the open run (lane -1 - back).
    // Lanes carry 128 + i so that the zeros shifted in never win the
    // running maximum.
    const __m128i lane = _mm_setr_epi8(-128, -127, -126, -125, -124, -123, -122, -121, -120, -119,
                                       -118, -117, -116, -115, -114, -113);
    __m128i last = _mm_andnot_si128(same, lane);
    last = _mm_max_epu8(last, _mm_slli_si128(last, 1));
    last = _mm_max_epu8(last, _mm_slli_si128(last, 2));
    last = _mm_max_epu8(last, _mm_slli_si128(last, 4));
    last = _mm_max_epu8(last, _mm_slli_si128(last, 8));
    const __m128i before =
        _mm_max_epu8(_mm_slli_si128(last, 1), _mm_set1_epi8(static_cast<char>(127 - back)));
    const __m128i counts = _mm_sub_epi8(lane, before);
    for (int g = 0; g < 4; ++g) {
      const unsigned keep = end_bits >> (4 * g) & 0xFu;
      const __m128i packets = _mm_or_si128(pix[g], _mm_shuffle_epi8(counts, table16(t.counts[g])));
      store16(o, _mm_shuffle_epi8(packets, table16(t.left_pack[keep])));
      o += 4 * __builtin_popcount(keep);
    }
    return o;
  }
};

// ---- encoder blocks: AVX-512 ---------------------------------------------------

// The unmasked forms of these leave their pass-through lanes undefined,
// which the compiler warns of; with every lane selected the result is the same.
constexpr __mmask16 kAll = 0xFFFF;
inline __attribute__((target("avx512f,avx512bw"))) __m512i broadcast16(__m128i v) {
  return _mm512_maskz_broadcast_i32x4(kAll, v);
}

// The encoder's block in 64-byte registers.  (The decoder's short runs keep
// to 16-byte stores: a 64-byte store nearly always spans two cache lines,
// and four packets of short runs need only 12 to 48 bytes.)
struct Avx512Lanes {
  // As Ssse3Lanes::encode_block; the store may write 60 spare bytes.
  __attribute__((target("avx512f,avx512bw,popcnt"))) static vyn_Byte *encode_block(
      const vyn_Byte *p, int back, vyn_Byte *o, unsigned *ends) {
    // 16-byte lane g takes the 12 bytes of pixels 4g .. 4g+3 (dwords 3g ..
    // 3g+2), which the shuffle spreads into packet slots.
    const __m512i groups = _mm512_setr_epi32(0, 1, 2, 0, 3, 4, 5, 0, 6, 7, 8, 0, 9, 10, 11, 0);
    const __m512i spread = broadcast16(_mm_load_si128(reinterpret_cast<const __m128i *>(kTables.spread)));
    const __m512i pix = _mm512_shuffle_epi8(
        _mm512_maskz_permutexvar_epi32(kAll, groups, _mm512_maskz_loadu_epi32(0x0FFF, p)), spread);
    const __m512i next = _mm512_shuffle_epi8(
        _mm512_maskz_permutexvar_epi32(kAll, groups, _mm512_maskz_loadu_epi32(0x0FFF, p + 3)), spread);
    const __mmask16 end_bits = _mm512_cmpneq_epi32_mask(pix, next);
    *ends = end_bits;
    // The lanes of the run ends in order; each count is its lane minus the
    // one before (lane -1 - back before the first).
    const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m512i last = _mm512_maskz_compress_epi32(end_bits, lanes);
    const __m512i before = _mm512_maskz_alignr_epi32(kAll, last, _mm512_set1_epi32(-1 - back), 15);
    const __m512i packets = _mm512_or_si512(_mm512_maskz_compress_epi32(end_bits, pix),
                                            _mm512_sub_epi32(last, before));
    _mm512_storeu_si512(o, packets);
    return o + 4 * __builtin_popcount(static_cast<unsigned>(end_bits));
  }
};

// ---- encoder driver ------------------------------------------------------------

// The packets of the equal pixels s .. e-1: runs of 254 and the rest.
inline vyn_Byte *put_run(const vyn_Byte *line, std::size_t s, std::size_t e, vyn_Byte *o) {
  const std::uint32_t v = pixel_at(line, s);
  std::size_t n = e - s;
  for (; n > kMaxRun; n -= kMaxRun) o = put_packet(o, kMaxRun, v);
  return put_packet(o, n, v);
}

template <class Lanes>
inline vyn_Byte *encode_runs(const vyn_Byte *line, std::size_t width, vyn_Byte *o) {
  std::size_t s = 0;  // first pixel of the run not yet written
  std::size_t x = 0;  // first pixel of the block
  // A block compares pixels x .. x+15 with the pixel after each.
  while (x + 17 <= width) {
    if (x - s > 127) {
      // A long run is open (pixels s .. x are equal): find its last pixel
      // e, write it, and start the next block after it.
      const std::uint32_t v = pixel_at(line, s);
      std::size_t e = x;
      while (e + 1 < width && pixel_at(line, e + 1) == v) ++e;
      o = put_run(line, s, e + 1, o);
      s = x = e + 1;
      continue;
    }
    unsigned ends;
    o = Lanes::encode_block(line + 3 * x, static_cast<int>(x - s), o, &ends);
    if (ends != 0) s = x + 32 - static_cast<std::size_t>(__builtin_clz(ends));
    x += 16;
  }
  // The last pixels, and a run still open, the plain way: s starts a run.
  return plain_encode(line, s, width, o);
}

// ---- decoder ---------------------------------------------------------------------

// Eight packets of one pixel each at p (32 bytes; a busy stretch of the
// line): their pixels at o (28 bytes written).  False, with nothing
// stored, when any count is not 1.
__attribute__((target("ssse3"))) inline bool decode_singles(const vyn_Byte *p, vyn_Byte *o) {
  const __m128i count_bytes =
      _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i gather = _mm_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
  const __m128i a = load16(p), b = load16(p + 16);
  const __m128i counts =
      _mm_unpacklo_epi32(_mm_shuffle_epi8(a, count_bytes), _mm_shuffle_epi8(b, count_bytes));
  if (_mm_cvtsi128_si64(counts) != 0x0101010101010101ll) return false;
  store16(o, _mm_shuffle_epi8(a, gather));
  store16(o + 12, _mm_shuffle_epi8(b, gather));
  return true;
}

// Blocks of copies of one packet's pixel: 16 of them in three 16-byte
// stores, or (AVX-512) 21 in one 64-byte store, which runs of five pixels
// and more fill at a third of the stores.
struct Copies16 {
  static constexpr std::size_t kFill = 16;  // pixels one block fills
  static constexpr std::size_t kRoom = 16;  // pixels its stores touch
  __attribute__((target("ssse3"))) static void put(vyn_Byte *o, const vyn_Byte *p) {
    const __m128i v = _mm_cvtsi32_si128(static_cast<int>(get32le(p)));
    store16(o, _mm_shuffle_epi8(v, table16(kTables.copies)));
    store16(o + 16, _mm_shuffle_epi8(v, table16(kTables.copies + 16)));
    store16(o + 32, _mm_shuffle_epi8(v, table16(kTables.copies + 32)));
  }
};
struct Copies64 {
  static constexpr std::size_t kFill = 21;  // 63 of the 64 bytes
  static constexpr std::size_t kRoom = 22;
  __attribute__((target("avx512f,avx512bw"))) static void put(vyn_Byte *o, const vyn_Byte *p) {
    const __m512i v = _mm512_set1_epi32(static_cast<int>(get32le(p)));
    _mm512_storeu_si512(o, _mm512_shuffle_epi8(v, _mm512_load_si512(kTables.copies)));
  }
};

// Four packets at p when each has 1 to 16 pixels: their pixels at o (the
// stores touch 48 + Copies::kRoom pixels at most), and *n set to how
// many.  False, with nothing stored, otherwise.
template <class Copies>
__attribute__((target("ssse3"))) inline bool decode_group(const vyn_Byte *p, vyn_Byte *o,
                                                          std::size_t *n) {
  const __m128i count_bytes =
      _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const __m128i v = load16(p);
  const auto counts = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_shuffle_epi8(v, count_bytes)));
  const std::uint32_t less = counts - 0x01010101u;
  if (__builtin_expect((less & 0xFCFCFCFCu) == 0, 1)) {  // 1 to 4 pixels each: one table entry
    const vyn_Byte *mask = kTables.short_runs[short_run_key(less)];
    store16(o, _mm_shuffle_epi8(v, table16(mask)));
    store16(o + 16, _mm_shuffle_epi8(v, table16(mask + 16)));
    store16(o + 32, _mm_shuffle_epi8(v, table16(mask + 32)));
    *n = short_run_pixels(less);
    return true;
  }
  if (!counts_at_most_16(counts)) return false;
  std::size_t x = 0;
  for (int k = 0; k < 4; ++k) {
    Copies::put(o + 3 * x, p + 4 * k);
    x += counts >> (8 * k) & 0xFFu;
  }
  *n = x;
  return true;
}

template <class Copies>
__attribute__((target("ssse3"))) inline std::size_t decode_runs(const vyn_Byte **pp,
                                                                const vyn_Byte *end, vyn_Byte *line,
                                                                std::size_t x, std::size_t width) {
  constexpr std::size_t kGroupPixels = 48 + Copies::kRoom;  // pixels a step of four may touch
  const vyn_Byte *p = *pp;
  while (p != end && x < width) {
    std::size_t n;
    while (end - p >= 16 && x + kGroupPixels <= width) {
      if (end - p >= 32 && decode_singles(p, line + 3 * x)) {
        x += 8;
        p += 32;
        continue;
      }
      if (!decode_group<Copies>(p, line + 3 * x, &n)) break;
      x += n;
      p += 16;
    }
    if (p == end || x >= width) break;
    // One packet: blocks of copies while they end inside the line, the
    // rest of a clipped run three bytes at a time.
    std::size_t count = p[0];
    if (count > width - x) count = width - x;  // a run never leaves its line
    std::size_t done = 0;
    if (x + Copies::kRoom <= width) {
      do {
        Copies::put(line + 3 * (x + done), p);
        done += Copies::kFill;
      } while (done < count && x + done + Copies::kRoom <= width);
    }
    if (done < count) plain_fill(line, x + done, count - done, p);
    x += count;
    p += 4;
  }
  *pp = p;
  return x;
}

__attribute__((target("ssse3"), flatten)) std::size_t decode_ssse3(const vyn_Byte **p,
                                                                    const vyn_Byte *end,
                                                                    vyn_Byte *line, std::size_t x,
                                                                    std::size_t width) {
  return decode_runs<Copies16>(p, end, line, x, width);
}
__attribute__((target("avx512f,avx512bw"), flatten)) std::size_t decode_avx512(
    const vyn_Byte **p, const vyn_Byte *end, vyn_Byte *line, std::size_t x, std::size_t width) {
  return decode_runs<Copies64>(p, end, line, x, width);
}

__attribute__((target("ssse3,popcnt"), flatten)) vyn_Byte *encode_ssse3(const vyn_Byte *line,
                                                                         std::size_t width,
                                                                         vyn_Byte *o) {
  return encode_runs<Ssse3Lanes>(line, width, o);
}
__attribute__((target("avx512f,avx512bw,popcnt"), flatten)) vyn_Byte *encode_avx512(
    const vyn_Byte *line, std::size_t width, vyn_Byte *o) {
  return encode_runs<Avx512Lanes>(line, width, o);
}

#endif

}  // namespace

int vyn_img_SetKernels(int set) { return kernels().set(set); }

int vyn_img_BestKernels() { return kernels().best(); }

std::size_t vyn_img_EncodeLine(const vyn_Byte *line, std::size_t width, vyn_Byte *out) {
  vyn_Byte *end = nullptr;
  switch (kernels().use()) {
#if VYN_IMG_BLOCKS
    case VYN_IMG_KERNELS_AVX512: end = encode_avx512(line, width, out); break;
    case VYN_IMG_KERNELS_SSSE3: end = encode_ssse3(line, width, out); break;
#endif
    default: end = plain_encode(line, 0, width, out); break;
  }
  return static_cast<std::size_t>(end - out);
}

std::size_t vyn_img_DecodePackets(const vyn_Byte **p, const vyn_Byte *end, vyn_Byte *line,
                                  std::size_t x, std::size_t width) {
  switch (kernels().use()) {
#if VYN_IMG_BLOCKS
    case VYN_IMG_KERNELS_AVX512: return decode_avx512(p, end, line, x, width);
    case VYN_IMG_KERNELS_SSSE3: return decode_ssse3(p, end, line, x, width);
#endif
    default: return plain_decode(p, end, line, x, width);
  }
}
