// Palette building: the popularity and median-cut choices, the fixed tables,
// the build failures, and the palette text file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "pal_fixture.h"
#include "testsupport.h"
#include "vyn_img.h"
#include "vyn_pal.h"

using namespace paltest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;
using vyntest::RandomPicture;

// ---- popularity ----------------------------------------------------------------

TEST_F(Pal, PopularityCornersThenByCount) {
  // The runs give ten pixels with counts 2, 5 and 3. Palette entries follow the counts rather than
  // the scan order, so the second run takes entry 8 and the first run entry 10.
  const Picture pic = Row({{P6(5, 6, 7), 2}, {P6(20, 1, 2), 5}, {P6(9, 9, 9), 3}});
  ASSERT_EQ(Build(pic, VYN_PAL_POPULARITY), VYN_FILE_ERROR_SUCCESS);
  const std::array<int, 3> corners[8] = {{0, 0, 0},       {255, 0, 0},   {0, 255, 0},
                                         {0, 0, 255},     {255, 255, 0}, {0, 255, 255},
                                         {255, 0, 255},   {255, 255, 255}};
  // The eight corners come first whatever the picture holds, so picture colours can start no
  // earlier than entry 8. None of these corners occurs in the picture.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Entry(k), corners[k]) << k;
  // Entries are stored at six bits and widened by * 255 / 63 with truncation: 20 gives 80, 1 gives
  // 4 and 2 gives 8.
  EXPECT_EQ(Entry(8), (std::array<int, 3>{20 * 255 / 63, 1 * 255 / 63, 2 * 255 / 63}));
  EXPECT_EQ(Entry(9), (std::array<int, 3>{36, 36, 36}));  // 9 * 255 / 63
  EXPECT_EQ(Entry(10), (std::array<int, 3>{20, 24, 28}));
  // Three colours fill entries 8 to 10. The unused rest is black here, unlike median cut, whose
  // unused entries come out as 125.
  for (int k = 11; k < 256; ++k) EXPECT_EQ(Entry(k), (std::array<int, 3>{0, 0, 0})) << k;
  EXPECT_EQ(Map(pic, false), (std::vector<int>{10, 10, 8, 8, 8, 8, 8, 9, 9, 9}));
}

// The runs are deliberately out of order, so a sort that disturbed equal counts, or one that
// followed picture order, would show up in the entries.
TEST_F(Pal, PopularityTiesFollowScanOrder) {
  // Equal counts: slice (a, b) order first, then the list order inside a
  // slice (key 30 arrives first, 10 becomes the head, 40 is appended).
  const Picture pic = Row({{P6(2, 5, 30), 2}, {P6(2, 5, 40), 2}, {P6(2, 5, 10), 2},
                           {P6(1, 60, 50), 2}, {P6(3, 0, 0), 2}});
  ASSERT_EQ(Build(pic, VYN_PAL_POPULARITY), VYN_FILE_ERROR_SUCCESS);
  std::int32_t p[3];
  const int expect[5][3] = {{1, 60, 50}, {2, 5, 10}, {2, 5, 30}, {2, 5, 40}, {3, 0, 0}};
  for (int k = 0; k < 5; ++k) {
    // Reading the six-bit entries lets the order be compared with the P6 inputs directly, without
    // the truncation of the 8-bit scale. The offset 8 skips the corners.
    vyn_pal_GetPal6(8 + k, p);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}),
              (std::vector<int>{expect[k][0], expect[k][1], expect[k][2]}))
        << k;
  }
}

