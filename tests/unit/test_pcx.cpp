// PCX module: the run coder, the header and palette block of written files,
// decoding with padded lines and clipped runs, the display-mode shift, and
// the failure paths (bad header, missing palette, short data, failed writes).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_pcx.h"

using vyntest::MakePcx;
using vyntest::ReadBytes;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

typedef std::vector<std::uint8_t> Bytes;

// Sizes the buffer for the worst line, where each value needs a count byte of its own: n values
// give 2n bytes. The extra byte gives an empty line a real buffer too. The returned length then
// cuts the buffer to what was coded.
Bytes Encode(const Bytes &line) {
  Bytes out(2 * line.size() + 1);
  out.resize(vyn_PCX_EncodeLine(line.data(), line.size(), out.data()));
  return out;
}

// Opens path for reading with stdout captured; returns the record and the text.
vyn_PCX_File *OpenQuiet(const std::string &path, std::string *printed = nullptr) {
  // Only one capture of stdout can be open at a time, so a caller must not hold one here. It is
  // closed before returning, which lets the caller assert on a null record and still see its
  // output.
  testing::internal::CaptureStdout();
  vyn_PCX_File *f = vyn_PCX_FileOpen(path.c_str(), "rb");
  const std::string out = testing::internal::GetCapturedStdout();
  if (printed != nullptr) *printed = out;
  return f;
}

// Writes rows (all of one width) as a PCX file through the module.
void WriteRows(const std::string &path, const std::vector<Bytes> &rows,
               vyn_PCX_PaletteValue *palette = nullptr, int palette_size = 0) {
  testing::internal::CaptureStdout();
  vyn_PCX_File *f = vyn_PCX_FileOpen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // The sizes are set between opening and closing: the open writes a header for an empty picture,
  // and the close writes it again from these fields.
  f->isizex = static_cast<std::uint16_t>(rows.empty() ? 0 : rows[0].size());
  f->isizey = static_cast<std::uint16_t>(rows.size());
  // With a null palette the module writes a gray ramp. Any other pointer must come from the malloc
  // family, since the record frees it.
  f->palette = palette;
  f->ipalette_size = static_cast<std::uint16_t>(palette_size);
  for (const Bytes &r : rows) EXPECT_EQ(vyn_PCX_FileWriteNextLine8(f, r.data()), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyn_PCX_FileClose(f), VYN_FILE_ERROR_SUCCESS);
  testing::internal::GetCapturedStdout();
}


}  // namespace

TEST(PcxEncode, RunsAndSingles) {
  // A count byte is 0xC0 plus the run length, so a value of 0xC0 or more needs one even when it
  // stands alone: 200 (0xC8) becomes C1 C8. The largest value that can stand bare is 0xBF.
  const struct {
    Bytes line;
    Bytes coded;
  } cases[] = {
      {{5, 5, 200}, {0xC2, 0x05, 0xC1, 0xC8}},
      {{0xC0}, {0xC1, 0xC0}},
      {{0xBF}, {0xBF}},
      {{0xFF, 0xFF}, {0xC2, 0xFF}},
      {{1, 2, 2, 3}, {1, 0xC2, 2, 3}},
      {{}, {}},
  };
  for (const auto &c : cases) EXPECT_EQ(Encode(c.line), c.coded);
}

TEST(PcxEncode, LongRunSplitsAt63) {
  // The count has six bits, so 130 equal values split as 63 + 63 + 4, coded FF, FF and C4.
  EXPECT_EQ(Encode(Bytes(130, 7)), (Bytes{0xFF, 7, 0xFF, 7, 0xC4, 7}));
  // A run never crosses the end of the line, and the next value starts anew.
  Bytes line(63, 9);
  // The line is now 64 nines and a 4. The first 63 nines fill one run, and the last nine is below
  // 0xC0 and alone, so it is stored bare.
  line.push_back(9);
  line.push_back(4);
  EXPECT_EQ(Encode(line), (Bytes{0xFF, 9, 9, 4}));
}

