// VYN_GEOM: resampling and rotation, the routines that sample the input at
// computed positions, and the row cache they read through (see vyn_geom.h).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "vyn_geom.h"
#include "vyn_geom_frame.h"
#include "vyn_util.h"

using vyn_geom_frame::AllocLines;
using vyn_geom_frame::LineNumber;
using vyn_geom_frame::LineWidth;
using vyn_geom_frame::NoPixels;
using vyn_geom_frame::PrintResolution;

namespace {

constexpr double kDegToRad = 0.017453292522222223;  // 3.141592654 / 180
constexpr double kSnap = 0.0001;                    // sine and cosine below this are 0
constexpr double kScreenWidth = 10.4;               // inches, for the aspect correction
constexpr double kScreenHeight = 7.8;

std::size_t g_cache_limit = std::size_t{512} << 20;

// ---- row cache -------------------------------------------------------------

// Rows of an input file by number.  A row the file stores is decoded once
// into a slot and served from there.  Every other request goes to
// vyn_IMG_FileReadLine unchanged, so the module prints what it prints for a
// row it does not store and the caller's line keeps what it showed; and so
// does the first request of all, into the caller's own buffer, because
// building the line index uses that buffer as scratch.  A slot that a line
// shows is never reused while it does.
class RowCache {
 public:
  /// A line buffer of the routine, as the reads so far have left it.
  struct Line {
    vyn_geom_frame::Line own;                ///< the routine's own pixels
    const vyn_IMG_PixelValue *px = nullptr;  ///< what the line shows: own, or a slot
    int slot = -1;                           ///< the slot px is, or -1
    std::uint64_t id = 0;                    ///< changes whenever what px shows changes
  };

