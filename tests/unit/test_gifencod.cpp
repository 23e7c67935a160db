// GIF encoder: the exact bytes of tiny pictures, the sub-block split, the
// clear code when the table is full, wide pictures, the interlaced row order,
// and round trips through the plain reference decoder of the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gifencod.h"
#include "gif_reference.h"
#include "testsupport.h"

namespace {

// Encodes small or synthetic pictures and checks the resulting GIF bytes, codes and pixels against
// fixed values, a decoder and a second LZW encoder written out here. The encoder's callbacks are
// plain function pointers without a context argument, so the picture lives in file globals that
// must be filled before a call. Encode fills them, clears the call records and returns the file.
// Tests that call the encoder directly set the globals themselves or pass a lambda without
// captures. The row callback serves the same globals as the pixel callback, so both entry points
// can be compared on one picture.
typedef std::vector<unsigned char> Bytes;

// ---- the picture the callback serves ----

int gW = 0;
std::vector<int> gPixels;        // row-major
std::vector<int> gRowsAsked;     // row of every call that starts a row (x == 0)
long gCalls = 0;

// Counts the call and reads from the globals, so gW must be the width of the picture in gPixels. A
// row is recorded at x == 0, so gRowsAsked shows the order in which rows are started.
int Pixel(int x, int y) {
  ++gCalls;
  if (x == 0) gRowsAsked.push_back(y);
  return gPixels[static_cast<std::size_t>(y) * gW + x];
}

int gRed[256], gGreen[256], gBlue[256];

void SetTable() {
  for (int i = 0; i < 256; ++i) {
    gRed[i] = i;
    gGreen[i] = 255 - i + 0x100;  // only the low byte is written
    gBlue[i] = i / 3;
  }
}

// Resets both call records, so gCalls and gRowsAsked afterwards describe this one encoding and can
// be checked by the caller.
Bytes Encode(int w, int h, const std::vector<int> &pixels, int bits, int interlace = 0) {
  SetTable();
  gW = w;
  gPixels = pixels;
  gRowsAsked.clear();
  gCalls = 0;
  Bytes out;
  // A fatal ASSERT cannot be used in a function that returns a value, so after a failure the test
  // goes on with whatever is in out.
  EXPECT_TRUE(GIFEncodeToMemory(&out, w, h, interlace, 0, bits, gRed, gGreen, gBlue, Pixel));
  return out;
}

// Rows in the order an interlaced file stores them.
std::vector<int> InterlacedRows(int h) {
  // Four passes, with those that start past the last row adding nothing. For h = 10 they give 0 8,
  // then 4, then 2 6, then 1 3 5 7 9.
  std::vector<int> rows;
  const int first[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = first[pass]; y < h; y += step[pass]) rows.push_back(y);
  return rows;
}

// The seed is fixed, so equal arguments give equal pixels on each run, and a shorter picture is a
// prefix of a longer one. The unsigned product wraps at 32 bits by definition. The mask must have
// the form 2^k - 1 for the full range 0..mask to occur.
std::vector<int> Noise(std::size_t n, int mask) {
  std::vector<int> v(n);
  std::uint32_t s = 1;
  for (auto &x : v) {
    s = s * 1103515245u + 12345u;
    x = static_cast<int>((s >> 16) & static_cast<std::uint32_t>(mask));
  }
  return v;
}

Bytes Tail(const Bytes &b, std::size_t from) { return Bytes(b.begin() + from, b.end()); }

}  // namespace

TEST(GifEncode, OnePixelFileIsExact) {
  const Bytes f = Encode(1, 1, {0}, 8);
  // 781 is the 13-byte header and screen descriptor plus 256 * 3 table bytes. Then come the image
  // descriptor (10), the code size (1), a sub-block of a count and 4 bytes (5), the terminator and
  // the trailer.
  ASSERT_EQ(f.size(), 781u + 10 + 1 + 5 + 1 + 1);
  EXPECT_EQ(Bytes(f.begin(), f.begin() + 13),
            (Bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0xF7, 0, 0}));
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(f[13 + 3 * i], i);
    ASSERT_EQ(f[14 + 3 * i], 255 - i);
    ASSERT_EQ(f[15 + 3 * i], i / 3);
  }
  EXPECT_EQ(Tail(f, 781), (Bytes{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 8, 4, 0x00, 0x01, 0x04, 0x04, 0,
                                 0x3B}));
  const vyntest::GifDecoded d = vyntest::DecodeGif87(f);
  ASSERT_TRUE(d.ok);
  // Three 9-bit codes make 27 bits, hence 4 data bytes. Codes are packed low bit first: 256 sets
  // bit 8 (byte 1 = 0x01), and 257 starts at bit 18, setting bits 18 and 26 (bytes 2 and 3 =
  // 0x04).
  EXPECT_EQ(d.codes, (std::vector<std::pair<int, int>>{{256, 9}, {0, 9}, {257, 9}}));
}