TEST(PcxWrite, HeaderAndGrayRampOf320By200) {
  TempDir dir;
  std::vector<Bytes> rows(200, Bytes(320, 3));
  WriteRows(dir.file("pic.pcx"), rows);
  const Bytes b = ReadBytes(dir.file("pic.pcx"));
  // The sum is the 128-byte header, two bytes for each of the six runs in a line, and the palette
  // block of one mark byte and 256 * 3 colour bytes.
  ASSERT_EQ(b.size(), 128u + 200 * 12 + 769);  // each line: 5 runs of 63 and one of 5
  EXPECT_EQ(b[0], 10);
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 8);
  EXPECT_EQ(vyntest::Get16le(b, 4), 0);
  EXPECT_EQ(vyntest::Get16le(b, 6), 0);
  // These two fields hold the last column and row, counted from 0, so they are one less than the
  // size; the fields at 12 and 14 hold the size itself.
  EXPECT_EQ(vyntest::Get16le(b, 8), 319);
  EXPECT_EQ(vyntest::Get16le(b, 10), 199);
  EXPECT_EQ(vyntest::Get16le(b, 12), 320);
  EXPECT_EQ(vyntest::Get16le(b, 14), 200);
  EXPECT_EQ(b[64], 0);
  EXPECT_EQ(b[65], 1);
  EXPECT_EQ(vyntest::Get16le(b, 66), 320);
  EXPECT_EQ(vyntest::Get16le(b, 68), 0);
  for (int i = 16; i < 64; ++i) EXPECT_EQ(b[i], 0);
  for (int i = 70; i < 128; ++i) EXPECT_EQ(b[i], 0);
  // The palette is found by counting back from the end of the file, since the length of the line
  // data varies with the picture.
  const std::size_t pal = b.size() - 769;
  EXPECT_EQ(b[pal], 0x0C);
  for (int i = 0; i < 256; ++i) {
    // No palette was given, so entry i is gray level i; its first and third bytes lie 1 + 3i and 3
    // + 3i past the mark.
    ASSERT_EQ(b[pal + 1 + 3 * i], i);
    ASSERT_EQ(b[pal + 3 + 3 * i], i);
  }
}

TEST(PcxWrite, ConsoleLinesAndPlaceholderHeader) {
  TempDir dir;
  testing::internal::CaptureStdout();
  vyn_PCX_File *f = vyn_PCX_FileOpen(dir.file("Out").c_str(), "wb");
  const std::string opened = testing::internal::GetCapturedStdout();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(opened, " Creating file " + dir.file("Out.pcx") + "\n");
  EXPECT_EQ(f->ibytes, 640);
  EXPECT_EQ(f->palette, nullptr);
  EXPECT_EQ(f->ipalette_size, 0);
  // Until it is closed the file describes a 0 by 0 picture.
  const Bytes b = ReadBytes(dir.file("Out.pcx"));
  // The header is on disk as soon as the file is opened, with neither lines nor palette behind it.
  ASSERT_EQ(b.size(), 128u);
  // The last column of a picture of width 0 is 0 - 1, which wraps to 65535 in 16 bits; the last
  // row does the same.
  EXPECT_EQ(vyntest::Get16le(b, 8), 65535);
  EXPECT_EQ(vyntest::Get16le(b, 10), 65535);
  EXPECT_EQ(vyntest::Get16le(b, 12), 0);
  EXPECT_EQ(vyntest::Get16le(b, 66), 0);
  f->isizex = 2;
  f->isizey = 1;
  const Bytes line{1, 2};
  vyn_PCX_FileWriteNextLine8(f, line.data());
  EXPECT_EQ(f->inext_line, 1u);
  testing::internal::CaptureStdout();
  // Closing writes the palette first and then goes back to the header, which is the order of the
  // messages below.
  EXPECT_EQ(vyn_PCX_FileClose(f), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Writing Palette ...\n Updating file header for file " + dir.file("Out.pcx") +
                "\n     isize 2 by 1\n");
}