TEST_F(Pal, PopularityBlackAppearsTwice) {
  // Black is both a corner and the most frequent colour, so it earns entry 8 on its count and
  // pushes the gray to entry 9, where 30 * 255 / 63 = 121.
  const Picture pic = Row({{Px{0, 0, 0}, 4}, {P6(30, 30, 30), 1}});
  ASSERT_EQ(Build(pic, VYN_PAL_POPULARITY), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(Entry(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(Entry(9), (std::array<int, 3>{121, 121, 121}));
  // Black is entry 8 as well, but the lowest index wins the mapping.
  EXPECT_EQ(Map(pic, false), (std::vector<int>{0, 0, 0, 0, 9}));
}

TEST_F(Pal, PopularityConsoleLines) {
  const Picture pic = Row({{P6(5, 6, 7), 1}, {P6(8, 8, 8), 1}});
  std::string out;
  ASSERT_EQ(Build(pic, VYN_PAL_POPULARITY, VYN_PAL_DITHER_NONE, 0, nullptr, 0, &out),
            VYN_FILE_ERROR_SUCCESS);
  // The text is compared byte for byte: progress lines rewrite themselves with \r or \b, so a
  // changed field width would leave stray characters on a real console.
  EXPECT_EQ(out,
            " Building Tree.\n"
            "     total colors =        2  lines = 0\r"
            "     total colors =        2  lines = 1\n"
            " Choosing palette by popularity.\n"
            " Remapping tree to palette.\n"
            "        colors to go =        0\b\b\b\b\b\b\b\b       0\b\b\b\b\b\b\b\b\n");
  // The eight corners and the two picture colours are all in the tree once it has been remapped.
  EXPECT_EQ(vyn_pal_TreeColors(), 10);
  std::string map_out;
  Map(pic, false, &map_out);
  // The 19 backspaces cover the line number (4), "  colors" (8) and the count (7), which puts the
  // cursor back just after "line ". The count stays at 10 because both pixel colours are already
  // in the tree, so mapping adds nothing.
  EXPECT_EQ(map_out, "        line    0  colors     10" + std::string(19, '\b'));
}

// ---- median cut ----------------------------------------------------------------

TEST_F(Pal, MedianCutOneColour) {
  // A box with one colour has its mean at its upper bound, so a split hands the colour to the new
  // box and leaves the old one empty. Repeated up to the last box, this carries the colour to
  // entry 255.
  const Picture pic = Row({{P6(20, 30, 40), 9}});
  std::string out;
  ASSERT_EQ(Build(pic, VYN_PAL_MEDIAN_CUT, VYN_PAL_DITHER_NONE, 0, nullptr, 0, &out),
            VYN_FILE_ERROR_SUCCESS);
  // An empty box has the bounds 63 and 0. Half their sum, truncated, is 31, and 31 * 255 / 63 =
  // 125.
  for (int k = 8; k < 255; ++k) EXPECT_EQ(Entry(k), (std::array<int, 3>{125, 125, 125})) << k;
  EXPECT_EQ(Entry(255), (std::array<int, 3>{80, 121, 161}));
  EXPECT_EQ(Entry(3), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(Map(pic, false), std::vector<int>(9, 255));
  std::string counting = " Choosing palette using median cut with boxes.\n"
                         "        Counting by pixel, limit = 65535.\n"
                         "        palette entry ";
  // The number shown is the count of entries so far. The first split creates box 9, which makes
  // ten entries, and the last creates box 255, which makes 256.
  for (int n = 10; n <= 256; ++n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%3d\b\b\b", n);
    counting += buf;
  }
  counting += "\n";
  // A search is used because the tree-building lines come before this part and the remapping lines
  // may follow it.
  EXPECT_NE(out.find(counting), std::string::npos) << out;
}

TEST_F(Pal, MedianCutOnlyCorners) {
  // Corner colours stay out of the boxes, so nothing is left to cut and entries 8 and up are all
  // empty boxes. Popularity differs: there black is listed a second time.
  const Picture pic = Row({{Px{0, 0, 0}, 3}, {Px{255, 255, 255}, 2}, {Px{0, 0, 255}, 1}});
  ASSERT_EQ(Build(pic, VYN_PAL_MEDIAN_CUT), VYN_FILE_ERROR_SUCCESS);
  for (int k = 8; k < 256; ++k) EXPECT_EQ(Entry(k), (std::array<int, 3>{125, 125, 125})) << k;
  EXPECT_EQ(Map(pic, false), (std::vector<int>{0, 0, 0, 7, 7, 3}));
}

// The cases fix the choice of axis: equal extents go to the lowest byte, otherwise the widest one
// wins. Both halves are shrunk again after the cut. For 10 and 15 the mean is 25 / 2 = 12, so the
// halves end at 10..10 and 15..15 rather than 10..12 and 13..15.
TEST_F(Pal, BoxSplitAxisAndBounds) {
  struct Case {
    const char *what;
    std::vector<std::array<int, 4>> colours;  // a, b, c, count
    // expected bounds of box n (copy) and box k after the split: lo0 hi0 lo1 hi1 lo2 hi2
    std::array<int, 6> n_bounds, k_bounds;
  };
  // An extent of 2 is special: the new box takes the low slice and the old box the high one, so
  // slice 11 with its 50 pixels ends up in neither. In the last case the mean is (0 + 4 + 18) / 4
  // = 5, so 0 and 4 stay and 9 moves.
  const Case cases[] = {
      {"extents 5,5,5 split byte 0 at the mean",
       {{{10, 10, 10, 1}}, {{15, 15, 15, 1}}},
       {15, 15, 15, 15, 15, 15}, {10, 10, 10, 10, 10, 10}},
      {"extents 3,5,5 split byte 1",
       {{{10, 10, 10, 1}}, {{13, 15, 15, 1}}},
       {13, 13, 15, 15, 15, 15}, {10, 10, 10, 10, 10, 10}},
      {"extents 3,4,5 split byte 2",
       {{{10, 10, 10, 1}}, {{13, 14, 15, 1}}},
       {13, 13, 14, 14, 15, 15}, {10, 10, 10, 10, 10, 10}},
      {"extent 2 loses the middle slice",
       {{{10, 0, 0, 1}}, {{11, 0, 0, 50}}, {{12, 0, 0, 1}}},
       {10, 10, 0, 0, 0, 0}, {12, 12, 0, 0, 0, 0}},
      {"cut at the truncated mean",
       {{{0, 0, 0, 1}}, {{4, 0, 0, 1}}, {{9, 0, 0, 2}}},
       {9, 9, 0, 0, 0, 0}, {0, 4, 0, 0, 0, 0}},
  };
  for (const Case &tc : cases) {
    // The tree and the boxes are module-wide state, so colours left from the previous case would
    // otherwise be counted in this one.
    vyn_pal_Reset();
    for (const auto &c : tc.colours) vyn_pal_TreeAdd(c[0], c[1], c[2], c[3]);
    vyn_pal_Box *k = vyn_pal_GetBox(8);
    *k = vyn_pal_Box{0, 63, 0, 63, 0, 63, 0, 0, 0, 0};
    // The split works from the bounds and means in the box. The box was just set to the full 0..63
    // range with zero means, so it must be shrunk to its colours first.
    vyn_pal_BoxShrink(8);
    vyn_pal_BoxSplit(8, 9);
    const vyn_pal_Box *n = vyn_pal_GetBox(9);
    EXPECT_EQ((std::array<int, 6>{n->lo0, n->hi0, n->lo1, n->hi1, n->lo2, n->hi2}), tc.n_bounds)
        << tc.what;
    EXPECT_EQ((std::array<int, 6>{k->lo0, k->hi0, k->lo1, k->hi1, k->lo2, k->hi2}), tc.k_bounds)
        << tc.what;
  }
}

TEST_F(Pal, BoxSplitMeanAtHiMovesTheCutDown) {
  // A box spanning 20..30 whose mean is 30 splits into 20..29 and 30..30.
  vyn_pal_TreeAdd(20, 5, 5, 1);
  // The true mean of the three colours is 79 / 3 = 26. The box is therefore filled in by hand with
  // mean 30 and not shrunk first, since shrinking would overwrite that mean.
  vyn_pal_TreeAdd(29, 5, 5, 1);
  vyn_pal_TreeAdd(30, 5, 5, 1);
  vyn_pal_Box *k = vyn_pal_GetBox(12);
  *k = vyn_pal_Box{20, 30, 5, 5, 5, 5, 30, 5, 5, 3};
  // Cutting after the mean would give the new box 31..30, which holds nothing. Moving the cut to
  // 29 gives it the colour at 30, hence the weights 2 and 1.
  vyn_pal_BoxSplit(12, 13);
  const vyn_pal_Box *n = vyn_pal_GetBox(13);
  EXPECT_EQ((std::array<int, 2>{k->lo0, k->hi0}), (std::array<int, 2>{20, 29}));
  EXPECT_EQ((std::array<int, 2>{n->lo0, n->hi0}), (std::array<int, 2>{30, 30}));
  EXPECT_EQ(n->weight, 1);
  EXPECT_EQ(k->weight, 2);
}

// Means are weighted by count and truncated: 1 three times and 4 once give 7 / 4 = 1. A box with a
// single colour weighs 1 however many pixels it has, here 500. An empty box gets inverted bounds
// 63..0 with zero means and weight.
TEST_F(Pal, BoxShrinkMeansAndWeights) {
  const struct {
    std::vector<std::array<int, 4>> colours;
    int limit;
    std::array<int, 10> box;  // lo0 hi0 lo1 hi1 lo2 hi2 mean0 mean1 mean2 weight
  } cases[] = {
      {{{{1, 2, 3, 3}}, {{4, 8, 3, 1}}}, 65535, {1, 4, 2, 8, 3, 3, 1, 3, 3, 4}},
      {{{{7, 7, 7, 500}}}, 65535, {7, 7, 7, 7, 7, 7, 7, 7, 7, 1}},
      {{{{0, 0, 1, 30}}, {{0, 0, 2, 30}}}, 40, {0, 0, 0, 0, 1, 2, 0, 0, 1, 40}},
      {{}, 65535, {63, 0, 63, 0, 63, 0, 0, 0, 0, 0}},
      {{{{5, 5, 5, 0}}}, 65535, {63, 0, 63, 0, 63, 0, 0, 0, 0, 0}},  // count 0 does not count
  };
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    // The limit caps the weight but not the divisor of the mean: two colours of 30 pixels weigh 40
    // instead of 60, while the mean of byte 2 is still 90 / 60 = 1.
    vyn_pal_SetCountLimit(tc.limit);
    for (const auto &c : tc.colours) vyn_pal_TreeAdd(c[0], c[1], c[2], c[3]);
    // The means and the weight start at 9 so that a field the shrink failed to write would be
    // noticed, above all in the empty cases, where zeros are expected.
    vyn_pal_Box *b = vyn_pal_GetBox(20);
    *b = vyn_pal_Box{0, 63, 0, 63, 0, 63, 9, 9, 9, 9};
    vyn_pal_BoxShrink(20);
    EXPECT_EQ((std::array<int, 10>{b->lo0, b->hi0, b->lo1, b->hi1, b->lo2, b->hi2, b->mean0,
                                   b->mean1, b->mean2, b->weight}),
              tc.box);
  }
}

TEST_F(Pal, MedianCutWithLimitOneSplitsInIndexOrder) {
  // With limit 1 every box weighs 1: box 8 is split first, then 8 again
  // (lowest index among equals), and so on.
  const Picture pic = Row({{P6(10, 10, 10), 5}, {P6(50, 10, 10), 1}, {P6(50, 50, 10), 1}});
  std::string out;
  ASSERT_EQ(Build(pic, VYN_PAL_MEDIAN_CUT_LIMIT, VYN_PAL_DITHER_NONE, 0, nullptr, 1, &out),
            VYN_FILE_ERROR_SUCCESS);
  EXPECT_NE(out.find("        Counting by pixel, limit = 1.\n"), std::string::npos);
  // n = 9: box 8 (a 10..50, mean 36) keeps (10, 10, 10), box 9 gets the two
  // colours at a = 50.  n = 10 splits box 8, n = 11 box 9, n = 12 box 9 again:
  // from then on the three single colours sit in boxes n - 3, n - 2, n - 1
  // and the lowest of them moves on to box n, leaving an empty box behind.
  const int expect[3][3] = {{10, 10, 10}, {50, 50, 10}, {50, 10, 10}};  // boxes 253, 254, 255
  // After n = 12 the colours sit in boxes 10, 11 and 12. The remaining 243 splits are 81 full
  // rounds of three, so the same order returns in boxes 253, 254 and 255.
  for (int k = 0; k < 3; ++k) {
    std::int32_t p[3];
    vyn_pal_GetPal6(253 + k, p);
    EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}),
              (std::vector<int>{expect[k][0], expect[k][1], expect[k][2]}));
  }
  // Box 100 was passed through on the way up and is empty by the end, so it shows the 125 of an
  // empty box.
  EXPECT_EQ(Entry(100), (std::array<int, 3>{125, 125, 125}));
  EXPECT_EQ(Map(pic, false), (std::vector<int>{253, 253, 253, 253, 253, 255, 254}));
}

