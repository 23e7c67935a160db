// The pixels a filled polygon's interior takes on the screen, worked out the
// plain way for the tests, one pixel centre at a time in exact integer
// arithmetic: on each row, the edges that cross it (an edge holds the row of
// its upper end and not the row of its lower end; level edges none) are
// counted, and a pixel is inside when an odd number of crossings lie
// strictly to its left or a crossing passes through its centre.  So a span
// runs from the first pixel centre at or right of its left crossing to the
// last one at or left of its right crossing (even-odd rule).
#ifndef VYN_POLY_REFERENCE_H
#define VYN_POLY_REFERENCE_H

#include <cstdint>
#include <utility>
#include <vector>

namespace vyntest {

/// Row-major w x h mask of the interior of the closed polygon pts (screen
/// coordinates, the last point joined back to the first): 1 inside, 0 outside.
inline std::vector<std::uint8_t> PolygonInterior(const std::vector<std::pair<long long, long long>> &pts,
                                                 int w, int h) {
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(w) * h, 0);
  const std::size_t n = pts.size();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int left = 0, through = 0;
      for (std::size_t i = 0; i < n; ++i) {
        auto [x1, y1] = pts[i];
        auto [x2, y2] = pts[(i + 1) % n];
        if (y1 == y2) continue;
        if (y1 > y2) {
          std::swap(x1, x2);
          std::swap(y1, y2);
        }
        if (y < y1 || y >= y2) continue;
        // Sign of x minus the crossing x1 + (y - y1)(x2 - x1)/(y2 - y1), y2 > y1.
        const long long side = (x - x1) * (y2 - y1) - (y - y1) * (x2 - x1);
        if (side > 0) ++left;
        if (side == 0) ++through;
      }
      if (left % 2 == 1 || through > 0) mask[static_cast<std::size_t>(y) * w + x] = 1;
    }
  return mask;
}

}  // namespace vyntest

#endif
