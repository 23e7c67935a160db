// REPACKER end to end: name forms, console lines and progress, the colour
// table and pixels of the GIF it writes, usage, and the failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gifencod.h"
#include "testsupport.h"

using vyntest::Bin;
using vyntest::FileExists;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

typedef std::vector<std::uint8_t> Bytes;

const char kUsage[] =
    "\nUsage:  repacker  <file_root>\n\n"
    "    file root => file name with no extension.\n"
    "    (e.g. repacker afile)\n\n"
    "    (alternately you may specify the complete input file name\n"
    "     followed by the complete output filename.)\n"
    "    (e.g. repacker input.pcx output.gif)\n\n";

// A PCX file of the given palette indices, stored one by one.
Bytes Pcx(int w, int h, const std::vector<int> &indices) {
  return vyntest::MakePcx(w, h, vyntest::PcxIndexBytes(indices));
}

// The encoder asks for pixels through a plain function that receives just x and y, so the picture
// has to reach Pixel through these globals. ExpectedGif sets both before it encodes.
int gW;
std::vector<int> gPixels;
// Pixels are stored row by row. The cast comes first so that the multiplication is done in size_t;
// the indices are not checked, so x and y must lie inside the picture last set.
int Pixel(int x, int y) { return gPixels[static_cast<std::size_t>(y) * gW + x]; }

// The GIF REPACKER must write for these indices and MakePcx's default palette.
Bytes ExpectedGif(int w, int h, const std::vector<int> &pixels) {
  // These formulas must stay equal to MakePcx's default palette, or each comparison with
  // REPACKER's output fails. Entry 200, for example, is 200, 144 (400 cut to eight bits) and 55.
  int red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    red[i] = i;
    green[i] = (2 * i) & 0xFF;
    blue[i] = 255 - i;
  }
  gW = w;
  gPixels = pixels;
  std::vector<unsigned char> out;
  // EXPECT is used because the ASSERT macros return without a value, which a function returning
  // Bytes does not allow.
  EXPECT_TRUE(GIFEncodeToMemory(&out, w, h, 0, 0, 8, red, green, blue, Pixel));
  return Bytes(out.begin(), out.end());
}

// Integer division makes the values rise by 1 or 2 (0, 1, 2, 4, 5, 7), and after 254 at position
// 182 they start again at 0. Neighbours therefore always differ, which gives the encoder no plain
// runs.
std::vector<int> Pattern(int w, int h) {
  std::vector<int> px(static_cast<std::size_t>(w) * h);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<int>((i * 7 / 5) % 256);
  return px;
}

}  // namespace