  /// Sets up to slots rows of the file's width (fewer when the file stores
  /// fewer, at least 3) and the lines' own buffers of alloc pixels.  False
  /// when memory runs out.
  bool init(vyn_IMG_File *f, std::size_t alloc, std::size_t slots,
            std::initializer_list<Line *> lines) {
    f_ = f;
    width_ = std::max<std::size_t>(f->isizex, 1);
    stored_ = std::min<int>(f->iscan_final, f->isizey);
    // Slots are filled by the reads before anything looks at them.  Fewer
    // slots than asked for only cost decoding rows again.
    nslots_ = std::clamp<std::size_t>(slots, 3, std::max(3, stored_));
    for (;; nslots_ = std::max<std::size_t>(3, nslots_ / 2)) {
      pixels_.reset(new (std::nothrow) vyn_IMG_PixelValue[nslots_ * width_]);
      if (pixels_ != nullptr || nslots_ == 3) break;
    }
    if (pixels_ == nullptr) return false;
    try {
      slot_of_.assign(static_cast<std::size_t>(stored_), -1);
      row_in_.assign(nslots_, -1);
      used_.assign(nslots_, 0);
      pins_.assign(nslots_, 0);
      ids_.assign(nslots_, 0);
      scratch_.assign(alloc, vyn_IMG_PixelValue{});
      for (Line *l : lines) {
        l->own.assign(alloc, vyn_IMG_PixelValue{});
        l->px = l->own.data();
        l->id = ++next_id_;
      }
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }

  /// Rows 0 .. stored() - 1 are those the file stores.
  int stored() const { return stored_; }

  /// Reads row into line as vyn_IMG_FileReadLine would, returning its result.
  vyn_file_Error read(Line *line, std::int64_t row) {
    if (f_->line_indx == nullptr) {
      unpin(line);
      line->px = line->own.data();
      line->id = ++next_id_;
      return vyn_IMG_FileReadLine(f_, line->own.data(), LineNumber(row));
    }
    if (row < 0 || row >= stored_)
      return vyn_IMG_FileReadLine(f_, scratch_.data(), LineNumber(row));
    int s = slot_of_[static_cast<std::size_t>(row)];
    if (s < 0) {
      s = victim();
      if (row_in_[s] >= 0) slot_of_[static_cast<std::size_t>(row_in_[s])] = -1;
      row_in_[s] = -1;
      const vyn_file_Error err = vyn_IMG_FileReadLine(f_, slot(s), static_cast<int>(row));
      if (err != VYN_FILE_ERROR_SUCCESS) return err;
      row_in_[s] = static_cast<int>(row);
      slot_of_[static_cast<std::size_t>(row)] = s;
      ids_[s] = ++next_id_;
    }
    used_[s] = ++clock_;
    if (line->slot != s) {
      unpin(line);
      ++pins_[s];
      line->slot = s;
    }
    line->px = slot(s);
    line->id = ids_[s];
    return VYN_FILE_ERROR_SUCCESS;
  }

  /// vyn_IMG_FileReadNextLine after a request for a row the file does not
  /// store: the module prints its message again and no line changes.
  vyn_file_Error read_next_unstored() { return vyn_IMG_FileReadNextLine(f_, scratch_.data()); }

 private:
  vyn_IMG_PixelValue *slot(int s) { return pixels_.get() + static_cast<std::size_t>(s) * width_; }

  void unpin(Line *line) {
    if (line->slot >= 0) --pins_[line->slot];
    line->slot = -1;
  }

  // A slot for a new row: a free one while there are any, else the least
  // recently used one that no line shows.
  int victim() {
    if (filled_ < nslots_) return static_cast<int>(filled_++);
    int best = -1;
    for (std::size_t s = 0; s < nslots_; ++s)
      if (pins_[s] == 0 && (best < 0 || used_[s] < used_[static_cast<std::size_t>(best)]))
        best = static_cast<int>(s);
    return best;  // at most two lines pin slots, and there are at least three
  }

  vyn_IMG_File *f_ = nullptr;
  std::size_t width_ = 1;  // pixels per slot
  int stored_ = 0;
  std::size_t nslots_ = 0, filled_ = 0;
  std::unique_ptr<vyn_IMG_PixelValue[]> pixels_;
  std::vector<int> slot_of_;  // slot of each stored row, or -1
  std::vector<int> row_in_;   // row of each slot, or -1
  std::vector<std::uint64_t> used_, ids_;
  std::vector<int> pins_;
  vyn_geom_frame::Line scratch_;  // for requests the module answers without touching a line
  std::uint64_t clock_ = 0, next_id_ = 0;
};

// ---- resampling ------------------------------------------------------------

// One output column inside the destination box whose source column lies in
// the input: output pixel o blends source pixels d and d1 by fx.
struct Tap {
  std::uint32_t o, d, d1;
  float fx;
};

// The taps of every output column (the same for every row).
std::vector<Tap> column_taps(std::int64_t sbx, std::int64_t dbx, std::int64_t dex, float sx,
                             std::int64_t width) {
  std::vector<Tap> taps;
  for (std::int64_t j = std::max<std::int64_t>(0, -dbx); j < dex - dbx; ++j) {
    std::int64_t t = 0;
    float fx = 0.0f;
    if (!vyn_geom_SourceOffset(j, sx, &t, &fx)) continue;
    const std::int64_t d = sbx + t;
    if (d < 0 || d >= width) continue;
    const std::int64_t d1 = d + 1 < width ? d + 1 : d;
    taps.push_back(Tap{static_cast<std::uint32_t>(dbx + j), static_cast<std::uint32_t>(d),
                       static_cast<std::uint32_t>(d1), fx});
  }
  return taps;
}

// vyn_geom_BlendByte in two passes, bit for bit: the horizontal blend of a
// source row (T, or U when the row is the one below) depends on the row and
// the column alone, so it is made once per row and serves every output row
// that row feeds.
//
// The horizontal blends of one source row for every tap, three per tap.
void blend_row(const vyn_IMG_PixelValue *src, const std::vector<Tap> &taps, float *h) {
  for (const Tap &t : taps) {
    const double fx = t.fx;
    for (int c = 0; c < 3; ++c) {
      const int a = src[t.d].b[c], b = src[t.d1].b[c];
      *h++ = static_cast<float>(a + (b - a) * fx);
    }
  }
}

// The vertical blend of two rows of horizontal blends into the output row.
void blend_columns(const float *ht, const float *hu, float fy, const std::vector<Tap> &taps,
                   vyn_IMG_PixelValue *out) {
  const double f = fy;
  for (const Tap &t : taps) {
    for (int c = 0; c < 3; ++c) {
      const double T = *ht++, U = *hu++;
      out[t.o].b[c] = static_cast<vyn_Byte>(static_cast<int>(T + (U - T) * f) & 0xFF);
    }
  }
}

// Horizontal blends of the last few source rows, by the id of what a line showed.
class BlendCache {
 public:
  bool init(std::size_t n) {
    try {
      for (Entry &e : entries_) e.h.resize(n);
    } catch (const std::bad_alloc &) {
      return false;
    }
    return true;
  }
  const float *get(const RowCache::Line &line, const std::vector<Tap> &taps) {
    Entry *pick = &entries_[0];
    for (Entry &e : entries_) {
      if (e.id == line.id) return e.h.data();
      if (e.stamp < pick->stamp) pick = &e;
    }
    blend_row(line.px, taps, pick->h.data());
    pick->id = line.id;
    pick->stamp = ++clock_;
    return pick->h.data();
  }

