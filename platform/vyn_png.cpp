// PNG layout written here (all numbers big-endian):
//   signature  89 50 4E 47 0D 0A 1A 0A
//   chunk      length (4), type (4), data, CRC-32 of type and data (4)
//   IHDR       width (4), height (4), bit depth 8, colour type 2 (RGB),
//              compression 0, filter 0, interlace 0
//   IDAT       zlib stream of the rows, each a filter byte 0 then 3 * width bytes
//   IEND       empty
// Without zlib the stream is a 2-byte zlib header (78 01), stored deflate
// blocks of at most 65535 bytes (header byte 0 or 1 for the last, LEN, ~LEN
// little-endian, the bytes), and the Adler-32 of the raw rows.
#include "vyn_png.h"

#include <cstdio>
#include <algorithm>
#include <memory>

#ifdef VYN_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

void Put32(std::vector<std::uint8_t> *out, std::uint32_t v) {
  out->push_back(static_cast<std::uint8_t>(v >> 24));
  out->push_back(static_cast<std::uint8_t>(v >> 16));
  out->push_back(static_cast<std::uint8_t>(v >> 8));
  out->push_back(static_cast<std::uint8_t>(v));
}

std::uint32_t Crc32(const std::uint8_t *p, std::size_t n) {
  static std::uint32_t table[256];
  static bool ready = false;
  if (!ready) {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[i] = c;
    }
    ready = true;
  }
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void Chunk(std::vector<std::uint8_t> *out, const char *type, const std::vector<std::uint8_t> &data) {
  Put32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data.begin(), data.end());
  Put32(out, Crc32(out->data() + start, out->size() - start));
}

std::vector<std::uint8_t> Stored(const std::vector<std::uint8_t> &raw) {
  std::vector<std::uint8_t> z = {0x78, 0x01};
  std::size_t pos = 0;
  do {
    const std::size_t len = std::min<std::size_t>(65535, raw.size() - pos);
    const bool last = pos + len == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(len));
    z.push_back(static_cast<std::uint8_t>(len >> 8));
    z.push_back(static_cast<std::uint8_t>(~len));
    z.push_back(static_cast<std::uint8_t>(~len >> 8));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + len));
    pos += len;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  Put32(&z, (b << 16) | a);
  return z;
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t> &raw) {
#ifdef VYN_HAVE_ZLIB
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> z(size);
  if (compress2(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) == Z_OK) {
    z.resize(size);
    return z;
  }
#endif
  return Stored(raw);
}

}  // namespace

std::vector<std::uint8_t> vyn_EncodePng(int width, int height, const std::uint8_t *rgb) {
  std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<std::uint8_t> ihdr;
  Put32(&ihdr, static_cast<std::uint32_t>(width));
  Put32(&ihdr, static_cast<std::uint32_t>(height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(&out, "IHDR", ihdr);
  const std::size_t row = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw;
  raw.reserve((row + 1) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb + row * static_cast<std::size_t>(y),
               rgb + row * static_cast<std::size_t>(y + 1));
  }
  Chunk(&out, "IDAT", Deflate(raw));
  Chunk(&out, "IEND", {});
  return out;
}

bool vyn_WritePng(const std::string &path, int width, int height, const std::uint8_t *rgb) {
  const std::vector<std::uint8_t> bytes = vyn_EncodePng(width, height, rgb);
  std::FILE *fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  return (std::fclose(fp) == 0) && ok;
}
