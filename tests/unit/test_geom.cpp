// The geometry module's flips, halving, doubling, translation and cropping on
// the coordinate-coded picture (each output pixel says where it came from),
// their console lines, refusals and failures, and the rows a file does not store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "geom_run.h"
#include "testsupport.h"
#include "vyn_geom.h"

using geomtest::RunOn;
using geomtest::RunOnBytes;
using vyntest::CoordPicture;
using vyntest::Picture;
using vyntest::Px;

namespace {

// Stands in for pixels that have no source, which Expect recognises by a negative source column.
const Px kBlack{0, 0, 0};

/// Expected output from a rule: the coordinate picture's pixel at the source
/// position the rule gives, black where the rule says (-1, -1).
template <class Fn>
Picture Expect(int w, int h, Fn source) {
  // Byte 0 of a pixel carries its source column, byte 1 its row and byte 2 is 16 * column + row,
  // so comparing whole pictures checks positions as well as values. Source (2, 1) gives {2, 1,
  // 33}.
  return vyntest::MakePicture(w, h, [&](int x, int y) {
    const auto [sx, sy] = source(x, y);
    // The column alone decides black. A rule that returned a negative row with a valid column
    // would have that row wrapped into a byte instead, so rules must return kNone for both.
    if (sx < 0) return kBlack;
    return Px{static_cast<std::uint8_t>(sx), static_cast<std::uint8_t>(sy),
              static_cast<std::uint8_t>(16 * sx + sy)};
  });
}

// A lambda cannot deduce its return type from a braced list, so the rules call this to return a
// named pair type. It also lets kNone and a position share one conditional expression.
std::pair<int, int> at(int x, int y) { return {x, y}; }
const std::pair<int, int> kNone{-1, -1};

}  // namespace

TEST(GeomFlip, HorizontalMirrorsEveryRow) {
  // An odd width gives a middle column, x = 2, that must map to itself while 0 and 4 change
  // places.
  const auto r = RunOn(CoordPicture(5, 3), vyn_proc_FlipHorizontal);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.out, Expect(5, 3, [](int x, int y) { return at(4 - x, y); }));
  // The progress line for row 0 ends in a carriage return, so the final count of 3 overwrites it
  // on a terminal. The string compared holds both.
  EXPECT_EQ(r.console, " 0 Lines Completed ...\r 3 Lines Completed ...\n");
  // One pixel wide: unchanged.
  EXPECT_EQ(RunOn(CoordPicture(1, 2), vyn_proc_FlipHorizontal).out, CoordPicture(1, 2));
}

TEST(GeomFlip, VerticalReadsLastRowFirst) {
  // A hundred rows are enough for the countdown to print at 50 as well as at 0.
  const auto r = RunOn(CoordPicture(3, 100), vyn_proc_FlipVertical);
  EXPECT_EQ(r.err, 0);
  EXPECT_EQ(r.out, Expect(3, 100, [](int x, int y) { return at(x, 99 - y); }));
  EXPECT_NE(r.console.find(" Indexing:  100 Lines Completed ...\n"), std::string::npos);
  // Progress lines end in "...\r", so the first "...\n" closes the indexing output. Skipping its
  // four characters leaves just the lines of the flip itself, and the comparison need not spell
  // out the indexing progress.
  const std::string tail = r.console.substr(r.console.find("...\n") + 4);
  EXPECT_EQ(tail, " 50 Lines to go ...\r 0 Lines to go ...\r 100 Lines Completed ...\n");
}