TEST(PcxWrite, OddWidthKeepsBytesPerLineAndReadsBack) {
  TempDir dir;
  std::vector<Bytes> rows;
  for (int y = 0; y < 3; ++y) {
    Bytes r(321);
    // x / 7 gives runs of seven equal values, and y * 50 moves each row to its own range: 0 to 45,
    // 50 to 95 and 100 to 145. A row read in the wrong place would therefore differ.
    for (int x = 0; x < 321; ++x) r[x] = static_cast<std::uint8_t>((x / 7 + y * 50) & 0xFF);
    rows.push_back(r);
  }
  WriteRows(dir.file("odd.pcx"), rows);
  const Bytes b = ReadBytes(dir.file("odd.pcx"));
  // The odd width is kept as the bytes per line and not rounded up to an even number.
  EXPECT_EQ(vyntest::Get16le(b, 66), 321);
  vyn_PCX_File *f = OpenQuiet(dir.file("odd.pcx"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->isizex, 321);
  EXPECT_EQ(f->isizey, 3);
  EXPECT_EQ(f->ibytes, 321);
  Bytes got(321);
  for (const Bytes &r : rows) {
    ASSERT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
    EXPECT_EQ(got, r);
  }
  vyn_PCX_FileClose(f);
}

TEST(PcxWrite, ShortPaletteIsPaddedWithBlack) {
  TempDir dir;
  auto *pal = static_cast<vyn_PCX_PaletteValue *>(std::calloc(256, sizeof(vyn_PCX_PaletteValue)));
  // All 256 entries get a visible colour first, so a writer that ignored the size of 16 would put
  // nines where black is expected.
  for (int i = 0; i < 256; ++i) pal[i] = vyn_PCX_PaletteValue{{9, 9, 9}};
  for (int i = 0; i < 16; ++i)
    pal[i] = vyn_PCX_PaletteValue{{static_cast<vyn_Byte>(i + 1), 20, 30}};
  WriteRows(dir.file("p16"), {Bytes{0}}, pal, 16);  // the record owns and frees pal
  const Bytes b = ReadBytes(dir.file("p16.pcx"));
  const std::size_t pal_at = b.size() - 768;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(b[pal_at + 3 * i], i + 1);
    EXPECT_EQ(b[pal_at + 3 * i + 1], 20);
    EXPECT_EQ(b[pal_at + 3 * i + 2], 30);
  }
  // The 16 given entries take 48 bytes; the other 240 entries must be zero.
  for (std::size_t i = pal_at + 48; i < b.size(); ++i) ASSERT_EQ(b[i], 0) << i;
}

TEST(PcxRead, PaddedLinesAreDecodedAndCut) {
  TempDir dir;
  // Width 5, 6 bytes per line: the sixth value of each line is padding.
  const Bytes data{1, 2, 3, 4, 5, 0x77, 0xC6, 9};
  // The second line is one run of six nines (C6 09), which covers the five pixels and the padding
  // value together.
  WriteBytes(dir.file("pad.pcx"), MakePcx(5, 2, data, {.bytes_per_line = 6}));
  vyn_PCX_File *f = OpenQuiet(dir.file("pad.pcx"));
  ASSERT_NE(f, nullptr);
  // The buffer has room for the width only, so the padding value must be dropped, not stored.
  Bytes got(5);
  ASSERT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(got, (Bytes{1, 2, 3, 4, 5}));
  ASSERT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(got, (Bytes{9, 9, 9, 9, 9}));
  vyn_PCX_FileClose(f);
}

