// Fuzz target for BENDGRID's geometry with hostile numbers: the first byte
// picks one of
//   0  both resamplers on a line of up to 1100 pixels through a map whose
//      values are raw double bit patterns, near-identity steps or repeats;
//   1  the spline through knots that may be equal, unordered, NaN or huge
//      (inputs whose points would leave the knots' range, which ends the
//      program by design, are skipped);
//   2  both warp passes on a picture of 7x7 to 320x200 with a lattice mesh of
//      4x4 up to 24x15 points whose inner destination points take any 16-bit
//      positions (folded meshes included);
//   3  the editor on the headless screen: the 8x5 mesh with such destination
//      points, driven by a script of pointer moves, button presses and
//      releases, waits and keys that the rest of the bytes spell, pass after
//      pass while the right button ends them (at most four).  After every
//      pass the screen must be the picture with the mesh of the edited
//      points drawn the plain way, and no point may have moved but to the
//      screen (the border never); a pass ended by a key leaves that key
//      unread (Escape once the script is used up).
// Every call must end inside its arrays and without undefined behaviour.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bendgrid_edit.h"
#include "fuzz_util.h"
#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_platform.h"
#include "vyn_rsmp.h"
#include "vyn_spln.h"
#include "vyn_warp.h"

namespace {

struct Reader {
  const std::uint8_t *p;
  std::size_t n;
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::uint16_t u16() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
  double raw() {
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) bits |= static_cast<std::uint64_t>(byte()) << (8 * k);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  /// A value near base: raw bits, base plus a small step, or the previous value.
  double near(double base, double prev) {
    switch (byte() % 3) {
      case 0: return raw();
      case 1: return base + static_cast<std::int8_t>(byte()) / 8.0;
      default: return prev;
    }
  }
};

void resamplers(Reader &in) {
  const std::size_t n = 1 + in.u16() % 1100;
  std::vector<double> F(n);
  for (std::size_t k = 0; k < n; ++k) F[k] = in.near(static_cast<double>(k), k > 0 ? F[k - 1] : 0);
  std::vector<std::uint8_t> line(n), out(n);
  for (auto &v : line) v = in.byte();
  antialiased_resample(F.data(), line.data(), out.data(), static_cast<std::int16_t>(n));
  rough_resample(F.data(), line.data(), out.data(), static_cast<std::int16_t>(n));
}

void splines(Reader &in) {
  const std::size_t n = in.byte() % 30, m = in.byte() % 60;
  std::vector<double> x(n), y(n), xi(m), yi(m);
  for (std::size_t k = 0; k < n; ++k) {
    x[k] = in.near(static_cast<double>(k) * 3, k > 0 ? x[k - 1] : 0);
    y[k] = in.near(0, k > 0 ? y[k - 1] : 0);
  }
  for (std::size_t k = 0; k < m; ++k)
    xi[k] = in.near(static_cast<double>(k), k > 0 ? xi[k - 1] : 0);
  // The range test, as the spline makes it: such inputs end the program.
  if (n > 0 && m > 0 && (xi[0] < x[0] || xi[m - 1] > x[n - 1])) return;
  spline(static_cast<std::int16_t>(n), x.data(), y.data(), static_cast<std::int16_t>(m), xi.data(),
         yi.data());
}

// Inner destination points anywhere; the border stays on the lattice, as
// in the program.
void scatter(Reader &in, ControlGrid *g) {
  for (int i = 1; i + 1 < g->nx; ++i)
    for (int j = 1; j + 1 < g->ny; ++j)
      if (in.byte() & 1) g->dst[i][j] = ControlPoint{in.i16(), in.i16()};
}

void warps(Reader &in) {
  auto src = std::make_unique<WarpImage>(), mid = std::make_unique<WarpImage>(),
       out = std::make_unique<WarpImage>();
  const int w = 7 + in.u16() % (VYN_WARP_MAX_WIDTH - 6),
            h = 7 + in.u16() % (VYN_WARP_MAX_HEIGHT - 6);
  for (WarpImage *im : {src.get(), mid.get(), out.get()}) {
    im->width = static_cast<std::uint16_t>(w);
    im->height = static_cast<std::uint16_t>(h);
  }
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) src->at(x, y) = in.byte();
  auto g = std::make_unique<ControlGrid>();
  // Lattice columns and rows two pixels apart or more, so that no two
  // truncate to one and the source curves span the picture.
  const int max_nx = std::min((w - 1) / 2 + 1, VYN_WARP_MAX_NX);
  const int max_ny = std::min((h - 1) / 2 + 1, VYN_WARP_MAX_NY);
  g->nx = static_cast<std::uint16_t>(4 + in.byte() % (max_nx - 3));
  g->ny = static_cast<std::uint16_t>(4 + in.byte() % (max_ny - 3));
  grid_control_points(g.get(), src.get());
  scatter(in, g.get());
  xwarp(g.get(), src.get(), mid.get());
  ywarp(g.get(), mid.get(), out.get());
}

// ---- the editor --------------------------------------------------------

constexpr int kScreenW = 320, kScreenH = 200;

// The picture under the mesh, the unit tests' pattern.
std::uint8_t pattern(int x, int y) { return static_cast<std::uint8_t>((x * 7 + y * 13) % 251); }

void paint_pattern() {
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x)
      Plot(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), pattern(x, y));
}