// ---- fixed palettes ----------------------------------------------------------

TEST_F(Pal, FixedPalettes) {
  // One black pixel is enough, because the fixed tables do not depend on the picture.
  const Picture pic = Row({{Px{0, 0, 0}, 1}});
  // The 8 x 8 x 4 index is 32 * a + 4 * b + c, so 32 is one step of byte 0 (255 / 7 = 36) and 1 is
  // one step of byte 2 (255 / 3 = 85). The 6 x 7 x 6 index is 42 * a + 6 * b + c, which ends at
  // 210 + 36 + 5 = 251 and leaves 252 to 255 black.
  const struct {
    vyn_pal_Method method;
    int entry;
    std::array<int, 3> value;
  } cases[] = {
      {VYN_PAL_FIXED_GRAY, 200, {200, 200, 200}}, {VYN_PAL_FIXED_GRAY, 255, {255, 255, 255}},
      {VYN_PAL_FIXED_884, 255, {255, 255, 255}},  {VYN_PAL_FIXED_884, 32, {36, 0, 0}},
      {VYN_PAL_FIXED_884, 1, {0, 0, 85}},         {VYN_PAL_FIXED_884, 224, {255, 0, 0}},
      {VYN_PAL_FIXED_884, 28, {0, 255, 0}},       {VYN_PAL_FIXED_676, 42, {48, 0, 0}},
      {VYN_PAL_FIXED_676, 6, {0, 40, 0}},         {VYN_PAL_FIXED_676, 251, {255, 255, 255}},
      {VYN_PAL_FIXED_676, 252, {0, 0, 0}},        {VYN_PAL_FIXED_676, 255, {0, 0, 0}},
      {VYN_PAL_FIXED_676, 1, {0, 0, 48}},
  };
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    std::string out;
    ASSERT_EQ(Build(pic, tc.method, VYN_PAL_DITHER_NONE, 0, nullptr, 0, &out),
              VYN_FILE_ERROR_SUCCESS);
    EXPECT_EQ(Entry(tc.entry), tc.value) << int(tc.method) << " entry " << tc.entry;
    const char *line = tc.method == VYN_PAL_FIXED_884   ? " Using Fixed palette 8 x 8 x 4.\n"
                       : tc.method == VYN_PAL_FIXED_676 ? " Using Fixed palette 6 x 7 x 6.\n"
                                                        : "";
    // Equality also shows that no tree is built: there is no " Building Tree." line, and the gray
    // table prints nothing at all.
    EXPECT_EQ(out, line);
  }
}

