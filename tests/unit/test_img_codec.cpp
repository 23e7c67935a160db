// The IMG line codec's kernels: every kernel set the processor has gives the
// plain kernels' bytes, on lines that straddle every block size, with runs
// that cross blocks and the 254 cut, and on hostile packets; and the packets
// of whole pictures are those of the tests' own encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_img_codec.h"

using vyntest::Picture;
using vyntest::Px;

namespace {

using Bytes = std::vector<vyn_Byte>;

// Selects a kernel set for one scope and restores the one before.
class Kernels {
 public:
  explicit Kernels(int kernels) : before_(vyn_img_SetKernels(kernels)) {}
  ~Kernels() { vyn_img_SetKernels(before_); }
  Kernels(const Kernels &) = delete;
  Kernels &operator=(const Kernels &) = delete;

 private:
  int before_;
};

std::vector<int> BlockKernels() {
  std::vector<int> sets;
  for (int k = VYN_IMG_KERNELS_PLAIN + 1; k <= vyn_img_BestKernels(); ++k) sets.push_back(k);
  return sets;
}

// The packets of a line, in an output of exactly 4 * width bytes (the most
// the encoder may use), so a store past it is caught under the sanitizers.
Bytes Encode(int kernels, const Bytes &line) {
  const Kernels use(kernels);
  const std::size_t width = line.size() / 3;
  Bytes out(4 * width);
  out.resize(vyn_img_EncodeLine(line.data(), width, out.data()));
  return out;
}

// A line decoded from packets handed over in pieces of at most `piece`
// packets (as the reader's block refills cut them); the line buffer is
// exactly 3 * width bytes.  Stops when a piece makes no progress.
struct Decoded {
  Bytes line;
  std::size_t pixels = 0;    // pixels filled
  std::size_t consumed = 0;  // packet bytes used
};
Decoded Decode(int kernels, const Bytes &packets, std::size_t width, std::size_t piece) {
  const Kernels use(kernels);
  Decoded d;
  d.line.assign(3 * width, 0xEE);
  const vyn_Byte *p = packets.data();
  const vyn_Byte *const end = packets.data() + packets.size() / 4 * 4;
  while (d.pixels < width && p != end) {
    const vyn_Byte *cut = end - p > static_cast<std::ptrdiff_t>(4 * piece) ? p + 4 * piece : end;
    d.pixels = vyn_img_DecodePackets(&p, cut, d.line.data(), d.pixels, width);
  }
  d.consumed = static_cast<std::size_t>(p - packets.data());
  return d;
}

// Lines of many shapes: pixel x of a line of `width` from a run-length pattern.
struct Shape {
  const char *name;
  std::function<int(std::uint32_t *)> run;  // next run length from a random state
};

std::uint32_t Next(std::uint32_t *s) {
  *s = *s * 1103515245u + 12345u;
  return *s >> 16;
}

const Shape kShapes[] = {
    {"singles", [](std::uint32_t *) { return 1; }},
    {"pairs", [](std::uint32_t *) { return 2; }},
    {"photo runs 1-4", [](std::uint32_t *s) { return 1 + static_cast<int>(Next(s) % 4); }},
    {"runs 1-20", [](std::uint32_t *s) { return 1 + static_cast<int>(Next(s) % 20); }},
    {"runs 100-300", [](std::uint32_t *s) { return 100 + static_cast<int>(Next(s) % 201); }},
    {"mostly singles, some long",
     [](std::uint32_t *s) { return Next(s) % 16 == 0 ? 120 + static_cast<int>(Next(s) % 300) : 1; }},
};

// A line of the shape; neighbouring runs differ in one byte only, the byte
// chosen in turn, so every byte's comparison matters.
Bytes MakeLine(const Shape &shape, std::size_t width, std::uint32_t seed) {
  Bytes line(3 * width);
  std::uint32_t s = seed;
  std::size_t x = 0;
  vyn_Byte px[3] = {10, 20, 30};
  for (int n = 0; x < width; ++n) {
    const int run = shape.run(&s);
    px[n % 3] = static_cast<vyn_Byte>(px[n % 3] + 1 + Next(&s) % 200);
    for (int i = 0; i < run && x < width; ++i, ++x)
      for (int b = 0; b < 3; ++b) line[3 * x + b] = px[b];
  }
  return line;
}

}  // namespace

TEST(ImgCodec, BlockKernelsCodeAndReadEveryShapeAndWidthAsThePlainOnes) {
  // Widths around the encoder's 16-pixel blocks (and the 17 pixels a block
  // compares), the decoder's 16-pixel copies and its four-packet steps of
  // up to 64 pixels, and past the 254 cut.
  std::vector<std::size_t> widths;
  for (std::size_t w = 1; w <= 140; ++w) widths.push_back(w);
  for (std::size_t w : {253u, 254u, 255u, 256u, 300u, 509u, 1000u, 4000u}) widths.push_back(w);
  for (const Shape &shape : kShapes)
    for (std::size_t width : widths) {
      const Bytes line = MakeLine(shape, width, static_cast<std::uint32_t>(width));
      const Bytes packets = Encode(VYN_IMG_KERNELS_PLAIN, line);
      const Decoded plain = Decode(VYN_IMG_KERNELS_PLAIN, packets, width, packets.size());
      ASSERT_EQ(plain.line, line) << shape.name << " " << width;
      for (int k : BlockKernels()) {
        ASSERT_EQ(Encode(k, line), packets) << shape.name << " " << width << " kernels " << k;
        for (std::size_t piece : {packets.size(), std::size_t{1}, std::size_t{3}, std::size_t{5}}) {
          const Decoded d = Decode(k, packets, width, piece);
          ASSERT_EQ(d.line, line) << shape.name << " " << width << " kernels " << k << " piece " << piece;
          ASSERT_EQ(d.consumed, packets.size());
        }
      }
    }
}

