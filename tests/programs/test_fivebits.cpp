// FIVEBITS end to end: the cut, the noise dither against a plain
// transcription of its rule (generator, tables and per-byte steps), the
// argument forms, the usage text and the failure paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// Checks the fivebits program against a model of its dither kept in this file. Reference builds
// its noise tables from a fixed generator state, and apply() turns an input picture into the exact
// picture the program must write. One test pins the first table entries to literal numbers, so the
// model is itself checked before other results lean on it. The remaining tests cover the plain
// cut, the console text and runs that fail.
const char kUsage[] =
    "\nUsage:  FIVEBITS [-n x] inputfile outputfile\n"
    "      -n x  = noise level to use [0, 8]\n"
    "      -c    = cut 3 LSBs from each color channel\n\n"
    "    where all filenames are/will be .IMG format files\n\n";

// The dither as its rule reads, one byte at a time.
struct Reference {
  // Entries are multiples of 1/1024 from 0 up to 1023/1024, so they stay below 1. The entries of
  // perm are 0 to 1023 and may repeat, since they are drawn independently.
  double table[1024];
  int perm[1024];
  // The order of draws is part of the rule: 1024 for table, 1024 thrown away, then 1024 for perm.
  // Dropping the middle loop would shift perm and change the noise.
  Reference() {
    std::uint32_t state = 1;
    auto draw = [&state] {
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 16) & 0x7FFF);
    };
    for (double &v : table) v = (draw() % 1024) / 1024.0;
    for (int i = 0; i < 1024; ++i) draw();
    for (int &p : perm) p = draw() % 1024;
  }
  // Take b = 100 at level 2, with t = 5 and a second table value of 0.8. The remainder 4 is not
  // above 5, so b becomes 108. Then n = int(3.2 + 0.5) = 3, m = (3 - 2) * 8 + 108 = 116, and
  // clearing the low three bits gives 112.
  std::uint8_t dither(int b, int level, int x, int y) const {
    if (level == 0) return static_cast<std::uint8_t>(b & 0xF8);
    // Returning here keeps the later b += 8 within a byte: the largest value that gets past is
    // 247, which becomes 255.
    if (b >= 248) return static_cast<std::uint8_t>(b);
    const int r = b % 8;
    // The factor 9 gives t from 0 to 8. A remainder of 0 therefore always steps up, and a t of 7
    // or 8 steps up whatever the remainder.
    const int t = static_cast<int>(9.0 * table[(4 * y + x + perm[x & 1023]) & 1023]);
    if (r <= t) b += 8;
    const int n = static_cast<int>(2 * level * table[(4 * x + y + perm[y & 1023]) & 1023] + 0.5);
    const int m = (n - level) * 8 + b;
    // n runs from 0 to 2 * level, so the shift is at most level steps of 8 either way. A shift
    // that leaves the byte range is dropped and not clamped, which keeps the b from the step
    // before.
    if (m >= 0 && m <= 255) b = m;
    return static_cast<std::uint8_t>(b & 0xF8);
  }
  Picture apply(const Picture &in, int level) const {
    Picture out = in;
    for (int y = 0; y < in.height; ++y)
      for (int x = 0; x < in.width; ++x) {
        const Px &p = in.at(x, y);
        // The column is passed for both coordinates. The two lookups in dither() then hit the same
        // table entry, the three channels of a pixel share it, and the noise pattern repeats on
        // every row.
        out.at(x, y) = Px{dither(p.b0, level, x, x), dither(p.b1, level, x, x), dither(p.b2, level, x, x)};
      }
    return out;
  }
};

Picture noisy(int w, int h, unsigned seed) {
  std::mt19937 rng(seed);
  return vyntest::MakePicture(w, h, [&](int, int) {
    return Px{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
              static_cast<std::uint8_t>(rng())};
  });
}

}  // namespace

TEST(Fivebits, TablesStartAsTheGeneratorSays) {
  const Reference ref;
  // The first draw is 16838, and 16838 % 1024 = 454, so the entry is 454 / 1024 = 0.443359375.
  EXPECT_EQ(ref.table[0], 0.443359375);
  EXPECT_EQ(ref.table[1], 0.623046875);
  EXPECT_EQ(ref.table[2], 0.8759765625);
  EXPECT_EQ(ref.perm[0], 562);
  EXPECT_EQ(ref.perm[1], 880);
  EXPECT_EQ(ref.perm[2], 225);
}

TEST(Fivebits, CutAndLevelZero) {
  Picture in = noisy(37, 5, 4);
  // 255 tells the two modes apart: the cut lowers it to 248, while the dither leaves it alone.
  in.at(0, 0) = Px{255, 130, 7};
  Picture want = in;
  for (Px &p : want.pixels) p = Px{static_cast<std::uint8_t>(p.b0 & 0xF8),
                                   static_cast<std::uint8_t>(p.b1 & 0xF8),
                                   static_cast<std::uint8_t>(p.b2 & 0xF8)};
  ASSERT_EQ(want.at(0, 0), (Px{248, 128, 0}));
  // Five command lines must give one result: a spare word after -c, level 0, no switch and an
  // unknown switch all end in the plain cut.
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{"-c", "in", "out"}, {"-c", "5", "in", "out"}, {"-n", "0", "in", "out"},
        {"in", "out"}, {"-x", "in", "out"}}) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), in);
    const auto r = RunProgram(Bin("fivebits"), args, dir.path());
    EXPECT_EQ(r.status, 0) << args[0] << r.out << r.err;
    EXPECT_EQ(vyntest::ReadImg(dir.file("out.img")), want) << args[0] << " " << args.size();
  }
}