TEST(GifEncode, TwoPixelSubBlock) {
  const Bytes f = Encode(2, 1, {0, 0}, 8);
  // Clear, 0, 0 and end take 36 bits, so the fifth byte holds just the top 4 bits of the end code.
  EXPECT_EQ(Tail(f, 781 + 11), (Bytes{5, 0x00, 0x01, 0x00, 0x08, 0x08, 0, 0x3B}));
}

TEST(GifEncode, OneBitPictureGrowsTheCodeAfterItsOutput) {
  const Bytes f = Encode(4, 1, {0, 1, 1, 0}, 1);
  EXPECT_EQ(f[10], 0x80);
  ASSERT_EQ(f.size(), 13u + 6 + 10 + 1 + 4 + 2);
  EXPECT_EQ(Bytes(f.begin() + 13, f.begin() + 19), (Bytes{0, 255, 0, 1, 254, 0}));
  // One-bit pictures use code size 2: clear is 4, end is 5, and codes start at 3 bits. The codes 4
  // 0 1 1 go out at 3 bits, then 0 and 5 at 4 bits, which makes 20 bits in 3 bytes. Growing one
  // code earlier or later would change these bytes.
  EXPECT_EQ(Tail(f, 19), (Bytes{0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2, 3, 0x44, 0x02, 0x05, 0, 0x3B}));
  const vyntest::GifDecoded d = vyntest::DecodeGif87(f);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<int>{0, 1, 1, 0}));
}

TEST(GifEncode, FlagsForEveryDepthAndRoundTrip) {
  for (int bits = 1; bits <= 8; ++bits) {
    const std::vector<int> px = Noise(37 * 11, (1 << bits) - 1);
    const Bytes f = Encode(37, 11, px, bits);
    const vyntest::GifDecoded d = vyntest::DecodeGif87(f);
    ASSERT_TRUE(d.ok) << bits;
    EXPECT_EQ(d.flags, 0x80 | (bits - 1) << 4 | (bits - 1));
    EXPECT_EQ(d.code_size, bits == 1 ? 2 : bits);
    EXPECT_EQ(d.pixels, px) << bits;
    // The encoder may ask for each pixel just once; a callback with state would otherwise lose its
    // place.
    EXPECT_EQ(gCalls, 37 * 11);
  }
}

TEST(GifEncode, DataIsCutIntoSubBlocksOf254) {
  // Find a run of distinct-looking pixels whose data is exactly 300 bytes.
  bool found = false;
  // The data length depends on how many strings repeat, so the width is searched for rather than
  // computed.
  for (int w = 200; w < 400 && !found; ++w) {
    const std::vector<int> px = Noise(w, 255);
    const vyntest::GifDecoded d = vyntest::DecodeGif87(Encode(w, 1, px, 8));
    ASSERT_TRUE(d.ok);
    int total = 0;
    for (int b : d.blocks) total += b;
    if (total == 300) {
      found = true;
      EXPECT_EQ(d.blocks, (std::vector<int>{254, 46}));
    }
  }
  EXPECT_TRUE(found);
  // No sub-block is ever 255 long; all but the last are 254.
  const vyntest::GifDecoded big = vyntest::DecodeGif87(Encode(300, 40, Noise(12000, 255), 8));
  ASSERT_TRUE(big.ok);
  for (std::size_t i = 0; i + 1 < big.blocks.size(); ++i) ASSERT_EQ(big.blocks[i], 254);
  EXPECT_GE(big.blocks.back(), 1);
  EXPECT_LE(big.blocks.back(), 253);
}

