// SUNSHADE through its headless variant: the written relief, the screen and
// palette at the key wait, usage and switch echoes, and the failure paths.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "headless_run.h"
#include "testsupport.h"
#include "vyn_3d.h"
#include "vyn_shad.h"
#include "vyn_vec.h"

using vyntest::GrayPicture;
using vyntest::kLightingUsage;
using vyntest::Picture;
using vyntest::PixelHeight;
using vyntest::Px;
using vyntest::RunHeadless;
using vyntest::Snapshot;
using vyntest::TempDir;

namespace {

const std::string kUsage =
    "\n"
    "Usage:  SUNSHADE [switches] imagefilename outfilename\n"
    "\n"
    + kLightingUsage +
    "\n"
    "    \tuse keystroke to exit\n"
    "\n";

// A bumpy height field whose pixels are not gray: the height is the mean.
Picture Bumps(int w, int h) {
  return vyntest::MakePicture(w, h, [](int x, int y) {
    const int v = (x * 37 + y * y * 11 + x * y * 5) % 200;
    return Px{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v + 30),
              static_cast<std::uint8_t>(v / 2)};
  });
}

// The mean of the six lit components at inner pixel (k, j), worked out the
// plain way: the normals are the unit vectors of (d1, -d3, -1) and
// (-d5, d4, -1), d the height steps right, below, left and above.
float RawMean(const Picture &p, float hs, int k, int j) {
  auto h = [&](int x, int y) {
    return static_cast<float>(PixelHeight(p, x, y) * static_cast<double>(hs));
  };
  const float h0 = h(k, j);
  const float d1 = h(k + 1, j) - h0, d3 = h(k, j + 1) - h0;
  const float d5 = h(k - 1, j) - h0, d4 = h(k, j - 1) - h0;
  Vector3 n1 = {d1, -d3, -1}, n2 = {-d5, d4, -1};
  VecNormalize(&n1);
  VecNormalize(&n2);
  Intensity_Calc(&n1);
  const float t = static_cast<float>((static_cast<double>(Intensity.x) + Intensity.y) + Intensity.z);
  Intensity_Calc(&n2);
  return static_cast<float>(((static_cast<double>(Intensity.x) + Intensity.y) + Intensity.z + t) /
                            6.0);
}

// The file level: the mean over 4, truncated (0 when negative), times 4.
int ExpectedLevel(const Picture &p, float hs, int k, int j) {
  const float s = RawMean(p, hs, k, j);
  return s < 0 ? 0 : 4 * static_cast<int>(s / 4.0);
}

void SetLighting(float amb, float dif, float spc, float gloss, int angle, int tilt) {
  Vec(amb, amb, amb, &AmbColor);
  Vec(dif, dif, dif, &DifColor);
  Vec(spc, spc, spc, &SpcColor);
  Gloss = gloss;
  Init_Plotting(0, 90);
  Init_Lighting(static_cast<std::int16_t>(angle), static_cast<std::int16_t>(tilt));
}

void ExpectRelief(const Picture &in, const Picture &out, float hs) {
  ASSERT_EQ(out.width, in.width);
  ASSERT_EQ(out.height, in.height);
  for (int j = 0; j < in.height; ++j)
    for (int k = 0; k < in.width; ++k) {
      const bool border = k == 0 || j == 0 || k == in.width - 1 || j == in.height - 1;
      const int level = border ? 0 : ExpectedLevel(in, hs, k, j);
      const Px want{static_cast<std::uint8_t>(level), static_cast<std::uint8_t>(level),
                    static_cast<std::uint8_t>(level)};
      ASSERT_EQ(out.at(k, j), want) << k << "," << j;
    }
}

}  // namespace

