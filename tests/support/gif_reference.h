// A plain GIF87a reader for the tests, written from the format alone: one
// picture with a global colour table, LZW codes read a bit at a time into
// string tables of whole index lists.  Slow and obvious; it records the
// sub-block lengths and every code with its width, so tests can check the
// encoder's stream as well as its pixels.
#ifndef VYN_GIF_REFERENCE_H
#define VYN_GIF_REFERENCE_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vyntest {

/// What DecodeGif87 found in a file; ok is false when the file is malformed.
struct GifDecoded {
  int width = 0, height = 0, flags = 0, code_size = 0, image_flags = 0;
  std::vector<int> blocks;                 // sub-block lengths
  std::vector<std::pair<int, int>> codes;  // (code, width in bits)
  std::vector<int> pixels;                 // indices in stream order
  bool ok = false;
};

/// Decodes a whole GIF87a file of one picture (trailer required).
inline GifDecoded DecodeGif87(const std::vector<unsigned char> &f) {
  typedef std::vector<unsigned char> Bytes;
  GifDecoded d;
  if (f.size() < 13 || std::string(f.begin(), f.begin() + 6) != "GIF87a") return d;
  d.width = f[6] | f[7] << 8;
  d.height = f[8] | f[9] << 8;
  d.flags = f[10];
  std::size_t p = 13;
  if (d.flags & 0x80) p += std::size_t{3} << ((d.flags & 7) + 1);  // global colour table
  if (p + 11 > f.size() || f[p] != ',') return d;
  if ((f[p + 5] | f[p + 6] << 8) != d.width || (f[p + 7] | f[p + 8] << 8) != d.height) return d;
  d.image_flags = f[p + 9];
  d.code_size = f[p + 10];
  if (d.code_size < 2 || d.code_size > 8) return d;
  p += 11;
  Bytes data;
  while (p < f.size() && f[p] != 0) {
    if (p + 1 + f[p] > f.size()) return d;
    d.blocks.push_back(f[p]);
    data.insert(data.end(), f.begin() + p + 1, f.begin() + p + 1 + f[p]);
    p += 1 + f[p];
  }
  if (p + 2 != f.size() || f[p + 1] != ';') return d;

  const int clear = 1 << d.code_size, eoi = clear + 1;
  std::vector<std::vector<int>> table;
  auto reset = [&]() {
    table.assign(clear + 2, {});
    for (int i = 0; i < clear; ++i) table[i] = {i};
  };
  reset();
  int width = d.code_size + 1;
  std::size_t bitpos = 0;
  int prev = -1;
  for (;;) {
    if (bitpos + width > data.size() * 8) return d;
    int code = 0;
    for (int b = 0; b < width; ++b, ++bitpos)
      code |= ((data[bitpos / 8] >> (bitpos % 8)) & 1) << b;
    d.codes.push_back({code, width});
    if (code == clear) {
      reset();
      width = d.code_size + 1;
      prev = -1;
      continue;
    }
    if (code == eoi) break;
    std::vector<int> entry;
    if (code < static_cast<int>(table.size()) && !table[code].empty()) {
      entry = table[code];
      if (prev >= 0) {
        std::vector<int> added = table[prev];
        added.push_back(entry[0]);
        table.push_back(added);
      }
    } else if (prev >= 0 && code == static_cast<int>(table.size())) {
      entry = table[prev];
      entry.push_back(entry[0]);
      table.push_back(entry);
    } else {
      return d;
    }
    d.pixels.insert(d.pixels.end(), entry.begin(), entry.end());
    prev = code;
    if (static_cast<int>(table.size()) == (1 << width) && width < 12) ++width;
  }
  d.ok = true;
  return d;
}

}  // namespace vyntest

#endif  // VYN_GIF_REFERENCE_H
