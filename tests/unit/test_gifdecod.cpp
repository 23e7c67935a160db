// GIF decoder: the encoder's own small examples, round trips through a plain
// reference encoder (code widths, clears, a full table), lines and short
// last lines, code sizes, bad codes, corrupt chains, early ends, and sinks
// that refuse a line.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "gifdecod.h"
#include "gifencod.h"
#include "testsupport.h"

using vyntest::PackCodes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A byte array as the decoder's byte source, and a sink that keeps every line.
struct Harness {
  Bytes input;
  std::size_t pos = 0;
  std::vector<Bytes> lines;
  int refuse_at = -1;  // sink returns -1 for this line number
  std::int32_t bad = 0;
  bool ended_early = false;

  static int get(void *ctx) {
    auto *h = static_cast<Harness *>(ctx);
    return h->pos < h->input.size() ? h->input[h->pos++] : -1;
  }
  static int put(void *ctx, const vyn_Byte *pixels, int length) {
    auto *h = static_cast<Harness *>(ctx);
    if (static_cast<int>(h->lines.size()) == h->refuse_at) return -1;
    h->lines.emplace_back(pixels, pixels + length);
    return 0;
  }
  int Decode(int width) {
    GIFDecodeIO io{&Harness::get, &Harness::put, this, &bad, &ended_early};
    return GIFDecode(width, io);
  }
  Bytes Flat() const {
    Bytes all;
    for (const Bytes &l : lines) all.insert(all.end(), l.begin(), l.end());
    return all;
  }
};

Harness DecodeAll(const Bytes &input, int width) {
  Harness h;
  h.input = input;
  h.Decode(width);
  return h;
}

// Codes as (code, width) pairs, for vyntest::PackCodes.
using Codes = std::vector<std::pair<int, int>>;

// Image data as a file holds it: code size, sub-blocks of up to block bytes, terminator.
Bytes Blocks(int min_size, const Bytes &data, std::size_t block = 254) {
  Bytes out = {static_cast<std::uint8_t>(min_size)};
  for (std::size_t i = 0; i < data.size(); i += block) {
    const std::size_t n = std::min(block, data.size() - i);
    out.push_back(static_cast<std::uint8_t>(n));
    out.insert(out.end(), data.begin() + static_cast<long>(i), data.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
  return out;
}

// A plain LZW encoder with the toolkit's encoder's code widths: the width
// grows after the code at which the next entry passes the widest code; a
// full table is cleared (or, with clear_when_full false, just stops growing).
Codes ReferenceCodes(const Bytes &px, int m, bool clear_when_full = true) {
  Codes out;
  int n_bits = m + 1;
  int maxcode = (1 << n_bits) - 1;
  const int clear = 1 << m;
  int free_ent = clear + 2;
  bool clear_flg = false;
  auto emit = [&](int code) {
    out.emplace_back(code, n_bits);
    if (free_ent > maxcode || clear_flg) {
      if (clear_flg) {
        n_bits = m + 1;
        clear_flg = false;
      } else {
        ++n_bits;
      }
      maxcode = n_bits == 12 ? 4096 : (1 << n_bits) - 1;
    }
  };
  std::map<std::pair<int, int>, int> dict;
  int ent = px[0];
  emit(clear);
  for (std::size_t i = 1; i < px.size(); ++i) {
    const int c = px[i];
    const auto it = dict.find({ent, c});
    if (it != dict.end()) {
      ent = it->second;
      continue;
    }
    emit(ent);
    if (free_ent < 4096) {
      dict[{ent, c}] = free_ent++;
    } else if (clear_when_full) {
      dict.clear();
      free_ent = clear + 2;
      clear_flg = true;
      emit(clear);
    }
    ent = c;
  }
  emit(ent);
  emit(clear + 1);
  return out;
}

Bytes RandomPixels(std::size_t n, int bits, unsigned seed, int runs = 0) {
  std::mt19937 rng(seed);
  Bytes px(n);
  for (std::size_t i = 0; i < n; ++i)
    px[i] = (runs > 0 && i > 0 && rng() % runs != 0) ? px[i - 1]
                                                      : static_cast<std::uint8_t>(rng() % (1u << bits));
  return px;
}

}  // namespace

TEST(GifDecode, EncoderExamplesDecodeBack) {
  const struct {
    const char *what;
    Bytes data;
    int width;
    Bytes pixels;
  } cases[] = {
      {"1x1 of index 0, 8 bits", {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00}, 1, {0}},
      {"2x1 of index 0, 8 bits", {0x08, 0x05, 0x00, 0x01, 0x00, 0x08, 0x08, 0x00}, 2, {0, 0}},
      {"4x1 of 0 1 1 0, 1 bit", {0x02, 0x03, 0x44, 0x02, 0x05, 0x00}, 4, {0, 1, 1, 0}},
  };
  for (const auto &c : cases) {
    Harness h;
    h.input = c.data;
    EXPECT_EQ(h.Decode(c.width), 0) << c.what;
    ASSERT_EQ(h.lines.size(), 1u) << c.what;
    EXPECT_EQ(h.lines[0], c.pixels) << c.what;
    EXPECT_EQ(h.bad, 0) << c.what;
  }
}

TEST(GifDecode, ReferenceEncoderRoundTrips) {
  const struct {
    std::size_t n;
    int bits;
    int runs;
    int width;
    bool clear_when_full;
  } cases[] = {
      {1, 1, 0, 1, true},        {37, 1, 0, 37, true},      {500, 2, 3, 25, true},
      {5000, 4, 0, 100, true},   {20000, 8, 0, 200, true},  // many clears at 12 bits
      {60000, 8, 8, 300, true},  {30000, 6, 0, 30, false},  // full table kept at 12 bits
      {4096, 8, 1, 64, true},    // one long run: strings up to ~90 bytes
      {70000, 3, 0, 65535, true},  // the widest line
  };
  for (const auto &c : cases) {
    const Bytes px = RandomPixels(c.n, c.bits, static_cast<unsigned>(c.n + c.bits), c.runs);
    const int m = c.bits < 2 ? 2 : c.bits;
    Harness h;
    h.input = Blocks(m, PackCodes(ReferenceCodes(px, m, c.clear_when_full)));
    EXPECT_EQ(h.Decode(c.width), 0) << c.n << " pixels of " << c.bits << " bits";
    EXPECT_EQ(h.Flat(), px) << c.n << " pixels of " << c.bits << " bits";
    EXPECT_EQ(h.bad, 0);
    // Every line but the last is full.
    for (std::size_t i = 0; i + 1 < h.lines.size(); ++i)
      ASSERT_EQ(h.lines[i].size(), static_cast<std::size_t>(c.width));
  }
}

TEST(GifDecode, WidthGrowsWhenEntry511IsAssigned) {
  // 8-bit data without repeats: every code after the first assigns an entry.
  // Entries 258.. are assigned one code late, so the 255th code (assigning
  // 511) is the last 9-bit one; the reference encoder must agree.
  Bytes px(300);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 7);
  const Codes codes = ReferenceCodes(px, 8);
  ASSERT_EQ(codes[255].second, 9);
  ASSERT_EQ(codes[256].second, 10);
  const Harness h = DecodeAll(Blocks(8, PackCodes(codes)), 300);
  EXPECT_EQ(h.Flat(), px);
}

