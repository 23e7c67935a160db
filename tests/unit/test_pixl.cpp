// The point-operation module: the equalisation table's float32 steps, the
// gamma curve, the combinations, the threshold rules and the stretch, each
// as line kernels and through the file routines (console lines, histogram
// files, short inputs, refused parameters).  The threshold's working file
// is tested in test_pixl_cut.cpp.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "pixl_run.h"
#include "testsupport.h"
#include "vyn_img.h"
#include "vyn_pixl.h"

using vyntest::Picture;
using vyntest::Px;
using vyntest::TempDir;

namespace {

// Builds a single row with one gray pixel per entry, in the order given, so results can be
// compared pixel by pixel. Entries must be 0 to 255, since the cast below keeps only the low eight
// bits.
Picture gray_picture(const std::vector<int> &levels) {
  Picture p;
  p.width = static_cast<int>(levels.size());
  p.height = 1;
  for (int v : levels) {
    const auto b = static_cast<std::uint8_t>(v);
    p.pixels.push_back(Px{b, b, b});
  }
  return p;
}

// Feeds sparse (level, count) pairs to the table builder. Pairs that name the same level add up,
// and a level outside 0 to 255 would write past the array. Width and height are passed on as
// given; nothing here compares their product with the sum of the counts.
std::vector<std::int32_t> table_of(const std::vector<std::pair<int, int>> &counts,
                                   std::uint32_t width, std::uint32_t height) {
  std::uint64_t hist[256] = {};
  for (const auto &[level, n] : counts) hist[level] += static_cast<std::uint64_t>(n);
  std::int32_t table[256];
  vyn_pixl_EqualizeTable(hist, width, height, table);
  return std::vector<std::int32_t>(table, table + 256);
}

// The histogram file text as its layout reads: header, then one line a level.
std::string histogram_file(const std::vector<long long> &values) {
  std::string s = " Gray   Count\n------ -------\n";
  char line[64];
  // The vector must hold 256 entries, because operator[] does not check the index. The text is
  // formatted here on its own, not through vyn_pixl_HistogramText, so the expected and the tested
  // text do not share code.
  for (int i = 0; i < 256; ++i) {
    std::snprintf(line, sizeof line, "  %3d  %lld\n", i, values[static_cast<std::size_t>(i)]);
    s += line;
  }
  return s;
}

std::string read_text(const std::string &path) {
  const auto bytes = vyntest::ReadBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace

// ---- equalisation ------------------------------------------------------------

TEST(PixlEqualize, GrayLevelIsTheTruncatedMean) {
  const struct {
    Px p;
    int level;
  } cases[] = {{{10, 20, 30}, 20}, {{1, 1, 2}, 1}, {{0, 0, 255}, 85}, {{255, 255, 254}, 254}};
  for (const auto &c : cases) {
    const vyn_IMG_PixelValue px{{c.p.b0, c.p.b1, c.p.b2}};
    // hist starts uninitialised, so the step from sums to levels must set the entry checked below,
    // not add to it.
    std::uint64_t sums[VYN_PIXL_SUMS] = {}, hist[256];
    vyn_pixl_CountSums(&px, 1, sums);
    // (1, 1, 2) has the sum 4 and lands on level 1, because 4 / 3 is truncated. (255, 255, 254)
    // has the sum 764 and lands on 254, so only three full bytes reach level 255.
    vyn_pixl_SumsToLevels(sums, hist);
    EXPECT_EQ(hist[c.level], 1u) << c.level;
  }
}

// An entry is 16 plus the scale times the number of pixels at or below its level, rounded, where
// the scale is 238 over the pixels in 16..254. The first two rows are exact halves on paper: 16 +
// 195 * 238 / 204 = 243.5 and 16 + 77 * 238 / 196 = 109.5. The tiny error of the float32 scale
// therefore decides the result, down to 243 in one and up to 110 in the other.
TEST(PixlEqualize, TableFixtures) {
  const struct {
    std::vector<std::pair<int, int>> counts;
    int level, entry;
  } cases[] = {
      // The float32 steps: in double throughout these would land elsewhere.
      {{{50, 195}, {200, 9}}, 50, 243},
      {{{50, 77}, {200, 119}}, 50, 110},
      // Two pixels: the scale is 119.
      {{{50, 1}, {200, 1}}, 16, 16},
      {{{50, 1}, {200, 1}}, 49, 16},
      {{{50, 1}, {200, 1}}, 50, 135},
      {{{50, 1}, {200, 1}}, 199, 135},
      {{{50, 1}, {200, 1}}, 200, 254},
      {{{50, 1}, {200, 1}}, 254, 254},
      // 476 pixels: the scale is 0.5, and 16.5 rounds half up.
      {{{16, 1}, {100, 475}}, 16, 17},
      // The excluded levels keep their index and take no part.
      {{{50, 1}, {200, 1}, {3, 1000}, {255, 1000}}, 3, 3},
      {{{50, 1}, {200, 1}, {3, 1000}, {255, 1000}}, 255, 255},
      {{{50, 1}, {200, 1}, {3, 1000}, {255, 1000}}, 50, 135},
  };
  for (const auto &c : cases) {
    std::uint32_t n = 0;
    // The picture size counts the excluded pixels too. With 1000 pixels at level 3 and 1000 at
    // 255, n is 2002, yet level 50 must still give 16 + 119 = 135, so the scale cannot come from
    // width times height.
    for (const auto &kv : c.counts) n += static_cast<std::uint32_t>(kv.second);
    EXPECT_EQ(table_of(c.counts, n, 1)[c.level], c.entry) << "level " << c.level;
  }
}

// All 12 pixels share level 100, so the running count jumps from 0 to 12 there. Levels 16 to 99
// stay at the bottom value 16, and from 100 on the entry is 16 + 12 * 238 / 12 = 254. The levels
// outside the span map to themselves.
TEST(PixlEqualize, OneLevelSplitsTheSpan) {
  const auto t = table_of({{100, 12}}, 4, 3);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(t[k], k);
  for (int k = 16; k < 100; ++k) EXPECT_EQ(t[k], 16) << k;
  for (int k = 100; k < 255; ++k) EXPECT_EQ(t[k], 254) << k;
  EXPECT_EQ(t[255], 255);
}

// With no pixel in 16..254 the divisor of the scale would be zero, so the table must fall back to
// the identity. The second list is an empty histogram, which has to take the same way out although
// the picture size passed is 10.
TEST(PixlEqualize, OnlyExcludedLevelsGiveTheIdentity) {
  for (const auto &counts : {std::vector<std::pair<int, int>>{{0, 5}, {15, 2}, {255, 3}},
                             std::vector<std::pair<int, int>>{}}) {
    const auto t = table_of(counts, 10, 1);
    for (int k = 0; k < 256; ++k) EXPECT_EQ(t[k], k);
  }
}

// The histogram files are named without a directory, so the test works from inside the temporary
// one. It follows one picture through the whole routine: count, build the table, remap, and save a
// file for each stage.
TEST(PixlEqualize, FileRoutineWithSavedHistograms) {
  TempDir dir;
  InDir here(dir.path());
  // Colour is dropped: (0, 0, 255) has gray level 85.
  Picture in = gray_picture({50, 200, 3});
  // The added pixel makes the row longer than gray_picture recorded, so the width has to be raised
  // to 4 to match.
  in.pixels.push_back(Px{0, 0, 255});
  in.width = 4;
  const PixlRun run = pixl_run(dir, in, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_HistogramEqual(i, o, TRUE);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  // Three pixels in 16..254: scale 238 / 3.
  std::vector<long long> eq(256);
  // The expected table comes from the table builder, which the fixtures above pin down. The two
  // assertions after it tie it to plain numbers: 16 + 238 / 3 = 95.33 gives 95 for level 50, and
  // 16 + 2 * 238 / 3 = 174.67 gives 175 for level 85.
  for (int k = 0; k < 256; ++k) eq[k] = table_of({{50, 1}, {200, 1}, {3, 1}, {85, 1}}, 4, 1)[k];
  ASSERT_EQ(eq[50], 95);
  ASSERT_EQ(eq[85], 175);
  EXPECT_EQ(run.pic.pixels, (std::vector<Px>{{95, 95, 95}, {254, 254, 254}, {3, 3, 3},
                                             {175, 175, 175}}));
  // Each histogram has one pixel at four levels. Level 3 stays in place because it is below 16,
  // while 50, 85 and 200 move to 95, 175 and 254. The middle file, hist_eq.txt, holds table
  // entries in the count column.
  std::vector<long long> old_hist(256), new_hist(256);
  old_hist[50] = old_hist[200] = old_hist[3] = old_hist[85] = 1;
  new_hist[95] = new_hist[254] = new_hist[3] = new_hist[175] = 1;
  EXPECT_EQ(read_text(dir.file("hist_old.txt")), histogram_file(old_hist));
  EXPECT_EQ(read_text(dir.file("hist_eq.txt")), histogram_file(eq));
  EXPECT_EQ(read_text(dir.file("hist_new.txt")), histogram_file(new_hist));
  EXPECT_EQ(run.out,
            " 0 Histogram Lines Completed ...\r 1 Histogram Lines Completed ...\n"
            " Saving histogram to hist_old.txt ...\n"
            " Re-mapping through histogram ...\n"
            " Saving eqtable to hist_eq.txt ...\n"
            " 0 Equalization Lines Completed ...\r 1 Equalization Lines Completed ...\n"
            " Saving equalized histogram to hist_new.txt ...\n");
}

// The bytes 99, 100 and 101 average to 100, and as the only level present it maps to 254. With
// saving off, neither the files nor their "Saving" console lines may appear.
TEST(PixlEqualize, UniformPictureWithoutSaving) {
  TempDir dir;
  InDir here(dir.path());
  const Picture in = vyntest::MakePicture(3, 120, [](int, int) { return Px{99, 100, 101}; });
  const PixlRun run = pixl_run(dir, in, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_HistogramEqual(i, o, FALSE);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  for (const Px &p : run.pic.pixels) EXPECT_EQ(p, (Px{254, 254, 254}));
  EXPECT_FALSE(vyntest::FileExists(dir.file("hist_old.txt")));
  EXPECT_FALSE(vyntest::FileExists(dir.file("hist_eq.txt")));
  EXPECT_FALSE(vyntest::FileExists(dir.file("hist_new.txt")));
  // Both passes over the 120 rows report every 50 rows and then the total, ended by a newline
  // where the earlier reports end in a carriage return.
  const std::string pass = " 0 %s Lines Completed ...\r 50 %s Lines Completed ...\r"
                           " 100 %s Lines Completed ...\r 120 %s Lines Completed ...\n";
  auto lines = [&](const std::string &what) {
    std::string s = pass;
    // Each round replaces one placeholder until none is left. It ends because the words put in
    // contain no placeholder themselves.
    for (std::size_t at; (at = s.find("%s")) != std::string::npos;) s.replace(at, 2, what);
    return s;
  };
  EXPECT_EQ(run.out, lines("Histogram") + " Re-mapping through histogram ...\n" + lines("Equalization"));
}

// The link makes the second histogram file lead to the picture being read. Writing through it
// would destroy the input, so the run must stop with an open error and leave those bytes alone.
// hist_old.txt exists afterwards because it is saved before the table is.
TEST(PixlEqualize, HistogramFileThatIsAPictureIsRefused) {
  TempDir dir;
  InDir here(dir.path());
  ASSERT_EQ(symlink("in.img", "hist_eq.txt"), 0);
  const Picture in = gray_picture({40, 90});
  const PixlRun run = pixl_run(dir, in, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_HistogramEqual(i, o, TRUE);
  });
  EXPECT_EQ(run.err, VYN_FILE_ERROR_OPEN);
  EXPECT_EQ(vyntest::ReadBytes(dir.file("in.img")), vyntest::EncodeImg(in));
  EXPECT_TRUE(vyntest::FileExists(dir.file("hist_old.txt")));
}

TEST(PixlEqualize, HistogramFileFailures) {
  // Neither is written: a link is never followed, not even to a device.
  const struct {
    const char *name;
    bool full;  // a link to /dev/full, else a directory in the way
    vyn_file_Error err;
  } cases[] = {{"hist_old.txt", false, VYN_FILE_ERROR_OPEN},
               {"hist_new.txt", true, VYN_FILE_ERROR_OPEN}};
  for (const auto &c : cases) {
    TempDir dir;
    InDir here(dir.path());
    if (c.full) {
      // Opening /dev/full works and only writing to it fails, so following the link would show up
      // as some failure other than an open error. This file is the last one saved, so the refusal
      // comes after the earlier stages have run.
      ASSERT_EQ(symlink("/dev/full", c.name), 0);
    } else {
      ASSERT_EQ(mkdir(c.name, 0755), 0);
    }
    const PixlRun run = pixl_run(dir, gray_picture({40, 90}), [](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_HistogramEqual(i, o, TRUE);
    });
    EXPECT_EQ(run.err, c.err) << c.name;
  }
}

// ---- gamma -------------------------------------------------------------------

TEST(PixlGamma, Curve) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float gamma;
    std::vector<std::pair<int, int>> bytes;  // (in, out)
  } cases[] = {
      {2.2f, {{1, 10}, {2, 13}, {100, 81}, {200, 111}, {255, 124}}},
      {1.8f, {{100, 129}, {255, 217}}},
      // Exact products stay exact through the float32 step; 26 and up saturate.
      {1.0f, {{3, 30}, {5, 50}, {7, 70}, {8, 80}, {20, 200}, {25, 250}, {26, 255}, {255, 255}}},
      {-1.0f, {{1, 10}, {2, 5}, {3, 3}, {10, 1}, {11, 0}, {255, 0}}},
      {inf, {{1, 10}, {2, 10}, {255, 10}}},
      {-inf, {{1, 10}, {255, 10}}},
      // Products beyond any integer saturate.
      {1e-30f, {{1, 10}, {2, 255}, {255, 255}}},
  };
  for (const auto &c : cases) {
    vyn_Byte table[256];
    vyn_pixl_GammaTable(c.gamma, table);
    // Byte 0 maps to 0 for every gamma here, which the power alone would not give: 0 to the power
    // -1 is infinite and would saturate, and 0 to the power 0 is 1 and would give 10.
    EXPECT_EQ(table[0], 0) << c.gamma;
    for (const auto &[b, want] : c.bytes) {
      // The single-byte function and the table must agree, so both are held to the same expected
      // value.
      EXPECT_EQ(vyn_pixl_GammaByte(static_cast<vyn_Byte>(b), c.gamma), want)
          << "gamma " << c.gamma << " byte " << b;
      EXPECT_EQ(table[b], want);
    }
  }
}

// Both zeros would make 1 / gamma infinite. NaN compares unequal to zero, so a plain test against
// zero does not catch it.
TEST(PixlGamma, RefusedGammasReadNothing) {
  for (float g : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    TempDir dir;
    const PixlRun run = pixl_run(dir, gray_picture({5}), [g](vyn_IMG_File *i, vyn_IMG_File *o) {
      const auto err = vyn_proc_GammaCorrect(i, o, g);
      // The line counter is read inside the callback, while the input is still open. Zero shows
      // that the gamma was refused before a line was read.
      EXPECT_EQ(i->inext_line, 0u);
      return err;
    });
    EXPECT_EQ(run.err, VYN_FILE_ERROR_INVALID_REQUEST);
    EXPECT_EQ(run.out, "");
  }
  // The gamma is a valid one here, so the null files alone cause the refusal.
  EXPECT_EQ(vyn_proc_GammaCorrect(nullptr, nullptr, 1.0f), VYN_FILE_ERROR_INVALID_REQUEST);
}

// A missing row is made again from the last stored line. If the curve were applied to that line in
// place and the buffer reused, the second row would start from (50, 70, 80) and saturate to 255
// instead of repeating (50, 70, 80).
TEST(PixlGamma, ShortInputRepeatsTheStoredLineNotTheResult) {
  TempDir dir;
  // Three lines high, one stored: every row is made from the stored (5, 7, 8).
  Picture in = vyntest::MakePicture(1, 1, [](int, int) { return Px{5, 7, 8}; });
  auto bytes = vyntest::EncodeImg(in);
  // Only the header changes. The data still ends after one line, so the reader runs out of data at
  // the second row.
  bytes[3] = 3;  // height 3
  vyntest::WriteBytes(dir.file("in.img"), bytes);
  const PixlRun run = pixl_run_file(dir, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_GammaCorrect(i, o, 1.0f);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(run.pic.pixels, (std::vector<Px>(3, Px{50, 70, 80})));
  EXPECT_NE(run.out.find(" Entire file already read"), std::string::npos);
}

TEST(PixlGamma, ProgressEveryTwentyRows) {
  TempDir dir;
  const Picture in = vyntest::MakePicture(2, 41, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 1};
  });
  const PixlRun run = pixl_run(dir, in, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_GammaCorrect(i, o, 1.0f);
  });
  EXPECT_EQ(run.out, " 0 Lines Completed ...\r 20 Lines Completed ...\r 40 Lines Completed ...\r"
                     " 41 Lines Completed ...\n");
  // The three channels go through the curve separately: x = 1 gives 10, y = 40 would give 400 and
  // is held at 255, and the constant 1 gives 10.
  EXPECT_EQ(run.pic.at(1, 40), (Px{10, 255, 10}));
}

