// The geometry module's resampling and rotation: the worked sizes and
// mappings on the coordinate-coded picture, the float32 arithmetic, and a
// comparison with plain transcriptions that read every sample's row from the
// file by number (no cache), byte for byte and line for line on the console,
// also for files that store fewer rows than their height.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "geom_run.h"
#include "testsupport.h"
#include "vyn_geom.h"

using geomtest::RoutineRun;
using geomtest::RunOn;
using geomtest::RunOnBytes;
using vyntest::CoordPicture;
using vyntest::Picture;
using vyntest::Px;

namespace {

using Line = std::vector<vyn_IMG_PixelValue>;

// Bilinear blend of an upper pair a, b and a lower pair c, d. The rounding is part of the result:
// t and u are computed in double and rounded to float32, the last step stays in double, the cast
// cuts towards zero and the mask keeps the low 8 bits. Other types at any step could change a byte
// and upset the exact comparisons. Fractions may be negative: a = 0, b = 200, fx = -0.25 gives
// -50, kept as 206.
int blend(int a, int b, int c, int d, float fx, float fy) {
  const float t = static_cast<float>(a + (b - a) * static_cast<double>(fx));
  const float u = static_cast<float>(c + (d - c) * static_cast<double>(fx));
  return static_cast<int>(t + (static_cast<double>(u) - t) * fy) & 0xFF;
}

// Resampling as plainly as it can be written: every row read from the file
// by number, the row below with the next sequential read.
int PlainResample(vyn_IMG_File *in, vyn_IMG_File *out, int sbx, int sby, int sex, int sey, int dbx,
                  int dby, int dex, int dey, bool interp) {
  // The output size is the end corner of the destination box, not the box's extent, so a box
  // starting at (4, 2) leaves a black band to its left and above it.
  out->isizex = static_cast<std::uint16_t>(dex);
  out->isizey = static_cast<std::uint16_t>(dey);
  std::printf(" The new file's resolution will be %d x %d\n", out->isizex, out->isizey);
  const int w = in->isizex;
  // One length serves both uses: reading needs a full input row, writing a full output row, and
  // either may be the longer.
  const std::size_t alloc = std::max(w, dex);
  Line src(alloc), below(alloc), row(alloc);
  // The scale is destination over source, divided in double and then rounded to float32. That
  // rounding decides which source column is hit, so it must stay. A box ending before it begins
  // gives a negative scale and mirrors.
  const float sx = static_cast<float>(static_cast<double>(dex - dbx) / (sex - sbx));
  const float sy = static_cast<float>(static_cast<double>(dey - dby) / (sey - sby));
  std::printf(" scale = %g %g\n", sx, sy);
  for (int y = 0; y < dey; ++y) {
    // Clearing the row each time makes skipped columns black; otherwise they would keep pixels of
    // the row before.
    std::fill(row.begin(), row.end(), vyn_IMG_PixelValue{});
    if (y >= dby) {
      // The offset is split into a whole row and a fraction: with dby = 2 and a scale of 4/6,
      // output row 5 gives 3 / 0.667 = 4.5, so source row sby + 4 and fraction 0.5. For a mirrored
      // box the offset is negative and the cut towards zero leaves a fraction of zero or less.
      const double a = (y - dby) / static_cast<double>(sy);
      const int b = static_cast<int>(a);
      const float fy = static_cast<float>(a - b);
      const int n = sby + b;
      int err = vyn_IMG_FileReadLine(in, src.data(), n);
      if (err != 0) return err;
      const Line *lower = &src;
      // The last input row has no row below and blends with itself through lower. Elsewhere the
      // sequential read must directly follow the read of row n, because it relies on the file
      // position that read leaves.
      if (interp && n + 1 < in->isizey) {
        err = vyn_IMG_FileReadNextLine(in, below.data());
        if (err != 0) return err;
        lower = &below;
      }
      for (int j = 0; j < dex - dbx; ++j) {
        const double c = j / static_cast<double>(sx);
        const int d = sbx + static_cast<int>(c);
        const float fx = static_cast<float>(c - static_cast<int>(c));
        // Columns outside the input stay black, and those left of the output are skipped before
        // they could index row below zero. Source rows get no such test, so a row out of range
        // ends in the reader's error.
        if (d < 0 || d >= w || dbx + j < 0) continue;
        // The last column is its own right neighbour, which turns the horizontal blend off there
        // but keeps the vertical one.
        const int d1 = d + 1 < w ? d + 1 : d;
        for (int k = 0; k < 3; ++k)
          row[dbx + j].b[k] = static_cast<vyn_Byte>(
              interp ? blend(src[d].b[k], src[d1].b[k], (*lower)[d].b[k], (*lower)[d1].b[k], fx, fy)
                     : src[d].b[k]);
      }
    }
    if (vyn_IMG_FileWriteNextLine(out, row.data()) != 0) return VYN_FILE_ERROR_WRITE;
    if (y % 20 == 0) std::printf(" %d Lines Completed ...\r", y);
  }
  // The closing count is taken from the input file, so it can differ from the number of rows
  // written.
  std::printf(" %d Lines Completed ...\n", in->iscan_final);
  return 0;
}

// Rotation as plainly as it can be written: every sample's row (and row
// below) read from the file by number.
int PlainRotate(vyn_IMG_File *in, vyn_IMG_File *out, float angle, bool interp) {
  const int w = in->isizex, h = in->isizey;
  while (angle >= 360.0f) angle = static_cast<float>(angle - 360.0);
  // The cosine and sine are rounded to float32 here, and each sample position depends on them, so
  // another factor or precision could move samples across a pixel boundary.
  float c = static_cast<float>(std::cos(angle * 0.017453292522222223));
  float s = static_cast<float>(std::sin(angle * 0.017453292522222223));
  // The cosine of 90 degrees does not come out as exactly zero in floating point. Without this
  // snap the small remainder could push a coordinate just below a whole number, and the cut would
  // pick the neighbouring pixel.
  if (c > -0.0001 && c < 0.0001) c = 0.0f;
  if (s > -0.0001 && s < 0.0001) s = 0.0f;
  // The side is the diagonal cut to a whole number and raised to a multiple of 10. For 7 x 4 the
  // root of 65 is cut to 8 and gives 10; for 640 x 480 the diagonal is exactly 800 and stays.
  int side = static_cast<int>(std::sqrt(static_cast<double>(w * w + h * h)));
  if (side % 10 != 0) side += 10 - side % 10;
  out->isizex = out->isizey = static_cast<std::uint16_t>(side);
  std::printf(" The new file's resolution will be %d x %d\n", side, side);
  Line sample(side), below(side), row(side);
  for (int i = 0; i < side; ++i) {
    std::fill(row.begin(), row.end(), vyn_IMG_PixelValue{});
    // Rows and columns are measured from the output centre. The side is even, so for 10 both run
    // from -5 to 4.
    const float fy0 = static_cast<float>(i - side / 2);
    const float a1 = fy0 * s, a2 = fy0 * c;
    for (int xo = -side / 2; xo < side - side / 2; ++xo) {
      const float fx0 = static_cast<float>(xo);
      // The product and the difference are formed in double and rounded to float32 before the
      // input centre is added, a second rounding in float32. Merging the two steps could change
      // the fractions.
      float x = static_cast<float>(static_cast<double>(fx0) * c - a1);
      float y = static_cast<float>(static_cast<double>(fx0) * s + a2);
      x = static_cast<float>(w / 2) + x;
      y = static_cast<float>(h / 2) + y;
      // The cut is towards zero, not down: a coordinate of -0.3 becomes column 0 with fraction
      // -0.3. Such samples pass the range test below and extrapolate.
      const int xi = static_cast<int>(x), yi = static_cast<int>(y);
      const float fx = x - static_cast<float>(xi), fy = y - static_cast<float>(yi);
      // Samples outside the input keep these zero pixels, and the lower pair is copied from them,
      // so the output is black with or without interpolation.
      vyn_IMG_PixelValue p00{}, p01{};
      if (!(yi < 0 || yi >= h || xi < 0 || xi >= w)) {
        const int err = vyn_IMG_FileReadLine(in, sample.data(), yi);
        if (err != 0) return err;
        p00 = sample[xi];
        p01 = xi + 1 < w ? sample[xi + 1] : p00;
      }
      vyn_IMG_PixelValue &o = row[xo + side / 2];
      if (!interp) {
        o = p00;
        continue;
      }
      // In the last column or the last row the lower pair repeats the upper one, so there is no
      // vertical blend. This differs from resampling, where the last column still blends with the
      // row below.
      vyn_IMG_PixelValue p10 = p00, p11 = p01;
      if (!(yi < 0 || yi >= h - 1 || xi < 0 || xi >= w - 1)) {
        const int err = vyn_IMG_FileReadLine(in, below.data(), yi + 1);
        if (err != 0) return err;
        p10 = below[xi];
        p11 = below[xi + 1];
      }
      for (int k = 0; k < 3; ++k)
        o.b[k] = static_cast<vyn_Byte>(blend(p00.b[k], p01.b[k], p10.b[k], p11.b[k], fx, fy));
    }
    if (vyn_IMG_FileWriteNextLine(out, row.data()) != 0) return VYN_FILE_ERROR_WRITE;
    if (i % 10 == 0) std::printf(" %d Lines Completed ...\r", i);
  }
  std::printf(" %d Lines Completed ...\n", in->iscan_final);
  return 0;
}

Picture Noise(int w, int h, unsigned seed) {
  // The fixed seed yields the same sequence of draws on each run, so a mismatch can be reproduced.
  std::mt19937 rnd(seed);
  return vyntest::MakePicture(w, h, [&](int, int) {
    return Px{static_cast<std::uint8_t>(rnd()), static_cast<std::uint8_t>(rnd()),
              static_cast<std::uint8_t>(rnd())};
  });
}

// Failed runs are compared too: the error code, the rows written before the failure and the
// console text must all agree.
void ExpectSameRun(const RoutineRun &ours, const RoutineRun &plain) {
  EXPECT_EQ(ours.err, plain.err);
  EXPECT_EQ(ours.out, plain.out);
  EXPECT_EQ(ours.console, plain.console);
}

geomtest::Routine Resample(int sbx, int sby, int sex, int sey, int dbx, int dby, int dex, int dey,
                           bool interp) {
  // The box is captured by value because the routine is called after this function has returned
  // and its parameters are gone.
  return [=](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_Resample(i, o, sbx, sby, sex, sey, dbx, dby, dex, dey, interp ? TRUE : FALSE);
  };
}

geomtest::Routine Rotate(float angle, bool interp) {
  return [=](vyn_IMG_File *i, vyn_IMG_File *o) {
    // Aspect correction is off here, and the two zeros fill the places of its screen size.
    return vyn_proc_Rotate(i, o, angle, interp ? TRUE : FALSE, FALSE, 0, 0);
  };
}

// Source columns of the first output row of a resampling of the coordinate picture.
std::vector<int> FirstRowColumns(const RoutineRun &r) {
  std::vector<int> cols;
  // Byte 0 of the coordinate picture is the source column, so the list reads directly as the
  // column mapping.
  for (int x = 0; x < r.out.width; ++x) cols.push_back(r.out.at(x, 0).b0);
  return cols;
}

}  // namespace