TEST(GeomHalve, AveragesRowsThenColumnsRoundingDown) {
  // 3 x 3: bytes a, b of row 0 and c, d of row 1; the last row and column are unused.
  Picture in = vyntest::MakePicture(3, 3, [](int, int) { return Px{99, 99, 99}; });
  // The values are chosen so that rounding shows. Byte 0 is 255, 254 above 254, 255: each column
  // sums to 509, which no longer fits a byte, and halves to 254, so the result is 254.
  in.at(0, 0) = Px{255, 1, 10};
  in.at(1, 0) = Px{254, 2, 11};
  in.at(0, 1) = Px{254, 4, 13};
  in.at(1, 1) = Px{255, 7, 0};
  const auto r = RunOn(
      in, [](vyn_IMG_File *i, vyn_IMG_File *o) { return vyn_proc_HalveSize(i, o, TRUE, TRUE); });
  EXPECT_EQ(r.err, 0);
  ASSERT_EQ(r.out.width, 1);
  ASSERT_EQ(r.out.height, 1);
  // Both shifts round down, first within each column and then between the two. Byte 1 is 1, 2
  // above 4, 7: (1 + 4) >> 1 = 2, (2 + 7) >> 1 = 4, result 3. Byte 2 is 10, 11 above 13, 0: 11 and
  // 5, result 8.
  auto want = [](int a, int b, int c, int d) { return (((a + c) >> 1) + ((b + d) >> 1)) >> 1; };
  EXPECT_EQ(r.out.at(0, 0), (Px{static_cast<std::uint8_t>(want(255, 254, 254, 255)),
                                static_cast<std::uint8_t>(want(1, 2, 4, 7)),
                                static_cast<std::uint8_t>(want(10, 11, 13, 0))}));
  EXPECT_EQ(r.console,
            " The new file's resolution will be 1 x 1\n"
            " 0 Lines Completed ...\r 1 Lines Completed ...\n");
}

TEST(GeomHalve, EachAxisAlone) {
  // Coordinate bytes of neighbours differ by 1 (or 16), so averages round down visibly.
  const auto rows = RunOn(CoordPicture(4, 5), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    // The first flag halves the number of rows and the second the number of columns. Here five
    // rows become two and the fifth has no partner, so it is dropped.
    return vyn_proc_HalveSize(i, o, TRUE, FALSE);
  });
  // Output row y averages source rows 2y and 2y + 1. Their sum is 4y + 1, which halves to 2y, so
  // the odd row leaves no trace in byte 1 or byte 2.
  EXPECT_EQ(rows.out, vyntest::MakePicture(4, 2, [](int x, int y) {
              return Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(2 * y),
                        static_cast<std::uint8_t>(16 * x + 2 * y)};
            }));
  const auto cols = RunOn(CoordPicture(5, 2), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_HalveSize(i, o, FALSE, TRUE);
  });
  // Columns 2x and 2x + 1 differ by 16 in byte 2, so their mean is 32x + 8 + y with nothing lost,
  // while byte 0 rounds down to 2x. The fifth column is dropped.
  EXPECT_EQ(cols.out, vyntest::MakePicture(2, 2, [](int x, int y) {
              return Px{static_cast<std::uint8_t>(2 * x), static_cast<std::uint8_t>(y),
                        static_cast<std::uint8_t>(32 * x + 8 + y)};
            }));
  // One pixel wide, halved across: no pixels left.
  EXPECT_EQ(
      RunOn(CoordPicture(1, 2),
            [](vyn_IMG_File *i, vyn_IMG_File *o) { return vyn_proc_HalveSize(i, o, FALSE, TRUE); })
          .err,
      VYN_FILE_ERROR_MEMORY);
}

TEST(GeomDouble, RepeatsPixelsAndRows) {
  const auto r = RunOn(CoordPicture(2, 1), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_DoubleSize(i, o, TRUE, TRUE);
  });
  EXPECT_EQ(r.err, 0);
  // Integer division pairs the output columns: 0 and 1 come from source column 0, 2 and 3 from
  // column 1. Both output rows repeat the single source row.
  EXPECT_EQ(r.out, Expect(4, 2, [](int x, int) { return at(x / 2, 0); }));
  // The closing count is 1 although two rows are written, so it follows the source rows, not the
  // output rows.
  EXPECT_EQ(r.console,
            " The new file's resolution will be 4 x 2\n"
            " 0 Lines Completed ...\r 1 Lines Completed ...\n");
  const auto cols = RunOn(CoordPicture(3, 2), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_DoubleSize(i, o, FALSE, TRUE);
  });
  EXPECT_EQ(cols.out, Expect(6, 2, [](int x, int y) { return at(x / 2, y); }));
}