 private:
  struct Entry {
    std::uint64_t id = 0, stamp = 0;
    std::vector<float> h;
  };
  Entry entries_[3];
  std::uint64_t clock_ = 0;
};

// ---- rotation --------------------------------------------------------------

// What one output row of a rotation shares: the float32 offsets of its row.
struct TurnRow {
  float a1, a2;  // fy0 * s and fy0 * c
};

// The inverse mapping of a rotation, every step in float32 as the module's
// arithmetic pins it: output offsets from the output centre to input positions.
struct Turn {
  float c = 0.0f, s = 0.0f;                              // snapped cosine and sine
  bool aspect = false;                                   // offsets taken into inches and back
  float ipx = 1.0f, ipy = 1.0f, pxi = 1.0f, pyi = 1.0f;  // inches per pixel, pixels per inch
  int cxi = 0, cyi = 0;                                  // input centre

  TurnRow row(int yo) const {
    float fy0 = static_cast<float>(yo);
    if (aspect) fy0 = fy0 * ipy;
    return TurnRow{fy0 * s, fy0 * c};
  }

  // The input position of output offset xo on the row.
  void position(const TurnRow &r, int xo, float *x, float *y) const {
    float fx0 = static_cast<float>(xo);
    if (aspect) fx0 = fx0 * ipx;
    float px = static_cast<float>(fx0 * static_cast<double>(c) - static_cast<double>(r.a1));
    float py = static_cast<float>(fx0 * static_cast<double>(s) + static_cast<double>(r.a2));
    if (aspect) {
      px = px * pxi;
      py = py * pyi;
    }
    *x = static_cast<float>(cxi) + px;
    *y = static_cast<float>(cyi) + py;
  }
};

// Samples the input at a position through the row cache: truncation to the
// pixel or the bilinear blend, black outside.
struct Sampler {
  RowCache rows;
  RowCache::Line sample, below;  // the sample's row and the row below it
  int w = 0, h = 0;
  bool interp = false;