TEST(Sunshade, ReliefWithDefaultLighting) {
  TempDir dir;
  const Picture in = Bumps(9, 7);
  vyntest::WriteImg(dir.file("bumps.img"), in);
  const auto r = RunHeadless("sunshade", {"bumps", "relief"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  SetLighting(5, 55, 10, 10, 150, 90);
  ExpectRelief(in, vyntest::ReadImg(dir.file("relief.img")), 1.3f);
}

TEST(Sunshade, ReliefWithSwitches) {
  TempDir dir;
  const Picture in = Bumps(8, 6);
  vyntest::WriteImg(dir.file("b.img"), in);
  const auto r = RunHeadless("sunshade",
                             {"-ca", "20", "-cd", "180", "-cs", "40", "-sg", "3.9", "-h", "0.7",
                              "-la", "45.7", "-lt", "-60.2", "b", "o.img"},
                             dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find(" Opening")),
            " Ambient color (gray) = 20\n"
            " Diffuse color (gray) = 180\n"
            " Specular color (gray) = 40\n"
            " Specular gloss = 3.9\n"
            " Height/Intensity scale = 0.7\n"
            " Light angle = 45\n"
            " Light tilt = -60\n");
  SetLighting(20, 180, 40, 3.9f, 45, -60);
  ExpectRelief(in, vyntest::ReadImg(dir.file("o.img")), 0.7f);
}

// Flat ground lit straight from above: every inner normal points down, away
// from the light, so only the ambient 5 is left: screen colour 1, level 4.
TEST(Sunshade, FlatGroundScreenAndPalette) {
  TempDir dir;
  vyntest::WriteImg(dir.file("flat.img"), GrayPicture(5, 4, 90));
  const auto r = RunHeadless("sunshade", {"-lt", "0", "flat", "out"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Picture out = vyntest::ReadImg(dir.file("out.img"));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const std::uint8_t v = (x == 0 || y == 0 || x == 4 || y == 3) ? 0 : 4;
      EXPECT_EQ(out.at(x, y), (Px{v, v, v})) << x << "," << y;
    }
  Snapshot s;
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-key", &s));
  ASSERT_EQ(s.width, 640);
  ASSERT_EQ(s.height, 480);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 7; ++x) {
      const int want = (x >= 1 && x <= 3 && y >= 1 && y <= 2) ? 1 : 0;
      EXPECT_EQ(s.at(x, y), want) << x << "," << y;
    }
  EXPECT_TRUE(vyntest::IsRampPalette(s.pal));
}

TEST(Sunshade, FullAmbientIsWhite) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), Bumps(4, 4));
  const auto r = RunHeadless("sunshade", {"-ca", "255", "in", "out"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Picture out = vyntest::ReadImg(dir.file("out.img"));
  EXPECT_EQ(out.at(1, 1), (Px{252, 252, 252}));
  EXPECT_EQ(out.at(2, 2), (Px{252, 252, 252}));
  EXPECT_EQ(out.at(3, 3), (Px{0, 0, 0}));
  Snapshot s;
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-key", &s));
  EXPECT_EQ(s.at(1, 2), 63);
}

// A negative specular term takes the mean below 0; it is shown and written
// as black, not as the white its low 8 bits would give.
TEST(Sunshade, NegativeLightingIsBlack) {
  TempDir dir;
  const Picture in = Bumps(8, 6);
  vyntest::WriteImg(dir.file("in.img"), in);
  const auto r = RunHeadless(
      "sunshade", {"-ca", "0", "-cd", "1", "-cs", "255", "-sg", "1", "-h", "0.2", "in", "out"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Picture out = vyntest::ReadImg(dir.file("out.img"));
  Snapshot snap;
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-key", &snap));
  SetLighting(0, 1, 255, 1, 150, 90);
  int negative = 0;
  for (int j = 1; j < 5; ++j)
    for (int k = 1; k < 7; ++k) {
      if (RawMean(in, 0.2f, k, j) < -4) {
        ++negative;
        EXPECT_EQ(out.at(k, j), (Px{0, 0, 0})) << k << "," << j;
        EXPECT_EQ(snap.at(k, j), 0) << k << "," << j;
      }
    }
  EXPECT_GT(negative, 0) << "the fixture must have pixels lit below 0";
  ExpectRelief(in, out, 0.2f);
}

TEST(Sunshade, UsageAndUnknownSwitch) {
  TempDir dir;
  for (const std::vector<std::string> &args :
       {std::vector<std::string>{}, std::vector<std::string>{"only.img"}}) {
    const auto r = RunHeadless("sunshade", args, dir);
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, kUsage);
  }
  const auto r = RunHeadless("sunshade", {"-h", "2", "-x", "a", "b"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, std::string(" Height/Intensity scale = 2\n Invalid/Unknown switch 3 = -x\n") +
                       kUsage);
  EXPECT_FALSE(vyntest::FileExists(dir.file("b.img")));
}

// A switch just before the two names takes the input name as its value.
TEST(Sunshade, SwitchBeforeTheNamesTakesTheInputName) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), Bumps(5, 5));
  const auto r = RunHeadless("sunshade", {"-h", "a", "b"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find(" Opening")), " Height/Intensity scale = 0\n");
  // Height scale 0 is flat ground; the default light is level with it: ambient only.
  const Picture out = vyntest::ReadImg(dir.file("b.img"));
  EXPECT_EQ(out.at(2, 2), (Px{4, 4, 4}));
}

// Wider than the screen: the file keeps the full size, the screen what fits.
TEST(Sunshade, WiderThanTheScreen) {
  TempDir dir;
  const Picture in = Bumps(700, 3);
  vyntest::WriteImg(dir.file("wide.img"), in);
  const auto r = RunHeadless("sunshade", {"wide", "out"}, dir);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  SetLighting(5, 55, 10, 10, 150, 90);
  const Picture out = vyntest::ReadImg(dir.file("out.img"));
  ExpectRelief(in, out, 1.3f);
  Snapshot s;
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-key", &s));
  EXPECT_EQ(s.at(639, 1), out.at(639, 1).b0 / 4);
}

TEST(Sunshade, FailurePaths) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), Bumps(6, 6));
  const auto before = vyntest::ReadBytes(dir.file("in.img"));
  // Missing input.
  auto r = RunHeadless("sunshade", {"nothere", "out"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos) << r.err;
  // Output naming the input (with or without the extension) is refused before it is created.
  for (const char *name : {"in", "in.img", "./in.img"}) {
    r = RunHeadless("sunshade", {"in", name}, dir);
    EXPECT_EQ(r.status, 255) << name;
    EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos) << r.err;
    EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), before);
  }
  // Output that cannot be created.
  r = RunHeadless("sunshade", {"in", "no/such/dir/out"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos);
  // A file that ends inside its pixel data.
  auto cut = before;
  cut.resize(cut.size() - 5);
  vyntest::WriteBytes(dir.file("cut.img"), cut);
  r = RunHeadless("sunshade", {"cut", "out"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Failure reading file.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(" VYN_FILE:  vyn_IMG_FileReadNextLine - "), std::string::npos) << r.err;
  // An empty picture takes the memory-failure path.
  vyntest::WriteBytes(dir.file("empty.img"), {0, 0, 0, 5, 0, 0, 0, 0, 0, 24});
  r = RunHeadless("sunshade", {"empty", "out"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos) << r.err;
  // A value that is no finite number.
  r = RunHeadless("sunshade", {"-h", "nan", "in", "out"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos) << r.err;
  // No screen.
  r = RunHeadless("sunshade", {"in", "out"}, dir, "fail-open");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Graphics error: "), std::string::npos) << r.out;
}
