// Fuzz target for the point operations: the bytes are an IMG file, run
// through the equalisation (saving its histogram files), the gamma curve,
// each combination of the file with itself, the stretched threshold, and
// FIVEBITS (the program itself, in the mode the last byte but one picks),
// all in a directory of the target's own, which holds the working and text
// files.  What FIVEBITS writes is checked against the file read here: the
// cut and noise level 0 clear the three low bits of every byte; a noise
// level of 1 to 8 leaves bytes from 248 up alone and gives every other byte
// what the dither rule gives it for one noise value per column, the same in
// every row and channel; a level outside 0..8 writes nothing.  The bytes
// are also one line of pixels for the gray mean, which every kernel set the
// processor has must compute as the plain division does, in place or not.
// Pictures above 2^18 pixels are skipped: a short file repeats its last
// stored line over the whole height, which is valid but slow.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_img_internal.h"
#include "vyn_pixl.h"
#include "vyn_util.h"

// FIVEBITS keeps its rule in its main module, so the module is compiled in
// here with its main renamed, and the target runs the program.  Its noise
// generator is never reseeded, so the noise differs from one run to the
// next; the checks below hold for any noise.
#define main fivebits_main
#include "../../programs/fivebits/fivebits.cpp"
#undef main

namespace {

// Opens in.img and creates out.img, runs fn on them and closes both.
template <class Fn>
void with_files(int inputs, Fn fn) {
  vyn_IMG_File *a = vyn_IMG_FileOpen("in.img", "rb");
  vyn_IMG_File *b = inputs > 1 ? vyn_IMG_FileOpen("in.img", "rb") : nullptr;
  vyn_IMG_File *out = vyn_IMG_FileOpen("out.img", "wb");
  if (a != nullptr && out != nullptr && (inputs == 1 || b != nullptr)) fn(a, b, out);
  vyn_IMG_FileClose(a);
  vyn_IMG_FileClose(b);
  vyn_IMG_FileClose(out);
}

// ---- the gray mean ---------------------------------------------------------

void gray_lanes(const std::uint8_t *data, std::size_t size) {
  const std::size_t width = size / 3;
  if (width == 0) return;
  std::vector<vyn_IMG_PixelValue> in(width), want(width), got(width);
  std::memcpy(in.data(), data, 3 * width);
  for (std::size_t x = 0; x < width; ++x) {
    const int g = (in[x].b[0] + in[x].b[1] + in[x].b[2]) / 3;
    for (vyn_Byte &b : want[x].b) b = static_cast<vyn_Byte>(g);
  }
  const int best = vyn_pixl_BestGrayLanes();
  for (int lanes = VYN_PIXL_LANES_PLAIN; lanes <= best; ++lanes) {
    vyn_pixl_SetGrayLanes(lanes);
    vyn_pixl_GrayMean(in.data(), got.data(), width);
    fuzz_Check(std::memcmp(got.data(), want.data(), 3 * width) == 0,
               "gray mean in every kernel set equals the plain mean");
    got = in;
    vyn_pixl_GrayMean(got.data(), got.data(), width);
    fuzz_Check(std::memcmp(got.data(), want.data(), 3 * width) == 0,
               "gray mean in place in every kernel set equals the plain mean");
  }
  vyn_pixl_SetGrayLanes(best);
}

// ---- FIVEBITS --------------------------------------------------------------

/// The command line FIVEBITS gets for mode 0..11: -c, -n 0 .. -n 8, -n 9
/// (refused), and no switch at all (noise without a level read).
std::vector<std::string> fivebits_args(int mode) {
  if (mode == 0) return {"fivebits", "-c", "in.img", "five.img"};
  if (mode <= 10) return {"fivebits", "-n", std::to_string(mode - 1), "in.img", "five.img"};
  return {"fivebits", "in.img", "five.img"};
}

/// The dither rule of one byte b for a column whose noise value gives t =
/// floor(9 u) and n = floor(2 level u + 0.5): bytes from 248 stay; the
/// others gain 8 when b mod 8 <= t, move by n - level steps of 8 when that
/// stays within 0..255, and lose their three low bits.
int plain_dither(int b, int level, int t, int n) {
  if (b >= 248) return b;
  if (b % 8 <= t) b += 8;
  const int m = (n - level) * 8 + b;
  if (m >= 0 && m <= 255) b = m;
  return b & 0xF8;
}

/// Checks out, FIVEBITS's picture of in at a noise level of 1 to 8: in
/// every column, every byte must be the plain rule's for one noise value.
/// The values are multiples of 1/1024; the (t, n) pairs they give are the
/// candidates.
void check_noise(const fuzz_Picture &in, const fuzz_Picture &out, int level) {
  std::vector<std::vector<vyn_Byte>> rule;
  int last_t = -1, last_n = -1;
  for (int k = 0; k < 1024; ++k) {
    const double u = k / 1024.0;
    const int t = static_cast<int>(9.0 * u), n = static_cast<int>(2 * level * u + 0.5);
    if (t == last_t && n == last_n) continue;  // both rise with u
    last_t = t;
    last_n = n;
    std::vector<vyn_Byte> table(256);
    for (int b = 0; b < 256; ++b) table[b] = static_cast<vyn_Byte>(plain_dither(b, level, t, n));
    rule.push_back(table);
  }
  int seen[256];  // the result of each byte value in the column, -1 before it is met
  std::vector<int> met;
  for (int x = 0; x < in.width; ++x) {
    std::fill(std::begin(seen), std::end(seen), -1);
    met.clear();
    for (int y = 0; y < out.height; ++y)
      for (int c = 0; c < 3; ++c) {
        const vyn_Byte b = in.at(x, y).b[c], got = out.at(x, y).b[c];
        if (seen[b] < 0) {
          seen[b] = got;
          met.push_back(b);
        }
        fuzz_Check(seen[b] == got, "FIVEBITS noise: one result for a byte value in a column");
      }
    bool fits = met.empty();
    for (std::size_t r = 0; r < rule.size() && !fits; ++r) {
      fits = true;
      for (int b : met) fits = fits && rule[r][b] == seen[b];
    }
    fuzz_Check(fits, "FIVEBITS noise: each column follows the dither rule for one noise value");
  }
}

void fivebits(int mode) {
  std::vector<std::string> args = fivebits_args(mode);
  std::vector<char *> argv;
  for (std::string &a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  (void)fivebits_main(static_cast<int>(args.size()), argv.data());

  fuzz_Picture out;
  const bool written = fuzz_ReadImg("five.img", &out);
  if (mode == 10) {
    fuzz_Check(access("five.img", F_OK) != 0, "FIVEBITS: a level of 9 writes nothing");
    return;
  }
  if (!written) return;  // the input could not be opened
  // The input as FIVEBITS read it, line by line into one buffer (a read
  // past the last stored line leaves the buffer as it was), as far as it got.
  vyn_IMG_File *f = vyn_IMG_FileOpen("in.img", "rb");
  fuzz_Check(f != nullptr, "input reopened");
  fuzz_Picture in(f->isizex, out.height);
  fuzz_Check(out.width == in.width, "FIVEBITS: the width is kept");
  std::vector<vyn_IMG_PixelValue> line(in.width);
  for (int y = 0; y < in.height && in.width > 0; ++y) {
    fuzz_Check(vyn_IMG_FileReadNextLine(f, line.data()) == VYN_FILE_ERROR_SUCCESS,
               "input line read again");
    std::copy(line.begin(), line.end(), &in.at(0, y));
  }
  vyn_IMG_FileClose(f);
  const int level = mode >= 2 && mode <= 9 ? mode - 1 : 0;
  if (level == 0) {
    fuzz_Picture cut = in;
    for (vyn_IMG_PixelValue &p : cut.px)
      for (vyn_Byte &b : p.b) b &= 0xF8;
    fuzz_Check(out == cut, "FIVEBITS: the cut clears the three low bits");
  } else {
    check_noise(in, out, level);
  }
  unlink("five.img");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string dir = fuzz_TempStem("pixl");
  static const bool ready = [] {
    fuzz_QuietStdout();
    // Small blocks: every pass opens its files anew.
    vyn_img_block_bytes = 4096;
    return true;
  }();
  (void)ready;
  gray_lanes(data, size);
  if (size < 10) return 0;
  const unsigned width = data[0] << 8 | data[1], height = data[2] << 8 | data[3];
  if (static_cast<unsigned long>(width) * height > (1ul << 18)) return 0;
  const vyn_Byte knob = data[size - 1];
  const int mode = data[size - 2] % 12;
  fuzz_InDir(dir, [&] {
    if (!fuzz_WriteBytes("in.img", data, size)) return;
    with_files(1, [](vyn_IMG_File *in, vyn_IMG_File *, vyn_IMG_File *out) {
      vyn_proc_HistogramEqual(in, out, TRUE);
    });
    with_files(1, [knob](vyn_IMG_File *in, vyn_IMG_File *, vyn_IMG_File *out) {
      vyn_proc_GammaCorrect(in, out, 0.25f + static_cast<float>(knob) / 16.0f);
    });
    with_files(2, [knob](vyn_IMG_File *a, vyn_IMG_File *b, vyn_IMG_File *out) {
      vyn_proc_DuoMerge(a, b, out, static_cast<vyn_proc_MergeType>(knob % 4));
    });
    with_files(1, [knob](vyn_IMG_File *in, vyn_IMG_File *, vyn_IMG_File *out) {
      vyn_proc_Threshold(in, out, static_cast<vyn_Byte>(knob * 7), (knob & 1) ? TRUE : FALSE,
                         static_cast<vyn_Byte>(knob / 3), (knob & 2) ? TRUE : FALSE,
                         (knob & 4) ? TRUE : FALSE, TRUE, FALSE);
    });
    fivebits(mode);
    for (const char *name : {"in.img", "out.img", "five.img", "cutofftmp.img", "hist_old.txt",
                             "hist_eq.txt", "hist_new.txt"})
      unlink(name);
  });
  rmdir(dir.c_str());
  return 0;
}