TEST_F(Pal, FixedIndexFormulas) {
  // Gray weighs the six-bit values and divides by 64: full byte 0 gives 77 * 63 / 64 = 75 and full
  // byte 2 gives 28. White reaches 252, not 255, so the top three gray entries are never chosen.
  const struct {
    vyn_pal_Method method;
    Px px;
    int index;
  } cases[] = {
      {VYN_PAL_FIXED_GRAY, {255, 255, 255}, 252}, {VYN_PAL_FIXED_GRAY, {0, 0, 255}, 28},
      {VYN_PAL_FIXED_GRAY, {255, 0, 0}, 75},      {VYN_PAL_FIXED_884, {255, 0, 0}, 224},
      {VYN_PAL_FIXED_884, {0, 255, 0}, 28},       {VYN_PAL_FIXED_884, {0, 0, 255}, 3},
      {VYN_PAL_FIXED_676, {255, 255, 255}, 251},  {VYN_PAL_FIXED_676, {0, 0, 255}, 5},
      {VYN_PAL_FIXED_676, {255, 0, 0}, 210},
  };
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    const Picture pic = Row({{tc.px, 1}});
    ASSERT_EQ(Build(pic, tc.method), VYN_FILE_ERROR_SUCCESS);
    EXPECT_EQ(Map(pic, false), std::vector<int>{tc.index}) << int(tc.method);
  }
}