TEST(GifEncode, FullTableEmitsClearAtTwelveBits) {
  const std::vector<int> px = Noise(200 * 100, 255);
  const vyntest::GifDecoded d = vyntest::DecodeGif87(Encode(200, 100, px, 8));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, px);
  std::vector<std::size_t> clears;
  // Code 256 is the clear code at 8 bits, and its positions delimit the lifetimes of the string
  // table.
  for (std::size_t i = 0; i < d.codes.size(); ++i)
    if (d.codes[i].first == 256) clears.push_back(i);
  ASSERT_GE(clears.size(), 3u);
  EXPECT_EQ(clears[0], 0u);
  // 4096 - 258 strings are assigned, then one more unmatched string is sent.
  EXPECT_EQ(clears[1] - clears[0] - 1, 4096u - 258 + 1);
  // The clear itself still goes out at the old width of 12 bits, and the width falls to 9 only for
  // the code after it. A decoder that switches at another point loses its place in the bits.
  EXPECT_EQ(d.codes[clears[1] - 1].second, 12);
  EXPECT_EQ(d.codes[clears[1]].second, 12);
  EXPECT_EQ(d.codes[clears[1] + 1].second, 9);
  EXPECT_EQ(clears[2] - clears[1] - 1, 4096u - 258 + 1);
}

TEST(GifEncode, WideAndOddPictures) {
  const struct {
    int w, h;
  } cases[] = {{40000, 2}, {65535, 1}, {1, 300}, {321, 7}};
  for (const auto &c : cases) {
    std::vector<int> px(static_cast<std::size_t>(c.w) * c.h);
    // Runs of 97 pixels do not line up with the widths used here, so a row shifted or cut by a
    // wrong width shows up in the comparison.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<int>((i / 97) % 251);
    const Bytes f = Encode(c.w, c.h, px, 8);
    EXPECT_EQ(f[6] | f[7] << 8, c.w);
    EXPECT_EQ(f[8] | f[9] << 8, c.h);
    const vyntest::GifDecoded d = vyntest::DecodeGif87(f);
    ASSERT_TRUE(d.ok) << c.w;
    EXPECT_EQ(d.width, c.w);
    EXPECT_EQ(d.pixels, px) << c.w;
  }
  const Bytes f = Encode(40000, 1, std::vector<int>(40000, 3), 8);
  // 40000 is 0x9C40, stored low byte first; it does not fit a signed 16-bit value.
  EXPECT_EQ(f[6], 0x40);
  EXPECT_EQ(f[7], 0x9C);
}

TEST(GifEncode, InterlacedRowOrder) {
  for (int h : {1, 2, 3, 5, 8, 9, 10, 17}) {
    std::vector<int> px(static_cast<std::size_t>(3) * h);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<int>(i % 200);
    const Bytes f = Encode(3, h, px, 8, 1);
    EXPECT_EQ(gRowsAsked, InterlacedRows(h)) << h;
    const vyntest::GifDecoded d = vyntest::DecodeGif87(f);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.image_flags, 0x40);
    // The decoder returns pixels in stored order, so the expected picture is rearranged into pass
    // order instead of the decoded one being put back.
    std::vector<int> expect;
    for (int y : InterlacedRows(h))
      for (int x = 0; x < 3; ++x) expect.push_back(px[static_cast<std::size_t>(y) * 3 + x]);
    EXPECT_EQ(d.pixels, expect);
  }
  Encode(2, 3, {0, 0, 1, 1, 2, 2}, 8, 1);
  EXPECT_EQ(gRowsAsked, (std::vector<int>{0, 2, 1}));
}

TEST(GifEncode, OutOfRangeRequestsAreRefused) {
  SetTable();
  gW = 1;
  gPixels = {0};
  Bytes out;
  const struct {
    int w, h, bits;
  } cases[] = {{0, 1, 8}, {1, 0, 8}, {65536, 1, 8}, {1, -1, 8}, {1, 1, 0}, {1, 1, 9}};
  for (const auto &c : cases)
    EXPECT_FALSE(GIFEncodeToMemory(&out, c.w, c.h, 0, 0, c.bits, gRed, gGreen, gBlue, Pixel));
  EXPECT_FALSE(GIFEncodeToMemory(&out, 1, 1, 0, 0, 8, gRed, gGreen, gBlue, nullptr));
  EXPECT_TRUE(out.empty());
}

