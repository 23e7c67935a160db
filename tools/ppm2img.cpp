// ppm2img: converts a binary PPM (P6, maxval 255) into an IMG file.
// Usage: ppm2img in.ppm out.img
#include <cstdio>
#include <vector>

#include "vyn_img.h"
#include "vyn_util.h"

namespace {

// Reads one header token of a PNM file, skipping blanks and comments.
bool read_token(std::FILE *fp, long *value) {
  int c = std::fgetc(fp);
  for (;;) {
    while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = std::fgetc(fp);
    if (c != '#') break;
    while (c != '\n' && c != EOF) c = std::fgetc(fp);
  }
  if (c < '0' || c > '9') return false;
  long v = 0;
  while (c >= '0' && c <= '9') {
    v = v * 10 + (c - '0');
    if (v > 1000000) return false;
    c = std::fgetc(fp);
  }
  *value = v;
  return true;  // the single blank after the token has been consumed
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: ppm2img in.ppm out.img\n");
    return 2;
  }
  const vyn_Stream in(std::fopen(argv[1], "rb"));
  std::FILE *fp = in.get();
  if (fp == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  long w = 0, h = 0, maxval = 0;
  if (std::fgetc(fp) != 'P' || std::fgetc(fp) != '6' || !read_token(fp, &w) ||
      !read_token(fp, &h) || !read_token(fp, &maxval) || maxval != 255 || w > 65535 ||
      h > 65535) {
    std::fprintf(stderr, "%s: not a P6 PPM with maxval 255 and sides up to 65535\n", argv[1]);
    return 1;
  }
  // A failure leaves the output unclosed.
  vyn_IMG_File *out = vyn_IMG_FileOpen(argv[2], "wb");
  if (out == nullptr) return 1;
  out->isizex = static_cast<std::uint16_t>(w);
  out->isizey = static_cast<std::uint16_t>(h);
  std::vector<vyn_Byte> rgb(static_cast<std::size_t>(w) * 3);
  std::vector<vyn_IMG_PixelValue> line(static_cast<std::size_t>(w));
  for (long y = 0; y < h; ++y) {
    if (std::fread(rgb.data(), 1, rgb.size(), fp) != rgb.size()) {
      std::fprintf(stderr, "%s: pixel data ends early\n", argv[1]);
      return 1;
    }
    for (long x = 0; x < w; ++x) {
      line[x].b[0] = rgb[3 * x + 2];
      line[x].b[1] = rgb[3 * x + 1];
      line[x].b[2] = rgb[3 * x];
    }
    vyn_IMG_FileWriteNextLine(out, line.data());
  }
  vyn_IMG_FileClose(out);
  return 0;
}