TEST(Fivebits, NoiseLevelsMatchTheRule) {
  const Reference ref;
  // Wider than the noise tables, so columns wrap around them.
  Picture in = noisy(1100, 3, 8);
  // The first columns cross the limit at 248, where dithering stops. The 0 and 8 beside them are
  // low enough for negative noise to fall below the byte range.
  for (int x = 0; x < 16; ++x) in.at(x, 0) = Px{static_cast<std::uint8_t>(240 + x), 0, 8};
  for (int level : {1, 2, 5, 8}) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), in);
    const auto r = RunProgram(Bin("fivebits"), {"-n", std::to_string(level), "in", "out"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // The length 17 holds for levels of one digit.
    EXPECT_EQ(r.out.substr(0, 17), " Noise level = " + std::to_string(level) + "\n");
    const Picture out = vyntest::ReadImg(dir.file("out.img"));
    EXPECT_EQ(out, ref.apply(in, level)) << level;
    for (const Px &p : out.pixels)
      for (int v : {p.b0, p.b1, p.b2}) EXPECT_TRUE(v % 8 == 0 || v >= 248) << v;
    EXPECT_EQ(out.at(15, 0).b0, 255);  // 248..255 are left as they are
    // Two runs give the same picture: the generator starts afresh.
    EXPECT_EQ(RunProgram(Bin("fivebits"), {"-n", std::to_string(level), "in", "again"}, dir.path()).status, 0);
    EXPECT_EQ(vyntest::ReadBytes(dir.file("again.img")), vyntest::ReadBytes(dir.file("out.img")));
  }
}

TEST(Fivebits, ConsoleLines) {
  TempDir dir;
  // 21 lines are just enough to show a progress message at 0, one at 20 and the closing count.
  vyntest::WriteImg(dir.file("in.img"), noisy(3, 21, 1));
  const auto r = RunProgram(Bin("fivebits"), {"-c", "in", "out"}, dir.path());
  EXPECT_EQ(r.out,
            " Opening file in.img\n     isize 3 by 21     iscan 0 to 21     # planes = 24\n"
            " Creating file out.img\n"
            " 0 Lines Completed ...\r 20 Lines Completed ...\r 21 Lines Completed ...\n"
            " Updating file header for file out.img\n"
            "     isize 3 by 21     iscan 0 to 21     # planes = 24\n");
}

TEST(Fivebits, LevelsOutsideTheRangeAndWrongCounts) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), noisy(2, 2, 1));
  for (const char *level : {"9", "-1", "99999999999"}) {
    const auto r = RunProgram(Bin("fivebits"), {"-n", level, "in", "out"}, dir.path());
    EXPECT_EQ(r.status, 255);
    // A number too large for an int is held at the largest int. The level is echoed before its
    // range is checked, so the echo precedes the usage text.
    const std::string echo = std::string(level) == "99999999999" ? "2147483647" : level;
    EXPECT_EQ(r.out, " Noise level = " + echo + "\n" + kUsage);
    EXPECT_FALSE(vyntest::FileExists(dir.file("out.img")));
  }
  vyntest::ExpectUsage(Bin("fivebits"), {{}, {"in"}, {"-n", "1", "x", "in", "out"}}, kUsage, dir.path());
}

TEST(Fivebits, FailurePaths) {
  TempDir dir;
  const Picture in = noisy(5, 4, 2);
  auto bytes = vyntest::EncodeImg(in);
  bytes.resize(bytes.size() - 2);
  vyntest::WriteBytes(dir.file("cut.img"), bytes);
  auto r = RunProgram(Bin("fivebits"), {"-c", "cut", "out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " Unexpected end of file cut.img\n VYN_FILE:  vyn_IMG_FileReadNextLine - Read Error\n");
  EXPECT_EQ(r.out.find(" 4 Lines Completed"), std::string::npos);
  // The lines before the failure are kept and the header brought up to date.
  const Picture part = vyntest::ReadImg(dir.file("out.img"));
  // Bytes 6 and 7 hold the end of the stored lines, high byte first, so 3 means that three of the
  // four lines were kept.
  EXPECT_EQ(vyntest::ReadBytes(dir.file("out.img"))[7], 3);
  // Column 4 of row 2 is the last pixel of the last whole line, so this shows that the line was
  // written to its end.
  EXPECT_EQ(part.at(4, 2).b0, in.at(4, 2).b0 & 0xF8);

  r = RunProgram(Bin("fivebits"), {"-c", "none", "out2"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Error creating file none\n"), std::string::npos);
  EXPECT_FALSE(vyntest::FileExists(dir.file("out2.img")));

  vyntest::WriteBytes(dir.file("w0.img"), {0, 0, 0, 3, 0, 0, 0, 3, 0, 24});
  r = RunProgram(Bin("fivebits"), {"w0", "out3"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " w0.img holds no pixels: width 0, height 3\n"
                   " VYN_FILE:  calloc - pixelbuf - Memory Allocation Error\n");

  vyntest::WriteImg(dir.file("in.img"), in);
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  r = RunProgram(Bin("fivebits"), {"-n", "3", "in", "in"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Error creating file in\n"), std::string::npos);
  EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
}