TEST(GifEncode, FileMatchesMemoryAndFailuresExit) {
  vyntest::TempDir dir;
  const std::vector<int> px = Noise(50 * 20, 255);
  const Bytes mem = Encode(50, 20, px, 8);
  const std::string path = dir.file("Out.GIF");
  GIFEncode(path.c_str(), 50, 20, 0, 0, 8, gRed, gGreen, gBlue, Pixel);
  EXPECT_EQ(vyntest::ReadBytes(path), mem);

  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program. The
  // three calls fail at different stages: opening, writing, and the check of the size.
  EXPECT_EXIT(GIFEncode(dir.file("no/such/dir.gif").c_str(), 1, 1, 0, 0, 8, gRed, gGreen, gBlue,
                        Pixel),
              testing::ExitedWithCode(1), "");
  EXPECT_EXIT(GIFEncode("/dev/full", 50, 20, 0, 0, 8, gRed, gGreen, gBlue, Pixel),
              testing::ExitedWithCode(1), "");
  const std::string zero = dir.file("zero.gif");
  EXPECT_EXIT(GIFEncode(zero.c_str(), 0, 5, 0, 0, 8, gRed, gGreen, gBlue, Pixel),
              testing::ExitedWithCode(1), "");
  // The child shares the file system, so this shows that a refused size leaves no empty file
  // behind.
  EXPECT_FALSE(vyntest::FileExists(zero));
}

TEST(GifEncode, CallbackEndingEarlyStillClosesTheStream) {
  SetTable();
  Bytes out;
  // The -1 comes at the first pixel of row 1, so row 0 is all that is stored, and the stream must
  // still decode although the descriptor announces 16 pixels.
  ASSERT_TRUE(GIFEncodeToMemory(&out, 4, 4, 0, 0, 8, gRed, gGreen, gBlue,
                                [](int x, int y) { return y == 1 ? -1 : x; }));
  const vyntest::GifDecoded d = vyntest::DecodeGif87(out);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<int>{0, 1, 2, 3}));
}

// Masking keeps the low bits: 6 is 110 and gives 10, and -7 ends in 001 in two's complement and
// gives 01. The value -1 is not masked but ends the pixels.
TEST(GifEncode, IndicesOutsideTheTableAreMasked) {
  SetTable();
  Bytes out;
  // 2 bits per pixel: 4 entries; 6 is taken as 2 and -7 as 1.
  ASSERT_TRUE(GIFEncodeToMemory(&out, 3, 1, 0, 0, 2, gRed, gGreen, gBlue,
                                [](int x, int) { return x == 0 ? 6 : x == 1 ? -7 : 3; }));
  const vyntest::GifDecoded d = vyntest::DecodeGif87(out);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.pixels, (std::vector<int>{2, 1, 3}));
}

