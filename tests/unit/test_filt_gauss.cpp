// The separable Gaussian: its weights, the float32 rounding at every tap (the
// darkening of uniform areas), both passes against a plain reference, short
// pictures, the working file's life and the console lines.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gauss_reference.h"
#include "testsupport.h"
#include "vyn_filt.h"
#include "vyn_img.h"

using vyntest::GrayPicture;
using vyntest::Picture;
using vyntest::Px;
using vyntest::RandomPicture;
using vyntest::TempDir;

namespace {

// The working file lives in the current directory: run inside dir.
class InDir {
 public:
  explicit InDir(const std::string &dir) {
    char buf[4096];
    old_ = getcwd(buf, sizeof buf) ? buf : "/";
    EXPECT_EQ(chdir(dir.c_str()), 0);
  }
  ~InDir() { (void)!chdir(old_.c_str()); }

 private:
  std::string old_;
};

// Byte b of pixel (x, y) of a test picture, for the plain blur.
constexpr auto kByte = [](auto &pic, int x, int y, int b) -> decltype(auto) { return (pic.at(x, y)[b]); };

struct GaussRun {
  vyn_file_Error err = VYN_FILE_ERROR_SUCCESS;
  std::string out;  // what the routine printed (the opens excluded)
  Picture pic;
  std::vector<std::uint8_t> bytes;
};

GaussRun blur(const TempDir &dir, const Picture &in, int sigma, vyn_Boolean keep,
              const char *inname = "in.img", const char *outname = "out.img") {
  InDir here(dir.path());
  vyntest::WriteImg(dir.file(inname), in);
  GaussRun run;
  testing::internal::CaptureStdout();
  vyn_IMG_File *i = vyn_IMG_FileOpen(inname, "rb");
  vyn_IMG_File *o = vyn_IMG_FileOpen(outname, "wb");
  o->isizex = i->isizex;
  o->isizey = i->isizey;
  std::fflush(stdout);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  run.err = vyn_proc_CrossConvGauss(i, o, sigma, keep);
  std::fflush(stdout);
  run.out = testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  vyn_IMG_FileClose(i);
  vyn_IMG_FileClose(o);
  testing::internal::GetCapturedStdout();
  run.bytes = vyntest::ReadBytes(dir.file(outname));
  EXPECT_TRUE(vyntest::DecodeImg(run.bytes, &run.pic));
  return run;
}

std::string weight_line(int sigma) {
  std::vector<float> w(2 * sigma + 1);
  float f = 0;
  vyn_filt_GaussWeights(sigma, w.data(), &f);
  std::string line;
  char buf[32];
  for (float x : w) {
    std::snprintf(buf, sizeof buf, " %5.3f", x);
    line += buf;
  }
  return line;
}

}  // namespace

TEST(FiltGauss, Weights) {
  EXPECT_EQ(weight_line(0), " 1.000");
  EXPECT_EQ(weight_line(1), " 0.607 1.000 0.607");
  EXPECT_EQ(weight_line(2), " 0.607 0.882 1.000 0.882 0.607");
  for (int s = 1; s <= 10; ++s) {
    const std::string line = weight_line(s);
    EXPECT_EQ(line.substr(0, 6), " 0.607") << s;
    EXPECT_EQ(line.substr(line.size() - 6), " 0.607") << s;
    EXPECT_EQ(line.substr(6 * s, 6), " 1.000") << s;
  }
  std::vector<float> w(5);
  float f = 0;
  vyn_filt_GaussWeights(2, w.data(), &f);
  EXPECT_EQ(w[0], static_cast<float>(std::exp(-0.5)));
  EXPECT_EQ(w[1], w[3]);
  EXPECT_NEAR(f, 0.2514, 1e-4);
  vyn_filt_GaussWeights(0, w.data(), &f);
  EXPECT_EQ(f, 1.0f);
}

TEST(FiltGauss, UniformWhiteDarkensByPosition) {
  TempDir dir;
  // sigma 1: corners 255, the rest of the border 254 (one pass each), inside 253.
  const GaussRun one = blur(dir, GrayPicture(5, 4, 255), 1, FALSE);
  ASSERT_EQ(one.err, VYN_FILE_ERROR_SUCCESS);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) {
      const int edges = (x == 0 || x == 4) + (y == 0 || y == 3);
      const std::uint8_t want = edges == 2 ? 255 : edges == 1 ? 254 : 253;
      EXPECT_EQ(one.pic.at(x, y), (Px{want, want, want})) << x << "," << y;
    }
  // sigma 3: 254 inside.
  const GaussRun three = blur(dir, GrayPicture(10, 9, 255), 3, FALSE);
  for (int y = 3; y < 6; ++y)
    for (int x = 3; x < 7; ++x) EXPECT_EQ(three.pic.at(x, y), (Px{254, 254, 254}));
  // sigma 2: 255 stays 255 everywhere.
  EXPECT_EQ(blur(dir, GrayPicture(9, 9, 255), 2, FALSE).pic, GrayPicture(9, 9, 255));
}