// ---- build failures ------------------------------------------------------------

TEST_F(Pal, BuildFailures) {
  std::vector<vyn_pal_PaletteValue> pal(256);
  EXPECT_EQ(vyn_pal_BuildPalette(nullptr, 0, VYN_PAL_DITHER_NONE, VYN_PAL_POPULARITY, pal.data()),
            VYN_FILE_ERROR_INVALID_REQUEST);
  const Picture pic = Row({{Px{1, 2, 3}, 2}});
  // An unknown method is refused, whereas the unknown dither type below only causes a message and
  // the build goes on.
  EXPECT_EQ(Build(pic, static_cast<vyn_pal_Method>(7)), VYN_FILE_ERROR_INVALID_REQUEST);
  std::string out;
  EXPECT_EQ(Build(pic, VYN_PAL_FIXED_884, static_cast<vyn_pal_Dither>(3), 0, nullptr, 0, &out),
            VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(out, " Invalid dithering type 3\n Using Fixed palette 8 x 8 x 4.\n");
}

TEST_F(Pal, EmptyPictureIsAnAllocationFailure) {
  // Either dimension being zero is enough. The expected text has no " Building Tree." line, so the
  // build stops before any counting starts.
  for (const auto &[w, h] : {std::pair{0, 3}, std::pair{3, 0}}) {
    vyn_pal_Reset();
    Picture pic;
    pic.width = w;
    pic.height = h;
    std::string out;
    EXPECT_EQ(Build(pic, VYN_PAL_POPULARITY, VYN_PAL_DITHER_NONE, 0, nullptr, 0, &out),
              VYN_FILE_ERROR_MEMORY);
    EXPECT_EQ(out, " Error allocating memory to build palette.\n");
  }
}

TEST_F(Pal, TruncatedPictureFailsWhileCounting) {
  const Picture pic = RandomPicture(5, 4, 3);
  vyntest::WriteImg(dir_.file("in.img"), pic);
  std::vector<std::uint8_t> bytes = vyntest::ReadBytes(dir_.file("in.img"));
  // Only the tail is dropped, so the file still opens and the error comes up while pixels are
  // read. A failed open would pass a null image and give INVALID_REQUEST instead.
  bytes.resize(bytes.size() - 6);
  vyntest::WriteBytes(dir_.file("cut.img"), bytes);
  CaptureStdout();
  img_ = vyn_IMG_FileOpen(dir_.file("cut.img").c_str(), "rb");
  std::vector<vyn_pal_PaletteValue> pal(256);
  const vyn_file_Error err =
      vyn_pal_BuildPalette(img_, 0, VYN_PAL_DITHER_NONE, VYN_PAL_MEDIAN_CUT, pal.data());
  const std::string out = GetCapturedStdout();
  EXPECT_EQ(err, VYN_FILE_ERROR_READ);
  // Progress lines are already in the output when the read fails, so the message is searched for
  // instead of compared with the whole text.
  EXPECT_NE(out.find(" Error reading file while building palette.\n"), std::string::npos);
}

// ---- palette files ---------------------------------------------------------------

TEST_F(Pal, PaletteFileRoundTripAndLayout) {
  std::vector<vyn_pal_PaletteValue> pal(256);
  for (int i = 0; i < 256; ++i) pal[i] = {i, (i * 7) % 256, 255 - i};
  pal[1] = {0, 36, 255};
  pal[2] = {-5, 99, 7};
  // The mixed-case name and upper-case extension would reveal any change made to the name, because
  // the file is read back under exactly this one.
  const std::string name = dir_.file("Pal.TXT");  // used as given: no extension added
  ASSERT_EQ(vyn_pal_WritePalette(name.c_str(), pal.data(), 256), VYN_FILE_ERROR_SUCCESS);
  const std::vector<std::uint8_t> bytes = vyntest::ReadBytes(name);
  const std::string text(bytes.begin(), bytes.end());
  EXPECT_EQ(text.substr(0, 36), "  0   0 255\n  0  36 255\n -5  99   7\n");
  // A line takes 12 bytes: three fields of width 3, two spaces and a newline. The value -5 still
  // fits its field.
  EXPECT_EQ(text.size(), 256u * 12);
  std::vector<vyn_pal_PaletteValue> back(256, vyn_pal_PaletteValue{0, 0, 0});
  ASSERT_EQ(vyn_pal_ReadPalette(name.c_str(), back.data(), 256), VYN_FILE_ERROR_SUCCESS);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(back[i].c0, pal[i].c0) << i;
    EXPECT_EQ(back[i].c1, pal[i].c1) << i;
    EXPECT_EQ(back[i].c2, pal[i].c2) << i;
  }
  // A four-digit value is written whole; it does not read back (fields of three).
  const vyn_pal_PaletteValue wide = {1000, 2, 3};
  // Writing replaces the old contents, so the 256 earlier lines are gone and a single 13-byte line
  // remains.
  ASSERT_EQ(vyn_pal_WritePalette(name.c_str(), &wide, 1), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyntest::ReadBytes(name), (std::vector<std::uint8_t>{'1', '0', '0', '0', ' ', ' ', ' ',
                                                                 '2', ' ', ' ', ' ', '3', '\n'}));
}

