// Byte order of the file formats, in one place: every multi-byte field that a
// format reads or writes goes through these helpers, whatever the byte order
// of the machine.  IMG header words are big-endian (high byte first); PCX,
// TGA and GIF words, and the IMG packets the codec moves as one 32-bit word,
// are little-endian (low byte first).  p points at the field's first byte.
#ifndef VYN_BYTES_H
#define VYN_BYTES_H

#include <cstdint>
#include <cstring>

/// 16-bit value stored high byte first.
inline std::uint16_t get16be(const std::uint8_t *p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

/// 16-bit value stored low byte first.
inline std::uint16_t get16le(const std::uint8_t *p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

/// Stores v high byte first.
inline void put16be(std::uint8_t *p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 8);
  p[1] = static_cast<std::uint8_t>(v & 0xFF);
}

/// Stores v low byte first.
inline void put16le(std::uint8_t *p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v & 0xFF);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

/// 32-bit value stored low byte first; one unaligned load on any machine.
inline std::uint32_t get32le(const std::uint8_t *p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  w = __builtin_bswap32(w);
#endif
  return w;
}

/// Stores v low byte first; one unaligned store on any machine.
inline void put32le(std::uint8_t *p, std::uint32_t v) {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  v = __builtin_bswap32(v);
#endif
  std::memcpy(p, &v, 4);
}

/// 24-bit value stored low byte first (an IMG pixel as one number).
inline std::uint32_t get24le(const std::uint8_t *p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16;
}

#endif