TEST(GifDecode, LinesAndShortLastLine) {
  const Bytes px = {1, 2, 3, 0, 1, 2, 3, 0, 1, 2};
  const Harness h = DecodeAll(Blocks(2, PackCodes(ReferenceCodes(px, 2))), 4);
  ASSERT_EQ(h.lines.size(), 3u);
  EXPECT_EQ(h.lines[0], (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(h.lines[1], (Bytes{1, 2, 3, 0}));
  EXPECT_EQ(h.lines[2], (Bytes{1, 2}));
}

TEST(GifDecode, CodeSizesAndWidths) {
  // Code size 9: clear 512, end 513, 10 bits each.
  EXPECT_EQ(DecodeAll(Blocks(9, PackCodes({{512, 10}, {300, 10}, {513, 10}})), 1).lines,
            (std::vector<Bytes>{{300 & 0xFF}}));
  for (int size : {0, 1, 10, 255}) {
    Harness h;
    h.input = {static_cast<std::uint8_t>(size), 1, 0, 0};
    EXPECT_EQ(h.Decode(4), GIF_DECODE_BAD_CODE_SIZE) << size;
  }
  Harness empty;
  EXPECT_EQ(empty.Decode(4), -1);  // the source's own value
  for (int width : {0, -3, 65536}) {
    Harness h;
    h.input = {0x08, 0x04, 0x00, 0x01, 0x04, 0x04, 0x00};
    EXPECT_EQ(h.Decode(width), GIF_DECODE_NO_MEMORY) << width;
  }
}

TEST(GifDecode, DataWithoutClearStartsFromZero) {
  // m = 2: codes 1 and 6 (= the first entry: previous string plus its first byte).
  const Harness h = DecodeAll(Blocks(2, PackCodes({{1, 3}, {6, 3}, {5, 4}})), 3);
  ASSERT_EQ(h.lines.size(), 1u);
  // Code 1 assigns entry 6 = (prefix 0, suffix 1); code 6 then expands to 0 1.
  EXPECT_EQ(h.lines[0], (Bytes{1, 0, 1}));
}

TEST(GifDecode, BadCodesAreCountedAndDecoded) {
  // m = 2: clear, 0, then 7 where 6 is the next entry: counted, decoded as 6 (0 0).
  Harness h;
  h.input = Blocks(2, PackCodes({{4, 3}, {0, 3}, {7, 3}, {5, 3}}));
  EXPECT_EQ(h.Decode(3), 0);
  EXPECT_EQ(h.bad, 1);
  EXPECT_EQ(h.Flat(), (Bytes{0, 0, 0}));
  // A first code after a clear that is a table code becomes 0, uncounted.
  Harness z = DecodeAll(Blocks(2, PackCodes({{4, 3}, {6, 3}, {5, 3}})), 1);
  EXPECT_EQ(z.Flat(), (Bytes{0}));
  EXPECT_EQ(z.bad, 0);
}

TEST(GifDecode, CircularChainEndsTheDecode) {
  // The bad code 7 becomes the prefix of entry 7 itself; reading 7 again loops.
  Harness h;
  h.input = Blocks(2, PackCodes({{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}}));
  EXPECT_EQ(h.Decode(1000), GIF_DECODE_BAD_CHAIN);
}

TEST(GifDecode, EarlyEnds) {
  // m = 7: codes are one byte each; 128 is the clear, 129 the end.
  const struct {
    const char *what;
    Bytes input;
  } cases[] = {
      {"source ends after a clear", {0x07, 0x01, 0x80}},
      {"zero-length block after a clear", {0x07, 0x01, 0x80, 0x00, 0x01, 0x05}},
      {"zero-length block mid-line", {0x07, 0x02, 0x80, 0x05, 0x00, 0x01, 0x06}},
      {"source ends mid-block", {0x07, 0x05, 0x80, 0x05}},
  };
  for (const auto &c : cases) {
    Harness h;
    h.input = c.input;
    EXPECT_EQ(h.Decode(2), 0) << c.what;
    EXPECT_TRUE(h.lines.empty()) << c.what;  // no padding byte, unfinished line dropped
    EXPECT_TRUE(h.ended_early) << c.what;
  }
  // A full line decoded before the data ends stands.
  Harness h = DecodeAll({0x07, 0x03, 0x80, 0x05, 0x06}, 2);
  EXPECT_EQ(h.lines, (std::vector<Bytes>{{5, 6}}));
  EXPECT_TRUE(h.ended_early);
  // With the end code the data is whole.
  h = DecodeAll({0x07, 0x04, 0x80, 0x05, 0x06, 0x81}, 2);
  EXPECT_EQ(h.lines, (std::vector<Bytes>{{5, 6}}));
  EXPECT_FALSE(h.ended_early);
}

TEST(GifDecode, SinkRefusalStopsTheDecode) {
  const Bytes px = RandomPixels(40, 2, 5);
  Harness h;
  h.input = Blocks(2, PackCodes(ReferenceCodes(px, 2)));
  h.refuse_at = 2;
  EXPECT_EQ(h.Decode(10), -1);
  EXPECT_EQ(h.lines.size(), 2u);
}

TEST(GifDecode, LinesPastAShortEndKeepThePreviousBytes) {
  // Width 3: one full line 1 2 3, then 0 alone; positions 1 and 2 keep 2 3.
  Harness h;
  h.input = Blocks(2, PackCodes(ReferenceCodes({1, 2, 3, 0}, 2)));
  GIFDecodeIO io{&Harness::get,
                 [](void *ctx, const vyn_Byte *p, int) {
                   static_cast<Harness *>(ctx)->lines.emplace_back(p, p + 3);
                   return 0;
                 },
                 &h, &h.bad};
  EXPECT_EQ(GIFDecode(3, io), 0);
  ASSERT_EQ(h.lines.size(), 2u);
  EXPECT_EQ(h.lines[1], (Bytes{0, 2, 3}));
}

namespace {

int gEncW = 0;
const Bytes *gEncPixels = nullptr;
int EncPixel(int x, int y) { return (*gEncPixels)[static_cast<std::size_t>(y) * gEncW + x]; }

}  // namespace

TEST(GifDecode, DecodesWhatOurEncoderWrites) {
  const struct {
    int w, h, bits, runs;
  } cases[] = {{1, 1, 8, 0}, {4, 1, 1, 0}, {61, 41, 8, 0}, {300, 200, 8, 5},
               {40000, 2, 3, 0},  // wider than 32767
               {17, 300, 2, 2},   {128, 128, 5, 0}};
  for (const auto &c : cases) {
    const Bytes px = RandomPixels(static_cast<std::size_t>(c.w) * c.h, c.bits,
                                  static_cast<unsigned>(c.w * 31 + c.h), c.runs);
    int red[256] = {}, green[256] = {}, blue[256] = {};
    gEncW = c.w;
    gEncPixels = &px;
    std::vector<unsigned char> gif;
    ASSERT_TRUE(GIFEncodeToMemory(&gif, c.w, c.h, 0, 0, c.bits, red, green, blue, EncPixel));
    // Screen descriptor, colour table and image descriptor come before the data.
    const std::size_t data = 13 + 3 * (std::size_t{1} << c.bits) + 10;
    ASSERT_LT(data, gif.size());
    Harness h;
    h.input.assign(gif.begin() + static_cast<long>(data), gif.end());
    EXPECT_EQ(h.Decode(c.w), 0) << c.w << "x" << c.h;
    EXPECT_EQ(h.lines.size(), static_cast<std::size_t>(c.h)) << c.w << "x" << c.h;
    EXPECT_EQ(h.Flat(), px) << c.w << "x" << c.h;
    EXPECT_EQ(h.bad, 0);
  }
}
