// mkpicture: writes synthetic test pictures as binary PPM (P6).
// Usage: mkpicture card|smooth|noise|height WIDTH HEIGHT out.ppm
//   card    a colourful test card: gradients, hard-edged bars and shapes, flat areas
//   smooth  slow colour gradients (long runs after quantising)
//   noise   uniform random bytes (no runs at all), fixed seed
//   height  a smooth gray height field (hills), for the display programs
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <vector>

namespace {

struct Rgb {
  std::uint8_t r, g, b;
};

std::uint8_t clamp8(double v) {
  if (v <= 0) return 0;
  if (v >= 255) return 255;
  return static_cast<std::uint8_t>(v);
}

Rgb card_pixel(int x, int y, int w, int h) {
  const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
  // Top band: eight flat colour bars with hard edges.
  if (v < 0.25) {
    static const Rgb bars[8] = {{255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0},
                                {255, 0, 255},   {255, 0, 0},   {0, 0, 255},   {0, 0, 0}};
    return bars[std::min(7, static_cast<int>(u * 8))];
  }
  // Middle: a hue sweep across and a brightness ramp down.
  if (v < 0.6) {
    const double hue = u * 6.0, k = (v - 0.25) / 0.35;
    const int i = static_cast<int>(hue) % 6;
    const double f = hue - std::floor(hue);
    double r = 0, g = 0, b = 0;
    switch (i) {
      case 0: r = 1; g = f; break;
      case 1: r = 1 - f; g = 1; break;
      case 2: g = 1; b = f; break;
      case 3: g = 1 - f; b = 1; break;
      case 4: r = f; b = 1; break;
      default: r = 1; b = 1 - f; break;
    }
    const double l = 1.0 - 0.8 * k;
    return {clamp8(255 * r * l), clamp8(255 * g * l), clamp8(255 * b * l)};
  }
  // Bottom left: a gray step wedge; bottom right: a disc and a checkerboard.
  if (u < 0.5) {
    if (v < 0.8) {
      const std::uint8_t s = static_cast<std::uint8_t>(static_cast<int>(u * 2 * 16) * 17);
      return {s, s, s};
    }
    const std::uint8_t g = clamp8(u * 2 * 255);
    return {g, static_cast<std::uint8_t>(255 - g), 128};
  }
  const double cx = 0.75 * w, cy = 0.8 * h, rad = 0.15 * h;
  const double dx = x - cx, dy = y - cy;
  if (dx * dx + dy * dy < rad * rad) return {240, 160, 32};
  const bool check = ((x / 16) + (y / 16)) % 2 == 0;
  return check ? Rgb{20, 40, 120} : Rgb{200, 210, 220};
}

Rgb smooth_pixel(int x, int y, int w, int h) {
  const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
  return {clamp8(255 * u), clamp8(255 * v), clamp8(128 + 127 * std::sin(6.28318 * (u + v)))};
}

Rgb height_pixel(int x, int y, int w, int h) {
  const double u = static_cast<double>(x) / w, v = static_cast<double>(y) / h;
  const double z = 0.5 + 0.25 * std::sin(6.28318 * 2 * u) * std::cos(6.28318 * 1.5 * v) +
                   0.2 * std::exp(-30 * ((u - 0.6) * (u - 0.6) + (v - 0.4) * (v - 0.4)));
  const std::uint8_t g = clamp8(255 * z);
  return {g, g, g};
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: mkpicture card|smooth|noise|height WIDTH HEIGHT out.ppm\n");
    return 2;
  }
  const char *kind = argv[1];
  const int w = std::atoi(argv[2]), h = std::atoi(argv[3]);
  if (w <= 0 || h <= 0 || w > 65535 || h > 65535) {
    std::fprintf(stderr, "mkpicture: sides must be 1 to 65535\n");
    return 2;
  }
  std::FILE *fp = std::fopen(argv[4], "wb");
  if (fp == nullptr) {
    std::perror(argv[4]);
    return 1;
  }
  std::fprintf(fp, "P6\n%d %d\n255\n", w, h);
  std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
  std::uint32_t state = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      Rgb p{};
      if (std::strcmp(kind, "card") == 0) {
        p = card_pixel(x, y, w, h);
      } else if (std::strcmp(kind, "smooth") == 0) {
        p = smooth_pixel(x, y, w, h);
      } else if (std::strcmp(kind, "height") == 0) {
        p = height_pixel(x, y, w, h);
      } else if (std::strcmp(kind, "noise") == 0) {
        state = state * 1664525u + 1013904223u;
        p = {static_cast<std::uint8_t>(state >> 24), static_cast<std::uint8_t>(state >> 16),
             static_cast<std::uint8_t>(state >> 8)};
      } else {
        std::fprintf(stderr, "mkpicture: unknown kind %s\n", kind);
        return 2;
      }
      row[3 * x] = p.r;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.b;
    }
    if (std::fwrite(row.data(), 1, row.size(), fp) != row.size()) return 1;
  }
  return std::fclose(fp) == 0 ? 0 : 1;
}