TEST(GeomResample, ScalesAreFloat32Quotients) {
  // The float32 nearest to 1/3 lies slightly above it, so 1 / third falls just short of 3 and 2 /
  // third just short of 6. Cut to whole numbers, the columns are 0, 2, 5 and not the 0, 3, 6 of
  // exact arithmetic.
  const float third = vyn_geom_Scale(3, 9);
  EXPECT_EQ(third, 1.0f / 3.0f);
  std::vector<std::int64_t> cols;
  for (int j = 0; j < 3; ++j) {
    std::int64_t t = 0;
    float f = 0.0f;
    ASSERT_TRUE(vyn_geom_SourceOffset(j, third, &t, &f));
    cols.push_back(t);
  }
  EXPECT_EQ(cols, (std::vector<std::int64_t>{0, 2, 5}));
  std::int64_t t = 0;
  float f = 0.0f;
  // 65535 / 1e-30 is about 6.6e34, far beyond a 64-bit integer, so the function must report
  // failure instead of converting it.
  EXPECT_FALSE(vyn_geom_SourceOffset(65535, 1e-30f, &t, &f));
}

TEST(GeomResample, WorkedMappings) {
  const Picture pic = CoordPicture(9, 6);
  // The same box both sides: an exact copy, with and without interpolation.
  for (bool interp : {false, true}) {
    const auto same = RunOn(pic, Resample(0, 0, 9, 6, 0, 0, 9, 6, interp));
    EXPECT_EQ(same.err, 0);
    EXPECT_EQ(same.out, pic);
  }
  EXPECT_EQ(FirstRowColumns(RunOn(pic, Resample(0, 0, 9, 6, 0, 0, 3, 2, false))),
            (std::vector<int>{0, 2, 5}));
  // Two source columns spread over four give a scale of 2 and offsets 0, 0.5, 1, 1.5, which are
  // cut to 0, 0, 1, 1 and added to column 3.
  EXPECT_EQ(FirstRowColumns(RunOn(pic, Resample(3, 0, 5, 6, 0, 0, 4, 6, false))),
            (std::vector<int>{3, 3, 4, 4}));
  // A box ending left of its beginning mirrors.
  EXPECT_EQ(FirstRowColumns(RunOn(pic, Resample(8, 0, -1, 6, 0, 0, 9, 6, false))),
            (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
  // A destination box starting at (4, 2): black band left and top; row 2 is source row 0.
  const auto moved = RunOn(pic, Resample(0, 0, 9, 6, 4, 2, 9, 6, false));
  EXPECT_EQ(moved.out.at(3, 5), (Px{0, 0, 0}));
  EXPECT_EQ(moved.out.at(6, 1), (Px{0, 0, 0}));
  EXPECT_EQ(moved.out.at(4, 2), pic.at(0, 0));
  EXPECT_EQ(moved.out.at(8, 5), pic.at(7, 4));  // 4 / (5/9) = 7.2, 3 / (4/6) = 4.5
}

TEST(GeomResample, ConsoleLinesCountTheSourceRows) {
  const auto r = RunOn(CoordPicture(4, 30), Resample(0, 0, 4, 30, 0, 0, 2, 21, false));
  // Indexing starts with the first row read, hence after the scale line and before any progress.
  // The final 30 is the number of source rows, although 21 are written.
  EXPECT_EQ(r.console,
            " The new file's resolution will be 2 x 21\n"
            " scale = 0.5 0.7\n"
            " Indexing:\r Indexing:  0 Lines Completed ...\r Indexing:  30 Lines Completed ...\n"
            " 0 Lines Completed ...\r 20 Lines Completed ...\r 30 Lines Completed ...\n");
}

TEST(GeomResample, EdgesOfTheSourceAndDestination) {
  const Picture pic = CoordPicture(6, 4);
  // Columns outside the input are black, with and without interpolation.
  for (bool interp : {false, true}) {
    // The box is ten columns wide on both sides, so the scale is 1 and output column x reads x -
    // 2. Columns 0 and 1 fall left of the input, 8 and 9 right of it.
    const auto wide = RunOn(pic, Resample(-2, 0, 8, 4, 0, 0, 10, 4, interp));
    EXPECT_EQ(wide.err, 0);
    EXPECT_EQ(wide.out.at(1, 2), (Px{0, 0, 0}));
    EXPECT_EQ(wide.out.at(2, 2), pic.at(0, 2));
    EXPECT_EQ(wide.out.at(9, 0), (Px{0, 0, 0}));
  }
  // A destination box beginning left of and above the output is clipped there.
  const auto clipped = RunOn(pic, Resample(0, 0, 6, 4, -3, -1, 3, 3, false));
  EXPECT_EQ(clipped.err, 0);
  // With a scale of 1, the output's corner lies three columns and one row into the destination
  // box, hence source (3, 1).
  EXPECT_EQ(clipped.out.at(0, 0), pic.at(3, 1));
  // A destination box of no width or height samples nothing.
  for (const auto &routine :
       {Resample(0, 0, 6, 4, 3, 0, 3, 4, false), Resample(0, 0, 6, 4, 0, 5, 6, 4, true)}) {
    // The first box begins and ends at column 3. The second begins at row 5 of an output only four
    // rows high, so no output row reaches it. Both still write a full black picture and report
    // success.
    const auto none = RunOn(pic, routine);
    EXPECT_EQ(none.err, 0);
    for (const Px &p : none.out.pixels) EXPECT_EQ(p, (Px{0, 0, 0}));
  }
  // A source box one row below the input: the rows before it, then the line error.
  const auto below = RunOn(pic, Resample(0, 1, 6, 5, 0, 0, 6, 4, false));
  EXPECT_EQ(below.err, VYN_FILE_ERROR_INVALID_LINE);
  // Output row 2 reads source row 3, the last there is; output row 3 would need row 4.
  EXPECT_EQ(below.out.at(0, 2), pic.at(0, 3));
  EXPECT_EQ(below.out.at(0, 3), (Px{0, 0, 0}));  // never written
}

TEST(GeomResample, RefusedBoxes) {
  const struct {
    // The first two source boxes have no width or no height, which would make the scale a division
    // by zero. The others have a negative destination end or one of 65536, which a 16-bit size
    // field cannot hold.
    int sbx, sby, sex, sey, dbx, dby, dex, dey;
  } boxes[] = {{2, 0, 2, 4, 0, 0, 4, 4},
               {0, 1, 4, 1, 0, 0, 4, 4},
               {0, 0, 4, 4, 0, 0, -1, 4},
               {0, 0, 4, 4, 0, 0, 4, 65536},
               {0, 0, 4, 4, 0, 0, 65536, 4}};
  for (const auto &b : boxes) {
    const auto r = RunOn(CoordPicture(4, 4),
                         Resample(b.sbx, b.sby, b.sex, b.sey, b.dbx, b.dby, b.dex, b.dey, true));
    EXPECT_EQ(r.err, VYN_FILE_ERROR_INVALID_REQUEST);
    EXPECT_EQ(r.console, "");
  }
  EXPECT_EQ(vyn_proc_Resample(nullptr, nullptr, 0, 0, 1, 1, 0, 0, 1, 1, FALSE),
            VYN_FILE_ERROR_INVALID_REQUEST);
}

TEST(GeomResample, SameAsReadingEveryRowByNumber) {
  const Picture pic = Noise(13, 11, 5);
  const struct {
    // The boxes cover enlarging, an inner box moved on the output, mirroring on both axes,
    // shrinking, columns beyond both sides of the input, and mirroring of a part.
    int sbx, sby, sex, sey, dbx, dby, dex, dey;
  } boxes[] = {{0, 0, 13, 11, 0, 0, 31, 29},   {2, 1, 12, 10, 3, 2, 9, 7},
               {12, 10, -1, -1, 0, 0, 20, 17}, {0, 0, 13, 11, 0, 0, 4, 3},
               {-3, 0, 15, 11, 1, 0, 40, 30},  {5, 9, 0, 2, 0, 0, 9, 13}};
  for (bool interp : {false, true}) {
    for (const auto &b : boxes) {
      SCOPED_TRACE(testing::Message() << "interp " << interp << " box " << b.sbx << "," << b.sby
                                      << "-" << b.sex << "," << b.sey);
      // Whole files, and files storing fewer rows than their height.
      for (int stored : {11, 7, 1}) {
        const auto bytes = geomtest::StoredImg(pic, stored);
        const auto ours = RunOnBytes(
            bytes, Resample(b.sbx, b.sby, b.sex, b.sey, b.dbx, b.dby, b.dex, b.dey, interp));
        const auto plain = RunOnBytes(bytes, [&](vyn_IMG_File *i, vyn_IMG_File *o) {
          return PlainResample(i, o, b.sbx, b.sby, b.sex, b.sey, b.dbx, b.dby, b.dex, b.dey,
                               interp);
        });
        // Besides the picture, this also compares the messages printed for absent rows, so the
        // module must ask for rows in a way that prints the same lines.
        ExpectSameRun(ours, plain);
      }
    }
  }
}

TEST(GeomResample, BilinearAtTheLastColumnAndRow) {
  Picture pic = vyntest::MakePicture(2, 2, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(100 * x + 10 * y), 0, 0};
  });
  const auto r = RunOn(pic, Resample(0, 0, 2, 2, 0, 0, 4, 4, true));
  // Column 3 blends only vertically (source column 1 is its own neighbour),
  // row 3 only horizontally (source row 1 is its own row below).
  EXPECT_EQ(r.out.at(3, 1).b0, 105);
  EXPECT_EQ(r.out.at(1, 3).b0, 60);
  EXPECT_EQ(r.out.at(3, 3).b0, 110);
  // A blend of all four pixels: offset 0.5 on each axis gives 50 between 0 and 100 above, 60
  // between 10 and 110 below, and 55 between those.
  EXPECT_EQ(r.out.at(1, 1).b0, 55);
}

