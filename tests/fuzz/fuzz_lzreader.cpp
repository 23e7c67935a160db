// Fuzz target for the GIF pair.  LZREADER's whole path first: signature,
// screen descriptor, colour table, image descriptor and the LZW decoder,
// writing a real IMG file through the same conversion routine as the
// program.  Then a differential check of encoder and decoder: the bytes,
// taken as a picture of palette indices (the first byte picks the width,
// the second the bits per pixel, the rest are the pixels), are encoded by
// our GIF encoder and must decode back exactly through our decoder; noisy
// inputs of a few kilobytes fill the 4096-entry table and clear it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "gifdecod.h"
#include "gifencod.h"
#include "gifread.h"

namespace {

// The picture the encoder pulls its pixels from.
const std::uint8_t *g_pixels = nullptr;
int g_width = 1;
int g_mask = 0xFF;

int get_pixel(int x, int y) { return g_pixels[static_cast<std::size_t>(y) * g_width + x] & g_mask; }

// The decoder's byte source over the encoded bytes, and its line sink.
struct Memory {
  const std::vector<unsigned char> *bytes;
  std::size_t pos;
  std::vector<std::uint8_t> decoded;
};

int mem_get(void *ctx) {
  Memory *m = static_cast<Memory *>(ctx);
  return m->pos < m->bytes->size() ? (*m->bytes)[m->pos++] : -1;
}

int mem_put(void *ctx, const vyn_Byte *pixels, int length) {
  Memory *m = static_cast<Memory *>(ctx);
  m->decoded.insert(m->decoded.end(), pixels, pixels + length);
  return 0;
}

const unsigned char *get_row(int y) {
  return g_pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(g_width);
}

void encode_then_decode(const std::uint8_t *data, std::size_t size) {
  if (size < 3) return;
  g_width = 1 + data[0] % 97;
  const int bits = 1 + data[1] % 8;
  g_mask = (1 << bits) - 1;
  g_pixels = data + 2;
  const int height = static_cast<int>((size - 2) / static_cast<std::size_t>(g_width));
  if (height == 0) return;
  int table[256] = {};
  std::vector<unsigned char> gif;
  fuzz_Check(GIFEncodeToMemory(&gif, g_width, height, 0, 0, bits, table, table, table, get_pixel),
             "GIF encoded");
  // The row source writes the same bytes (indices above the table masked alike).
  std::vector<unsigned char> by_rows;
  fuzz_Check(GIFEncodeRowsToMemory(&by_rows, g_width, height, 0, 0, bits, table, table, table,
                                   get_row) &&
                 by_rows == gif,
             "GIF rows encoded as pixels");
  // The code size follows the screen (13 bytes), the table and the image descriptor (10).
  Memory m{&gif, 13 + 3u * (1u << bits) + 10, {}};
  bool ended_early = false;
  std::int32_t bad = 0;
  const GIFDecodeIO io{&mem_get, &mem_put, &m, &bad, &ended_early};
  fuzz_Check(GIFDecode(g_width, io) == 0 && !ended_early && bad == 0, "GIF decoded whole");
  const std::size_t n = static_cast<std::size_t>(g_width) * height;
  fuzz_Check(m.decoded.size() == n, "GIF decoded every pixel");
  for (std::size_t i = 0; i < n; ++i)
    fuzz_Check(m.decoded[i] == (data[2 + i] & g_mask), "GIF decoded what was encoded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string stem = fuzz_TempStem("lzreader");
  static const std::string in = stem + ".gif";
  static const std::string out = stem + ".img";
  fuzz_QuietStdout();
  if (fuzz_WriteBytes(in, data, size)) {
    vyn_GIF_ConvertToImg(in, out);
    unlink(in.c_str());
    unlink(out.c_str());
  }
  encode_then_decode(data, size);
  return 0;
}
