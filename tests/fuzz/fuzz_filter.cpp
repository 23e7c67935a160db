// Fuzz target for the filter module.  Every input serves twice:
//   - the bytes are written as a filter file and read as KERNAPP reads it; a
//     kernel that comes out is applied to a small fixed picture through
//     vyn_proc_ApplyFilter, the routine KERNAPP runs (its table of results
//     for small kernels, else the exact arithmetic), and every output line
//     must equal what the plain line kernel gives for the same three lines;
//   - the bytes, cycled, fill a picture of their own, whose size and
//     parameters the last four bytes give (see Params).  The picture is
//     blurred by vyn_proc_CrossConvGauss once in each kernel set the
//     processor has, each result equal to a plain two-pass blur computed
//     here (sigma 0 gives the picture back), the kept working file equal to
//     the plain column pass; and it is rank-filtered, every inner pixel the
//     pick of a stable sort of its neighbourhood by byte sum, a type above 2
//     refused.
// The blur's working file lives in the current directory, so that part runs
// in a directory of the target's own; its files stay there from one input to
// the next (rewriting is cheaper than creating) and go when the process ends.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "gauss_reference.h"
#include "vyn_filt.h"
#include "vyn_img.h"
#include "vyn_img_internal.h"

namespace {

// ---- the filter file on a fixed picture ------------------------------------

constexpr int kWidth = 7;
constexpr int kHeight = 5;

using Line = std::vector<vyn_IMG_PixelValue>;

// The picture: bytes spread over 0..255 so that every coefficient and sign
// matters.
std::vector<Line> picture() {
  std::vector<Line> rows(kHeight, Line(kWidth));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int b = 0; b < 3; ++b)
        rows[y][x].b[b] = static_cast<vyn_Byte>(((x + 1) * 97 + y * 31 + b * 255 + x * y * 13) & 0xFF);
  return rows;
}

std::string g_in, g_out, g_dir;

// The files of both parts, removed when the process ends.
void remove_files() {
  unlink(g_in.c_str());
  unlink(g_out.c_str());
  for (const char *name : {"in.img", "out.img", VYN_PROC_GAUSS_WORK_FILE})
    unlink((g_dir + "/" + name).c_str());
  rmdir(g_dir.c_str());
}

// Writes the picture once per process; the files go when the process ends.
void write_picture(const std::vector<Line> &rows) {
  g_in = fuzz_TempStem("filter") + ".in.img";
  g_out = fuzz_TempStem("filter") + ".out.img";
  g_dir = fuzz_TempStem("filter") + ".dir";
  std::atexit(remove_files);
  vyn_IMG_File *f = vyn_IMG_FileOpen(g_in.c_str(), "wb");
  fuzz_Check(f != nullptr, "filter picture created");
  f->isizex = kWidth;
  f->isizey = kHeight;
  for (const Line &l : rows) vyn_IMG_FileWriteNextLine(f, l.data());
  vyn_IMG_FileClose(f);
}

void filter_file(const std::string &path, const std::vector<Line> &rows) {
  vyn_proc_Filter filter{};
  if (vyn_proc_FileReadFilter(path.c_str(), &filter) != VYN_FILE_ERROR_SUCCESS) return;
  vyn_IMG_File *in = vyn_IMG_FileOpen(g_in.c_str(), "rb");
  vyn_IMG_File *out = vyn_IMG_FileOpen(g_out.c_str(), "wb");
  fuzz_Check(in != nullptr && out != nullptr, "filter files opened");
  out->isizex = kWidth;
  out->isizey = kHeight;
  fuzz_Check(vyn_proc_ApplyFilter(in, out, &filter) == VYN_FILE_ERROR_SUCCESS, "filter applied");
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  vyn_IMG_File *back = vyn_IMG_FileOpen(g_out.c_str(), "rb");
  fuzz_Check(back != nullptr, "filtered picture opened");
  Line got(kWidth), want(kWidth);
  for (int y = 0; y < kHeight; ++y) {
    fuzz_Check(vyn_IMG_FileReadNextLine(back, got.data()) == VYN_FILE_ERROR_SUCCESS,
               "filtered line read");
    if (y == 0 || y == kHeight - 1)
      want = rows[y];
    else
      vyn_filt_ConvolveLine(rows[y - 1].data(), rows[y].data(), rows[y + 1].data(), want.data(),
                            kWidth, filter);
    fuzz_Check(std::memcmp(got.data(), want.data(), sizeof(vyn_IMG_PixelValue) * kWidth) == 0,
               "filtered line equals the plain kernel");
  }
  vyn_IMG_FileClose(back);
}

// ---- the Gaussian and the rank filter on the input's picture ---------------

// What the last four bytes of the input choose (bytes it lacks count as 0):
// sigma 0..10, a width of 1 to 2 sigma + 40 (past the longest chunk of
// every kernel set and a remainder, in both passes), a height of 1 to
// 2 sigma + 4 (short pictures whose rows are all copied, and a few rows with
// their whole window inside), and in the fourth byte the rank type (bits
// 0-1, 3 being no type) and whether the blur keeps its working file (bit 2).
struct Params {
  int sigma, width, height;
  vyn_proc_RankType rank;
  bool keep;
};

Params params(const std::uint8_t *data, std::size_t size) {
  auto tail = [&](std::size_t k) { return k < size ? data[size - 1 - k] : std::uint8_t{0}; };
  const int sigma = tail(0) % (VYN_PROC_MAX_SIGMA + 1);
  return Params{sigma, 1 + tail(1) % (2 * sigma + 40), 1 + tail(2) % (2 * sigma + 4),
                static_cast<vyn_proc_RankType>(tail(3) & 3), (tail(3) & 4) != 0};
}

