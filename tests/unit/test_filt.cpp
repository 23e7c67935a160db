// The filter module's 3x3 filters: the filter-file reader, the convolution
// arithmetic (correlation orientation, float32 rounding per kernel row, the
// cut at 255, divisor 0 and negative divisors), the rank filter's stable
// ranking, and the file frame (border copies, tiny pictures, progress lines).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_filt.h"
#include "vyn_img.h"

using vyntest::Picture;
using vyntest::Px;
using vyntest::RandomPicture;
using vyntest::TempDir;

namespace {

vyn_proc_Filter make_filter(std::vector<int> k, int div) {
  vyn_proc_Filter f{};
  for (int i = 0; i < 9; ++i) f.icoef[i] = k[i];
  f.idiv = div;
  return f;
}

// The convolution the plain way, one byte at a time.
Picture convolve_reference(const Picture &in, const vyn_proc_Filter &f) {
  Picture out = in;
  for (int y = 1; y + 1 < in.height; ++y)
    for (int x = 1; x + 1 < in.width; ++x)
      for (int b = 0; b < 3; ++b) {
        float acc = 0.0f;
        for (int r = 0; r < 3; ++r) {
          long long row = 0;
          for (int c = 0; c < 3; ++c)
            row += static_cast<long long>(f.icoef[3 * r + c]) * in.at(x - 1 + c, y - 1 + r)[b];
          acc = static_cast<float>(static_cast<long double>(acc) + row);
        }
        float q = f.idiv == 0 ? (acc == 0 ? 0.0f : 255.0f)
                              : static_cast<float>(static_cast<double>(acc) / f.idiv);
        if (q < 0) q = -q;
        if (q > 255) q = 255;
        out.at(x, y)[b] = static_cast<std::uint8_t>(static_cast<int>(q));
      }
  return out;
}

struct FileRun {
  vyn_file_Error err = VYN_FILE_ERROR_SUCCESS;
  std::string out;  // everything printed, the IMG module's lines included
  Picture pic;
  std::vector<std::uint8_t> bytes;
};

// Writes in, runs fn(input, output) on the opened files, closes both and
// reads the result back.
template <class Fn>
FileRun run_files(const TempDir &dir, const Picture &in, Fn fn) {
  vyntest::WriteImg(dir.file("in.img"), in);
  FileRun run;
  testing::internal::CaptureStdout();
  vyn_IMG_File *i = vyn_IMG_FileOpen(dir.file("in.img").c_str(), "rb");
  vyn_IMG_File *o = vyn_IMG_FileOpen(dir.file("out.img").c_str(), "wb");
  if (i != nullptr && o != nullptr) {
    o->isizex = i->isizex;
    o->isizey = i->isizey;
    run.err = fn(i, o);
  }
  vyn_IMG_FileClose(i);
  vyn_IMG_FileClose(o);
  std::fflush(stdout);
  run.out = testing::internal::GetCapturedStdout();
  run.bytes = vyntest::ReadBytes(dir.file("out.img"));
  EXPECT_TRUE(vyntest::DecodeImg(run.bytes, &run.pic));
  return run;
}

FileRun apply(const TempDir &dir, const Picture &in, const vyn_proc_Filter &f) {
  return run_files(dir, in, [&](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_ApplyFilter(i, o, &f);
  });
}

}  // namespace

// ---- filter file -----------------------------------------------------------