TEST(GeomDouble, RefusesSizesBeyondTheHeader) {
  // Doubled across, 40000 becomes 80000, more than the 65535 a 16-bit size field can hold. Doubled
  // only in rows the picture is 40000 x 2, which fits, so the same input succeeds further down.
  const Picture wide = vyntest::MakePicture(40000, 1, [](int, int) { return Px{1, 2, 3}; });
  const auto r = RunOn(
      wide, [](vyn_IMG_File *i, vyn_IMG_File *o) { return vyn_proc_DoubleSize(i, o, TRUE, TRUE); });
  EXPECT_EQ(r.err, VYN_FILE_ERROR_INVALID_REQUEST);
  // An empty console shows that the refusal comes before the resolution line is printed.
  EXPECT_EQ(r.console, "");
  EXPECT_EQ(r.out.height, 1);  // the caller's size, no rows
  EXPECT_EQ(RunOn(wide, [](vyn_IMG_File *i,
                           vyn_IMG_File *o) { return vyn_proc_DoubleSize(i, o, TRUE, FALSE); })
                .err,
            0);
}

TEST(GeomTranslate, ShiftsWithBlackOrWrap) {
  const int w = 5, h = 4;
  // The shifts cover one step on each axis, both axes at once, a shift by the full width that
  // leaves nothing without wrapping, shifts larger than the picture, and no shift at all.
  const struct {
    int dx, dy;
    bool wrap;
  } cases[] = {{1, 0, false}, {1, 0, true},  {0, -1, false}, {0, -1, true}, {-2, 3, false},
               {-2, 3, true}, {5, 0, false}, {11, -9, true}, {-7, 4, true}, {0, 0, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy << " wrap " << c.wrap);
    const auto r = RunOn(CoordPicture(w, h), [&](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_Translate(i, o, c.dx, c.dy, c.wrap ? TRUE : FALSE);
    });
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.out, Expect(w, h, [&](int x, int y) {
                // The rule runs backwards from the output: a positive dx moves the picture right,
                // so output column x comes from x - dx.
                int sx = x - c.dx, sy = y - c.dy;
                // In C++ the remainder keeps the sign of the dividend, so w is added before the
                // second remainder. With w = 5 and dx = 11, column 0 gives -11, then -1, then 4.
                if (c.wrap) return at(((sx % w) + w) % w, ((sy % h) + h) % h);
                return (sx < 0 || sx >= w || sy < 0 || sy >= h) ? kNone : at(sx, sy);
              }));
  }
}

TEST(GeomTranslate, ExtremeShiftsStayInside) {
  for (const std::int32_t d : {INT32_MIN, INT32_MAX}) {
    const auto black = RunOn(CoordPicture(3, 2), [&](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_Translate(i, o, d, d, FALSE);
    });
    EXPECT_EQ(black.err, 0);
    EXPECT_EQ(black.out, Expect(3, 2, [](int, int) { return kNone; }));
    const auto wrapped = RunOn(CoordPicture(3, 2), [&](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_Translate(i, o, d, d, TRUE);
    });
    // Subtracting INT32_MIN from a column would overflow a 32-bit int, so the shift is first
    // reduced in 64 bits. INT32_MIN gives mx = 1 and my = 0, INT32_MAX gives 1 and 1. The rule
    // then adds the size back before its own remainder, to stay non-negative.
    const long long mx = ((static_cast<long long>(d) % 3) + 3) % 3,
                    my = ((static_cast<long long>(d) % 2) + 2) % 2;
    EXPECT_EQ(wrapped.out, Expect(3, 2, [&](int x, int y) {
                return at(static_cast<int>((x - mx + 3) % 3), static_cast<int>((y - my + 2) % 2));
              }));
  }
}