// ---- combination -------------------------------------------------------------

TEST(PixlMerge, RootSumSquare) {
  // The root of the sum of squares is truncated and then held to 255. For 180 and 180 it is
  // 254.56, giving 254; for 181 and 181 it is 255.97, giving 255 without the cap; for 182 and 181
  // it is 256.68 and needs the cap.
  const int cases[][3] = {{3, 4, 5},       {0, 200, 200},   {180, 180, 254}, {181, 181, 255},
                          {182, 181, 255}, {255, 255, 255}, {0, 0, 0},       {255, 0, 255}};
  for (const auto &c : cases)
    EXPECT_EQ(vyn_pixl_RssByte(static_cast<vyn_Byte>(c[0]), static_cast<vyn_Byte>(c[1])), c[2])
        << c[0] << " " << c[1];
}

TEST(PixlMerge, WholePixelsBySumTiesToTheSecond) {
  // The byte sums are 255 against 240, 60 against 60, and 7 against 5. Minimum and maximum copy a
  // whole pixel chosen by its sum and never mix channels, and on the tie both take b's (30, 20,
  // 10). The root sum square works on each byte instead: 10 and 30 give 31, 20 and 20 give 28.
  const vyn_IMG_PixelValue a[3] = {{{255, 0, 0}}, {{10, 20, 30}}, {{3, 4, 0}}};
  const vyn_IMG_PixelValue b[3] = {{{80, 80, 80}}, {{30, 20, 10}}, {{0, 0, 5}}};
  const struct {
    vyn_proc_MergeType type;
    std::vector<std::vector<int>> want;
  } cases[] = {
      {VYN_PROC_MERGE_MIN, {{80, 80, 80}, {30, 20, 10}, {0, 0, 5}}},
      {VYN_PROC_MERGE_MAX, {{255, 0, 0}, {30, 20, 10}, {3, 4, 0}}},
      {VYN_PROC_MERGE_RSS, {{255, 80, 80}, {31, 28, 31}, {3, 4, 5}}},
  };
  for (const auto &c : cases) {
    vyn_IMG_PixelValue out[3] = {};
    vyn_pixl_MergeLine(a, b, out, 3, c.type);
    for (int x = 0; x < 3; ++x)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(out[x].b[k], c.want[x][k]) << int(c.type) << " " << x;
  }
}