TEST(GeomRotate, AngleArithmetic) {
  float a = 0.0f;
  // Whole turns reduce to exactly 0, so they take the same path as no rotation.
  for (const float deg : {360.0f, 720.0f, 0.0f}) {
    ASSERT_TRUE(vyn_geom_NormaliseAngle(deg, &a));
    EXPECT_EQ(a, 0.0f);
  }
  ASSERT_TRUE(vyn_geom_NormaliseAngle(-90.0f, &a));
  // Only angles of 360 and more are reduced; a negative angle stays as given.
  EXPECT_EQ(a, -90.0f);
  ASSERT_TRUE(vyn_geom_NormaliseAngle(365.5f, &a));
  EXPECT_EQ(a, 5.5f);
  // For 1e30 a subtraction of 360 changes nothing in float32, so repeated subtraction would never
  // end. Such angles are refused along with infinities and NaN.
  for (const float bad : {NAN, INFINITY, -INFINITY, 1e30f})
    EXPECT_FALSE(vyn_geom_NormaliseAngle(bad, &a));
  float c = 0.0f, s = 0.0f;
  vyn_geom_CosSin(90.0f, &c, &s);
  EXPECT_EQ(c, 0.0f);
  EXPECT_EQ(s, 1.0f);
  // The sine of 0.005 degrees is about 0.000087, under the 0.0001 limit, and becomes 0; the cosine
  // is so close to 1 that float32 holds it as 1.
  vyn_geom_CosSin(0.005f, &c, &s);
  EXPECT_EQ(c, 1.0f);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(vyn_geom_RotatedSide(640, 480), 800);
  EXPECT_EQ(vyn_geom_RotatedSide(320, 200), 380);
  EXPECT_EQ(vyn_geom_RotatedSide(1, 1), 10);
  // The squares sum to about 8.6e9, too much for 32 bits, so this size shows that the sum is
  // formed in a wider type. Its root cuts to 92680, already a multiple of 10.
  EXPECT_EQ(vyn_geom_RotatedSide(65535, 65535), 92680);
}