TEST(GeomCrop, BoxesInsideAndAcrossTheEdges) {
  const struct {
    // The end corner is exclusive, so a box is ex - bx wide. The list holds a box one column past
    // the right edge, the whole picture, one starting left of and above it, one entirely below it,
    // and one that keeps a single source pixel.
    int bx, by, ex, ey;
  } boxes[] = {{2, 1, 5, 3}, {0, 0, 4, 4}, {-2, -1, 2, 2}, {1, 6, 3, 9}, {3, 3, 6, 6}};
  for (const auto &b : boxes) {
    SCOPED_TRACE(testing::Message() << b.bx << "," << b.by << "-" << b.ex << "," << b.ey);
    const auto r = RunOn(CoordPicture(4, 4), [&](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_Crop(i, o, b.bx, b.by, b.ex, b.ey);
    });
    EXPECT_EQ(r.err, 0);
    EXPECT_EQ(r.out, Expect(b.ex - b.bx, b.ey - b.by, [&](int k, int m) {
                const int sx = b.bx + k, sy = b.by + m;
                // Parts of a box outside the picture are filled with black and are no error, even
                // when the whole box lies outside.
                return (sx < 0 || sx >= 4 || sy < 0 || sy >= 4) ? kNone : at(sx, sy);
              }));
  }
}

TEST(GeomCrop, ConsoleAndRefusals) {
  const auto r = RunOn(CoordPicture(2, 120), [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_Crop(i, o, 0, 10, 2, 101);
  });
  // Progress counts source rows and the last line counts output rows, which is why 100 comes
  // before 91: the box takes source rows 10 to 100.
  EXPECT_EQ(r.console,
            " The new file's resolution will be 2 x 91\n"
            " 50 Lines Completed ...\r 100 Lines Completed ...\r"
            " 91 Lines Completed ...\n");
  const struct {
    // In order: no width, no height, an end before its beginning, a width of 65536, a width too
    // large for 32-bit subtraction, and a height of 65536 made by a negative start.
    std::int32_t bx, by, ex, ey;
  } refused[] = {
      {2, 0, 2, 3},     {0, 2, 3, 2}, {3, 0, 1, 3}, {0, 0, 65536, 2}, {INT32_MIN, 0, INT32_MAX, 1},
      {0, -1, 1, 65535}};
  for (const auto &b : refused) {
    const auto bad = RunOn(CoordPicture(4, 4), [&](vyn_IMG_File *i, vyn_IMG_File *o) {
      return vyn_proc_Crop(i, o, b.bx, b.by, b.ex, b.ey);
    });
    EXPECT_EQ(bad.err, VYN_FILE_ERROR_INVALID_REQUEST);
    EXPECT_EQ(bad.console, "");
  }
}

// A file storing fewer rows than its height: the IMG module prints a message
// and leaves the line as it was, so each such row repeats the last row read,
// transformed once (never the previous result transformed again).
TEST(GeomStreaming, RowsTheFileDoesNotStoreRepeatTheLastRowRead) {
  const Picture pic = CoordPicture(4, 4);
  // The header still promises four rows, but only rows 0 and 1 follow it.
  const auto bytes = geomtest::StoredImg(pic, 2);
  const auto flip = RunOnBytes(bytes, vyn_proc_FlipHorizontal);
  EXPECT_EQ(flip.err, 0);
  EXPECT_EQ(flip.out, Expect(4, 4, [](int x, int y) { return at(3 - x, y < 2 ? y : 1); }));
  // Rows count from 0, so the first request the file cannot meet is number 2.
  EXPECT_NE(flip.console.find(" Entire file already read:  req = 2  file = "), std::string::npos);
  const auto twice = RunOnBytes(bytes, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_DoubleSize(i, o, FALSE, TRUE);
  });
  EXPECT_EQ(twice.out, Expect(8, 4, [](int x, int y) { return at(x / 2, y < 2 ? y : 1); }));
  const auto half = RunOnBytes(bytes, [](vyn_IMG_File *i, vyn_IMG_File *o) {
    return vyn_proc_HalveSize(i, o, FALSE, TRUE);
  });
  // The expected picture comes from the same routine run on a complete file whose rows 2 and 3
  // copy row 1. That isolates the handling of absent rows from the averaging arithmetic.
  EXPECT_EQ(
      half.out,
      RunOn(Expect(4, 4, [](int x, int y) { return at(x, y < 2 ? y : 1); }), [](vyn_IMG_File *i,
                                                                                vyn_IMG_File *o) {
        return vyn_proc_HalveSize(i, o, FALSE, TRUE);
      }).out);
  // The vertical flip reads only the stored rows.
  const auto up = RunOnBytes(bytes, vyn_proc_FlipVertical);
  // The stored rows come first in reverse order, row 1 then row 0, and the two remaining output
  // rows are black.
  EXPECT_EQ(up.out, Expect(4, 4, [](int x, int y) { return y < 2 ? at(x, 1 - y) : kNone; }));
}