TEST(FiltParse, Layouts) {
  struct Case {
    std::string text;
    std::vector<int> coef;
    int div;
    std::string title;
  };
  const std::string x60(60, 'x');
  const Case cases[] = {
      {"1 2 1\n2 4 2\n1 2 1\n16\nsmooth\n", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16, "smooth\n"},
      {"0 0 0\n0 1 0\n0 0 0\n1\n", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, ""},
      {"0 0 0 0 1 0 0 0 0 1", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, ""},
      {"\t-1 -1 -1\n\n -1 +8 -1 -1 -1 -1   -7 dropped text\nedge", {-1, -1, -1, -1, 8, -1, -1, -1, -1},
       -7, "edge"},
      {"2147483647 -2147483648 0 0 0 0 0 0 0 0\nt\n",
       {2147483647, -2147483647 - 1, 0, 0, 0, 0, 0, 0, 0}, 0, "t\n"},
      // Titles are chunks of at most 49 characters; so is the dropped rest
      // of the divisor's line.
      {"1 1 1 1 1 1 1 1 1 9" + x60 + "\nnext\n", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9,
       std::string(11, 'x') + "\n"},
      {"1 1 1 1 1 1 1 1 1 9\n" + x60 + "\n", {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9,
       std::string(49, 'x')},
      // The title is a C string: it ends at a NUL byte.
      {std::string("1 1 1 1 1 1 1 1 1 9\nab\0cd\n", 26), {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9, "ab"},
  };
  for (const Case &c : cases) {
    const std::string &text = c.text;
    vyn_proc_Filter f{};
    std::string title = "unchanged";
    ASSERT_EQ(vyn_filt_ParseFilter(text, &f, &title), VYN_FILE_ERROR_SUCCESS) << text;
    EXPECT_EQ(std::vector<int>(f.icoef, f.icoef + 9), c.coef) << text;
    EXPECT_EQ(f.idiv, c.div) << text;
    EXPECT_EQ(title, c.title) << text;
  }
}

TEST(FiltParse, RefusesShortFilesAndHugeNumbers) {
  for (const char *text : {"", "1 2 3 4 5 6 7 8 9", "1 2 3 4 5 6 7 8 9\n", "1 2 3 x 5 6 7 8 9 1",
                           "1 2 3 4 5 6 7 8 9 2147483648", "-2147483649 0 0 0 0 0 0 0 0 1",
                           "1 2 3 4 5 6 7 8 9 - 1", "1 2 3 4 5 6 7 8 9 99999999999999999999999"}) {
    vyn_proc_Filter f = make_filter({7, 7, 7, 7, 7, 7, 7, 7, 7}, 7);
    std::string title = "kept";
    EXPECT_EQ(vyn_filt_ParseFilter(text, &f, &title), VYN_FILE_ERROR_INVALID_FORMAT) << text;
    EXPECT_EQ(f.icoef[0], 7);
    EXPECT_EQ(f.idiv, 7);
    EXPECT_EQ(title, "kept");
  }
}

TEST(FiltFile, EchoAndLineEnds) {
  TempDir dir;
  struct Case {
    std::string bytes;
    std::string echo;
  };
  const std::string numbers = " Filter: \n   -1 -1 -1\n   -1 8 -1\n   -1 -1 -1\n   1\n";
  const Case cases[] = {
      {"-1 -1 -1\n-1 8 -1\n-1 -1 -1\n1\nedge\n", numbers + " Title:  edge\n\n"},
      {"-1 -1 -1\r\n-1 8 -1\r\n-1 -1 -1\r\n1\r\nedge\r\n", numbers + " Title:  edge\n\n"},
      {"-1 -1 -1\r\n-1 8 -1\r\n-1 -1 -1\r\n1\r\nedge\x1a" "9 9 9\n", numbers + " Title:  edge\n"},
      {"-1 -1 -1\n-1 8 -1\n-1 -1 -1\n1\n", numbers},
      {"-1 -1 -1\n-1 8 -1\n-1 -1 -1\n1", numbers},
  };
  for (const Case &c : cases) {
    vyntest::WriteBytes(dir.file("k"), std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    vyn_proc_Filter f{};
    testing::internal::CaptureStdout();
    const vyn_file_Error err = vyn_proc_FileReadFilter(dir.file("k").c_str(), &f);
    std::fflush(stdout);
    EXPECT_EQ(err, VYN_FILE_ERROR_SUCCESS);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.echo);
    EXPECT_EQ(f.icoef[4], 8);
  }
}

TEST(FiltFile, MissingOrInvalidFilePrintsNothing) {
  TempDir dir;
  vyntest::WriteBytes(dir.file("short"), {'1', ' ', '2', '\n'});
  const struct {
    const char *name;
    vyn_file_Error err;
  } cases[] = {{"absent", VYN_FILE_ERROR_OPEN}, {"short", VYN_FILE_ERROR_INVALID_FORMAT}};
  for (const auto &c : cases) {
    vyn_proc_Filter f = make_filter({5, 5, 5, 5, 5, 5, 5, 5, 5}, 5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(vyn_proc_FileReadFilter(dir.file(c.name).c_str(), &f), c.err);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(f.icoef[0], 5);
    EXPECT_EQ(f.idiv, 5);
  }
}

// ---- convolution arithmetic ------------------------------------------------

TEST(FiltConvolve, KernelIsACorrelation) {
  // A kernel with a single 1 at row r, column c moves pixel (x-1+c, y-1+r) to
  // (x, y); a mirrored kernel would take (x+1-c, y+1-r).
  TempDir dir;
  const Picture in = vyntest::MakePicture(5, 4, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(10 * y + x), static_cast<std::uint8_t>(100 + x),
              static_cast<std::uint8_t>(200 + y)};
  });
  for (int pos = 0; pos < 9; ++pos) {
    std::vector<int> k(9, 0);
    k[pos] = 1;
    const FileRun run = apply(dir, in, make_filter(k, 1));
    ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
    for (int y = 1; y < 3; ++y)
      for (int x = 1; x < 4; ++x)
        EXPECT_EQ(run.pic.at(x, y), in.at(x - 1 + pos % 3, y - 1 + pos / 3)) << pos;
  }
}

TEST(FiltConvolve, ByteArithmetic) {
  struct Case {
    long long r0, r1, r2;
    int div;
    int want;
  };
  const Case cases[] = {
      {2040, 0, 0, 1, 255},     // Laplacian of a bright dot: cut at 255
      {-2040, 0, 0, 1, 255},    // dark dot: made positive, then cut
      {0, 0, 0, 1, 0},          // uniform area
      {-300, 0, 0, 2, 150},     // negative sum, positive divisor
      {300, 0, 0, -2, 150},     // negative divisor
      {-301, 0, 0, -2, 150},    // 150.5 truncated
      {1, 0, 0, 0, 255},        // divisor 0: any non-zero sum is 255
      {-5, 2, 3, 0, 0},         // divisor 0 and a zero sum: 0, not a NaN
      {-1, 0, 0, 0, 255},
      {17, 0, 0, 3, 5},
      // The accumulator is float32, rounded after every kernel row:
      // 2^24 + 1 rounds to 2^24 before -2^24 comes in ...
      {16777217, -16777216, 0, 1, 0},
      // ... while -2^24 then 2^24 + 1 is exact.
      {-16777216, 16777217, 0, 1, 1},
      {-16777216, 0, 16777217, 1, 1},
      {3LL * 2147483647 * 255, 0, 0, 2147483647, 255},
  };
  for (const Case &c : cases)
    EXPECT_EQ(vyn_filt_ConvolveByte(c.r0, c.r1, c.r2, c.div), c.want)
        << c.r0 << " " << c.r1 << " " << c.r2 << " / " << c.div;
}

TEST(FiltConvolve, LaplacianOfAUniformPictureKeepsItsBorder) {
  TempDir dir;
  const Picture in = vyntest::MakePicture(6, 5, [](int x, int y) {
    return (x == 0 || y == 0 || x == 5 || y == 4) ? Px{9, 8, 7} : Px{200, 100, 0};
  });
  const FileRun run = apply(dir, in, make_filter({-1, -1, -1, -1, 8, -1, -1, -1, -1}, 1));
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool border = x == 0 || y == 0 || x == 5 || y == 4;
      const bool inner = x >= 2 && x <= 3 && y == 2;
      if (border) {
        EXPECT_EQ(run.pic.at(x, y), (Px{9, 8, 7}));
      } else if (inner) {
        EXPECT_EQ(run.pic.at(x, y), (Px{0, 0, 0}));
      }
    }
  // Next to the border: |8*200 - 5*200 - 3*9| = 573 -> 255; |5*0 - 3*7| = 21.
  EXPECT_EQ(run.pic.at(1, 2), (Px{255, 255, 21}));
}