// A field takes at most three characters, sign included, and what is left over starts the next
// field: 1000 reads as 100 and then 0, and "+100" as 10 and then 0. Line ends are plain white
// space, so entries may straddle lines. Text after \x1a is not read.
TEST_F(Pal, PaletteFileReadingRule) {
  const struct {
    // The literal with \x1a is in two pieces because a hex escape swallows all hex digits after
    // it, and the following 4 would become part of it.
    const char *text;
    // A character that fits no number blocks the reading for good, as the x does in "1 x 3". A
    // lone sign is consumed, however, so "+-5 7 8" spoils the first entry and the second reads -5,
    // 7, 8.
    std::vector<std::array<int, 3>> expect;  // the first entries; the rest stay 0
  } cases[] = {
      {"300 -5 1000\n", {{300, -5, 100}, {0, 0, 0}}},
      {"300 -5 1000\n 1 2 3\n", {{300, -5, 100}, {0, 1, 2}, {3, 0, 0}}},
      {"1 2 3\r\n4 5 6\r\n", {{1, 2, 3}, {4, 5, 6}}},
      {"1 2 3\n\x1a" "4 5 6\n", {{1, 2, 3}, {0, 0, 0}}},
      {"1\t2\n\n3 4 5 6", {{1, 2, 3}, {4, 5, 6}}},
      {"123456789", {{123, 456, 789}}},
      {"1 x 3\n4 5 6\n", {{1, 0, 0}, {0, 0, 0}}},
      {"+-5 7 8", {{0, 0, 0}, {-5, 7, 8}}},
      {"+5 -12 +100", {{5, -12, 10}, {0, 0, 0}}},
      {"", {{0, 0, 0}}},
  };
  for (const auto &tc : cases) {
    const std::string name = dir_.file("p.txt");
    std::FILE *fp = std::fopen(name.c_str(), "wb");
    std::fputs(tc.text, fp);
    std::fclose(fp);
    std::vector<vyn_pal_PaletteValue> pal(256, vyn_pal_PaletteValue{0, 0, 0});
    // Malformed, short and even empty text still counts as success, so a caller cannot tell from
    // the result how many entries were filled.
    ASSERT_EQ(vyn_pal_ReadPalette(name.c_str(), pal.data(), 256), VYN_FILE_ERROR_SUCCESS);
    for (std::size_t i = 0; i < tc.expect.size(); ++i)
      EXPECT_EQ((std::array<int, 3>{pal[i].c0, pal[i].c1, pal[i].c2}), tc.expect[i])
          << "text \"" << tc.text << "\" entry " << i;
    for (std::size_t i = tc.expect.size(); i < 256; ++i)
      EXPECT_EQ((std::array<int, 3>{pal[i].c0, pal[i].c1, pal[i].c2}), (std::array<int, 3>{0, 0, 0}));
  }
}