// The inputs are 100 by 50 and 80 by 60, so the result takes the smaller width from one and the
// smaller height from the other. Pixels are paired from the top left corner, and the extra columns
// and rows are dropped.
TEST(PixlMerge, CommonSizeFromTheLeftAndTop) {
  TempDir dir;
  const Picture p1 = vyntest::MakePicture(100, 50, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 200};
  });
  const Picture p2 = vyntest::MakePicture(80, 60, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x), 0};
  });
  vyntest::WriteImg(dir.file("a.img"), p1);
  vyntest::WriteImg(dir.file("b.img"), p2);
  const PixlRun run = pixl_run_files(dir, {"a.img", "b.img"}, [](std::vector<vyn_IMG_File *> in,
                                                                 vyn_IMG_File *o) {
    o->isizex = 500;  // a caller's wrong size does not reach the writer
    return vyn_proc_DuoMerge(in[0], in[1], o, VYN_PROC_MERGE_MAX);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  ASSERT_EQ(run.pic.width, 80);
  ASSERT_EQ(run.pic.height, 50);
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 80; ++x) {
      const Px &a = p1.at(x, y), &b = p2.at(x, y);
      // The sums are x + y + 200 and x + y, so the first picture wins at every position. Its
      // channels carry x and y, so a shifted row or column would show in the value.
      EXPECT_EQ(run.pic.at(x, y), a.b0 + a.b1 + a.b2 > b.b0 + b.b1 + b.b2 ? a : b);
    }
  // No report comes between 0 and the final 50, so the merge does not share the 20-row step of the
  // gamma routine.
  EXPECT_EQ(run.out, " 0 Lines Completed ...\r 50 Lines Completed ...\n");
}

