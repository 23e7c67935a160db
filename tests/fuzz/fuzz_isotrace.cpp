// Fuzz target for ISOTRACE's contour tracer: the bytes give a picture of up
// to 64x64 gray values, the band and the start point (any 16-bit values);
// the trace must end (closed, refused at the step cap, or without
// neighbours), and a closed chain from a start in the band must lead back to
// its start and mark it.
#include <cstdint>
#include <cstring>

#include "fuzz_util.h"
#include "isotrace_contour.h"

namespace {

std::int16_t word(const std::uint8_t *p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  fuzz_QuietStdout();
  if (size < 10) return 0;
  giimage_max_x = static_cast<std::int16_t>(data[0] % 65);
  giimage_max_y = static_cast<std::int16_t>(data[1] % 65);
  gielev_min = word(data + 2);
  gielev_max = word(data + 4);
  std::int16_t x = word(data + 6), y = word(data + 8);
  std::memset(gimage, 0, sizeof gimage);
  std::size_t at = 10;
  for (int row = 0; row < giimage_max_y && at < size; ++row)
    for (int col = 0; col < giimage_max_x && at < size; ++col) gimage[col][row] = data[at++];

  const vyn_proc_ContourVector *chain = vyn_proc_BuildContour(&x, &y);
  if (chain == nullptr) return 0;
  // From a start outside the band a step may be recorded in one direction
  // and taken in another (a pixel with no neighbour in the band), so only a
  // chain from a start in the band must walk back to it.
  const bool start_in_band = vyn_proc_IsInContour(x, y);
  vyn_proc_BuildContourDisplay(x, y, chain);
  if (!start_in_band) return 0;
  // The last step lands on the start, which lies in the picture.
  std::int16_t px = x, py = y;
  for (const vyn_proc_ContourVector *v = chain; v != nullptr; v = v->next)
    vyn_proc_CheckNeighbor(px, py, v->dir, &px, &py);
  if (px != x || py != y) __builtin_trap();
  if (x >= 0 && x < giimage_max_x && y >= 0 && y < giimage_max_y && gimage[x][y] != 255)
    __builtin_trap();
  return 0;
}