TEST(FiltGauss, BothPassesMatchThePlainBlur) {
  TempDir dir;
  const struct {
    int w, h, sigma;
  } cases[] = {{13, 11, 0}, {13, 11, 1}, {13, 11, 2}, {23, 25, 3}, {30, 24, 10}, {97, 23, 10},
               {131, 5, 1},
               // at most 2*sigma rows or columns: that pass copies
               {9, 4, 2}, {4, 9, 2}, {3, 3, 2}, {1, 1, 1}};
  for (const auto &c : cases) {
    const Picture in = RandomPicture(c.w, c.h, static_cast<unsigned>(c.w * 100 + c.sigma));
    const vyntest::PlainGauss ref(c.sigma);
    const GaussRun run = blur(dir, in, c.sigma, TRUE);
    ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
    const Picture mid = ref.Columns(in, kByte);
    EXPECT_EQ(run.pic, ref.Rows(mid, kByte)) << c.w << "x" << c.h << " sigma " << c.sigma;
    EXPECT_EQ(vyntest::StoredLines(run.bytes), c.h);
    // The kept working file holds the column pass under the input's size.
    Picture tmp;
    const auto tmpbytes = vyntest::ReadBytes(dir.file("tmpfile.img"));
    ASSERT_TRUE(vyntest::DecodeImg(tmpbytes, &tmp));
    EXPECT_EQ(tmp, mid);
    EXPECT_EQ(vyntest::StoredLines(tmpbytes), std::max(c.h, 2 * c.sigma));
  }
  EXPECT_EQ(blur(dir, RandomPicture(6, 5, 1), 0, FALSE).pic, RandomPicture(6, 5, 1));
}

// The lanes the processor offers, scalar first.
std::vector<int> available_lanes() {
  std::vector<int> lanes;
  const int before = vyn_filt_GaussSetLanes(VYN_FILT_LANES_SCALAR);
  for (int l : {VYN_FILT_LANES_SCALAR, VYN_FILT_LANES_DOUBLE4, VYN_FILT_LANES_FLOAT8}) {
    vyn_filt_GaussSetLanes(l);
    if (vyn_filt_GaussSetLanes(l) == l) lanes.push_back(l);
  }
  vyn_filt_GaussSetLanes(before);
  return lanes;
}

// Restores the lanes in use when a test ends.
class LanesGuard {
 public:
  LanesGuard() : before_(vyn_filt_GaussSetLanes(VYN_FILT_LANES_SCALAR)) {
    vyn_filt_GaussSetLanes(before_);
  }
  ~LanesGuard() { vyn_filt_GaussSetLanes(before_); }

 private:
  int before_;
};

TEST(FiltGauss, EveryLaneKernelMatchesThePlainTaps) {
  LanesGuard guard;
  const std::vector<int> lanes = available_lanes();
  ASSERT_EQ(lanes.front(), VYN_FILT_LANES_SCALAR);
  std::mt19937 rng(7);
  for (int lane : lanes) {
    vyn_filt_GaussSetLanes(lane);
    for (int sigma = 0; sigma <= 10; ++sigma) {
      const vyntest::PlainGauss ref(sigma);
      const int ntaps = 2 * sigma + 1;
      // Column kernel: lengths around the lane chunks, random bytes, and
      // bright lines where the rounding at every tap shows most.
      for (std::size_t n : {1, 2, 3, 7, 31, 32, 33, 63, 64, 65, 100, 129, 200}) {
        for (int kind = 0; kind < 2; ++kind) {
          std::vector<std::vector<std::uint8_t>> rows(ntaps, std::vector<std::uint8_t>(n));
          for (auto &r : rows)
            for (auto &b : r) b = kind == 0 ? static_cast<std::uint8_t>(rng()) : 255 - rng() % 3;
          std::vector<const vyn_Byte *> ptrs;
          for (const auto &r : rows) ptrs.push_back(r.data());
          std::vector<vyn_Byte> out(n + 1, 0xEE);
          vyn_filt_GaussColumn(ptrs.data(), ref.w.data(), ntaps, ref.f, out.data(), n);
          for (std::size_t j = 0; j < n; ++j) {
            std::vector<std::uint8_t> vals;
            for (const auto &r : rows) vals.push_back(r[j]);
            ASSERT_EQ(out[j], ref.Taps(vals))
                << "lanes " << lane << " sigma " << sigma << " n " << n << " j " << j;
          }
          EXPECT_EQ(out[n], 0xEE) << "lanes " << lane << ": wrote past the line";
        }
      }
      // Row kernel: widths 1..3, odd and even widths, lines longer than a chunk.
      for (int w : {1, 2, 3, 4, 5, 20, 21, 22, 23, 24, 25, 31, 44, 45, 77, 130}) {
        const Picture line = RandomPicture(w, 1, static_cast<unsigned>(w * 31 + sigma + lane));
        std::vector<vyn_IMG_PixelValue> in(w), out(w + 1);
        for (int x = 0; x < w; ++x) {
          const Px p = line.at(x, 0);
          in[x] = vyn_IMG_PixelValue{{p.b0, p.b1, p.b2}};
        }
        out[w] = vyn_IMG_PixelValue{{0xEE, 0xEE, 0xEE}};
        vyn_filt_GaussRow(in.data(), out.data(), w, ref.w.data(), sigma, ref.f);
        const Picture want = ref.Rows(line, kByte);
        for (int x = 0; x < w; ++x)
          for (int b = 0; b < 3; ++b)
            ASSERT_EQ(out[x].b[b], want.at(x, 0)[b])
                << "lanes " << lane << " sigma " << sigma << " width " << w << " x " << x;
        EXPECT_EQ(out[w].b[0], 0xEE) << "lanes " << lane << ": wrote past the line";
      }
    }
  }
}