TEST_F(Pal, PaletteParserAgreesWithScanf) {
  // The string with the embedded NUL needs its explicit length of 7, otherwise it would end after
  // "9 9".
  const std::string texts[] = {"+-5 7 8", "+ 5", "--5 6", "12a34", "1234567 8", "\t\v\f1\r2 3",
                               "-", "+", "0x12 5", "-0 -00 -000", std::string("9 9\0" "9 9", 7),
                               "  7\n-8\n+9\n", "a", "-+1 2 3 4", "999-99+9"};
  for (const std::string &t : texts) {
    // Starting from -1 tells a field that was never stored from one that was read as 0. Both sides
    // must leave the same fields untouched.
    std::vector<vyn_pal_PaletteValue> ours(8, vyn_pal_PaletteValue{-1, -1, -1});
    std::vector<vyn_pal_PaletteValue> libc = ours;
    vyn_pal_ParsePalette(t.data(), t.size(), ours.data(), 8);
    // fmemopen takes a writable buffer and the text is const, so it works on a copy.
    std::string copy = t;
    std::FILE *fp = fmemopen(copy.data(), copy.size(), "r");
    ASSERT_NE(fp, nullptr);
    // The calls go on after a failed conversion, each from where the last one stopped, just as the
    // parser must. This is how "+-5 7 8" fills the second entry after failing on the first.
    for (auto &e : libc) {
      const int got = std::fscanf(fp, "%3d %3d %3d", &e.c0, &e.c1, &e.c2);
      (void)got;
    }
    std::fclose(fp);
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(ours[i].c0, libc[i].c0) << "\"" << t << "\" entry " << i;
      EXPECT_EQ(ours[i].c1, libc[i].c1) << "\"" << t << "\" entry " << i;
      EXPECT_EQ(ours[i].c2, libc[i].c2) << "\"" << t << "\" entry " << i;
    }
  }
}