TEST(PcxRead, RunPastLineEndIsDroppedAndCountZeroYieldsNothing) {
  TempDir dir;
  // Line 0: a run of 5 for a width of 3 (two values dropped); line 1 starts
  // at the next byte: count 0 (value eaten), then 7, 8, 9.
  const Bytes data{0xC5, 4, 0xC0, 0xEE, 7, 8, 9};
  WriteBytes(dir.file("runs.pcx"), MakePcx(3, 2, data));
  vyn_PCX_File *f = OpenQuiet(dir.file("runs.pcx"));
  ASSERT_NE(f, nullptr);
  Bytes got(3);
  ASSERT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(got, (Bytes{4, 4, 4}));
  ASSERT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
  // If the rest of the long run were carried over, this line would begin with 4, 4.
  EXPECT_EQ(got, (Bytes{7, 8, 9}));
  vyn_PCX_FileClose(f);
}

TEST(PcxRead, ExpandsThroughPaletteToBlueGreenRed) {
  TempDir dir;
  // The first 200 (0xC8) is not a pixel but a count of 8, and the second is its value. Only one
  // value of that run fits in the width of 2, so the pixels are 10 and 200.
  WriteBytes(dir.file("rgb.pcx"), MakePcx(2, 1, Bytes{10, 200, 200}));
  vyn_PCX_File *f = OpenQuiet(dir.file("rgb.pcx"));
  ASSERT_NE(f, nullptr);
  std::vector<vyn_IMG_PixelValue> px(2);
  ASSERT_EQ(vyn_PCX_FileReadNextLine(f, px.data()), VYN_FILE_ERROR_SUCCESS);
  // Entry i is stored as (i, 2i, 255 - i): red, green, blue.
  EXPECT_EQ(px[0].b[0], 245);
  EXPECT_EQ(px[0].b[1], 20);
  EXPECT_EQ(px[0].b[2], 10);
  // Index 200 is stored as (200, 144, 55): twice 200 is 400, which leaves 144 in a byte.
  EXPECT_EQ(px[1].b[0], 55);
  EXPECT_EQ(px[1].b[1], 144);
  EXPECT_EQ(px[1].b[2], 200);
  vyn_PCX_FileClose(f);
}

TEST(PcxRead, OpenMessagesAndNameForms) {
  TempDir dir;
  WriteBytes(dir.file("Photo.PCX"), MakePcx(4, 3, Bytes{0xC4, 1, 0xC4, 2, 0xC4, 3}));
  std::string printed;
  vyn_PCX_File *f = OpenQuiet(dir.file("Photo.PCX"), &printed);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(printed, " Opening file " + dir.file("Photo.PCX") + "\n     isize 4 by 3\n");
  EXPECT_FALSE(f->lis_new);
  EXPECT_EQ(f->ipalette_size, 256);
  EXPECT_EQ(f->palette[7].b[1], 14);
  vyn_PCX_FileClose(f);
  // The ending is added to a bare name, while these names that already hold ".pcx", in either case
  // and even before another ending, stay as they are.
  EXPECT_EQ(vyn_PCX_FileName("a"), "a.pcx");
  EXPECT_EQ(vyn_PCX_FileName("A.Pcx"), "A.Pcx");
  EXPECT_EQ(vyn_PCX_FileName("x.pcx.bak"), "x.pcx.bak");
}

TEST(PcxRead, DisplayModeShiftsPaletteToSixBits) {
  TempDir dir;
  Bytes pal(768, 0);
  pal[0] = 255;
  pal[1] = 3;
  pal[2] = 128;
  WriteBytes(dir.file("dm.pcx"), MakePcx(1, 1, Bytes{0}, {.palette = pal}));
  // The mode is a global that is read during the open. It is put back before the first assertion,
  // because a failed ASSERT leaves the test at once and would keep the mode on for later tests.
  PCXdisplaymode = 1;
  vyn_PCX_File *f = OpenQuiet(dir.file("dm.pcx"));
  PCXdisplaymode = 0;
  ASSERT_NE(f, nullptr);
  // Each byte is shifted right by two bits: 255 gives 63, 3 gives 0 and 128 gives 32.
  EXPECT_EQ(f->palette[0].b[0], 63);
  EXPECT_EQ(f->palette[0].b[1], 0);
  EXPECT_EQ(f->palette[0].b[2], 32);
  vyn_PCX_FileClose(f);
  // Opening again with the mode off shows that the shift touched the record in memory and not the
  // file.
  f = OpenQuiet(dir.file("dm.pcx"));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->palette[0].b[0], 255);
  vyn_PCX_FileClose(f);
}