namespace {

// The LZW data bytes (sub-blocks joined) of an encoded file.
Bytes LzwData(const Bytes &f) {
  // The low three bits of the flags give the table size, and 11 skips the image descriptor and the
  // code size. For a 1-bit file p starts at 13 + 6 + 11 = 30, the first count byte.
  std::size_t p = 13 + 3 * (std::size_t{1} << ((f[10] & 7) + 1)) + 11;
  Bytes data;
  for (; p < f.size() && f[p] != 0; p += 1 + f[p]) data.insert(data.end(), f.begin() + p + 1, f.begin() + p + 1 + f[p]);
  return data;
}

// The string table and bit packer written out plainly, one probe at a time,
// as the file's codes are defined: hash slot (c << 4) ^ ent, secondary step
// 5003 - slot, a search that ends at an empty slot or at one holding the
// key 0, the new code stored where the search ended.
Bytes ReferenceLzw(const std::vector<int> &pixels, int bits) {
  const int init_bits = (bits <= 1 ? 2 : bits) + 1;
  const int clear = 1 << (init_bits - 1), eof = clear + 1;
  std::vector<std::int32_t> htab(5003, -1);
  std::vector<int> codetab(5003, 0);
  int n_bits = init_bits, maxcode = (1 << n_bits) - 1, free_ent = clear + 2;
  bool clear_flg = false;
  std::uint32_t acc = 0;
  int acc_bits = 0;
  Bytes out;
  auto output = [&](int code) {
    // At most 7 bits are left over from the code before, so with a 12-bit code the accumulator
    // holds at most 19 bits.
    acc |= static_cast<std::uint32_t>(code) << acc_bits;
    acc_bits += n_bits;
    for (; acc_bits >= 8; acc_bits -= 8, acc >>= 8) out.push_back(static_cast<unsigned char>(acc));
    // The width changes after the code is packed, using free_ent before the caller adds the new
    // string. That is why the main loop must call output first and assign the entry afterwards.
    if (free_ent > maxcode || clear_flg) {
      if (clear_flg) {
        n_bits = init_bits;
        clear_flg = false;
      } else {
        ++n_bits;
      }
      // At 12 bits the limit is 4096 and free_ent never exceeds it, so the width cannot reach 13.
      maxcode = n_bits == 12 ? 4096 : (1 << n_bits) - 1;
    }
    if (code == eof)
      for (; acc_bits > 0; acc_bits -= 8, acc >>= 8) out.push_back(static_cast<unsigned char>(acc));
  };
  int ent = pixels[0];
  output(clear);
  for (std::size_t k = 1; k < pixels.size(); ++k) {
    const int c = pixels[k];
    // ent is below 4096, so pixel and prefix code occupy separate bits and no two pairs share a
    // key. Keys are never negative, which leaves -1 free to mark an empty slot.
    const std::int32_t key = (c << 12) + ent;
    int i = (c << 4) ^ ent;
    bool found = htab[i] == key;
    // A key 0 in the first slot does not end the search, but one met later does, since the loop
    // tests for > 0. For example, pixel 1 after code 16 also hashes to slot 0; if it is there
    // first, key 0 moves on to slot 5002, where another key's search can stop and overwrite it.
    // Changing either comparison changes the codes.
    if (!found && htab[i] >= 0) {
      // A step of 5003 from slot 0 would return to slot 0 for ever, hence the 1. As 5003 is prime,
      // each other step visits the whole table, and at most 4090 entries are in use, so an empty
      // slot is found.
      const int disp = i == 0 ? 1 : 5003 - i;
      do {
        i -= disp;
        if (i < 0) i += 5003;
        found = htab[i] == key;
      } while (!found && htab[i] > 0);
    }
    if (found) {
      ent = codetab[i];
      continue;
    }
    output(ent);
    ent = c;
    if (free_ent < 4096) {
      codetab[i] = free_ent++;
      htab[i] = key;
    } else {
      std::fill(htab.begin(), htab.end(), -1);
      free_ent = clear + 2;
      // Set before output(clear), so that the clear is packed at 12 bits and the width drops right
      // after it. codetab needs no reset because an empty htab slot hides its old value.
      clear_flg = true;
      output(clear);
    }
  }
  output(ent);
  output(eof);
  return out;
}

}  // namespace

TEST(GifEncode, CodesAreThoseOfThePlainStringTable) {
  // Pictures whose strings fill the table many times over: noise of every
  // depth; mostly zeros, so that the key 0 (pixel 0 after the code 0) sits
  // in the probe chains of other keys and ends their searches; and short
  // runs of a few colours, as in quantised photographs.
  std::uint32_t s = 17;
  auto next = [&s]() { return (s = s * 1103515245u + 12345u) >> 16; };
  struct Case {
    const char *name;
    int bits;
    std::function<int()> pixel;
  };
  int run = 0, value = 0;
  const Case cases[] = {
      {"noise 8", 8, [&] { return static_cast<int>(next() & 255); }},
      {"noise 4", 4, [&] { return static_cast<int>(next() & 15); }},
      {"noise 1", 1, [&] { return static_cast<int>(next() & 1); }},
      {"mostly zeros", 8, [&] { return next() % 4 == 0 ? static_cast<int>(next() & 255) : 0; }},
      {"zeros and ones", 8, [&] { return static_cast<int>(next() % 8 == 0); }},
      {"short runs", 8,
       [&] {
         // A new run starts once the counter is used up, so a drawn value of 0 to 3 gives a run of
         // 1 to 4 pixels.
         if (run-- <= 0) {
           run = static_cast<int>(next() % 4);
           value = static_cast<int>(next() % 40);
         }
         return value;
       }},
  };
  for (const Case &c : cases) {
    const int w = 1000, h = 200;
    std::vector<int> px(static_cast<std::size_t>(w) * h);
    for (int &p : px) p = c.pixel();
    const Bytes f = Encode(w, h, px, c.bits);
    ASSERT_TRUE(LzwData(f) == ReferenceLzw(px, c.bits)) << c.name;
  }
}

