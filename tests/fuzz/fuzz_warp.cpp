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
//   3  the editor drawing the 8x5 mesh with such destination points on the
//      headless screen, then meeting a key.
// Every call must end inside its arrays and without undefined behaviour.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bendgrid_edit.h"
#include "vyn_graf.h"
#include "vyn_headless.h"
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

void editor(Reader &in) {
  vyn_HeadlessReset("key 27", "");
  Set_Graphics_Mode(320, 200);
  WarpImage size;
  size.width = 320;
  size.height = 200;
  ControlGrid g;
  g.nx = BENDGRID_NX;
  g.ny = BENDGRID_NY;
  grid_control_points(&g, &size);
  scatter(in, &g);
  spline_edit_control_points(&g, &size);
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
