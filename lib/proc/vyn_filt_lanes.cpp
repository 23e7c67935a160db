// VYN_FILT: the Gaussian taps and the lanes they run in (see vyn_filt.h for
// the line kernels vyn_filt_GaussColumn and vyn_filt_GaussRow).
//
// Every tap adds byte * weight to a float32 accumulator, computed in double
// and rounded to float32 after each tap; the sum is multiplied by the
// normalisation factor, rounded to float32 and truncated.  Every
// intermediate sum is exact in double, so the only rounding is the one to
// float32; the float lanes below (a fused multiply-add, rounding once) and
// the double lanes therefore give the same bytes as the scalar taps.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vyn_filt.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VYN_FILT_AVX2 1
#else
#define VYN_FILT_AVX2 0
#endif

namespace {

// ---- Gaussian taps ---------------------------------------------------------

// Which lanes the taps run in (see vyn_filt_GaussSetLanes); the best the
// processor has until a test asks for another.
int lanes_supported() {
#if VYN_FILT_AVX2
  if (!__builtin_cpu_supports("avx2")) return VYN_FILT_LANES_SCALAR;
  return __builtin_cpu_supports("fma") ? VYN_FILT_LANES_FLOAT8 : VYN_FILT_LANES_DOUBLE4;
#endif
  return VYN_FILT_LANES_SCALAR;
}

int &lanes_in_use() {
  static int lanes = lanes_supported();
  return lanes;
}

// One output byte from the ntaps bytes src[i][j]: the plain arithmetic, one
// tap at a time in double.
inline vyn_Byte gauss_one(const vyn_Byte *const *src, std::size_t j, const double *w, int ntaps,
                          double f) {
  float acc = 0.0f;
  for (int i = 0; i < ntaps; ++i)
    acc = static_cast<float>(static_cast<double>(acc) + static_cast<double>(src[i][j]) * w[i]);
  // Weights are positive and f normalises them: the value lies in 0..255.
  return static_cast<vyn_Byte>(static_cast<int>(static_cast<float>(acc * f)) & 0xFF);
}

#if VYN_FILT_AVX2
// Four bytes of a line as double lanes, eight as float lanes.
__attribute__((target("avx2"))) inline __m256d load4d(const vyn_Byte *p) {
  std::int32_t four;
  std::memcpy(&four, p, sizeof four);
  return _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(four)));
}
__attribute__((target("avx2,fma"))) inline __m256 load8f(const vyn_Byte *p) {
  return _mm256_cvtepi32_ps(
      _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p))));
}

// Double lanes: bytes filtered together, the accumulators of one chunk kept
// in registers while every tap passes over them; eight chains of four lanes
// hide the latency of the float32 rounding.  Each lane holds a float32
// value, widened to double for the tap (byte * weight and the sum are exact
// there) and rounded back to float32 after it.
constexpr std::size_t kDoubleVectors = 8;
constexpr std::size_t kDoubleChunk = 4 * kDoubleVectors;

// One chunk of the double lanes: out[j .. j + kDoubleChunk - 1].
__attribute__((target("avx2"), always_inline)) inline void chunk_double4(const vyn_Byte *const *src,
                                                                         const double *w, int ntaps,
                                                                         __m256d fv, vyn_Byte *out,
                                                                         std::size_t j) {
  const __m128i low_bytes =
      _mm_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  __m256d acc[kDoubleVectors];
  for (std::size_t v = 0; v < kDoubleVectors; ++v) acc[v] = _mm256_setzero_pd();
  for (int i = 0; i < ntaps; ++i) {
    const vyn_Byte *s = src[i] + j;
    const __m256d wv = _mm256_set1_pd(w[i]);
#pragma GCC unroll 8
    for (std::size_t v = 0; v < kDoubleVectors; ++v) {
      const __m256d sum = _mm256_add_pd(acc[v], _mm256_mul_pd(load4d(s + 4 * v), wv));
      acc[v] = _mm256_cvtps_pd(_mm256_cvtpd_ps(sum));
    }
  }
  for (std::size_t v = 0; v < kDoubleVectors; ++v) {
    const __m128 scaled = _mm256_cvtpd_ps(_mm256_mul_pd(acc[v], fv));
    const __m128i ints = _mm_cvttps_epi32(scaled);  // truncation toward zero
    const std::int32_t four = _mm_cvtsi128_si32(_mm_shuffle_epi8(ints, low_bytes));
    std::memcpy(out + j + 4 * v, &four, sizeof four);
  }
}