namespace {

// The row source serves the same picture as Pixel, a row at a time, as
// bytes (indices above the table are kept to check the masking).
std::vector<unsigned char> gRowBytes;
std::vector<int> gRowsServed;
int gEndRow = -1;  // the row the source refuses (ends the pixels), -1 none

// One buffer serves each row, so the returned pointer is valid only until the next call, and
// gRowBytes must already hold gW bytes. The row is recorded before the refusal, so a refused row
// counts as asked for.
const unsigned char *Row(int y) {
  gRowsServed.push_back(y);
  if (y == gEndRow) return nullptr;
  for (int x = 0; x < gW; ++x)
    gRowBytes[static_cast<std::size_t>(x)] =
        static_cast<unsigned char>(gPixels[static_cast<std::size_t>(y) * gW + x]);
  return gRowBytes.data();
}

int PixelEndingAt(int x, int y) { return y == gEndRow ? -1 : Pixel(x, y); }

}  // namespace

TEST(GifEncode, RowSourceWritesTheBytesOfThePixelCallback) {
  const struct {
    int w, h, bits, interlace, end_row;
    int mask;
  } cases[] = {
      {1, 1, 8, 0, -1, 255},      {7, 5, 1, 0, -1, 1},     {50, 20, 8, 0, -1, 255},
      {300, 200, 8, 0, -1, 255},  {300, 200, 4, 0, -1, 15}, {301, 17, 8, 1, -1, 255},
      {64, 64, 3, 1, -1, 255},    {40, 30, 8, 0, 13, 255},  {40, 30, 8, 1, 5, 255},
      {2000, 40, 8, 0, -1, 3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " bits " << c.bits << " interlace "
                                    << c.interlace << " end " << c.end_row);
    SetTable();
    gW = c.w;
    // Where the mask is wider than the depth, as with 3 bits and mask 255, both entry points have
    // to reduce the indices in the same way.
    gPixels = Noise(static_cast<std::size_t>(c.w) * c.h, c.mask);
    gEndRow = c.end_row;
    gRowsAsked.clear();
    Bytes by_pixel, by_row;
    ASSERT_TRUE(GIFEncodeToMemory(&by_pixel, c.w, c.h, c.interlace, 0, c.bits, gRed, gGreen, gBlue,
                                  PixelEndingAt));
    gRowBytes.assign(static_cast<std::size_t>(c.w), 0);
    gRowsServed.clear();
    ASSERT_TRUE(GIFEncodeRowsToMemory(&by_row, c.w, c.h, c.interlace, 0, c.bits, gRed, gGreen,
                                      gBlue, Row));
    EXPECT_EQ(by_row, by_pixel);
    // One call per row, in the order the pixel callback was asked for rows.
    std::vector<int> rows = c.interlace ? InterlacedRows(c.h) : std::vector<int>();
    if (!c.interlace)
      for (int y = 0; y < c.h; ++y) rows.push_back(y);
    // Keeps the rows up to and including the refused one. With 30 interlaced rows ending at row 5,
    // that is 18 calls: 4, 4 and 7 from the first three passes, then rows 1, 3 and 5.
    if (c.end_row >= 0) rows.resize(std::find(rows.begin(), rows.end(), c.end_row) - rows.begin() + 1);
    EXPECT_EQ(gRowsServed, rows);
  }
  // The end row is global, so it is set back to keep it from stopping later encodings that use
  // these callbacks.
  gEndRow = -1;
  Bytes out;
  EXPECT_FALSE(GIFEncodeRowsToMemory(&out, 1, 1, 0, 0, 8, gRed, gGreen, gBlue, nullptr));
  EXPECT_TRUE(out.empty());
}