TEST(PixlMerge, IllegalTypeReadsNothing) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), gray_picture({1, 2}));
  const PixlRun run = pixl_run_files(dir, {"a.img", "a.img"}, [](std::vector<vyn_IMG_File *> in,
                                                                 vyn_IMG_File *o) {
    // The value 3 is none of the accepted merge types. The refusal must come before either input
    // is read, which the line counters show; they are unsigned, so a sum of zero here stands for
    // both being untouched.
    const auto err = vyn_proc_DuoMerge(in[0], in[1], o, 3);
    EXPECT_EQ(in[0]->inext_line + in[1]->inext_line, 0u);
    return err;
  });
  EXPECT_EQ(run.err, VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(run.out, " Illegal operation.\n");
  EXPECT_EQ(vyn_proc_DuoMerge(nullptr, nullptr, nullptr, 0), VYN_FILE_ERROR_INVALID_REQUEST);
}

// ---- threshold and stretch ---------------------------------------------------

TEST(PixlCut, SwitchCombinations) {
  // A gray at or above upper is cut first: clamping gives upper itself, otherwise the white switch
  // gives 255, otherwise 0. Then a gray at or below lower becomes lower when clamped, otherwise 0.
  // Both limits are inclusive. In the last row the limits cross (upper 100, lower 150), so 120
  // meets both tests and the upper one decides, giving 255, while 99 meets only the lower and
  // gives 150.
  const struct {
    int upper, lower;
    bool uclamp, lclamp, uwhite;
    std::vector<std::pair<int, int>> levels;  // (gray, result)
  } cases[] = {
      {255, 0, false, false, false, {{255, 0}, {254, 254}, {0, 0}, {1, 1}, {128, 128}}},
      {200, 0, false, false, true, {{200, 255}, {255, 255}, {199, 199}}},
      {200, 0, true, false, false, {{200, 200}, {255, 200}, {199, 199}}},
      {200, 0, true, false, true, {{200, 200}, {230, 200}}},  // -uc wins over -uw
      {200, 0, false, false, false, {{200, 0}, {255, 0}, {199, 199}}},
      {255, 50, false, true, false, {{0, 50}, {50, 50}, {51, 51}}},
      {255, 50, false, false, false, {{0, 0}, {50, 0}, {51, 51}}},
      {100, 150, false, true, true, {{120, 255}, {99, 150}, {100, 255}}},  // upper test first
  };
  for (const auto &c : cases) {
    const vyn_pixl_Cut cut = vyn_pixl_MakeCut(
        static_cast<vyn_Byte>(c.upper), c.uclamp ? TRUE : FALSE, static_cast<vyn_Byte>(c.lower),
        c.lclamp ? TRUE : FALSE, c.uwhite ? TRUE : FALSE);
    vyn_Byte by_sum[VYN_PIXL_SUMS];
    vyn_pixl_CutTable(cut, by_sum);
    for (const auto &[g, want] : c.levels) {
      EXPECT_EQ(vyn_pixl_CutLevel(cut, static_cast<vyn_Byte>(g)), want)
          << c.upper << "/" << c.lower << " gray " << g;
      // The table is indexed by the sum of the three bytes, so each gray g owns the sums 3g to 3g
      // + 2, and the first and last of them must agree. Gray 255 has the single sum 765, and 767
      // would lie beyond the largest possible sum, hence the guard.
      EXPECT_EQ(by_sum[3 * g], want);
      if (g < 255) {
        EXPECT_EQ(by_sum[3 * g + 2], want);
      }
    }
  }
}