// The pattern with the mesh of g's destination points drawn the plain way:
// every curve sampled on every row (mesh columns) or column (mesh rows),
// positions truncated, each pixel on the screen inverted, so that crossings
// are inverted twice; curves whose spline fails are left out.  Positions are
// compared as doubles before they are truncated: they may lie anywhere.
std::vector<std::uint8_t> plain_mesh(const ControlGrid &g) {
  std::vector<std::uint8_t> out(kScreenW * kScreenH);
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) out[y * kScreenW + x] = pattern(x, y);
  auto flip = [&](double fx, double fy) {
    if (!(fx > -1.0 && fx < kScreenW && fy > -1.0 && fy < kScreenH)) return;
    out[static_cast<int>(fy) * kScreenW + static_cast<int>(fx)] ^= 255;
  };
  double pos[kScreenW], v[kScreenW], knots[VYN_WARP_MAX_NX], values[VYN_WARP_MAX_NX];
  for (int k = 0; k < kScreenW; ++k) pos[k] = k;
  for (int i = 0; i < g.nx; ++i) {
    for (int j = 0; j < g.ny; ++j) {
      knots[j] = g.dst[i][j].y;
      values[j] = g.dst[i][j].x;
    }
    if (spline(static_cast<std::int16_t>(g.ny), knots, values, kScreenH, pos, v) == 0)
      for (int y = 0; y < kScreenH; ++y) flip(v[y], y);
  }
  for (int j = 0; j < g.ny; ++j) {
    for (int i = 0; i < g.nx; ++i) {
      knots[i] = g.dst[i][j].x;
      values[i] = g.dst[i][j].y;
    }
    if (spline(static_cast<std::int16_t>(g.nx), knots, values, kScreenW, pos, v) == 0)
      for (int x = 0; x < kScreenW; ++x) flip(x, v[x]);
  }
  return out;
}

// The headless script the bytes spell, a byte for each step and up to four
// more for its arguments, at most 64 steps: pointer moves anywhere near the
// screen or onto the lattice's lines (where curves meet and splines fail),
// left presses and releases, waits, and more rarely right presses and
// releases and keys.  *key is the byte of the first key step, -1 for none.
std::string editor_script(Reader &in, int *key) {
  static const int xs[] = {0, 45, 91, 136, 182, 227, 273, 319}, ys[] = {0, 49, 99, 149, 199};
  std::string s;
  *key = -1;
  for (int k = 0; k < 64 && in.n > 0; ++k) {
    const int op = in.byte() % 16;
    if (op < 4) {
      s += "mouse " + std::to_string(in.u16() % 400 - 40) + " " +
           std::to_string(in.u16() % 280 - 40) + ";";
    } else if (op < 6) {
      const std::uint8_t a = in.byte(), b = in.byte();
      s += "mouse " + std::to_string(xs[a % 8] + static_cast<std::int8_t>(a) / 32) + " " +
           std::to_string(ys[b % 5] + static_cast<std::int8_t>(b) / 32) + ";";
    } else if (op < 8) {
      s += "press left;";
    } else if (op < 10) {
      s += "release left;";
    } else if (op < 13) {
      s += "wait " + std::to_string(1 + in.byte() % 8) + ";";
    } else if (op == 13) {
      s += "press right;";
    } else if (op == 14) {
      s += "release right;";
    } else {
      const int b = in.byte();
      s += "key " + std::to_string(b) + ";";
      if (*key < 0) *key = b;
    }
  }
  return s;
}

void editor(Reader &in) {
  WarpImage size;
  size.width = kScreenW;
  size.height = kScreenH;
  ControlGrid g;
  g.nx = BENDGRID_NX;
  g.ny = BENDGRID_NY;
  grid_control_points(&g, &size);
  scatter(in, &g);
  const ControlGrid start = g;
  int key = -1;
  const std::string script = editor_script(in, &key);

  vyn_HeadlessReset(script, "");
  Set_Graphics_Mode(kScreenW, kScreenH);
  spline_edit_ForgetLast();
  std::int16_t r = 0;
  for (int pass = 0; pass < 4 && r == 0; ++pass) {
    paint_pattern();
    r = spline_edit_control_points(&g, &size);
    fuzz_Check(r == 0 || r == 1, "editor: a pass ends by the right button or a key");
    fuzz_Check(std::equal(vyn_GfxScreen(), vyn_GfxScreen() + kScreenW * kScreenH,
                          plain_mesh(g).begin()),
               "editor: the screen holds the picture and the mesh of the edited points");
  }
  for (int i = 0; i < g.nx; ++i)
    for (int j = 0; j < g.ny; ++j) {
      const ControlPoint p = g.dst[i][j], q = start.dst[i][j];
      const bool kept = p.x == q.x && p.y == q.y;
      const bool inner = i > 0 && i + 1 < g.nx && j > 0 && j + 1 < g.ny;
      const bool on_screen = p.x >= 0 && p.x < kScreenW && p.y >= 0 && p.y < kScreenH;
      fuzz_Check(kept || (inner && on_screen), "editor: only inner points move, to the screen");
    }
  if (r == 1)
    fuzz_Check(vyn_KeyHit() && vyn_KeyGet() == (key < 0 ? 27 : key),
               "editor: the pass ends at the first key, left unread");
  vyn_HeadlessReset("", "");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  Reader in{data, size};
  switch (in.byte() % 4) {
    case 0: resamplers(in); break;
    case 1: splines(in); break;
    case 2: warps(in); break;
    default: editor(in); break;
  }
  return 0;
}