  // Sets *out (left as it is outside the picture); a failed read of the
  // sample's row is named on the console.
  vyn_file_Error at(float x, float y, vyn_IMG_PixelValue *out) {
    // Truncation toward zero: positions from -1 (exclusive) up to the width
    // or height fall on a pixel; the band between -1 and 0 is row or column
    // 0 with a negative fraction.
    if (!(x > -1.0f && x < static_cast<float>(w) && y > -1.0f && y < static_cast<float>(h)))
      return VYN_FILE_ERROR_SUCCESS;
    const int xi = static_cast<int>(x), yi = static_cast<int>(y);
    vyn_IMG_PixelValue p00{}, p01{};
    vyn_file_Error err = rows.read(&sample, yi);
    if (err == VYN_FILE_ERROR_SUCCESS) {
      p00 = sample.px[xi];
      p01 = xi + 1 < w ? sample.px[xi + 1] : p00;
    } else if (err != VYN_FILE_ERROR_INVALID_LINE) {
      std::printf(" Failure reading line = %d\n", yi);
      return err;
    }
    if (!interp) {
      *out = p00;
      return VYN_FILE_ERROR_SUCCESS;
    }
    vyn_IMG_PixelValue p10 = p00, p11 = p01;
    if (yi < h - 1 && xi < w - 1) {
      err = rows.read(&below, yi + 1);
      if (err == VYN_FILE_ERROR_SUCCESS) {
        p10 = below.px[xi];
        p11 = below.px[xi + 1];
      } else if (err != VYN_FILE_ERROR_INVALID_LINE) {
        return err;
      }
    }
    const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
    for (int k = 0; k < 3; ++k)
      out->b[k] = vyn_geom_BlendByte(p00.b[k], p01.b[k], p10.b[k], p11.b[k], fx, fy);
    return VYN_FILE_ERROR_SUCCESS;
  }
};

}  // namespace

// ---- kernels ---------------------------------------------------------------

float vyn_geom_Scale(std::int64_t dsize, std::int64_t ssize) {
  return static_cast<float>(static_cast<double>(dsize) / static_cast<double>(ssize));
}

bool vyn_geom_SourceOffset(std::int64_t j, float scale, std::int64_t *offset, float *frac) {
  const double q = static_cast<double>(j) / static_cast<double>(scale);
  long long t = 0;
  if (!vyn_DoubleToInt(q, -(1LL << 62), 1LL << 62, &t)) return false;
  *offset = t;
  *frac = static_cast<float>(q - static_cast<double>(t));
  return true;
}

vyn_Byte vyn_geom_BlendByte(int a, int b, int c, int d, float fx, float fy) {
  const float t = static_cast<float>(a + (b - a) * static_cast<double>(fx));
  const float u = static_cast<float>(c + (d - c) * static_cast<double>(fx));
  const double v = static_cast<double>(t) + (static_cast<double>(u) - t) * static_cast<double>(fy);
  return static_cast<vyn_Byte>(static_cast<int>(v) & 0xFF);
}

bool vyn_geom_NormaliseAngle(float fangle, float *out) {
  if (!std::isfinite(fangle)) return false;
  while (fangle >= 360.0f) {
    const float next = static_cast<float>(static_cast<double>(fangle) - 360.0);
    if (next == fangle) return false;
    fangle = next;
  }
  *out = fangle;
  return true;
}

void vyn_geom_CosSin(float fangle, float *c, float *s) {
  const double r = static_cast<double>(fangle) * kDegToRad;
  float cv = static_cast<float>(std::cos(r)), sv = static_cast<float>(std::sin(r));
  if (cv > -kSnap && cv < kSnap) cv = 0.0f;
  if (sv > -kSnap && sv < kSnap) sv = 0.0f;
  *c = cv;
  *s = sv;
}

std::int64_t vyn_geom_RotatedSide(std::int64_t w, std::int64_t h) {
  std::int64_t side = static_cast<std::int64_t>(std::sqrt(static_cast<double>(w * w + h * h)));
  if (side % 10 != 0) side += 10 - side % 10;
  return side;
}

std::size_t vyn_geom_SetCacheLimit(std::size_t bytes) {
  const std::size_t before = g_cache_limit;
  g_cache_limit = bytes;
  return before;
}

// ---- file-driving routines -------------------------------------------------

vyn_file_Error vyn_proc_Resample(vyn_IMG_File *infile, vyn_IMG_File *outfile, std::int32_t isbx,
                                 std::int32_t isby, std::int32_t isex, std::int32_t isey,
                                 std::int32_t idbx, std::int32_t idby, std::int32_t idex,
                                 std::int32_t idey, vyn_Boolean linterp) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  // A picture without width or height has no line to hold, whatever the boxes.
  if (infile->isizex == 0 || infile->isizey == 0) return VYN_FILE_ERROR_MEMORY;
  if (isex == isbx || isey == isby || idex < 0 || idex > VYN_GEOM_MAX_SIZE || idey < 0 ||
      idey > VYN_GEOM_MAX_SIZE)
    return VYN_FILE_ERROR_INVALID_REQUEST;
  outfile->isizex = static_cast<std::uint16_t>(idex);
  outfile->isizey = static_cast<std::uint16_t>(idey);
  PrintResolution(outfile);

  const std::int64_t height = infile->isizey;
  const float sx = vyn_geom_Scale(std::int64_t{idex} - idbx, std::int64_t{isex} - isbx);
  const float sy = vyn_geom_Scale(std::int64_t{idey} - idby, std::int64_t{isey} - isby);
  RowCache rows;
  RowCache::Line src, below;
  vyn_geom_frame::Line out;
  std::vector<Tap> taps;
  BlendCache blends;
  const std::size_t alloc = LineWidth(infile, outfile);
  if (NoPixels(infile, outfile) || !rows.init(infile, alloc, 4, {&src, &below}) ||
      !AllocLines(alloc, {&out}))
    return VYN_FILE_ERROR_MEMORY;
  try {
    taps = column_taps(isbx, idbx, idex, sx, infile->isizex);
  } catch (const std::bad_alloc &) {
    return VYN_FILE_ERROR_MEMORY;
  }
  if (linterp && !blends.init(3 * taps.size())) return VYN_FILE_ERROR_MEMORY;
  std::printf(" scale = %g %g\n", static_cast<double>(sx), static_cast<double>(sy));