TEST(GeomRotate, AngleZeroIsACentredCopy) {
  const Picture pic = CoordPicture(640, 480);
  for (const float deg : {0.0f, 360.0f, 720.0f, 0.005f}) {
    // Interpolation is on only for the plain 0. All fractions are zero at these angles, so it must
    // make no difference.
    const auto r = RunOn(pic, Rotate(deg, deg == 0.0f));
    ASSERT_EQ(r.out.width, 800);
    ASSERT_EQ(r.out.height, 800);
    const Picture want = vyntest::MakePicture(800, 800, [&](int x, int y) {
      // The centres are aligned: 400 - 320 = 80 columns and 400 - 240 = 160 rows of black come
      // before the picture.
      const int sx = x - 80, sy = y - 160;
      return (sx < 0 || sx >= 640 || sy < 0 || sy >= 480) ? Px{0, 0, 0} : pic.at(sx, sy);
    });
    EXPECT_EQ(r.out, want) << deg;
  }
}

TEST(GeomRotate, QuarterTurnsAreExact) {
  const int w = 7, h = 4;  // side 10, centres (3, 2) in, (5, 5) out
  const Picture pic = CoordPicture(w, h);
  // Where output (xo, yo) relative to the output centre samples the input.
  const struct {
    float deg;
    // Each rule gets the output offset from the centre and returns an input column or row. For 90
    // degrees the cosine is 0 and the sine 1, which leaves column 3 - yo and row 2 + xo.
    int (*sx)(int, int);
    int (*sy)(int, int);
  } turns[] = {
      {90.0f, [](int, int yo) { return 3 - yo; }, [](int xo, int) { return 2 + xo; }},
      {180.0f, [](int xo, int) { return 3 - xo; }, [](int, int yo) { return 2 - yo; }},
      {270.0f, [](int, int yo) { return 3 + yo; }, [](int xo, int) { return 2 - xo; }},
      {-90.0f, [](int, int yo) { return 3 + yo; }, [](int xo, int) { return 2 - xo; }},
      {450.0f, [](int, int yo) { return 3 - yo; }, [](int xo, int) { return 2 + xo; }},
  };
  for (const auto &t : turns) {
    for (bool interp : {false, true}) {
      const auto r = RunOn(pic, Rotate(t.deg, interp));
      const Picture want = vyntest::MakePicture(10, 10, [&](int x, int y) {
        // Output (5, 5) is the centre, so subtracting 5 gives the offsets the rules expect.
        const int sx = t.sx(x - 5, y - 5), sy = t.sy(x - 5, y - 5);
        return (sx < 0 || sx >= w || sy < 0 || sy >= h) ? Px{0, 0, 0} : pic.at(sx, sy);
      });
      EXPECT_EQ(r.out, want) << t.deg << " interp " << interp;
    }
  }
  // 90 degrees counter-clockwise: the input's right end lands above the centre.
  const auto r = RunOn(pic, Rotate(90.0f, false));
  EXPECT_EQ(r.out.at(5, 2), pic.at(6, 2));
}

