// FIVEBITS: reduces every byte of an IMG file to a multiple of 8 (five
// significant bits per channel, 15-bit colour) and writes a new IMG file of
// the same size: -c cuts the three low bits, otherwise a noise dither of
// level 0..8 (-n x; level 0 is the plain cut) moves each byte by whole steps
// of 8.  The noise depends on the column only and comes from a fixed
// pseudo-random sequence, so runs repeat exactly.  Exit status 0 on success,
// 255 after the usage text or a reported failure.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_util.h"

namespace {

constexpr int kNoise = 1024;       // entries of each noise table
constexpr int kMaxLevel = 8;       // strongest noise level
constexpr int kOffset = 0;         // added to the coordinates that index noise_perm
constexpr vyn_Byte kCut = 0xF8;    // 11111000: the five bits kept

double noise_table[kNoise];        // (draw mod 1024) / 1024
std::int32_t noise_perm[kNoise];   // draw mod 1024

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  FIVEBITS [-n x] inputfile outputfile\n");
  std::printf("      -n x  = noise level to use [0, 8]\n");
  std::printf("      -c    = cut 3 LSBs from each color channel\n");
  std::printf("\n");
  std::printf("    where all filenames are/will be .IMG format files\n");
  std::printf("\n");
}

/// The noise source: a linear congruential generator (multiplier
/// 1103515245, increment 12345, modulus 2^32) started at 1; each draw is
/// bits 16..30 of the state, 0..32767.
int draw() {
  static std::uint32_t state = 1;
  state = state * 1103515245u + 12345u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

/// Fills the tables from 3072 draws: the first 1024 give noise_table, the
/// next 1024 are dropped, the last 1024 give noise_perm.
void init_noise() {
  for (double &v : noise_table) v = (draw() % kNoise) * 0.0009765625;
  for (int i = 0; i < kNoise; ++i) draw();
  for (std::int32_t &p : noise_perm) p = draw() % kNoise;
}

/// Dithers one byte in place at coordinates (x, y) with the noise level:
/// level 0 cuts it; a byte of 248 or more is left as it is; otherwise it
/// gains 8 when its low three bits do not exceed 9 u1, moves by
/// (floor(2 level u2 + 0.5) - level) steps of 8 when that stays in 0..255,
/// and is cut.  u1 and u2 are noise values picked by (x, y) and (y, x).
void dither_channel(vyn_Byte *byte, int level, int x, int y) {
  int b = *byte;
  if (level == 0) {
    *byte = static_cast<vyn_Byte>(b & kCut);
    return;
  }
  if (b >= 248) return;
  const int r = b % 8;
  const int k1 = (4 * y + x + noise_perm[(x + kOffset) & (kNoise - 1)]) & (kNoise - 1);
  const int t = static_cast<int>(9.0 * noise_table[k1]);
  if (r <= t) b += 8;
  const int k2 = (4 * x + y + noise_perm[(y + kOffset) & (kNoise - 1)]) & (kNoise - 1);
  const int n = static_cast<int>(2 * level * noise_table[k2] + 0.5);
  const int m = (n - level) * 8 + b;
  if (m >= 0 && m <= 255) b = m;
  *byte = static_cast<vyn_Byte>(b & kCut);
}

/// What dither_channel makes of every byte value in each column.  Columns
/// are dithered with x = y = the column number, so a column's noise is one
/// value u, and the result depends on u only through t = floor(9 u) and
/// n = floor(2 level u + 0.5): columns sharing (t, n) share one table.
class ColumnTables {
 public:
  /// False when the memory cannot be had.
  bool build(std::size_t width, int level) {
    try {
      column_.resize(width);
      tables_.reserve(9 * (2 * kMaxLevel + 1) * 256);
    } catch (const std::bad_alloc &) {
      return false;
    }
    int index_of[9][2 * kMaxLevel + 1];
    std::memset(index_of, -1, sizeof index_of);
    for (std::size_t x = 0; x < width; ++x) {
      const int col = static_cast<int>(x);
      const int k = (5 * col + noise_perm[(col + kOffset) & (kNoise - 1)]) & (kNoise - 1);
      const int t = static_cast<int>(9.0 * noise_table[k]);
      const int n = static_cast<int>(2 * level * noise_table[k] + 0.5);
      int &index = index_of[t][n];
      if (index < 0) {
        index = static_cast<int>(tables_.size() / 256);
        for (int v = 0; v < 256; ++v) {
          vyn_Byte b = static_cast<vyn_Byte>(v);
          dither_channel(&b, level, col, col);
          tables_.push_back(b);
        }
      }
      column_[x] = static_cast<std::uint16_t>(index);
    }
    return true;
  }

  /// Dithers one line of width pixels from in into out.
  void dither_line(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out) const {
    const vyn_Byte *tables = tables_.data();
    for (std::size_t x = 0; x < column_.size(); ++x) {
      const vyn_Byte *t = tables + 256 * static_cast<std::size_t>(column_[x]);
      out[x].b[0] = t[in[x].b[0]];
      out[x].b[1] = t[in[x].b[1]];
      out[x].b[2] = t[in[x].b[2]];
    }
  }

 private:
  std::vector<std::uint16_t> column_;  // table number of every column
  std::vector<vyn_Byte> tables_;       // 256 bytes per (t, n) met
};

/// Cuts the three low bits of every byte of width pixels from in into out.
void cut_line(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width) {
  const auto *src = vyn_IMG_LineBytes(in);
  auto *dst = vyn_IMG_LineBytes(out);
  for (std::size_t i = 0; i < 3 * width; ++i) dst[i] = static_cast<vyn_Byte>(src[i] & kCut);
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 3 || argc > 5) {
    prn_usage();
    return -1;
  }
  // Any first word but -c selects the noise; only a fifth word brings a level.
  const bool cut = std::strcmp(argv[1], "-c") == 0;
  int level = 0;
  if (!cut && argc == 5) {
    level = vyn_atoi(argv[2]);
    std::printf(" Noise level = %d\n", level);
    if (level < 0 || level > kMaxLevel) {
      prn_usage();
      return -1;
    }
  }
  const std::string inname = argv[argc - 2], outname = argv[argc - 1];

  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(inname, outname, "creating", &in, &out)) return -1;

  const std::size_t width = in->isizex;
  const int height = in->isizey;
  std::vector<vyn_IMG_PixelValue> line, done;
  ColumnTables noise;
  bool have_memory = width > 0 && height > 0;
  if (have_memory) {
    try {
      line.resize(width);
      done.resize(width);
    } catch (const std::bad_alloc &) {
      have_memory = false;
    }
  }
  init_noise();
  if (have_memory && !cut) have_memory = noise.build(width, level);
  if (!have_memory) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "calloc - pixelbuf", VYN_FILE_ERROR_MEMORY);
    vyn_IMG_FileClose(in);
    vyn_IMG_FileClose(out);
    return -1;
  }

  bool complete = true;
  for (int row = 0; row < height; ++row) {
    vyn_file_Error err = vyn_IMG_FileReadNextLine(in, line.data());
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_IMG_FileReadNextLine", err);
      complete = false;
      break;
    }
    if (cut) {
      cut_line(line.data(), done.data(), width);
    } else {
      noise.dither_line(line.data(), done.data());
    }
    err = vyn_IMG_FileWriteNextLine(out, done.data());
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_IMG_FileWriteNextLine", err);
      complete = false;
      break;
    }
    if (row % 20 == 0) std::printf(" %d Lines Completed ...\r", row);
  }
  if (complete) std::printf(" %d Lines Completed ...\n", height);
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return complete ? 0 : -1;
}