TEST(FiltConvolve, FileFrameMatchesThePlainConvolution) {
  // Small kernels take a table of results, large ones the exact path; both
  // must give what the plain convolution gives.
  TempDir dir;
  const Picture in = RandomPicture(9, 7, 5);
  const vyn_proc_Filter kernels[] = {
      make_filter({1, 2, 1, 2, 4, 2, 1, 2, 1}, 16),
      make_filter({-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1),
      make_filter({1, 1, 1, 1, 1, 1, 1, 1, 1}, 0),
      make_filter({0, -1, 0, -1, 5, -1, 0, -1, 0}, -3),
      make_filter({3, -7, 11, 0, 2, 5, -13, 1, 4}, 7),
      make_filter({2147483647, -2147483647 - 1, 99991, 65537, 16777217, -16777216, 7, 3, -1},
                  1048577),
      make_filter({70000, 0, -70000, 1, 1, 1, 0, 0, 0}, 300),
  };
  for (const vyn_proc_Filter &k : kernels) {
    const FileRun run = apply(dir, in, k);
    ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
    EXPECT_EQ(run.pic, convolve_reference(in, k)) << k.icoef[0] << " / " << k.idiv;
  }
}

// Coefficients whose magnitudes sum to 65796 can take a row sum past 2^24,
// where float32 no longer holds every whole number: the rows 16777217, 1 and
// 2 accumulate to 16777216, 16777216 and 16777218, and 16777218 / 4194305
// gives 3, while their exact total 16777220 would give 4.
TEST(FiltConvolve, RowSumsPastTwoToThe24KeepTheirRounding) {
  TempDir dir;
  const vyn_proc_Filter k = make_filter({65793, 0, 1, 0, 1, 0, 0, 1, 0}, 4194305);
  // Byte 0 takes the rows above; bytes 1 and 2 stay below 2^24 (rows
  // 16711429, 0, 3 and 65795, 0, 255: 3 and 0 either way).
  const Picture in = vyntest::MakePicture(3, 3, [](int x, int y) {
    const Px above[3] = {{255, 254, 1}, {99, 0, 0}, {2, 7, 2}};
    const Px below[3] = {{0, 0, 0}, {2, 3, 255}, {0, 0, 0}};
    if (y == 0) return above[x];
    if (y == 2) return below[x];
    return x == 1 ? Px{1, 0, 0} : Px{50, 60, 70};
  });
  const FileRun run = apply(dir, in, k);
  ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(run.pic, convolve_reference(in, k));
  EXPECT_EQ(run.pic.at(1, 1).b0, 3);
}

TEST(FiltConvolve, TinyPicturesAreCopied) {
  TempDir dir;
  const vyn_proc_Filter k = make_filter({1, 1, 1, 1, 1, 1, 1, 1, 1}, 0);
  for (const auto &[w, h] : std::vector<std::pair<int, int>>{{5, 1}, {5, 2}, {1, 5}, {2, 5}, {1, 1}}) {
    const Picture in = RandomPicture(w, h, 11);
    const FileRun run = apply(dir, in, k);
    EXPECT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
    EXPECT_EQ(run.pic, in) << w << "x" << h;
    EXPECT_EQ(vyntest::StoredLines(run.bytes), h);
  }
  // One row: the read of row 1 runs past the stored lines and is reported.
  const FileRun one = apply(dir, RandomPicture(3, 1, 2), k);
  EXPECT_NE(one.out.find(" Entire file already read:  req = 1  file = "), std::string::npos);
  EXPECT_NE(one.out.find(" 1 Lines Completed ...\n"), std::string::npos);
}

TEST(FiltConvolve, EmptyPicturesTakeTheAllocationFailurePath) {
  TempDir dir;
  const vyn_proc_Filter k = make_filter({0, 0, 0, 0, 1, 0, 0, 0, 0}, 1);
  Picture no_rows;
  no_rows.width = 4;
  const FileRun a = apply(dir, no_rows, k);
  EXPECT_EQ(a.err, VYN_FILE_ERROR_MEMORY);
  EXPECT_EQ(vyntest::StoredLines(a.bytes), 0);
  Picture no_columns;
  no_columns.height = 3;
  const FileRun b = apply(dir, no_columns, k);
  EXPECT_EQ(b.err, VYN_FILE_ERROR_MEMORY);
  EXPECT_EQ(vyntest::StoredLines(b.bytes), 0);
}

TEST(FiltConvolve, ProgressLines) {
  TempDir dir;
  const FileRun run =
      apply(dir, RandomPicture(3, 100, 1), make_filter({0, 0, 0, 0, 1, 0, 0, 0, 0}, 1));
  const std::size_t at = run.out.find(" 20 Lines");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_EQ(run.out.substr(at, run.out.find('\n', at) + 1 - at),
            " 20 Lines Completed ...\r 40 Lines Completed ...\r 60 Lines Completed ...\r"
            " 80 Lines Completed ...\r 100 Lines Completed ...\n");
}

TEST(FiltConvolve, ShortInputIsAReadFailure) {
  TempDir dir;
  std::vector<std::uint8_t> bytes = vyntest::EncodeImg(RandomPicture(4, 6, 3));
  bytes.resize(bytes.size() - 5);
  vyntest::WriteBytes(dir.file("cut.img"), bytes);
  testing::internal::CaptureStdout();
  vyn_IMG_File *i = vyn_IMG_FileOpen(dir.file("cut.img").c_str(), "rb");
  vyn_IMG_File *o = vyn_IMG_FileOpen(dir.file("o.img").c_str(), "wb");
  o->isizex = i->isizex;
  o->isizey = i->isizey;
  const vyn_proc_Filter k = make_filter({0, 0, 0, 0, 1, 0, 0, 0, 0}, 1);
  EXPECT_EQ(vyn_proc_ApplyFilter(i, o, &k), VYN_FILE_ERROR_READ);
  EXPECT_EQ(vyn_proc_RankFilter(i, o, VYN_PROC_RANK_MEDIAN), VYN_FILE_ERROR_READ);
  vyn_IMG_FileClose(i);
  vyn_IMG_FileClose(o);
  testing::internal::GetCapturedStdout();
}

TEST(FiltConvolve, NullFiles) {
  const vyn_proc_Filter k = make_filter({0, 0, 0, 0, 1, 0, 0, 0, 0}, 1);
  EXPECT_EQ(vyn_proc_ApplyFilter(nullptr, nullptr, &k), VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_proc_RankFilter(nullptr, nullptr, 0), VYN_FILE_ERROR_INVALID_REQUEST);
}

// ---- rank filter -----------------------------------------------------------

TEST(FiltRank, PicksWholePixelsBySum) {
  vyn_IMG_PixelValue nine[9] = {};
  nine[2] = vyn_IMG_PixelValue{{10, 0, 0}};
  nine[6] = vyn_IMG_PixelValue{{0, 0, 5}};
  auto px = [](vyn_IMG_PixelValue p) { return Px{p.b[0], p.b[1], p.b[2]}; };
  EXPECT_EQ(px(vyn_filt_RankPick(nine, VYN_PROC_RANK_MEDIAN)), (Px{0, 0, 0}));
  EXPECT_EQ(px(vyn_filt_RankPick(nine, VYN_PROC_RANK_MIN)), (Px{0, 0, 0}));
  EXPECT_EQ(px(vyn_filt_RankPick(nine, VYN_PROC_RANK_MAX)), (Px{10, 0, 0}));
  const vyn_Byte a[3] = {1, 2, 3}, b[3] = {250, 250, 250};
  EXPECT_EQ(vyn_proc_PixelPtrCmp(a, b), 6 - 750);
  EXPECT_EQ(vyn_proc_PixelPtrCmp(b, a), 744);
}

TEST(FiltRank, AgreesWithAStableSort) {
  // Keys of few distinct sums force ties; the pick must be the element a
  // stable sort by byte sum puts at 0, 4 or 8.  All 512 two-valued
  // neighbourhoods check the median network too.
  std::mt19937 rng(7);
  auto check = [](const vyn_IMG_PixelValue nine[9]) {
    std::vector<int> order(9);
    for (int i = 0; i < 9; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int l, int r) {
      return vyn_proc_PixelPtrCmp(nine[l].b, nine[r].b) < 0;
    });
    const int pos[3] = {0, 8, 4};
    for (vyn_proc_RankType t = 0; t < 3; ++t) {
      const vyn_IMG_PixelValue got = vyn_filt_RankPick(nine, t);
      const vyn_IMG_PixelValue &want = nine[order[pos[t]]];
      ASSERT_TRUE(got.b[0] == want.b[0] && got.b[1] == want.b[1] && got.b[2] == want.b[2])
          << "type " << int(t);
    }
  };
  for (int mask = 0; mask < 512; ++mask) {
    vyn_IMG_PixelValue nine[9];
    for (int i = 0; i < 9; ++i) {
      const vyn_Byte v = (mask >> i) & 1;
      nine[i] = vyn_IMG_PixelValue{{v, static_cast<vyn_Byte>(i), static_cast<vyn_Byte>(8 - i)}};
    }
    check(nine);
  }
  for (int n = 0; n < 20000; ++n) {
    vyn_IMG_PixelValue nine[9];
    for (auto &p : nine) {
      const vyn_Byte s = static_cast<vyn_Byte>(rng() % 4);
      const vyn_Byte a = static_cast<vyn_Byte>(rng() % (s + 1));
      p = vyn_IMG_PixelValue{{a, static_cast<vyn_Byte>(s - a), static_cast<vyn_Byte>(rng() % 2 * 100)}};
    }
    check(nine);
  }
}