TEST(PcxRead, ReadingPastTheLastLineLeavesTheBuffer) {
  TempDir dir;
  WriteBytes(dir.file("one.pcx"), MakePcx(2, 1, Bytes{3, 4}));
  vyn_PCX_File *f = OpenQuiet(dir.file("one.pcx"));
  ASSERT_NE(f, nullptr);
  Bytes got(2);
  ASSERT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
  // Known values go into the buffer, so the check below can tell an untouched buffer from one
  // filled again with 3, 4.
  got = {77, 78};
  testing::internal::CaptureStdout();
  // Reading too far prints a message but counts as success, so a caller can't detect the end from
  // the return value.
  EXPECT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Entire file already read  " + dir.file("one.pcx") + "\n");
  EXPECT_EQ(got, (Bytes{77, 78}));
  EXPECT_EQ(f->inext_line, 1u);
  // Rewinding goes back to the first line and keeps the count.
  EXPECT_EQ(vyn_PCX_FileRewind(f), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(f->inext_line, 1u);
  vyn_PCX_FileClose(f);
}

TEST(PcxRead, UnreadableFilesGiveNoRecord) {
  TempDir dir;
  // The damaged files are copies of this good one with a single thing spoiled, so each reaches its
  // own check in the open.
  const Bytes good = MakePcx(2, 2, Bytes{1, 2, 3, 4});
  Bytes bad_maker = good;
  bad_maker[0] = 11;
  Bytes no_mark = good;
  no_mark[no_mark.size() - 769] = 13;
  Bytes tiny = good;
  tiny.resize(300);  // a whole header, but too short to hold a palette
  // 100 bytes are fewer than the 128 of the header, so reading that fails. 300 bytes hold the
  // header but not the 769 of the palette block, so seeking back from the end fails instead.
  const struct {
    const char *name;
    Bytes bytes;
    const char *message;
    const char *code;
  } cases[] = {
      {"v3.pcx", MakePcx(2, 2, Bytes{1, 2, 3, 4}, {.version = 3}),
       " Unknown PCX file format - %s - vers = 3 mnfct = 10\n", "Invalid File format"},
      {"m11.pcx", bad_maker, " Unknown PCX file format - %s - vers = 5 mnfct = 11\n",
       "Invalid File format"},
      {"head.pcx", Bytes(100, 10), " Error reading %s PCX file header\n", "Read Error"},
      {"tiny.pcx", tiny, " Error finding %s PCX file palette\n", "Seek Error"},
      {"nomark.pcx", no_mark, " Error reading %s PCX file palette\n", "Read Error"},
  };
  for (const auto &c : cases) {
    WriteBytes(dir.file(c.name), c.bytes);
    std::string printed;
    EXPECT_EQ(OpenQuiet(dir.file(c.name), &printed), nullptr) << c.name;
    std::string want = c.message;
    want.replace(want.find("%s"), 2, dir.file(c.name));
    want += std::string(" VYN_FILE:  vyn_PCX_FileOpen - ") + c.code + "\n";
    EXPECT_EQ(printed, want) << c.name;
  }
  std::string printed;
  EXPECT_EQ(OpenQuiet(dir.file("missing.pcx"), &printed), nullptr);
  EXPECT_EQ(printed, " file:  " + dir.file("missing.pcx") +
                         "\n VYN_FILE:  vyn_PCX_FileOpen - Error opening file\n");
}

TEST(PcxRead, LineDataEndingInsideALineIsAReadError) {
  TempDir dir;
  // Two lines of 4 announced, but the data holds one line and a half; the
  // palette block after it is never taken for pixels.
  WriteBytes(dir.file("cut.pcx"), MakePcx(4, 2, Bytes{1, 2, 3, 4, 5, 0xC1}));
  // The open succeeds because header and palette are whole; the gap in the line data shows only
  // when the second line is read. There C1 announces a value, and the next byte in the file is
  // already the palette mark.
  vyn_PCX_File *f = OpenQuiet(dir.file("cut.pcx"));
  ASSERT_NE(f, nullptr);
  Bytes got(4);
  ASSERT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_SUCCESS);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vyn_PCX_FileReadNextLine8(f, got.data()), VYN_FILE_ERROR_READ);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " Unexpected end of file " + dir.file("cut.pcx") + "\n");
  // The line that failed is not counted, and the next read, through the pixel routine, fails as
  // well.
  EXPECT_EQ(f->inext_line, 1u);
  std::vector<vyn_IMG_PixelValue> px(4);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vyn_PCX_FileReadNextLine(f, px.data()), VYN_FILE_ERROR_READ);
  testing::internal::GetCapturedStderr();
  vyn_PCX_FileClose(f);
}

