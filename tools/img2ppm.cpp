// img2ppm: converts an IMG file into a binary PPM (P6).  Lines the file does
// not store are written black.
// Usage: img2ppm in.img out.ppm
#include <cstdio>
#include <vector>

#include "vyn_img.h"
#include "vyn_util.h"

int main(int argc, char *argv[]) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: img2ppm in.img out.ppm\n");
    return 2;
  }
  const vyn_IMG_Owned in(vyn_IMG_FileOpen(argv[1], "rb"));
  if (!in) return 1;
  vyn_Stream fp(std::fopen(argv[2], "wb"));
  if (!fp) {
    std::perror(argv[2]);
    return 1;
  }
  const std::size_t w = in->isizex;
  std::fprintf(fp.get(), "P6\n%zu %d\n255\n", w, in->isizey);
  std::vector<vyn_IMG_PixelValue> line(w);
  std::vector<vyn_Byte> rgb(w * 3);
  for (int y = 0; y < in->isizey; ++y) {
    line.assign(w, vyn_IMG_PixelValue{});
    if (y < in->iscan_final && vyn_IMG_FileReadNextLine(in.get(), line.data()) != VYN_FILE_ERROR_SUCCESS)
      return 1;
    for (std::size_t x = 0; x < w; ++x) {
      rgb[3 * x] = line[x].b[2];
      rgb[3 * x + 1] = line[x].b[1];
      rgb[3 * x + 2] = line[x].b[0];
    }
    // A picture of width 0 has no bytes to write (and no buffer to pass).
    if (!rgb.empty() && std::fwrite(rgb.data(), 1, rgb.size(), fp.get()) != rgb.size()) return 1;
  }
  return std::fclose(fp.release()) == 0 ? 0 : 1;
}
