// The IMG line codec: packets to pixels and pixels to packets, on byte spans,
// with no file access (vyn_img.cpp feeds them from and to its block buffer).
//
// A line is 3 * width bytes (blue, green, red per pixel); a packet is 4
// bytes: count, then the pixel's three bytes (see vyn_img.h).  The encoder
// cuts a line into runs greedily from the left, each as long as the pixels
// stay equal, up to 254; the decoder accepts any count 0..255 and clips a
// run at the end of its line.
//
// The kernel sets give the same bytes: the plain one, a pixel or a packet at
// a time, and block ones that compare sixteen pixels at once and store
// whole blocks of pixels per packet, in 16-byte (SSSE3) or 64-byte
// (AVX-512) registers.  The best the processor has is used from the start;
// tests choose others to compare them.
#ifndef VYN_IMG_CODEC_H
#define VYN_IMG_CODEC_H

#include <cstddef>

#include "vyn_img.h"

constexpr int VYN_IMG_KERNELS_PLAIN = 0;   ///< a pixel or a packet at a time
constexpr int VYN_IMG_KERNELS_SSSE3 = 1;   ///< blocks in 16-byte registers
constexpr int VYN_IMG_KERNELS_AVX512 = 2;  ///< blocks in 64-byte registers (AVX-512 F, BW)

/// Makes the codec use the given kernels when the processor has them
/// (otherwise nothing changes) and returns the kernels used before.
int vyn_img_SetKernels(int kernels);

/// The best kernels the processor has: the ones used from the start.
int vyn_img_BestKernels();

/// Codes the width pixels at line (3 * width bytes) as packets into out,
/// which has room for 4 * width bytes (one packet per pixel at worst), and
/// returns the number of bytes written.  The bytes of out after them may be
/// used as scratch.  A width of 0 writes nothing.
std::size_t vyn_img_EncodeLine(const vyn_Byte *line, std::size_t width, vyn_Byte *out);

/// Decodes whole packets from [*p, end) (a multiple of 4 bytes) into line
/// (3 * width bytes), filling pixels from x on, until the line holds width
/// pixels or the packets run out; moves *p past the packets used and returns
/// the next pixel to fill.  A run reaching past the line is clipped.  Only
/// line[0, 3 * width) is written; pixels at and after the returned one may
/// hold scratch that later packets overwrite.
std::size_t vyn_img_DecodePackets(const vyn_Byte **p, const vyn_Byte *end, vyn_Byte *line,
                                  std::size_t x, std::size_t width);

#endif