TEST(GeomRotate, SameAsReadingEverySampleByNumber) {
  const Picture pic = Noise(9, 7, 3);
  // At 0.03 and 89.97 degrees the sine or the cosine is about 0.0005: kept,
  // since only values strictly inside (-0.0001, 0.0001) are taken as 0.
  for (const float deg : {30.0f, 77.7f, 200.0f, -45.0f, 1.5f, 0.03f, 89.97f}) {
    for (bool interp : {false, true}) {
      for (int stored : {7, 4, 1}) {
        SCOPED_TRACE(testing::Message() << deg << " interp " << interp << " stored " << stored);
        const auto bytes = geomtest::StoredImg(pic, stored);
        const auto ours = RunOnBytes(bytes, Rotate(deg, interp));
        const auto plain = RunOnBytes(bytes, [&](vyn_IMG_File *i, vyn_IMG_File *o) {
          return PlainRotate(i, o, deg, interp);
        });
        ExpectSameRun(ours, plain);
      }
    }
  }
}

// At 282.9 degrees the degree factor 0.017453292522222223 and the exact
// pi / 180 round the sine to neighbouring float32 values (-0.97476119 and
// -0.97476125).  On a picture of 0s and 255s the one unit in the last place
// carries a few blends of the interpolated rotation across a whole number.
TEST(GeomRotate, TheDegreeFactorDecidesTheSine) {
  const float deg = 282.9f;
  ASSERT_NE(static_cast<float>(std::sin(deg * 0.017453292522222223)),
            static_cast<float>(std::sin(deg * (3.14159265358979323846 / 180))));
  std::mt19937 rnd(3);
  const Picture pic = vyntest::MakePicture(48, 36, [&](int, int) {
    return Px{static_cast<std::uint8_t>(rnd() & 1 ? 255 : 0),
              static_cast<std::uint8_t>(rnd() & 1 ? 255 : 0),
              static_cast<std::uint8_t>(rnd() & 1 ? 255 : 0)};
  });
  for (bool interp : {false, true}) {
    SCOPED_TRACE(testing::Message() << "interp " << interp);
    ExpectSameRun(RunOn(pic, Rotate(deg, interp)),
                  RunOn(pic, [&](vyn_IMG_File *i, vyn_IMG_File *o) {
                    return PlainRotate(i, o, deg, interp);
                  }));
  }
}