TEST(GeomStreaming, FailuresAndEmptyPictures) {
  const Picture pic = CoordPicture(6, 3);
  std::vector<std::uint8_t> cut = vyntest::EncodeImg(pic);
  // Cutting four bytes leaves the last row incomplete. Unlike a row that is absent altogether,
  // which is merely reported, this must end in a read error.
  cut.resize(cut.size() - 4);
  const struct {
    const char *name;
    geomtest::Routine routine;
    int on_cut;
  } routines[] = {
      {"flip-h", vyn_proc_FlipHorizontal, VYN_FILE_ERROR_READ},
      {"flip-v", vyn_proc_FlipVertical, VYN_FILE_ERROR_READ},
      {"halve",
       [](vyn_IMG_File *i, vyn_IMG_File *o) { return vyn_proc_HalveSize(i, o, FALSE, FALSE); },
       VYN_FILE_ERROR_READ},
      {"double",
       [](vyn_IMG_File *i, vyn_IMG_File *o) { return vyn_proc_DoubleSize(i, o, FALSE, FALSE); },
       VYN_FILE_ERROR_READ},
      {"translate",
       [](vyn_IMG_File *i, vyn_IMG_File *o) { return vyn_proc_Translate(i, o, 1, 1, TRUE); },
       VYN_FILE_ERROR_READ},
      {"crop", [](vyn_IMG_File *i, vyn_IMG_File *o) { return vyn_proc_Crop(i, o, 0, 0, 2, 3); },
       VYN_FILE_ERROR_READ},
  };
  for (const auto &c : routines) {
    SCOPED_TRACE(c.name);
    const auto r = RunOnBytes(cut, c.routine);
    EXPECT_EQ(r.err, c.on_cut);
    EXPECT_NE(r.errors.find(" Unexpected end of file "), std::string::npos);
    // Width 0 (and height 0) take the allocation-failure path.
    EXPECT_EQ(RunOnBytes({0, 0, 0, 3, 0, 0, 0, 3, 0, 24}, c.routine).err, VYN_FILE_ERROR_MEMORY);
    EXPECT_EQ(RunOnBytes({0, 3, 0, 0, 0, 0, 0, 0, 0, 24}, c.routine).err, VYN_FILE_ERROR_MEMORY);
    // Null files are refused with an error code by each routine in the table.
    EXPECT_EQ(c.routine(nullptr, nullptr), VYN_FILE_ERROR_INVALID_REQUEST);
  }
}

TEST(GeomLines, KernelsOnOddWidths) {
  const Picture row = CoordPicture(7, 1);
  std::vector<vyn_IMG_PixelValue> in(7), out(14);
  // The picture's pixel type and the module's differ, so the three bytes are copied one by one;
  // column x carries x in byte 0.
  for (int x = 0; x < 7; ++x) in[x] = {{row.at(x, 0).b0, row.at(x, 0).b1, row.at(x, 0).b2}};
  vyn_geom_FlipLine(in.data(), out.data(), 7);
  EXPECT_EQ(out[3].b[0], 3);
  EXPECT_EQ(out[0].b[0], 6);
  // Four pixels are asked for from column 5 of a row of seven, so two come from the row and two
  // lie beyond it.
  vyn_geom_CropLine(in.data(), 7, 5, out.data(), 4);
  EXPECT_EQ(out[0].b[0], 5);
  EXPECT_EQ(out[1].b[0], 6);
  // The flip before left column 4 here, with byte 2 equal to 64. Reading 0 therefore shows that
  // the crop writes black beyond the row and does not just leave the buffer alone.
  EXPECT_EQ(out[2].b[2], 0);
  vyn_geom_ShiftLine(in.data(), out.data(), 7, -15, true);  // -15 mod 7 = 6: out[x] = in[x + 1]
  EXPECT_EQ(out[0].b[0], 1);
  // The last column wraps round to column 0.
  EXPECT_EQ(out[6].b[0], 0);
}
