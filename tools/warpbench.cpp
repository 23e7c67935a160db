// warpbench: times BENDGRID's two-pass warp alone.  The picture of a PCX file
// (at most 320x200; a smaller one lies at the top left of a 320x200 picture
// of colour 0, as on BENDGRID's screen) is warped along the 8x5 lattice with
// the inner point (136, 99) dragged to (150, 112): xwarp, then ywarp, count
// times (default 1).  Prints the time of one warp and a checksum of the result.
// Usage: warpbench in.pcx [count]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bendgrid_edit.h"
#include "vyn_pcx.h"
#include "vyn_util.h"
#include "vyn_warp.h"

int main(int argc, char *argv[]) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: warpbench in.pcx [count]\n");
    return 2;
  }
  const int count = argc == 3 ? vyn_atoi(argv[2]) : 1;
  vyn_PCX_File *in = vyn_PCX_FileOpen(argv[1], "rb");
  if (in == nullptr) return 1;
  if (in->isizex > VYN_WARP_MAX_WIDTH || in->isizey > VYN_WARP_MAX_HEIGHT) {
    std::fprintf(stderr, "warpbench: %s is larger than 320x200\n", argv[1]);
    vyn_PCX_FileClose(in);
    return 1;
  }
  auto src = std::make_unique<WarpImage>(), mid = std::make_unique<WarpImage>(),
       out = std::make_unique<WarpImage>();
  for (WarpImage *im : {src.get(), mid.get(), out.get()}) {
    im->width = VYN_WARP_MAX_WIDTH;
    im->height = VYN_WARP_MAX_HEIGHT;
  }
  std::vector<vyn_PCX_PixelValue> line(in->isizex);
  for (int y = 0; y < in->isizey; ++y) {
    if (vyn_PCX_FileReadNextLine8(in, line.data()) != VYN_FILE_ERROR_SUCCESS) return 1;
    for (int x = 0; x < in->isizex; ++x) src->at(x, y) = line[x];
  }
  vyn_PCX_FileClose(in);

  auto grid = std::make_unique<ControlGrid>();
  grid->nx = BENDGRID_NX;
  grid->ny = BENDGRID_NY;
  grid_control_points(grid.get(), src.get());
  grid->dst[3][2] = ControlPoint{150, 112};

  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < count; ++k)
    if (!xwarp(grid.get(), src.get(), mid.get()) || !ywarp(grid.get(), mid.get(), out.get()))
      return 1;
  const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;

  std::uint32_t sum = 0;
  for (std::uint8_t v : out->pixel) sum = sum * 31 + v;
  std::printf(" warp %dx%d: %.3f ms each over %d, checksum %08x\n", VYN_WARP_MAX_WIDTH,
              VYN_WARP_MAX_HEIGHT, count > 0 ? took.count() / count : 0.0, count, sum);
  return 0;
}