TEST(GeomRotate, NegativeFractionsExtrapolate) {
  // Two columns, byte 0 rising from 0 to 40: a blend between them stays in
  // 0..40, so a byte above 40 can only come from a sample between -1 and 0,
  // which counts as column 0 and extrapolates below 0 (low 8 bits kept).
  const Picture ramp = vyntest::MakePicture(2, 6, [](int x, int) {
    return Px{static_cast<std::uint8_t>(40 * x), 0, 7};
  });
  const auto r = RunOn(ramp, Rotate(45.0f, true));
  const auto plain =
      RunOn(ramp, [](vyn_IMG_File *i, vyn_IMG_File *o) { return PlainRotate(i, o, 45.0f, true); });
  ExpectSameRun(r, plain);
  // Byte 2 is 7 throughout the ramp and 0 outside it, so the test for 7 keeps black surroundings
  // out of the search.
  EXPECT_TRUE(std::any_of(r.out.pixels.begin(), r.out.pixels.end(),
                          [](const Px &p) { return p.b2 == 7 && p.b0 > 40; }));
  EXPECT_EQ(vyn_geom_BlendByte(0, 200, 0, 200, -0.25f, 0.0f), 206);  // -50
  EXPECT_EQ(vyn_geom_BlendByte(200, 0, 200, 0, -0.5f, 0.0f), 44);    // 300
}