TEST(PixlCut, StretchFactor) {
  // The factor is 255 / max in whole numbers: 86 gives 2 and 85 gives 3. A maximum of 0 cannot be
  // divided by and gives 1.
  const int cases[][2] = {{255, 1}, {128, 1}, {127, 2}, {86, 2}, {85, 3}, {2, 127}, {1, 255}, {0, 1}};
  for (const auto &c : cases)
    EXPECT_EQ(vyn_pixl_StretchFactor(static_cast<vyn_Byte>(c[0])), c[1]) << c[0];
  vyn_Byte table[256];
  // An entry is (level - min) * factor, so with minimum 20 and factor 2 level 60 gives 80 and
  // level 100 gives 160.
  vyn_pixl_StretchTable(20, 2, table);
  EXPECT_EQ(table[20], 0);
  EXPECT_EQ(table[60], 80);
  EXPECT_EQ(table[100], 160);
}

TEST(PixlCut, FileRoutineWithoutStretch) {
  TempDir dir;
  InDir here(dir.path());
  // These three bytes are no valid picture. They serve as a marker that would change if the run
  // opened the working file for writing.
  vyntest::WriteBytes(dir.file("cutofftmp.img"), {1, 2, 3});
  const Picture in = vyntest::MakePicture(3, 1, [](int x, int) {
    return x == 0 ? Px{10, 20, 30} : x == 1 ? Px{255, 255, 255} : Px{200, 210, 220};
  });
  const PixlRun run = pixl_run(dir, in, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    // Upper 200 turns white and lower 15 is clamped. The grays are 20, 255 and 210: 20 lies
    // between the limits and stays, and the other two become 255.
    return vyn_proc_Threshold(i, o, 200, FALSE, 15, TRUE, TRUE, FALSE, FALSE);
  });
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(run.pic.pixels, (std::vector<Px>{{20, 20, 20}, {255, 255, 255}, {255, 255, 255}}));
  EXPECT_EQ(run.out, " 0 Lines Completed ...\r 1 Lines Completed ...\n");
  // Without the stretch the working file is not touched.
  EXPECT_EQ(vyntest::ReadBytes(dir.file("cutofftmp.img")), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(PixlCut, EmptyPicturesAndNullFiles) {
  for (const auto &size : {std::vector<std::uint8_t>{0, 0, 0, 3}, {0, 3, 0, 0}}) {
    TempDir dir;
    // The first header has width 0 and height 3, the second width 3 and height 0, and no line data
    // follows. Each of the three routines must report a memory error for both, whichever dimension
    // is missing.
    vyntest::WriteBytes(dir.file("in.img"), {size[0], size[1], size[2], size[3], 0, 0, 0, 0, 0, 24});
    for (int routine = 0; routine < 3; ++routine) {
      const PixlRun run = pixl_run_file(dir, [routine](vyn_IMG_File *i, vyn_IMG_File *o) {
        if (routine == 0) return vyn_proc_Threshold(i, o, 255, FALSE, 0, FALSE, FALSE, TRUE, FALSE);
        if (routine == 1) return vyn_proc_HistogramEqual(i, o, FALSE);
        return vyn_proc_GammaCorrect(i, o, 2.0f);
      });
      EXPECT_EQ(run.err, VYN_FILE_ERROR_MEMORY) << routine;
    }
  }
  EXPECT_EQ(vyn_proc_Threshold(nullptr, nullptr, 1, FALSE, 0, FALSE, FALSE, FALSE, FALSE),
            VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_proc_HistogramEqual(nullptr, nullptr, FALSE), VYN_FILE_ERROR_INVALID_REQUEST);
}

TEST(PixlText, HistogramFileLines) {
  std::int64_t values[256] = {};
  values[7] = 12;
  // This count does not fit a signed 32-bit integer, so the value must stay 64 bits wide all the
  // way into the text.
  values[255] = 4294836225LL;
  const std::string text = vyn_pixl_HistogramText(values);
  EXPECT_EQ(text.substr(0, 29), " Gray   Count\n------ -------\n");
  // The leading newline ties the match to the start of a line, so the padding of the level is
  // checked as well.
  EXPECT_NE(text.find("\n    7  12\n"), std::string::npos);
  EXPECT_NE(text.find("\n   99  0\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 19), "\n  255  4294836225\n");
  // Two header lines and 256 level lines make 258, so levels with a zero count are written too.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 258);
  EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(PixlGrayMean, EveryLaneGivesThePlainMeanAroundItsBlocks) {
  // Every byte sum 0..765 at several places, on lines below, at and past
  // the 16- and 21-pixel blocks, in place and from another buffer; no byte
  // past the line is touched.
  std::vector<int> widths;
  for (int w = 1; w <= 70; ++w) widths.push_back(w);
  // At this width the position itself is the sum, so each of the 766 possible sums occurs exactly
  // once.
  widths.push_back(766);
  std::uint32_t s = 3;
  for (int width : widths) {
    std::vector<vyn_IMG_PixelValue> in(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      // A fixed start value and generator give the same pixels on every run. The upper bits are
      // used because the low bits of such a generator repeat after a short cycle.
      s = s * 1103515245u + 12345u;
      const int sum = width == 766 ? x : static_cast<int>(s >> 16) % 766;
      // Splits the sum into three valid bytes. Up to 510 the first two share it and the third is
      // 0; above that both are 255 and the third takes the rest, so 600 becomes (255, 255, 90).
      const int b0 = sum > 510 ? 255 : sum / 2, b1 = sum > 510 ? 255 : sum - sum / 2;
      in[x] = vyn_IMG_PixelValue{{static_cast<vyn_Byte>(b0), static_cast<vyn_Byte>(b1),
                                  static_cast<vyn_Byte>(sum - b0 - b1)}};
    }
    for (int lanes = VYN_PIXL_LANES_PLAIN; lanes <= vyn_pixl_BestGrayLanes(); ++lanes) {
      // Each available lane setting is tried in turn on the same input. The setting is global to
      // the module, so the old one is kept for putting back.
      const int before = vyn_pixl_SetGrayLanes(lanes);
      // The one extra pixel, filled with 7, is a guard: a block that runs past the end of the line
      // would overwrite it.
      std::vector<vyn_IMG_PixelValue> out(in.size() + 1, vyn_IMG_PixelValue{{7, 7, 7}});
      std::vector<vyn_IMG_PixelValue> same = in;
      vyn_pixl_GrayMean(in.data(), out.data(), in.size());
      vyn_pixl_GrayMean(same.data(), same.data(), same.size());
      // Restored before the assertions, because a failed ASSERT returns from the test at once and
      // would leave the changed setting to later tests.
      vyn_pixl_SetGrayLanes(before);
      for (int x = 0; x < width; ++x) {
        const auto g = static_cast<vyn_Byte>((in[x].b[0] + in[x].b[1] + in[x].b[2]) / 3);
        ASSERT_EQ(out[x].b[0], g) << width << " " << x << " lanes " << lanes;
        ASSERT_TRUE(out[x].b[1] == g && out[x].b[2] == g && same[x].b[0] == g && same[x].b[1] == g &&
                    same[x].b[2] == g)
            << width << " " << x << " lanes " << lanes;
      }
      ASSERT_EQ(out[in.size()].b[0], 7) << width << " lanes " << lanes;
    }
  }
}