TEST(FiltRank, TiesKeepNeighbourhoodOrder) {
  // Nine pixels of one sum: the sort keeps them in neighbourhood order.
  vyn_IMG_PixelValue nine[9];
  for (int i = 0; i < 9; ++i)
    nine[i] = vyn_IMG_PixelValue{{static_cast<vyn_Byte>(i), static_cast<vyn_Byte>(9 - i), 0}};
  EXPECT_EQ(vyn_filt_RankPick(nine, VYN_PROC_RANK_MIN).b[0], 0);
  EXPECT_EQ(vyn_filt_RankPick(nine, VYN_PROC_RANK_MEDIAN).b[0], 4);
  EXPECT_EQ(vyn_filt_RankPick(nine, VYN_PROC_RANK_MAX).b[0], 8);
}

TEST(FiltRank, FileFrame) {
  TempDir dir;
  const Picture in = RandomPicture(8, 6, 9);
  const int pos[3] = {0, 8, 4};
  for (vyn_proc_RankType t = 0; t < 3; ++t) {
    const FileRun run = run_files(dir, in, [&](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_RankFilter(i, o, t);
    });
    ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
    Picture want = in;
    for (int y = 1; y < 5; ++y)
      for (int x = 1; x < 7; ++x) {
        std::vector<Px> nb;
        for (int r = -1; r <= 1; ++r)
          for (int c = -1; c <= 1; ++c) nb.push_back(in.at(x + c, y + r));
        std::stable_sort(nb.begin(), nb.end(), [](const Px &l, const Px &r) {
          return l.b0 + l.b1 + l.b2 < r.b0 + r.b1 + r.b2;
        });
        want.at(x, y) = nb[pos[t]];
      }
    EXPECT_EQ(run.pic, want) << int(t);
  }
}

TEST(FiltRank, IllegalTypeReadsNothing) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), RandomPicture(3, 3, 1));
  testing::internal::CaptureStdout();
  vyn_IMG_File *i = vyn_IMG_FileOpen(dir.file("in.img").c_str(), "rb");
  vyn_IMG_File *o = vyn_IMG_FileOpen(dir.file("o.img").c_str(), "wb");
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_EQ(vyn_proc_RankFilter(i, o, 3), VYN_FILE_ERROR_INVALID_REQUEST);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Illegal filter type\n");
  EXPECT_EQ(i->inext_line, 0u);
  EXPECT_EQ(o->iscan_final, 0);
  testing::internal::CaptureStdout();
  vyn_IMG_FileClose(i);
  vyn_IMG_FileClose(o);
  testing::internal::GetCapturedStdout();
}