TEST(GeomRotate, PartialCacheGivesTheSamePicture) {
  const Picture pic = Noise(40, 30, 8);
  const auto whole = RunOn(pic, Rotate(33.0f, true));
  // 360 is three rows of forty pixels at three bytes each, a tenth of the thirty rows, so the
  // rotation has to manage without holding the whole picture.
  const std::size_t before = vyn_geom_SetCacheLimit(3 * 40 * 3);
  const auto few = RunOn(pic, Rotate(33.0f, true));
  // The limit outlives the call, so the previous value is put back before the comparison;
  // otherwise later rotations would run with the small one.
  vyn_geom_SetCacheLimit(before);
  ExpectSameRun(few, whole);
}

TEST(GeomRotate, AspectCorrection) {
  const Picture pic = Noise(12, 9, 2);
  auto aspect = [](std::int32_t xp, std::int32_t yp) {
    return [=](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_Rotate(i, o, 90.0f, FALSE, TRUE, xp, yp);
    };
  };
  const auto square = RunOn(pic, aspect(640, 480));
  // Only the first console line is compared. At 640 x 480 the two pixel sizes agree: 640 * 0.01625
  // = 10.4 and 480 * 0.01625 = 7.8, and each px/in figure is the reciprocal.
  EXPECT_EQ(square.console.substr(0, square.console.find('\n') + 1),
            " in/px = 0.01625 0.01625   px/in = 61.5385 61.5385\n");
  const auto plain = RunOn(pic, Rotate(90.0f, false));
  const auto wide = RunOn(pic, aspect(320, 200));
  // The same extents of 10.4 and 7.8 over 320 x 200 give 0.0325 and 0.039. Pixels are then taller
  // than wide, so a quarter turn must differ from the uncorrected one.
  EXPECT_EQ(wide.console.substr(0, wide.console.find('\n') + 1),
            " in/px = 0.0325 0.039   px/in = 30.7692 25.641\n");
  EXPECT_NE(wide.out, plain.out);
  for (const auto &bad : {aspect(0, 200), aspect(320, -1)}) {
    const auto r = RunOn(pic, bad);
    EXPECT_EQ(r.err, VYN_FILE_ERROR_INVALID_REQUEST);
    EXPECT_EQ(r.console, "");
  }
}