// The double lanes over out[0 .. count-1]; the last chunk is moved back to
// end at count (recomputing a few bytes), so only spans shorter than a chunk
// are left to the caller.  Returns how many bytes were done.
__attribute__((target("avx2"))) std::size_t gauss_span_double4(const vyn_Byte *const *src,
                                                               const double *w, int ntaps,
                                                               double f, vyn_Byte *out,
                                                               std::size_t count) {
  if (count < kDoubleChunk) return 0;
  const __m256d fv = _mm256_set1_pd(f);
  std::size_t j = 0;
  for (; j + kDoubleChunk <= count; j += kDoubleChunk) chunk_double4(src, w, ntaps, fv, out, j);
  if (j < count) chunk_double4(src, w, ntaps, fv, out, count - kDoubleChunk);
  return count;
}

// Float lanes: the same taps with a fused multiply-add in float32.  With
// weights in [0.5, 1] (the Gaussian's lie in [0.607, 1]) it gives the double
// lanes' results bit for bit: the bytes are integers, so every product and
// every running sum of at most 21 taps is a multiple of 2^-24 below 2^13,
// exact in double; the double tap is therefore the exact sum rounded once to
// float32, which is what the fused operation computes.
// Likewise the final product by the factor (24 by 24 bits) is exact in
// double before its rounding, as it is inside a float32 multiply.  Eight
// chains of eight lanes cover the latency of the fused operation.
constexpr std::size_t kFloatVectors = 8;
constexpr std::size_t kFloatChunk = 8 * kFloatVectors;

// One chunk of the float lanes: out[j .. j + kFloatChunk - 1].
__attribute__((target("avx2,fma"), always_inline)) inline void chunk_float8(
    const vyn_Byte *const *src, const float *w, int ntaps, __m256 fv, vyn_Byte *out,
    std::size_t j) {
  // packus works within 128-bit halves; this puts the four-byte groups back in order.
  const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  __m256 acc[kFloatVectors];
  for (std::size_t v = 0; v < kFloatVectors; ++v) acc[v] = _mm256_setzero_ps();
  for (int i = 0; i < ntaps; ++i) {
    const vyn_Byte *s = src[i] + j;
    const __m256 wv = _mm256_set1_ps(w[i]);
#pragma GCC unroll 8
    for (std::size_t v = 0; v < kFloatVectors; ++v)
      acc[v] = _mm256_fmadd_ps(load8f(s + 8 * v), wv, acc[v]);
  }
  for (std::size_t v = 0; v < kFloatVectors; v += 4) {
    // Values lie in 0..255 (see gauss_one), so the saturating packs keep them.
    const __m256i a = _mm256_cvttps_epi32(_mm256_mul_ps(acc[v], fv));
    const __m256i b = _mm256_cvttps_epi32(_mm256_mul_ps(acc[v + 1], fv));
    const __m256i c = _mm256_cvttps_epi32(_mm256_mul_ps(acc[v + 2], fv));
    const __m256i d = _mm256_cvttps_epi32(_mm256_mul_ps(acc[v + 3], fv));
    const __m256i bytes =
        _mm256_packus_epi16(_mm256_packus_epi32(a, b), _mm256_packus_epi32(c, d));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + j + 8 * v),
                        _mm256_permutevar8x32_epi32(bytes, order));
  }
}