TEST(FiltGauss, TinyWeightsKeepTheDoubleRounding) {
  // 255 + 205 * w1 lies just above a float32 tie, by less than half a double
  // step: rounded in double first it ties down to 255, rounded once it goes
  // up, and the factor turns that into 0 against 1.  A fused multiply-add
  // would give 1 here; every lane setting must give the plain taps' 0.
  LanesGuard guard;
  const float w[2] = {1.0f, std::ldexp(5237765.0f, -47)};
  const float f = std::nextafter(static_cast<float>(1.0 / 255), 0.0f);
  std::vector<vyn_Byte> a(100, 255), b(100, 205), out(100, 0xEE);
  const vyn_Byte *rows[2] = {a.data(), b.data()};
  for (int lane : available_lanes()) {
    vyn_filt_GaussSetLanes(lane);
    vyn_filt_GaussColumn(rows, w, 2, f, out.data(), out.size());
    EXPECT_EQ(out, std::vector<vyn_Byte>(100, 0)) << "lanes " << lane;
  }
}

TEST(FiltGauss, EveryLaneSettingBlursPicturesLikeThePlainBlur) {
  LanesGuard guard;
  TempDir dir;
  for (int lane : available_lanes()) {
    vyn_filt_GaussSetLanes(lane);
    for (int sigma = 0; sigma <= 10; ++sigma) {
      const vyntest::PlainGauss ref(sigma);
      for (const auto &[w, h] : std::vector<std::pair<int, int>>{
               {1, 9}, {2, 7}, {3, 25}, {25, 3}, {33, 29}, {2 * sigma + 1, 2 * sigma + 2}}) {
        const Picture in = RandomPicture(w, h, static_cast<unsigned>(w * 1000 + h * 10 + sigma));
        const GaussRun run = blur(dir, in, sigma, FALSE);
        ASSERT_EQ(run.err, VYN_FILE_ERROR_SUCCESS);
        EXPECT_EQ(run.pic, ref.Rows(ref.Columns(in, kByte), kByte))
            << "lanes " << lane << " " << w << "x" << h << " sigma " << sigma;
      }
    }
  }
}

TEST(FiltGauss, WorkingFileIsDeletedUnlessKept) {
  TempDir dir;
  blur(dir, RandomPicture(4, 4, 3), 1, FALSE);
  EXPECT_FALSE(vyntest::FileExists(dir.file("tmpfile.img")));
  blur(dir, RandomPicture(4, 4, 3), 1, TRUE);
  EXPECT_TRUE(vyntest::FileExists(dir.file("tmpfile.img")));
}

TEST(FiltGauss, ConsoleLines) {
  TempDir dir;
  const GaussRun run = blur(dir, RandomPicture(3, 2, 4), 1, FALSE);
  EXPECT_EQ(run.out,
            " Filter weights =  0.607 1.000 0.607\n"
            " Temporary file:   Creating file tmpfile.img\n"
            " Beginning column pass ...\n"
            " 0 Lines Completed ...\r"
            " 1 Lines Completed ...\n"
            " Re-opening tmpfile.img as an input file\n"
            " Updating file header for file tmpfile.img\n"
            "     isize 3 by 2     iscan 0 to 2     # planes = 24\n"
            " Opening file tmpfile.img\n"
            "     isize 3 by 2     iscan 0 to 2     # planes = 24\n"
            " Beginning row pass ...\n"
            " 0 Lines Completed ...\r"
            " 2 Lines Completed ...\n"
            " Deleting temporary file tmpfile.img\n");
}