  // The output row stays as it is while the rows and fraction it came from do.
  std::uint64_t made_from[2] = {0, 0};
  float made_fy = 0.0f;
  for (int y = 0; y < idey; ++y) {
    if (y < idby) {
      std::fill(out.begin(), out.end(), vyn_IMG_PixelValue{});
      made_from[0] = 0;
    } else {
      std::int64_t b = 0;
      float fy = 0.0f;
      const std::int64_t n =
          vyn_geom_SourceOffset(std::int64_t{y} - idby, sy, &b, &fy) ? isby + b : -1;
      vyn_file_Error err = rows.read(&src, n);
      if (err != VYN_FILE_ERROR_SUCCESS) return err;
      const RowCache::Line *lower = &src;
      if (linterp && n + 1 < height) {
        // After a row the file does not store the module has not moved on:
        // its next line is that row again.
        err = n >= rows.stored() ? rows.read_next_unstored() : rows.read(&below, n + 1);
        if (err != VYN_FILE_ERROR_SUCCESS) return err;
        lower = &below;
      }
      if (!linterp) fy = 0.0f;
      if (made_from[0] != src.id || made_from[1] != lower->id || made_fy != fy) {
        std::fill(out.begin(), out.end(), vyn_IMG_PixelValue{});
        if (linterp) {
          const float *ht = blends.get(src, taps);
          blend_columns(ht, blends.get(*lower, taps), fy, taps, out.data());
        } else {
          for (const Tap &t : taps) out[t.o] = src.px[t.d];
        }
        made_from[0] = src.id;
        made_from[1] = lower->id;
        made_fy = fy;
      }
    }
    const vyn_file_Error err = vyn_IMG_FileWriteNextLine(outfile, out.data());
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
    if (y % 20 == 0) std::printf(" %d Lines Completed ...\r", y);
  }
  std::printf(" %d Lines Completed ...\n", infile->iscan_final);
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_Rotate(vyn_IMG_File *infile, vyn_IMG_File *outfile, float fangle,
                               vyn_Boolean linterp, vyn_Boolean laspect, std::int32_t ixpixels,
                               std::int32_t iypixels) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  float angle = 0.0f;
  if (!vyn_geom_NormaliseAngle(fangle, &angle)) return VYN_FILE_ERROR_INVALID_REQUEST;
  if (laspect && (ixpixels <= 0 || iypixels <= 0)) return VYN_FILE_ERROR_INVALID_REQUEST;
  const int w = infile->isizex, h = infile->isizey;
  const std::int64_t side = vyn_geom_RotatedSide(w, h);
  if (side > VYN_GEOM_MAX_SIZE) return VYN_FILE_ERROR_INVALID_REQUEST;

  Turn turn;
  turn.aspect = laspect;
  if (laspect) {
    turn.ipy = static_cast<float>(kScreenHeight / iypixels);
    turn.pxi = static_cast<float>(ixpixels / kScreenWidth);
    turn.ipx = static_cast<float>(kScreenWidth / ixpixels);
    turn.pyi = static_cast<float>(iypixels / kScreenHeight);
    std::printf(" in/px = %g %g   px/in = %g %g\n", static_cast<double>(turn.ipx),
                static_cast<double>(turn.ipy), static_cast<double>(turn.pxi),
                static_cast<double>(turn.pyi));
  }
  vyn_geom_CosSin(angle, &turn.c, &turn.s);
  outfile->isizex = static_cast<std::uint16_t>(side);
  outfile->isizey = static_cast<std::uint16_t>(side);
  PrintResolution(outfile);

  // The whole decoded input when it fits the cache limit: the samples of one
  // output row wander over many input rows.
  const std::size_t row_bytes = 3 * std::max<std::size_t>(1, static_cast<std::size_t>(w));
  Sampler sampler;
  sampler.w = w;
  sampler.h = h;
  sampler.interp = linterp;
  vyn_geom_frame::Line out;
  const std::size_t alloc = LineWidth(infile, outfile);
  if (NoPixels(infile, outfile) ||
      !sampler.rows.init(infile, alloc, g_cache_limit / row_bytes,
                         {&sampler.sample, &sampler.below}) ||
      !AllocLines(alloc, {&out}))
    return VYN_FILE_ERROR_MEMORY;

  const int n = static_cast<int>(side);
  turn.cxi = w / 2;
  turn.cyi = h / 2;
  for (int i = 0; i < n; ++i) {
    std::fill(out.begin(), out.end(), vyn_IMG_PixelValue{});
    const TurnRow row = turn.row(i - n / 2);
    for (int col = 0; col < n; ++col) {
      float x = 0.0f, y = 0.0f;
      turn.position(row, col - n / 2, &x, &y);
      const vyn_file_Error err = sampler.at(x, y, &out[static_cast<std::size_t>(col)]);
      if (err != VYN_FILE_ERROR_SUCCESS) return err;
    }
    const vyn_file_Error err = vyn_IMG_FileWriteNextLine(outfile, out.data());
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
    if (i % 10 == 0) std::printf(" %d Lines Completed ...\r", i);
  }
  std::printf(" %d Lines Completed ...\n", infile->iscan_final);
  return VYN_FILE_ERROR_SUCCESS;
}
