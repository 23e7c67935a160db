// Fuzz target for the IMG line codec's kernels: the first two bytes give a
// line width (1..1024), the third how many packets each call is handed (as
// the reader's block refills cut them), the rest are packets.  Every kernel
// set the processor has must read them as the plain kernels do, in buffers
// of exactly the line's size; the line read is then coded by every kernel
// set, which must give the plain kernels' packets, and read back whole.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vyn_img_codec.h"

namespace {

using Bytes = std::vector<vyn_Byte>;

struct Decoded {
  Bytes line;
  std::size_t pixels = 0;
  std::size_t consumed = 0;
};

Decoded decode(int kernels, const vyn_Byte *packets, std::size_t size, std::size_t width,
               std::size_t piece) {
  vyn_img_SetKernels(kernels);
  Decoded d;
  d.line.assign(3 * width, 0);
  const vyn_Byte *p = packets;
  const vyn_Byte *const end = packets + size / 4 * 4;
  while (d.pixels < width && p != end) {
    const vyn_Byte *cut = static_cast<std::size_t>(end - p) > 4 * piece ? p + 4 * piece : end;
    d.pixels = vyn_img_DecodePackets(&p, cut, d.line.data(), d.pixels, width);
  }
  d.consumed = static_cast<std::size_t>(p - packets);
  return d;
}

Bytes encode(int kernels, const Bytes &line) {
  vyn_img_SetKernels(kernels);
  Bytes out(4 * (line.size() / 3));
  out.resize(vyn_img_EncodeLine(line.data(), line.size() / 3, out.data()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t width = 1 + ((data[0] << 8 | data[1]) & 1023);
  const std::size_t piece = 1 + data[2];
  data += 3;
  size -= 3;
  const int best = vyn_img_BestKernels();

  Decoded plain = decode(VYN_IMG_KERNELS_PLAIN, data, size, width, piece);
  for (int k = VYN_IMG_KERNELS_PLAIN + 1; k <= best; ++k) {
    const Decoded d = decode(k, data, size, width, piece);
    if (d.pixels != plain.pixels || d.consumed != plain.consumed ||
        !std::equal(d.line.begin(), d.line.begin() + 3 * d.pixels, plain.line.begin()))
      std::abort();
  }

  // Pixels the packets did not reach stay 0 in the plain reading.
  const Bytes packets = encode(VYN_IMG_KERNELS_PLAIN, plain.line);
  for (int k = VYN_IMG_KERNELS_PLAIN + 1; k <= best; ++k)
    if (encode(k, plain.line) != packets) std::abort();
  for (int k = VYN_IMG_KERNELS_PLAIN; k <= best; ++k)
    if (decode(k, packets.data(), packets.size(), width, packets.size()).line != plain.line)
      std::abort();
  vyn_img_SetKernels(best);
  return 0;
}