TEST(FiltGauss, ProgressOfBothPasses) {
  TempDir dir;
  const GaussRun run = blur(dir, GrayPicture(2, 100, 7), 3, FALSE);
  EXPECT_NE(run.out.find(" Beginning column pass ...\n 0 Lines Completed ...\r 20 Lines Completed "
                         "...\r 40 Lines Completed ...\r 60 Lines Completed ...\r 80 Lines "
                         "Completed ...\r 97 Lines Completed ...\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find(" Beginning row pass ...\n 0 Lines Completed ...\r 20 Lines Completed "
                         "...\r 40 Lines Completed ...\r 60 Lines Completed ...\r 80 Lines "
                         "Completed ...\r 100 Lines Completed ...\n"),
            std::string::npos)
      << run.out;
}

TEST(FiltGauss, RefusedSigmasPrintNothing) {
  TempDir dir;
  for (const auto &[sigma, err] : std::vector<std::pair<int, vyn_file_Error>>{
           {11, VYN_FILE_ERROR_INVALID_REQUEST}, {-1, VYN_FILE_ERROR_MEMORY}}) {
    const GaussRun run = blur(dir, RandomPicture(4, 4, 1), sigma, TRUE);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(vyntest::FileExists(dir.file("tmpfile.img")));
  }
  EXPECT_EQ(vyn_proc_CrossConvGauss(nullptr, nullptr, 1, FALSE), VYN_FILE_ERROR_INVALID_REQUEST);
}

TEST(FiltGauss, WorkingFileThatIsTheInputOrOutputIsRefused) {
  TempDir dir;
  const Picture in = RandomPicture(5, 5, 2);
  const GaussRun as_input = blur(dir, in, 1, FALSE, "tmpfile.img", "out.img");
  EXPECT_EQ(as_input.err, VYN_FILE_ERROR_OPEN);
  EXPECT_NE(as_input.out.find(" Error opening temporary file.\n"), std::string::npos);
  Picture still;
  ASSERT_TRUE(vyntest::DecodeImg(vyntest::ReadBytes(dir.file("tmpfile.img")), &still));
  EXPECT_EQ(still, in);

  std::remove(dir.file("tmpfile.img").c_str());
  const GaussRun as_output = blur(dir, in, 1, FALSE, "in.img", "tmpfile.img");
  EXPECT_EQ(as_output.err, VYN_FILE_ERROR_OPEN);
  EXPECT_NE(as_output.out.find(" Error opening temporary file.\n"), std::string::npos);
}

TEST(FiltGauss, EmptyPicturesTakeTheAllocationFailurePath) {
  TempDir dir;
  Picture no_rows;
  no_rows.width = 5;
  const GaussRun a = blur(dir, no_rows, 2, FALSE);
  EXPECT_EQ(a.err, VYN_FILE_ERROR_MEMORY);
  EXPECT_EQ(vyntest::StoredLines(a.bytes), 0);
  Picture no_columns;
  no_columns.height = 6;
  const GaussRun b = blur(dir, no_columns, 2, FALSE);
  EXPECT_EQ(b.err, VYN_FILE_ERROR_MEMORY);
  EXPECT_EQ(vyntest::StoredLines(b.bytes), 0);
}

TEST(FiltGauss, ShortInputIsAReadFailureAndKeepsTheWorkingFile) {
  TempDir dir;
  InDir here(dir.path());
  std::vector<std::uint8_t> bytes = vyntest::EncodeImg(RandomPicture(4, 8, 3));
  bytes.resize(bytes.size() - 3);
  vyntest::WriteBytes(dir.file("cut.img"), bytes);
  testing::internal::CaptureStdout();
  vyn_IMG_File *i = vyn_IMG_FileOpen("cut.img", "rb");
  vyn_IMG_File *o = vyn_IMG_FileOpen("o.img", "wb");
  o->isizex = i->isizex;
  o->isizey = i->isizey;
  EXPECT_EQ(vyn_proc_CrossConvGauss(i, o, 1, FALSE), VYN_FILE_ERROR_READ);
  vyn_IMG_FileClose(i);
  vyn_IMG_FileClose(o);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(vyntest::FileExists(dir.file("tmpfile.img")));
}