TEST(PcxWrite, FailedWritesAreReported) {
  TempDir dir;
  const std::string path = dir.file("full.pcx");
  // The device can be opened for writing, but data sent to it is refused as if the disk were full.
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  testing::internal::CaptureStdout();
  vyn_PCX_File *f = vyn_PCX_FileOpen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  f->isizex = 1000;
  f->isizey = 1000;
  Bytes line(1000);
  // Neighbours differ, so there are no runs: 3 takes one byte and 0xC5 takes two. That makes 1500
  // bytes a line, 1.5 million in all, which forces the buffer out many times.
  for (int x = 0; x < 1000; ++x) line[x] = static_cast<std::uint8_t>(x % 2 ? 0xC5 : 3);
  // Lines are buffered; once the buffer must go out, the failure shows.
  int failed = 0;
  for (int y = 0; y < 1000; ++y)
    if (vyn_PCX_FileWriteNextLine8(f, line.data()) != VYN_FILE_ERROR_SUCCESS) ++failed;
  const vyn_file_Error err = vyn_PCX_FileClose(f);
  const std::string printed = testing::internal::GetCapturedStdout();
  // Lines that only reach the buffer still succeed; the bound leaves room for up to 199 of them.
  EXPECT_GT(failed, 800);
  EXPECT_EQ(err, VYN_FILE_ERROR_WRITE);
  // Hundreds of lines fail, but the message for line data appears once. The close still tries the
  // palette and the header and reports each.
  EXPECT_EQ(printed, " Creating file " + path + "\n Error writing " + path +
                         " PCX file header\n Error writing " + path + " PCX file\n" +
                         " Writing Palette ...\n Error writing " + path + " PCX file palette\n" +
                         " Updating file header for file " + path + "\n     isize 1000 by 1000\n" +
                         " Error writing " + path + " PCX file header\n");
}

TEST(PcxWrite, TemporaryFileIsDeletedWithoutPalette) {
  TempDir dir;
  testing::internal::CaptureStdout();
  vyn_PCX_File *f = vyn_PCX_FileOpen(dir.file("t").c_str(), "temp");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->ltemporary);
  EXPECT_EQ(vyn_PCX_FileClose(f), VYN_FILE_ERROR_SUCCESS);
  const std::string printed = testing::internal::GetCapturedStdout();
  // A temporary file gets no palette and no header update when it is closed, so neither message
  // appears.
  EXPECT_EQ(printed, " Creating temporary file " + dir.file("t.pcx") + "\n Deleting temporary file " +
                         dir.file("t.pcx") + "\n");
  EXPECT_FALSE(vyntest::FileExists(dir.file("t.pcx")));
  // Closing a null record must be accepted without a crash.
  vyn_PCX_FileClose(nullptr);
}