TEST(Repacker, ConvertsPixelsAndPalette) {
  TempDir dir;
  const std::vector<int> px = Pattern(33, 17);
  WriteBytes(dir.file("pic.pcx"), Pcx(33, 17, px));
  const auto r = RunProgram(Bin("repacker"), {"pic"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const Bytes gif = ReadBytes(dir.file("pic.gif"));
  // The program's file must match the encoder library's output byte for byte, so a difference in
  // size, palette or pixels shows up here.
  EXPECT_EQ(gif, ExpectedGif(33, 17, px));
  // Palette entry 10 is stored as 10, 20, 245 and keeps that order.
  ASSERT_GT(gif.size(), 13u + 33);
  // The colour table starts at byte 13, after the GIF signature and screen descriptor. Entry 10
  // begins 30 bytes further on, at three bytes an entry.
  EXPECT_EQ(gif[13 + 30], 10);
  EXPECT_EQ(gif[14 + 30], 20);
  EXPECT_EQ(gif[15 + 30], 245);
}

TEST(Repacker, NameForms) {
  // Each case lists the words, the input file and the output file. A lone name is cut at .pcx in
  // either case, even with more text behind it, so x.pcx.old gives x.gif. A second word gets .gif
  // added unless it already ends so: b.pcx becomes b.pcx.gif, while B.GIF stays as typed.
  vyntest::ExpectNameCases(
      Bin("repacker"),
      {
          {{"Photo"}, "Photo.pcx", "Photo.gif"},
          {{"photo.pcx"}, "photo.pcx", "photo.gif"},
          {{"Photo.PCX"}, "Photo.PCX", "Photo.gif"},
          {{"x.pcx.old"}, "x.pcx.old", "x.gif"},
          {{"a.pcx", "b"}, "a.pcx", "b.gif"},
          {{"a", "b.pcx"}, "a.pcx", "b.pcx.gif"},
          {{"a", "B.GIF"}, "a.pcx", "B.GIF"},
      },
      [](const std::string &path) { WriteBytes(path, Pcx(2, 1, {1, 2})); },
      [](const vyntest::NameCase &c, const vyntest::RunResult &r) {
        EXPECT_NE(r.out.find(" Output file:  " + c.output + "\n"), std::string::npos);
      });
}

TEST(Repacker, ConsoleLinesAndProgress) {
  TempDir dir;
  WriteBytes(dir.file("tall.pcx"), Pcx(3, 120, Pattern(3, 120)));
  const auto r = RunProgram(Bin("repacker"), {"tall.pcx", "out"}, dir.path());
  EXPECT_EQ(r.status, 0);
  // Progress appears at each 50 lines and once more at the end. The carriage returns let one count
  // overwrite the last on a terminal; the final 120 ends with a newline.
  EXPECT_EQ(r.out,
            " Opening file tall.pcx\n"
            "     isize 3 by 120\n"
            " Output file:  out.gif\n"
            " Image size = 3 x 120\n"
            " GIF encoding in progress.\n"
            "      50 Lines Completed\r"
            "      100 Lines Completed\r"
            "      120 Lines Completed\n"
            "\n Translation Complete.\n");
}

TEST(Repacker, UsageForWrongArgumentCounts) {
  TempDir dir;
  vyntest::ExpectUsage(Bin("repacker"), {{}, {"a", "b", "c"}}, kUsage, dir.path());
}

TEST(Repacker, UnreadableInputIsAnOpenFailure) {
  TempDir dir;
  auto r = RunProgram(Bin("repacker"), {"nope"}, dir.path());
  EXPECT_EQ(r.status, 1);
  // The two streams name the file differently: standard output shows it with the extension added,
  // standard error shows the word as typed.
  EXPECT_EQ(r.out, " file:  nope.pcx\n VYN_FILE:  vyn_PCX_FileOpen - Error opening file\n");
  EXPECT_EQ(r.err, " VYN_FILE:  nope - Error opening file\n");

  // Byte 1 of a PCX header is the version. Changing it alone leaves a file that opens and is
  // otherwise well formed, so the format check has to refuse it.
  Bytes v3 = Pcx(2, 1, {1, 2});
  v3[1] = 3;
  WriteBytes(dir.file("old.pcx"), v3);
  r = RunProgram(Bin("repacker"), {"old"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            " Unknown PCX file format - old.pcx - vers = 3 mnfct = 10\n"
            " VYN_FILE:  vyn_PCX_FileOpen - Invalid File format\n");
  EXPECT_EQ(r.err, " VYN_FILE:  old - Error opening file\n");
  EXPECT_FALSE(FileExists(dir.file("old.gif")));
}

TEST(Repacker, EmptyPictureIsAnAllocationFailure) {
  TempDir dir;
  // Width 0 (xmax one below xmin) and height 0.
  WriteBytes(dir.file("w0.pcx"), vyntest::MakePcx(0, 1, {}, {.xmin = 5}));
  WriteBytes(dir.file("h0.pcx"), vyntest::MakePcx(4, 0, {}, {.ymin = 7}));
  // The nonzero xmin and ymin let the maximum be one less without going below zero: columns 5 to 4
  // make width 0. Both files pass the header check and fail when the pixel buffer is requested,
  // before any GIF exists.
  for (const char *name : {"w0", "h0"}) {
    const auto r = RunProgram(Bin("repacker"), {name}, dir.path());
    EXPECT_EQ(r.status, 1) << name;
    const std::string size = std::string(name) == "w0" ? "width 0, height 1" : "width 4, height 0";
    EXPECT_EQ(r.err, std::string(" ") + name + ".pcx holds no pixels: " + size +
                         "\n VYN_FILE:  calloc - gpixelbuf - Memory Allocation Error\n");
    EXPECT_FALSE(FileExists(dir.file(std::string(name) + ".gif")));
  }
}

TEST(Repacker, TruncatedLinesAreAReadFailure) {
  TempDir dir;
  // A 4 by 3 picture needs twelve indices and six are stored, so the header is accepted and the
  // failure comes from the line reader.
  Bytes f = Pcx(4, 3, {1, 2, 3, 4, 5, 6});  // two lines of the three announced
  WriteBytes(dir.file("cut.pcx"), f);
  const auto r = RunProgram(Bin("repacker"), {"cut"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, " Unexpected end of file cut.pcx\n VYN_FILE:  vyn_PCX_FileReadNextLine8 - Read Error\n");
}

TEST(Repacker, OutputFailures) {
  TempDir dir;
  const Bytes pcx = Pcx(40, 30, Pattern(40, 30));
  WriteBytes(dir.file("in.pcx"), pcx);
  // The output names the input itself: refused before anything is truncated.
  ASSERT_EQ(symlink("in.pcx", dir.file("same.gif").c_str()), 0);
  auto r = RunProgram(Bin("repacker"), {"in", "same.gif"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error: could not open output file\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.file("in.pcx")), pcx);

  // The missing directory is noticed after the encoding message, which shows that the output is
  // opened at that late point.
  r = RunProgram(Bin("repacker"), {"in", "no/such/dir.gif"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" GIF encoding in progress.\nerror: could not open output file\n"),
            std::string::npos);

  // /dev/full opens normally and fails on writing, which reaches the write error path without
  // filling a disk. The closing success line must then be absent.
  ASSERT_EQ(symlink("/dev/full", dir.file("full.gif").c_str()), 0);
  r = RunProgram(Bin("repacker"), {"in", "full.gif"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error writing output file\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Translation Complete"), std::string::npos);
}
