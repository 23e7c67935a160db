// A small PNG writer for the headless backend's snapshots: 8-bit RGB,
// filter 0 on every row, the image data deflated by zlib when the build has
// it, else kept in stored (uncompressed) deflate blocks.
#ifndef VYN_PNG_H
#define VYN_PNG_H

#include <cstdint>
#include <string>
#include <vector>

/// The PNG file of a width x height RGB picture (rgb: 3 bytes a pixel, row-major).
std::vector<std::uint8_t> vyn_EncodePng(int width, int height, const std::uint8_t *rgb);

/// Writes vyn_EncodePng's bytes to path; false when the file cannot be written whole.
bool vyn_WritePng(const std::string &path, int width, int height, const std::uint8_t *rgb);

#endif
