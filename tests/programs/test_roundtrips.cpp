// Pictures out of the toolkit and back in: a 256-colour reduction written
// as PCX (TONECUT) and read back (UNPACKER) must equal the same reduction
// written as GIF (TONEPACK) and read back (LZREADER); TRUEIN(TRUEOUT x) = x.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// Red steps by 9 and green by 5, both modulo 256. At 45 by 31 no two pixels share the same red and
// green, which gives 1395 colours, far more than a 256-colour palette holds, so the reduction has
// real work to do.
Picture Colourful(int w, int h) {
  return vyntest::MakePicture(w, h, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 5),
              static_cast<std::uint8_t>((x * y) % 251)};
  });
}

}  // namespace

TEST(RoundTrip, PcxAndGifReductionsReadBackAlike) {
  const std::vector<std::vector<std::string>> switch_sets = {{}, {"-m"}, {"-d"}, {"-f", "1", "-o"}};
  for (const auto &switches : switch_sets) {
    TempDir dir;
    const Picture pic = Colourful(45, 31);
    vyntest::WriteImg(dir.file("in.img"), pic);
    // Both programs get the same switches in front of their file names, so a difference between
    // the results can come only from the programs or the formats.
    std::vector<std::string> cut = switches, pack = switches;
    cut.insert(cut.end(), {"in.img", "out.pcx"});
    pack.insert(pack.end(), {"in.img", "out.gif"});
    auto r = RunProgram(Bin("tonecut"), cut, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = RunProgram(Bin("tonepack"), pack, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = RunProgram(Bin("unpacker"), {"out.pcx", "from_pcx"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    r = RunProgram(Bin("lzreader"), {"out.gif", "from_gif"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const Picture a = vyntest::ReadImg(dir.file("from_pcx.img"));
    const Picture b = vyntest::ReadImg(dir.file("from_gif.img"));
    EXPECT_EQ(a.width, pic.width);
    EXPECT_EQ(a.height, pic.height);
    // The reduced pictures are compared with each other and not with the original, because the
    // reduction loses colours. Just the size must match the original.
    EXPECT_EQ(a, b) << "switches: " << (switches.empty() ? "none" : switches[0]);
  }
}

TEST(RoundTrip, TgaOutAndBackIn) {
  TempDir dir;
  const Picture pic = Colourful(300, 7);
  vyntest::WriteImg(dir.file("in.img"), pic);
  ASSERT_EQ(RunProgram(Bin("trueout"), {"in.img", "mid"}, dir.path()).status, 0);
  ASSERT_EQ(RunProgram(Bin("truein"), {"mid.tga", "back"}, dir.path()).status, 0);
  // Unlike the palette trips, this one loses nothing, so the picture read back must equal the
  // original itself.
  EXPECT_EQ(vyntest::ReadImg(dir.file("back.img")), pic);
}
