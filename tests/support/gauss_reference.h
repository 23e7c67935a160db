// SOFTLENS's Gaussian written out plainly for the tests and the fuzz
// targets: weights exp(-k^2 / (2 sigma^2)) in float32, every tap added in
// float32, the sum scaled by the float32 inverse of the weights' sum and
// truncated.  The column pass filters the rows whose window lies in the
// picture, the row pass the pixels whose window lies in the row; the rest
// is copied.  Header only, so that targets without GoogleTest can use it.
#ifndef VYN_GAUSS_REFERENCE_H
#define VYN_GAUSS_REFERENCE_H

#include <cmath>
#include <cstdint>
#include <vector>

namespace vyntest {

struct PlainGauss {
  explicit PlainGauss(int sigma) : s(sigma), w(2 * sigma + 1) {
    const float v = sigma == 0 ? 1.0f : static_cast<float>(1.0 / (sigma * sigma * 2.0));
    w[s] = 1.0f;
    for (int k = 1; k <= s; ++k)
      w[s - k] = w[s + k] = static_cast<float>(std::exp(-static_cast<double>(k * k) * v));
    double sum = 0;
    for (float x : w) sum += x;
    f = sigma == 0 ? 1.0f : static_cast<float>(1.0 / static_cast<double>(static_cast<float>(sum)));
  }

  /// One filtered byte from the bytes under the window, at(k) for k = -s..s.
  template <class At>
  std::uint8_t Taps(At at) const {
    float acc = 0.0f;
    for (int k = -s; k <= s; ++k)
      acc = static_cast<float>(static_cast<double>(acc) + at(k) * static_cast<double>(w[s + k]));
    return static_cast<std::uint8_t>(static_cast<int>(static_cast<float>(acc * static_cast<double>(f))));
  }
  std::uint8_t Taps(const std::vector<std::uint8_t> &window) const {
    return Taps([&](int k) { return window[static_cast<std::size_t>(k + s)]; });
  }

  /// The column pass and the row pass over a picture P with width, height
  /// and byte(picture, x, y, b), a reference to byte b of pixel (x, y).
  template <class P, class Byte>
  P Columns(const P &in, Byte byte) const {
    P mid = in;
    for (int y = s; y < in.height - s; ++y)
      for (int x = 0; x < in.width; ++x)
        for (int b = 0; b < 3; ++b) byte(mid, x, y, b) = Taps([&](int k) { return byte(in, x, y + k, b); });
    return mid;
  }
  template <class P, class Byte>
  P Rows(const P &mid, Byte byte) const {
    P out = mid;
    for (int y = 0; y < mid.height; ++y)
      for (int x = s; x < mid.width - s; ++x)
        for (int b = 0; b < 3; ++b) byte(out, x, y, b) = Taps([&](int k) { return byte(mid, x + k, y, b); });
    return out;
  }

  int s;
  std::vector<float> w;
  float f;
};

}  // namespace vyntest

#endif  // VYN_GAUSS_REFERENCE_H