TEST(ImgCodec, HostilePacketsReadAsThePlainKernelsReadThem) {
  // Any counts (0 and runs past the line included), lines straddling the
  // block sizes, packets handed over whole and in pieces: the same pixels,
  // the same packets used, and no byte written outside the line.
  std::uint32_t s = 99;
  for (int round = 0; round < 400; ++round) {
    const std::size_t width = 1 + Next(&s) % 150;
    Bytes packets(4 * (1 + Next(&s) % 120));
    const int mode = round % 4;  // counts: any byte, 0..4, 0..20, mostly 1 with some large
    for (std::size_t i = 0; i < packets.size(); ++i) {
      vyn_Byte b = static_cast<vyn_Byte>(Next(&s));
      if (i % 4 == 0 && mode == 1) b = static_cast<vyn_Byte>(b % 5);
      if (i % 4 == 0 && mode == 2) b = static_cast<vyn_Byte>(b % 21);
      if (i % 4 == 0 && mode == 3) b = b % 8 == 0 ? b : 1;
      packets[i] = b;
    }
    const Decoded plain = Decode(VYN_IMG_KERNELS_PLAIN, packets, width, packets.size());
    for (int k : BlockKernels())
      for (std::size_t piece : {packets.size(), std::size_t{2}}) {
        const Decoded d = Decode(k, packets, width, piece);
        ASSERT_EQ(d.pixels, plain.pixels) << round;
        ASSERT_EQ(d.consumed, plain.consumed) << round;
        // Pixels not yet filled may hold scratch; the filled ones must agree.
        ASSERT_TRUE(std::equal(d.line.begin(), d.line.begin() + 3 * d.pixels, plain.line.begin()))
            << round << " kernels " << k;
      }
  }
}

TEST(ImgCodec, PicturesCodeAsTheIndependentEncoderCodesThem) {
  // Whole pictures through the module: the photograph-like mix of short
  // runs, a smooth ramp and noise, each with every kernel set.
  std::uint32_t s = 5;
  const Picture photo = vyntest::MakePicture(333, 7, [&](int x, int y) {
    const auto v = static_cast<std::uint8_t>((x + y) / (1 + Next(&s) % 3));
    return Px{v, static_cast<std::uint8_t>(v / 2), static_cast<std::uint8_t>(Next(&s) % 8 ? 9 : v)};
  });
  const Picture ramp = vyntest::MakePicture(700, 3, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x / 37), static_cast<std::uint8_t>(y), 0};
  });
  const Picture noise = vyntest::MakePicture(100, 5, [&](int, int) {
    return Px{static_cast<std::uint8_t>(Next(&s)), static_cast<std::uint8_t>(Next(&s)),
              static_cast<std::uint8_t>(Next(&s))};
  });
  for (const Picture *pic : {&photo, &ramp, &noise}) {
    const Bytes want = vyntest::EncodeImg(*pic);
    for (int k = VYN_IMG_KERNELS_PLAIN; k <= vyn_img_BestKernels(); ++k) {
      Bytes got(want.begin(), want.begin() + 10);
      for (int y = 0; y < pic->height; ++y) {
        Bytes line;
        for (int x = 0; x < pic->width; ++x)
          for (int b = 0; b < 3; ++b) line.push_back(pic->at(x, y)[b]);
        const Bytes packets = Encode(k, line);
        got.insert(got.end(), packets.begin(), packets.end());
      }
      EXPECT_EQ(got, want) << pic->width << " kernels " << k;
    }
  }
}

TEST(ImgCodec, PinnedPacketsOfMixedRuns) {
  // Runs of 1, 2, 17 and 300 pixels, then a last single: the 300 are cut
  // at 254, and the 17 cross a block boundary.
  Bytes line;
  auto run = [&line](int n, vyn_Byte b0, vyn_Byte b1, vyn_Byte b2) {
    for (int i = 0; i < n; ++i) line.insert(line.end(), {b0, b1, b2});
  };
  run(1, 1, 2, 3);
  run(2, 1, 2, 4);
  run(17, 0, 0, 0);
  run(300, 9, 8, 7);
  run(1, 9, 8, 6);
  const Bytes want = {1, 1, 2, 3, 2, 1, 2, 4, 17, 0, 0, 0, 254, 9, 8, 7, 46, 9, 8, 7, 1, 9, 8, 6};
  for (int k = VYN_IMG_KERNELS_PLAIN; k <= vyn_img_BestKernels(); ++k)
    EXPECT_EQ(Encode(k, line), want) << "kernels " << k;
}

TEST(ImgCodec, KernelChoiceOutsideTheProcessorIsIgnored) {
  const int best = vyn_img_BestKernels();
  EXPECT_EQ(vyn_img_SetKernels(best + 1), best);
  EXPECT_EQ(vyn_img_SetKernels(-1), best);
  EXPECT_EQ(vyn_img_SetKernels(best), best);
}