fuzz_Picture input_picture(const std::uint8_t *data, std::size_t size, const Params &p) {
  fuzz_Picture pic(p.width, p.height);
  std::size_t i = 0;
  for (vyn_IMG_PixelValue &px : pic.px)
    for (vyn_Byte &b : px.b) b = data[i++ % size];
  return pic;
}

// Byte b of pixel (x, y), for the plain blur.
constexpr auto kByte = [](auto &pic, int x, int y, int b) -> decltype(auto) { return (pic.at(x, y).b[b]); };

// The rank filter the plain way: the neighbourhood in its order (line above,
// own line, line below, each left to right), sorted by byte sum with an
// insertion sort, which keeps equal sums in that order.
fuzz_Picture plain_rank(const fuzz_Picture &in, vyn_proc_RankType itype) {
  fuzz_Picture out = in;
  const int pick = itype == VYN_PROC_RANK_MIN ? 0 : itype == VYN_PROC_RANK_MAX ? 8 : 4;
  auto sum = [](const vyn_IMG_PixelValue &p) { return p.b[0] + p.b[1] + p.b[2]; };
  for (int y = 1; y + 1 < in.height; ++y)
    for (int x = 1; x + 1 < in.width; ++x) {
      vyn_IMG_PixelValue nine[9];
      for (int k = 0; k < 9; ++k) {
        const vyn_IMG_PixelValue p = in.at(x + k % 3 - 1, y + k / 3 - 1);
        int i = k;
        for (; i > 0 && sum(nine[i - 1]) > sum(p); --i) nine[i] = nine[i - 1];
        nine[i] = p;
      }
      out.at(x, y) = nine[pick];
    }
  return out;
}

// Runs fn(in, out) on "in.img" and a created "out.img" sized as the input;
// *got receives what "out.img" holds afterwards.  Returns fn's code.
template <class Fn>
vyn_file_Error on_files(Fn fn, fuzz_Picture *got) {
  vyn_IMG_File *in = vyn_IMG_FileOpen("in.img", "rb");
  vyn_IMG_File *out = vyn_IMG_FileOpen("out.img", "wb");
  fuzz_Check(in != nullptr && out != nullptr, "picture files opened");
  out->isizex = in->isizex;
  out->isizey = in->isizey;
  const vyn_file_Error err = fn(in, out);
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  fuzz_Check(fuzz_ReadImg("out.img", got), "filtered picture read back");
  return err;
}

void own_picture(const fuzz_Picture &pic, const Params &p, int best_lanes) {
  fuzz_Check(fuzz_WriteImg("in.img", pic), "input picture written");

  const vyntest::PlainGauss plain(p.sigma);
  const fuzz_Picture mid = plain.Columns(pic, kByte), blurred = plain.Rows(mid, kByte);
  if (p.sigma == 0) fuzz_Check(blurred == pic, "sigma 0 gives the picture back");
  for (int lanes = VYN_FILT_LANES_SCALAR; lanes <= best_lanes; ++lanes) {
    vyn_filt_GaussSetLanes(lanes);
    fuzz_Picture got;
    const vyn_file_Error err = on_files(
        [&](vyn_IMG_File *in, vyn_IMG_File *out) {
          return vyn_proc_CrossConvGauss(in, out, p.sigma, p.keep ? TRUE : FALSE);
        },
        &got);
    fuzz_Check(err == VYN_FILE_ERROR_SUCCESS, "blur done");
    fuzz_Check(got == blurred, "blur in every kernel set equals the plain blur");
    if (p.keep) {
      fuzz_Picture kept;
      fuzz_Check(fuzz_ReadImg(VYN_PROC_GAUSS_WORK_FILE, &kept), "kept working file read");
      fuzz_Check(kept == mid, "kept working file equals the plain column pass");
      unlink(VYN_PROC_GAUSS_WORK_FILE);
    } else {
      fuzz_Check(access(VYN_PROC_GAUSS_WORK_FILE, F_OK) != 0, "working file deleted");
    }
  }
  vyn_filt_GaussSetLanes(best_lanes);

  fuzz_Picture got;
  const vyn_file_Error err = on_files(
      [&](vyn_IMG_File *in, vyn_IMG_File *out) { return vyn_proc_RankFilter(in, out, p.rank); },
      &got);
  if (p.rank > VYN_PROC_RANK_MEDIAN) {
    fuzz_Check(err == VYN_FILE_ERROR_INVALID_REQUEST && got.height == 0, "rank type refused");
  } else {
    fuzz_Check(err == VYN_FILE_ERROR_SUCCESS, "rank filter done");
    fuzz_Check(got == plain_rank(pic, p.rank), "rank filter equals the plain sort");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string stem = fuzz_TempStem("filter");
  static const std::string path = stem + ".flt";
  static const std::vector<Line> rows = picture();
  // The blur starts in the widest kernel set the processor has.
  static const int best_lanes = [] {
    const int best = vyn_filt_GaussSetLanes(VYN_FILT_LANES_SCALAR);
    vyn_filt_GaussSetLanes(best);
    return best;
  }();
  static const bool ready = [] {
    fuzz_QuietStdout();
    // Small blocks: a run opens a dozen small files.
    vyn_img_block_bytes = 4096;
    write_picture(rows);
    return true;
  }();
  (void)ready;
  if (!fuzz_WriteBytes(path, data, size)) return 0;
  filter_file(path, rows);
  unlink(path.c_str());

  if (size == 0) return 0;
  const Params p = params(data, size);
  const fuzz_Picture pic = input_picture(data, size, p);
  fuzz_InDir(g_dir, [&] { own_picture(pic, p, best_lanes); });
  return 0;
}