TEST_F(Pal, PaletteFileFailures) {
  std::vector<vyn_pal_PaletteValue> pal(256);
  EXPECT_EQ(vyn_pal_WritePalette(nullptr, pal.data(), 256), VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_pal_WritePalette("x", nullptr, 256), VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_pal_WritePalette("x", pal.data(), 0), VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_pal_ReadPalette(nullptr, pal.data(), 256), VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_pal_ReadPalette("x", pal.data(), 0), VYN_FILE_ERROR_INVALID_REQUEST);
  // Missing parent directories are not created, so writing fails at the open just as reading does.
  const std::string missing = dir_.file("no/such/dir/p.txt");
  EXPECT_EQ(vyn_pal_WritePalette(missing.c_str(), pal.data(), 256), VYN_FILE_ERROR_OPEN);
  EXPECT_EQ(vyn_pal_ReadPalette(missing.c_str(), pal.data(), 256), VYN_FILE_ERROR_OPEN);
  ASSERT_EQ(mkdir(dir_.file("adir").c_str(), 0755), 0);
  // On Linux a directory can be opened for reading and fails only at the first read, hence READ
  // and not OPEN.
  EXPECT_EQ(vyn_pal_ReadPalette(dir_.file("adir").c_str(), pal.data(), 256), VYN_FILE_ERROR_READ);
  // Writes to /dev/full fail for lack of space, which is a simple way to get a write error. The
  // check skips this part on systems without the device.
  if (vyntest::FileExists("/dev/full")) {
    EXPECT_EQ(vyn_pal_WritePalette("/dev/full", pal.data(), 256), VYN_FILE_ERROR_WRITE);
    EXPECT_TRUE(vyntest::FileExists("/dev/full"));  // only a regular file left behind is removed
  }
}

TEST_F(Pal, PaletteFromFile) {
  const std::string name = dir_.file("p.txt");
  std::FILE *fp = std::fopen(name.c_str(), "w");
  // The second line leaves the 0..255 range on purpose: values from a file are kept as they are,
  // and the six-bit form is a quarter of them, 300 / 4 = 75 and -8 / 4 = -2.
  std::fputs(" 10  20  30\n300 255 -8\n", fp);
  std::fclose(fp);
  const Picture pic = Row({{Px{12, 22, 31}, 2}, {Px{255, 255, 0}, 1}});
  std::string out;
  ASSERT_EQ(Build(pic, VYN_PAL_FROM_FILE, VYN_PAL_DITHER_NONE, 0, name.c_str(), 0, &out),
            VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Entry(0), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(Entry(1), (std::array<int, 3>{300, 255, -8}));
  std::int32_t p[3];
  vyn_pal_GetPal6(1, p);
  EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{75, 63, -2}));
  // A palette from a file needs no colour counting, so the tree is still empty after the build.
  EXPECT_EQ(vyn_pal_TreeColors(), 0);
  // (3, 5, 7) is nearest to entry 0 (2, 5, 7); (63, 63, 0) to entry 1 (75, 63, -2).
  EXPECT_EQ(Map(pic, false), (std::vector<int>{0, 0, 1}));
  // Mapping adds a colour to the tree when it first meets it. The three pixels hold two colours,
  // and the repeated one is found again.
  EXPECT_EQ(vyn_pal_TreeColors(), 2);  // each colour cached once
}

TEST_F(Pal, PaletteFromMissingFile) {
  const Picture pic = Row({{Px{1, 2, 3}, 1}});
  // The reader reports on stderr, while the build's own messages go to stdout, so this stream
  // needs a capture of its own.
  CaptureStderr();
  const vyn_file_Error err =
      Build(pic, VYN_PAL_FROM_FILE, VYN_PAL_DITHER_NONE, 0, dir_.file("none.txt").c_str());
  // The build passes on the reader's error code unchanged.
  EXPECT_EQ(err, VYN_FILE_ERROR_OPEN);
  EXPECT_EQ(GetCapturedStderr(), " VYN_FILE:  vyn_pal_ReadPalette - Error opening file\n");
}

