// UNPACKER end to end: palette expansion, console lines, names, usage, the
// refused and short files, and same-file refusal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::MakePcx;
using vyntest::Picture;
using vyntest::Px;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The IMG pixel of index i under MakePcx's default palette: blue, green, red.
Px Entry(int i) {
  // The palette stores red i, green 2 * i and blue 255 - i, and the IMG order is the reverse.
  // Green wraps: Entry(200) is 55, 144, 200.
  return Px{static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(2 * i),
            static_cast<std::uint8_t>(i)};
}

const char kUsage[] =
    "\nUsage:  UNPACKER  <file_root>\n\n"
    "    file root => file name with no extension.\n"
    "    (e.g. UNPACKER afile)\n\n"
    "    (alternately you may specify the complete input file name\n"
    "     followed by the complete output filename.)\n"
    "    (e.g. UNPACKER input.pcx output.img)\n\n";

}  // namespace

// A byte with its top two bits set is a run count, so 0xC2, 5 gives two fives. Index 200 is itself
// above 0xBF and has to be written as a run of one, 0xC1, 200. The same holds for index 0xC0 in
// the second line.
TEST(Unpacker, IndicesBecomePaletteColours) {
  TempDir dir;
  // Width 3 with 4 bytes per line: 5 5 200 and a padding byte; then a run
  // of 0xC0 and index 7, padding 9.
  WriteBytes(dir.file("p.pcx"),
             MakePcx(3, 2, {0xC2, 5, 0xC1, 200, 1, 0xC2, 0xC0, 7, 9}, {.bytes_per_line = 4}));
  const auto r = RunProgram(Bin("unpacker"), {"p"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const Picture p = vyntest::ReadImg(dir.file("p.img"));
  // Six pixels and no more: the padding indices 1 and 9 must not reach the picture.
  EXPECT_EQ(p.pixels, (std::vector<Px>{Entry(5), Entry(5), Entry(200), Entry(0xC0), Entry(0xC0),
                                       Entry(7)}));
}

TEST(Unpacker, ConsoleLinesAndProgress) {
  TempDir dir;
  // Index 3 is below 0xC0, so each byte is one literal pixel and one whole line.
  WriteBytes(dir.file("tall.pcx"), MakePcx(1, 100, Bytes(100, 3)));
  const auto r = RunProgram(Bin("unpacker"), {"tall.pcx", "out"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            " Opening file tall.pcx\n"
            "     isize 1 by 100\n"
            " Creating file out.img\n"
            " 0 Lines Complete ...\r 50 Lines Complete ...\r 100 Lines Complete\n"
            " Updating file header for file out.img\n"
            "     isize 1 by 100     iscan 0 to 100     # planes = 24\n");
}

TEST(Unpacker, NamesKeepCase) {
  vyntest::ExpectNameCases(Bin("unpacker"),
                           {
                               {{"pic"}, "pic.pcx", "pic.img"},
                               {{"PIC.PCX"}, "PIC.PCX", "PIC.img"},
                               {{"a.pcx", "b"}, "a.pcx", "b.img"},
                           },
                           [](const std::string &path) { WriteBytes(path, MakePcx(1, 1, {1})); });
}

TEST(Unpacker, UsageOnWrongArgumentCount) {
  TempDir dir;
  vyntest::ExpectUsage(Bin("unpacker"), {{}, {"a", "b", "c"}}, kUsage, dir.path());
}

TEST(Unpacker, UnreadableFilesAreRefused) {
  Bytes no_palette = MakePcx(2, 1, {1, 2});
  // The palette block is the marker byte plus 256 * 3 colour bytes, 769 in all. Cutting it leaves
  // the 128-byte header and two indices.
  no_palette.resize(no_palette.size() - 769);
  Bytes wrong_version = MakePcx(2, 1, {1, 2});
  // Byte 1 of the header holds the version.
  wrong_version[1] = 3;
  const struct {
    const char *what;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"no palette", no_palette},
      {"version 3", wrong_version},
  };
  for (const auto &c : cases) {
    // A new directory for each case, so an x.img found here can only come from this run.
    TempDir dir;
    WriteBytes(dir.file("x.pcx"), c.file);
    const auto r = RunProgram(Bin("unpacker"), {"x"}, dir.path());
    EXPECT_EQ(r.status, 255) << c.what;
    EXPECT_FALSE(vyntest::FileExists(dir.file("x.img"))) << c.what << r.out;
  }
}

TEST(Unpacker, ShortLineDataIsAReadFailure) {
  TempDir dir;
  // Three lines promised, one and a half stored before the palette.
  WriteBytes(dir.file("s.pcx"), MakePcx(2, 3, {4, 4, 6}));
  // The palette marker follows the third index directly. The reader must stop there and not take
  // the marker for the missing pixel.
  const auto r = RunProgram(Bin("unpacker"), {"s"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Failure copying file.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, " Unexpected end of file s.pcx\n VYN_FILE:  vyn_PCX_FileReadNextLine - Read Error\n");
  const Bytes img = ReadBytes(dir.file("s.img"));
  ASSERT_GE(img.size(), 10u);
  // Bytes 6 and 7 hold the number of stored lines, high byte first, so the header must count one
  // line and not the three promised.
  EXPECT_EQ(img[7], 1);  // the one good line
}

TEST(Unpacker, EmptyPictureIsAnAllocationFailure) {
  TempDir dir;
  Bytes f = MakePcx(1, 1, {});
  // The width is xmax - xmin + 1 = 65536, which is 0 in 16 bits. Bytes 8 and 9 are the low and
  // high halves of xmax; the height stays 1.
  f[8] = 0xFF;  // xmax 65535 with xmin 0: width wraps to 0
  f[9] = 0xFF;
  WriteBytes(dir.file("z.pcx"), f);
  const auto r = RunProgram(Bin("unpacker"), {"z"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " z.pcx holds no pixels: width 0, height 1\n"
                   " VYN_FILE:  main - Memory Allocation Error\n");
}

TEST(Unpacker, OutputThatIsTheInputIsRefused) {
  TempDir dir;
  // Kept in memory so that the file can be compared after the run. An output opened for writing
  // before the check would have been emptied.
  const Bytes pcx = MakePcx(1, 1, {1});
  WriteBytes(dir.file("a.img.pcx"), pcx);
  const auto r = RunProgram(Bin("unpacker"), {"a.img.pcx", "a.img.pcx"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" VYN_FILE:  vyn_IMG_FileOpen - Error opening file\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.file("a.img.pcx")), pcx);
}