// The float lanes over out[0 .. count-1], the last chunk moved back as in
// gauss_span_double4.  Returns how many bytes were done.
__attribute__((target("avx2,fma"))) std::size_t gauss_span_float8(const vyn_Byte *const *src,
                                                                  const float *w, int ntaps,
                                                                  float f, vyn_Byte *out,
                                                                  std::size_t count) {
  if (count < kFloatChunk) return 0;
  const __m256 fv = _mm256_set1_ps(f);
  std::size_t j = 0;
  for (; j + kFloatChunk <= count; j += kFloatChunk) chunk_float8(src, w, ntaps, fv, out, j);
  if (j < count) chunk_float8(src, w, ntaps, fv, out, count - kFloatChunk);
  return count;
}
#endif

// out[j] = taps over src[i][j] (i = 0..ntaps-1, in order) for j < count, in
// the lanes in use; the scalar taps finish what the lanes leave.  out does
// not overlap the lines.
void gauss_span(const vyn_Byte *const *src, const float *weights, int ntaps, float factor,
                vyn_Byte *out, std::size_t count) {
  // One tap of weight 1 and a factor of 1 (sigma 0) give every byte back
  // unchanged: b * 1 + 0 is b exactly in float32, and so is b * 1.
  if (ntaps == 1 && weights[0] == 1.0f && factor == 1.0f) {
    std::memcpy(out, src[0], count);
    return;
  }
  double w[2 * VYN_PROC_MAX_SIGMA + 1];
  for (int i = 0; i < ntaps; ++i) w[i] = weights[i];
  const double f = factor;
  std::size_t j = 0;
#if VYN_FILT_AVX2
  int lanes = lanes_in_use();
  if (lanes == VYN_FILT_LANES_FLOAT8) {
    // Other weights would void the float lanes' exactness.
    for (int i = 0; i < ntaps; ++i)
      if (!(weights[i] >= 0.5f && weights[i] <= 1.0f)) lanes = VYN_FILT_LANES_DOUBLE4;
  }
  if (lanes == VYN_FILT_LANES_FLOAT8)
    j = gauss_span_float8(src, weights, ntaps, factor, out, count);
  else if (lanes == VYN_FILT_LANES_DOUBLE4)
    j = gauss_span_double4(src, w, ntaps, f, out, count);
#endif
  for (; j < count; ++j) out[j] = gauss_one(src, j, w, ntaps, f);
}

}  // namespace

int vyn_filt_GaussSetLanes(int lanes) {
  const int before = lanes_in_use();
  if (lanes >= VYN_FILT_LANES_SCALAR && lanes <= lanes_supported()) lanes_in_use() = lanes;
  return before;
}

void vyn_filt_GaussColumn(const vyn_Byte *const *rows, const float *weights, int ntaps,
                          float factor, vyn_Byte *out, std::size_t nbytes) {
  gauss_span(rows, weights, ntaps, factor, out, nbytes);
}

void vyn_filt_GaussRow(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                       const float *weights, int isigma, float factor) {
  const std::size_t s = static_cast<std::size_t>(isigma);
  if (width <= 2 * s) {
    std::copy(in, in + width, out);
    return;
  }
  std::copy(in, in + s, out);
  std::copy(in + width - s, in + width, out + width - s);
  // Byte j of the filtered span reads bytes j + 3k, k = -sigma..sigma, of
  // the line taken as the bytes it is.
  const int ntaps = 2 * isigma + 1;
  const vyn_Byte *const bytes = vyn_IMG_LineBytes(in);
  const vyn_Byte *src[2 * VYN_PROC_MAX_SIGMA + 1];
  for (int i = 0; i < ntaps; ++i) src[i] = bytes + 3 * static_cast<std::size_t>(i);
  gauss_span(src, weights, ntaps, factor, vyn_IMG_LineBytes(out) + 3 * s, 3 * (width - 2 * s));
}
