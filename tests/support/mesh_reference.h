// What BENDGRID's mesh looks like on a 320 x 200 screen, computed the plain
// way for the tests: every curve sampled on every row (mesh columns) or
// column (mesh rows) with the spline, positions truncated, each pixel
// inverted, so that crossings are inverted twice.  Curves whose spline fails
// are left out.
#ifndef VYN_MESH_REFERENCE_H
#define VYN_MESH_REFERENCE_H

#include <cstdint>
#include <vector>

#include "vyn_spln.h"
#include "vyn_warp.h"

namespace vyntest {

/// base (320 x 200 palette indices, row-major) with the mesh of g's dst points inverted.
inline std::vector<std::uint8_t> Meshed(const std::vector<std::uint8_t> &base,
                                        const ControlGrid &g) {
  std::vector<std::uint8_t> out = base;
  auto flip = [&](double fx, double fy) {
    const int x = static_cast<int>(fx), y = static_cast<int>(fy);
    if (x >= 0 && x < 320 && y >= 0 && y < 200) out[y * 320 + x] ^= 255;
  };
  std::vector<double> pos(320), v(320), knots(VYN_WARP_MAX_NX), values(VYN_WARP_MAX_NX);
  for (int i = 0; i < 320; ++i) pos[i] = i;
  for (int i = 0; i < g.nx; ++i) {
    for (int j = 0; j < g.ny; ++j) {
      knots[j] = g.dst[i][j].y;
      values[j] = g.dst[i][j].x;
    }
    if (spline(g.ny, knots.data(), values.data(), 200, pos.data(), v.data()) == 0)
      for (int y = 0; y < 200; ++y) flip(v[y], y);
  }
  for (int j = 0; j < g.ny; ++j) {
    for (int i = 0; i < g.nx; ++i) {
      knots[i] = g.dst[i][j].x;
      values[i] = g.dst[i][j].y;
    }
    if (spline(g.nx, knots.data(), values.data(), 320, pos.data(), v.data()) == 0)
      for (int x = 0; x < 320; ++x) flip(x, v[x]);
  }
  return out;
}

}  // namespace vyntest

#endif