TEST(GeomRotate, ConsoleAndRefusals) {
  const auto r = RunOn(CoordPicture(1, 1), Rotate(10.0f, false));
  // Output row 0 hits no input pixel, so its progress line appears before indexing, which waits
  // for the first sample inside the picture. The last line counts the single source row.
  EXPECT_EQ(r.console,
            " The new file's resolution will be 10 x 10\n"
            " 0 Lines Completed ...\r"
            " Indexing:\r Indexing:  1 Lines Completed ...\n"
            " 1 Lines Completed ...\n");
  // The last value is finite, about 3e13, but so large that float32 cannot register a step of 360.
  for (const float bad : {NAN, INFINITY, 3e9f * 1e4f}) {
    const auto refused = RunOn(CoordPicture(2, 2), Rotate(bad, true));
    EXPECT_EQ(refused.err, VYN_FILE_ERROR_INVALID_REQUEST);
    EXPECT_EQ(refused.console, "");
  }
  // A picture whose diagonal does not fit the header.
  const Picture big = vyntest::MakePicture(65535, 1, [](int, int) { return Px{1, 1, 1}; });
  // The diagonal of 65535 x 1 cuts to 65535 and is raised to 65540, past the 16-bit limit.
  EXPECT_EQ(RunOn(big, Rotate(0.0f, false)).err, VYN_FILE_ERROR_INVALID_REQUEST);
  // A sample row that cannot be read is named.
  std::vector<std::uint8_t> cut = vyntest::EncodeImg(CoordPicture(3, 3));
  cut.resize(cut.size() - 4);
  const auto failed = RunOnBytes(cut, Rotate(0.0f, false));
  EXPECT_EQ(failed.err, VYN_FILE_ERROR_READ);
  EXPECT_NE(failed.console.find(" Failure reading line = 2\n"), std::string::npos);
}
