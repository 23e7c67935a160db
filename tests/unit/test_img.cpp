// IMG module: result codes, the error printer, the file layout, runs, the line
// index, reads past the stored lines and the failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_img.h"
#include "vyn_img_internal.h"

using vyntest::Picture;
using vyntest::Px;
using vyntest::ReadBytes;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

// Checks the IMG reader and writer through real files in temporary directories, comparing the
// bytes on disk, the decoded pixels and the printed messages. A file is a ten-byte header followed
// by four-byte packets, a count and three pixel bytes, with runs ending at the end of a line.
// Writers set the width and height on the open handle before the first line, and closing a normal
// written file puts the final header in place. Reading goes line by line or by number through an
// index built on first use. The module prints as it works, so the tests capture stdout, one
// capture at a time.
vyn_IMG_PixelValue P(int b0, int b1, int b2) {
  return vyn_IMG_PixelValue{{static_cast<vyn_Byte>(b0), static_cast<vyn_Byte>(b1),
                             static_cast<vyn_Byte>(b2)}};
}

// Fields are two bytes with the high byte first: width, height, first line, stored line count and
// 24 bit planes. Width 640 is 0x0280 and becomes 2, 0x80. The stored count is separate from the
// height so that tests can make files with fewer lines than they claim.
std::vector<std::uint8_t> Header(int w, int h, int stored) {
  return {static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(w),
          static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(h),
          0, 0,
          static_cast<std::uint8_t>(stored >> 8), static_cast<std::uint8_t>(stored),
          0, 24};
}

// Writes one line of the given pixels to a new file and returns the file's bytes.
std::vector<std::uint8_t> WriteOneLine(const std::vector<vyn_IMG_PixelValue> &line) {
  TempDir dir;
  const std::string path = dir.file("line.img");
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "wb");
  // The writer gets only a pointer to the pixels, so the width has to be on the handle before the
  // line is written.
  f->isizex = static_cast<std::uint16_t>(line.size());
  f->isizey = 1;
  // EXPECT is needed here, since ASSERT returns without a value and does not compile in a function
  // that returns one.
  EXPECT_EQ(vyn_IMG_FileWriteNextLine(f, line.data()), VYN_FILE_ERROR_SUCCESS);
  // The bytes are read only after closing, because until then the header still holds the values
  // from creation.
  vyn_IMG_FileClose(f);
  testing::internal::GetCapturedStdout();
  return ReadBytes(path);
}

std::string CaptureError(int code, const char *text) {
  testing::internal::CaptureStdout();
  vyn_IMG_PrintError(stdout, text, code);
  return testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(PrintError, EveryCodeHasItsText) {
  const struct {
    int code;
    const char *text;
  } cases[] = {{0, "Success"},
               {1, "Invalid request"},
               {2, "Invalid File format"},
               {3, "Read Error"},
               {4, "Seek Error"},
               {5, "Write Error"},
               {6, "Memory Allocation Error"},
               {7, "Error opening file"},
               {8, "Invalid line request made"},
               {9, "Unimplemented function"},
               {10, "Unknown Error"},
               {-1, "Unknown Error"}};
  for (const auto &c : cases)
    EXPECT_EQ(CaptureError(c.code, "vyn_IMG_FileOpen"),
              std::string(" VYN_FILE:  vyn_IMG_FileOpen - ") + c.text + "\n")
        << c.code;
}

TEST(PixelCmp, ByteSumsUnweighted) {
  // The result is the difference of the two byte sums, 3 * 255 = 765 at the extreme. Zero
  // therefore does not mean equal pixels: 10,20,30 and 30,20,10 both add up to 60.
  EXPECT_EQ(vyn_proc_PixelCmp(P(255, 255, 255), P(0, 0, 0)), 765);
  EXPECT_EQ(vyn_proc_PixelCmp(P(0, 0, 0), P(255, 255, 255)), -765);
  EXPECT_EQ(vyn_proc_PixelCmp(P(10, 20, 30), P(30, 20, 10)), 0);
  EXPECT_EQ(vyn_abs(-7), 7);
  EXPECT_EQ(vyn_abs(7), 7);
}

TEST(ImgWrite, ExampleFileIsTwentyTwoBytes) {
  TempDir dir;
  const std::string path = dir.file("ex.img");
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  f->isizex = 3;
  f->isizey = 2;
  const vyn_IMG_PixelValue a[3] = {P(1, 2, 3), P(1, 2, 3), P(1, 2, 3)};
  // This line begins with the pixel that ended the line before, yet it gets a packet of its own: a
  // run does not cross lines. Three packets of 4 bytes after the 10-byte header make 22.
  const vyn_IMG_PixelValue b[3] = {P(1, 2, 3), P(4, 5, 6), P(4, 5, 6)};
  vyn_IMG_FileWriteNextLine(f, a);
  vyn_IMG_FileWriteNextLine(f, b);
  vyn_IMG_FileClose(f);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadBytes(path),
            (std::vector<std::uint8_t>{0, 3, 0, 2, 0, 0, 0, 2, 0, 0x18, 3, 1, 2, 3, 1, 1, 2, 3,
                                       2, 4, 5, 6}));
  EXPECT_EQ(out, " Creating file " + path + "\n Updating file header for file " + path +
                     "\n     isize 3 by 2     iscan 0 to 2     # planes = 24\n");
}

TEST(ImgWrite, RunsSplitAt254) {
  const struct {
    std::size_t width;
    std::vector<int> counts;
  } cases[] = {{1, {1}}, {254, {254}}, {255, {254, 1}}, {300, {254, 46}}, {508, {254, 254}}};
  // A count goes no higher than 254, so 300 equal pixels become 254 + 46, and 508 fill two packets
  // with no empty third one.
  for (const auto &c : cases) {
    const std::vector<std::uint8_t> bytes =
        WriteOneLine(std::vector<vyn_IMG_PixelValue>(c.width, P(7, 8, 9)));
    ASSERT_EQ(bytes.size(), 10 + 4 * c.counts.size()) << c.width;
    for (std::size_t i = 0; i < c.counts.size(); ++i) {
      // Packet i starts at 10 + 4 * i with its count, followed by the pixel: for width 300 the
      // count 46 is in byte 14.
      EXPECT_EQ(bytes[10 + 4 * i], c.counts[i]) << c.width;
      EXPECT_EQ(bytes[11 + 4 * i], 7);
      EXPECT_EQ(bytes[13 + 4 * i], 9);
    }
  }
}

TEST(ImgWrite, PixelsDifferingInLastByteAreNotJoined) {
  // All three bytes must match for a run; a comparison that skipped the last one would give a
  // single packet of 3.
  const std::vector<std::uint8_t> bytes = WriteOneLine({P(1, 2, 3), P(1, 2, 4), P(1, 2, 4)});
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin() + 10, bytes.end()),
            (std::vector<std::uint8_t>{1, 1, 2, 3, 2, 1, 2, 4}));
}

TEST(ImgWrite, RandomPictureMatchesIndependentEncoder) {
  TempDir dir;
  // The fixed seed makes the same picture in each run, and the unsigned arithmetic may wrap
  // freely.
  std::uint32_t s = 99;
  // Few colours so that runs of every length occur, including ones over 254.
  const Picture pic = vyntest::MakePicture(700, 9, [&](int x, int y) {
    s = s * 1103515245u + 12345u;
    const int v = (y % 3 == 0) ? 5 : static_cast<int>((s >> 16) % 3);
    return Px{static_cast<std::uint8_t>(v), 1, static_cast<std::uint8_t>(x > 600)};
  });
  const std::string path = dir.file("r.img");
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "wb");
  f->isizex = 700;
  f->isizey = 9;
  std::vector<vyn_IMG_PixelValue> line(700);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 700; ++x) line[x] = P(pic.at(x, y).b0, pic.at(x, y).b1, pic.at(x, y).b2);
    vyn_IMG_FileWriteNextLine(f, line.data());
  }
  vyn_IMG_FileClose(f);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadBytes(path), vyntest::EncodeImg(pic));
}

TEST(ImgWrite, WidthZeroLineHasNoPacket) {
  // The line is accepted and stored without packets, leaving just the header.
  EXPECT_EQ(WriteOneLine({}).size(), 10u);
}

TEST(ImgWrite, LineAfter65535IsRefused) {
  TempDir dir;
  const std::string path = dir.file("tall.img");
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "wb");
  f->isizex = 1;
  // The header keeps the line count in two bytes, so 65535 is the most it can record.
  f->isizey = 65535;
  const vyn_IMG_PixelValue px = P(1, 1, 1);
  for (int i = 0; i < 65535; ++i) ASSERT_EQ(vyn_IMG_FileWriteNextLine(f, &px), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyn_IMG_FileWriteNextLine(f, &px), VYN_FILE_ERROR_WRITE);
  // A refused line must not move the count, which would wrap to 0 in 16 bits.
  EXPECT_EQ(f->iscan_final, 65535);
  vyn_IMG_FileClose(f);
  testing::internal::GetCapturedStdout();
  // The size shows that the refused line left no packet behind either.
  EXPECT_EQ(ReadBytes(path).size(), 10u + 4u * 65535u);
}

TEST(ImgOpen, NamesKeepCaseAndGetImgWhenMissing) {
  TempDir dir;
  // A name that already contains .img in any letter case is kept, even with more text after it, as
  // in a.img.bak. Only the plain name gains the suffix, and the case of the given name is not
  // changed.
  const struct {
    const char *given;
    const char *used;
  } cases[] = {{"Picture", "Picture.img"},
               {"PIC.IMG", "PIC.IMG"},
               {"a.img.bak", "a.img.bak"},
               {"Photo.Img", "Photo.Img"}};
  for (const auto &c : cases) {
    const std::string given = dir.file(c.given);
    testing::internal::CaptureStdout();
    vyn_IMG_File *f = vyn_IMG_FileOpen(given.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::string(f->cfilename), dir.file(c.used));
    vyn_IMG_FileClose(f);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(vyntest::FileExists(dir.file(c.used))) << c.given;
  }
  // Names longer than the old 63-character buffers are used whole.
  const std::string longname = dir.file(std::string(120, 'x'));
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(longname.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  vyn_IMG_FileClose(f);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(vyntest::FileExists(longname + ".img"));
}

TEST(ImgOpen, CreatedFileStartsWithDefaultHeader) {
  TempDir dir;
  const std::string path = dir.file("new.img");
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "wb");
  // The file is read while still open, so the header must already have reached the disk: 0x0280 by
  // 0x01E0 is 640 by 480, with no stored lines and 24 planes.
  EXPECT_EQ(ReadBytes(path),
            (std::vector<std::uint8_t>{0x02, 0x80, 0x01, 0xE0, 0, 0, 0, 0, 0, 0x18}));
  vyn_IMG_FileClose(f);
  testing::internal::GetCapturedStdout();
}

TEST(ImgOpen, ReadPrintsHeaderAndCloseLeavesFileAlone) {
  TempDir dir;
  const std::string path = dir.file("in.img");
  // Height 3 with one stored line is a valid header; the message prints the stored count as the
  // end of iscan.
  std::vector<std::uint8_t> bytes = Header(2, 3, 1);
  bytes.insert(bytes.end(), {2, 9, 8, 7});
  WriteBytes(path, bytes);
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  vyn_IMG_FileClose(f);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Opening file " + path + "\n     isize 2 by 3     iscan 0 to 1     # planes = 24\n");
  // Closing after a read must not rewrite the header, so the comparison covers the whole file.
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST(ImgOpen, FailuresReportAndReturnNull) {
  TempDir dir;
  const std::string missing = dir.file("missing.img");
  testing::internal::CaptureStdout();
  // A failed opening gives a null pointer and prints the name and the reason to stdout.
  EXPECT_EQ(vyn_IMG_FileOpen(missing.c_str(), "rb"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " file:  " + missing + "\n VYN_FILE:  vyn_IMG_FileOpen - Error opening file\n");

  const std::string path = dir.file("x.img");
  testing::internal::CaptureStdout();
  EXPECT_EQ(vyn_IMG_FileOpen(path.c_str(), "wbwbwbwbwb"), nullptr);  // mode over 9 characters
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " file:  " + path + "\n VYN_FILE:  vyn_IMG_FileOpen - Error opening file\n");
  // The mode is turned down before anything is created on disk.
  EXPECT_FALSE(vyntest::FileExists(path));

  const std::string shorthead = dir.file("short.img");
  // Five bytes are half a header. The end of file is reported on stderr and the format error on
  // stdout, so both streams are captured.
  WriteBytes(shorthead, {0, 3, 0, 2, 0});
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(vyn_IMG_FileOpen(shorthead.c_str(), "rb"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Unexpected end of file " + shorthead + "\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " VYN_FILE:  vyn_IMG_FileOpen - Invalid File format\n");
}

TEST(ImgRead, SequentialPastEndAndCountZero) {
  TempDir dir;
  const std::string path = dir.file("in.img");
  std::vector<std::uint8_t> bytes = Header(2, 2, 2);
  // Line 0: a count-0 packet, then 2 pixels; line 1: one run of 255 clipped to 2,
  // so the next packet in the file would begin a new line.
  bytes.insert(bytes.end(), {0, 9, 9, 9, 2, 1, 2, 3, 255, 4, 5, 6});
  WriteBytes(path, bytes);
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  vyn_IMG_PixelValue line[2];
  // Starting from 100 shows that the call adds to the caller's counter. A caller wanting the size
  // of one line must set it to 0 first.
  std::int32_t count = 100;
  EXPECT_EQ(vyn_IMG_FileReadNextLineBytes(f, line, &count), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(count, 108);  // 4 per packet, count 0 included; not reset
  EXPECT_EQ(line[0].b[0], 1);
  EXPECT_EQ(line[1].b[2], 3);
  // The stored run of 255 is longer than the line; the reader must fill two pixels and drop the
  // rest, or it would write past the buffer.
  EXPECT_EQ(vyn_IMG_FileReadNextLine(f, line), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(line[1].b[1], 5);
  testing::internal::GetCapturedStdout();

  // A marker value, so that any write to the buffer by the next call shows.
  line[0] = P(42, 42, 42);
  testing::internal::CaptureStdout();
  // Reading past the last stored line reports success, so callers cannot use the result code to
  // find the end and must count lines themselves.
  EXPECT_EQ(vyn_IMG_FileReadNextLine(f, line), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Entire file already read:  req = 2  file = " + path + "\n");
  EXPECT_EQ(line[0].b[0], 42);  // buffer unchanged
  EXPECT_EQ(f->inext_line, 2u);

  EXPECT_EQ(vyn_IMG_FileRewind(f), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyn_IMG_FileReadNextLine(f, line), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(line[0].b[0], 1);
  testing::internal::CaptureStdout();
  vyn_IMG_FileClose(f);
  testing::internal::GetCapturedStdout();
}

TEST(ImgRead, FileEndingInsideALineIsAReadError) {
  TempDir dir;
  const std::string path = dir.file("cut.img");
  std::vector<std::uint8_t> bytes = Header(3, 2, 2);
  bytes.insert(bytes.end(), {3, 1, 2, 3, 1, 1, 2});  // line 1 stops inside a packet
  WriteBytes(path, bytes);
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  vyn_IMG_PixelValue line[3];
  EXPECT_EQ(vyn_IMG_FileReadNextLine(f, line), VYN_FILE_ERROR_SUCCESS);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(vyn_IMG_FileReadNextLine(f, line), VYN_FILE_ERROR_READ);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Unexpected end of file " + path + "\n");
  // The handle is still owned by the caller after a read error and has to be closed.
  vyn_IMG_FileClose(f);
}

TEST(ImgIndex, OneLineFileAndLineNumberChecks) {
  TempDir dir;
  const std::string path = dir.file("one.img");
  std::vector<std::uint8_t> bytes = Header(1, 1, 1);
  bytes.insert(bytes.end(), {1, 5, 6, 7});
  WriteBytes(path, bytes);
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  testing::internal::GetCapturedStdout();
  vyn_IMG_PixelValue px{};
  testing::internal::CaptureStdout();
  // The index is built before the line number is checked, so even a refused number prints the
  // indexing messages.
  EXPECT_EQ(vyn_IMG_FileReadLine(f, &px, -1), VYN_FILE_ERROR_INVALID_LINE);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " Indexing:\r Indexing:  1 Lines Completed ...\n");
  ASSERT_NE(f->line_indx, nullptr);
  // The first line starts right after the ten header bytes.
  EXPECT_EQ(f->line_indx[0], 10);
  testing::internal::CaptureStdout();
  EXPECT_EQ(vyn_IMG_FileReadLine(f, &px, 1), VYN_FILE_ERROR_INVALID_LINE);
  EXPECT_EQ(vyn_IMG_FileReadLine(f, &px, 0), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // the index is built once
  EXPECT_EQ(px.b[2], 7);
  vyn_IMG_FileClose(f);
}

TEST(ImgIndex, RandomAccessMatchesSequentialAndContinues) {
  TempDir dir;
  const std::string path = dir.file("many.img");
  const Picture pic = vyntest::MakePicture(30, 120, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(x / (1 + y % 7)), 3};
  });
  vyntest::WriteImg(path, pic);
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  std::vector<vyn_IMG_PixelValue> line(30);
  EXPECT_EQ(vyn_IMG_FileReadLine(f, line.data(), 77), VYN_FILE_ERROR_SUCCESS);
  const std::string out = testing::internal::GetCapturedStdout();
  // The carriage returns let each progress step overwrite the last on a terminal. Steps come at
  // multiples of 50, and the closing message gives the full 120.
  EXPECT_NE(out.find(" Indexing:  0 Lines Completed ...\r Indexing:  50 Lines Completed ...\r "
                     "Indexing:  100 Lines Completed ...\r Indexing:  120 Lines Completed ...\n"),
            std::string::npos)
      << out;
  for (int y : {77, 3, 119, 0, 64}) {
    if (y != 77) {
      ASSERT_EQ(vyn_IMG_FileReadLine(f, line.data(), y), VYN_FILE_ERROR_SUCCESS);
    }
    for (int x = 0; x < 30; ++x) ASSERT_EQ(line[x].b[1], pic.at(x, y).b1) << y;
  }
  // Sequential reading goes on after the line read by number.
  ASSERT_EQ(vyn_IMG_FileReadNextLine(f, line.data()), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(line[0].b[0], 65);
  vyn_IMG_FileClose(f);
}

TEST(ImgIndex, NoStoredLinesAndLinesBeyondTheStoredOnes) {
  TempDir dir;
  const std::string empty = dir.file("empty.img");
  WriteBytes(empty, Header(4, 4, 0));
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(empty.c_str(), "rb");
  testing::internal::GetCapturedStdout();
  vyn_IMG_PixelValue line[4];
  testing::internal::CaptureStdout();
  EXPECT_EQ(vyn_IMG_FileReadLine(f, line, 0), VYN_FILE_ERROR_MEMORY);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Failure indexing file.\n");
  EXPECT_EQ(f->line_indx, nullptr);
  vyn_IMG_FileClose(f);

  // Height 3 but one stored line: line 2 reads as "already read", buffer untouched.
  const std::string few = dir.file("few.img");
  std::vector<std::uint8_t> bytes = Header(1, 3, 1);
  bytes.insert(bytes.end(), {1, 1, 1, 1});
  WriteBytes(few, bytes);
  testing::internal::CaptureStdout();
  f = vyn_IMG_FileOpen(few.c_str(), "rb");
  line[0] = P(9, 9, 9);
  EXPECT_EQ(vyn_IMG_FileReadLine(f, line, 2), VYN_FILE_ERROR_SUCCESS);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" Entire file already read:  req = 2  file = " + few + "\n"),
            std::string::npos);
  EXPECT_EQ(line[0].b[0], 9);
  vyn_IMG_FileClose(f);
}

TEST(ImgTemp, DeletedAtCloseWithCreationHeader) {
  TempDir dir;
  const std::string path = dir.file("tmpfile.img");
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "temp");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->ltemporary, TRUE);
  f->isizex = 1;
  f->isizey = 1;
  const vyn_IMG_PixelValue px = P(1, 2, 3);
  vyn_IMG_FileWriteNextLine(f, &px);
  // A second handle reads the file while the temporary one is open and sees 640 by 480, although
  // the writer has set 1 by 1: sizes set on the handle do not reach the disk by themselves.
  vyn_IMG_File *r = vyn_IMG_FileOpen(path.c_str(), "rb");  // header still the creation one
  EXPECT_EQ(r->isizex, 640);
  EXPECT_EQ(r->isizey, 480);
  EXPECT_EQ(r->inum_bit_planes, 24);
  vyn_IMG_FileClose(r);
  // Closing the temporary handle removes the file, so the second reader is closed before it.
  vyn_IMG_FileClose(f);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(vyntest::FileExists(path));
  // Searching backwards from position 0 can match only at the start, which makes this a test for a
  // prefix.
  EXPECT_EQ(out.rfind(" Creating temporary file " + path + "\n", 0), 0u);
  EXPECT_NE(out.find(" Deleting temporary file " + path + "\n"), std::string::npos);
  EXPECT_EQ(out.find("Updating"), std::string::npos);
}

TEST(ImgWriteDeathTest, FullDiskStopsWithStatusOne) {
  TempDir dir;
  const std::string link = dir.file("out.img");
  // On Linux a write to /dev/full fails as if the disk had no space, and the link gives it a name
  // ending in .img so that the module uses it unchanged.
  ASSERT_EQ(symlink("/dev/full", link.c_str()), 0);
  // The block runs in a child process. Its final exit with status 0 is reached if the opening
  // fails or no write error is noticed, and either makes the test fail; only the module's own exit
  // with status 1 passes.
  EXPECT_EXIT(
      {
        vyn_IMG_File *f = vyn_IMG_FileOpen(link.c_str(), "wb");
        if (f != nullptr) {
          f->isizex = 1;
          f->isizey = 1;
          const vyn_IMG_PixelValue px{};
          vyn_IMG_FileWriteNextLine(f, &px);
          vyn_IMG_FileClose(f);
        }
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
}

// A noise picture of 900 x 300: about a megabyte of packets of one.
Picture NoisePicture() {
  std::uint32_t s = 7;
  return vyntest::MakePicture(900, 300, [&](int x, int y) {
    s = s * 1103515245u + 12345u;
    // The top byte of the generator is the noise, while the other two depend on the position, so
    // pixels from a wrong line or column are likely to differ.
    return Px{static_cast<std::uint8_t>(s >> 24), static_cast<std::uint8_t>(x % 2 ? y : 0),
              static_cast<std::uint8_t>(x / 300)};
  });
}

TEST(ImgRead, EveryBlockSizeReadsTheSame) {
  // Block sizes that cut headers, packets and lines at every place, and the
  // default, which refills a few times; reading and writing modes alike.
  TempDir dir;
  const std::string path = dir.file("big.img");
  const Picture pic = NoisePicture();
  vyntest::WriteImg(path, pic);
  // The block size is shared by the whole module, so the default is kept here and put back at the
  // end for later tests.
  const std::size_t saved = vyn_img_block_bytes;
  // 17 and 4099 are not multiples of the four-byte packet, so block ends fall at changing places
  // inside packets.
  for (std::size_t block : {std::size_t{16}, std::size_t{17}, std::size_t{4099}, saved}) {
    vyn_img_block_bytes = block;
    for (const char *mode : {"rb", "r+b"}) {
      testing::internal::CaptureStdout();
      vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), mode);
      ASSERT_NE(f, nullptr) << mode;
      std::vector<vyn_IMG_PixelValue> line(900);
      for (int y = 0; y < 300; ++y) {
        ASSERT_EQ(vyn_IMG_FileReadNextLine(f, line.data()), VYN_FILE_ERROR_SUCCESS);
        for (int x = 0; x < 900; ++x)
          ASSERT_EQ((Px{line[x].b[0], line[x].b[1], line[x].b[2]}), pic.at(x, y))
              << block << mode << y;
      }
      // Jumping to the last line, back to the first and then to the middle makes the reader leave
      // the data it has loaded. Checking pixel 899 requires the whole line to be decoded.
      for (int y : {299, 0, 150}) {
        ASSERT_EQ(vyn_IMG_FileReadLine(f, line.data(), y), VYN_FILE_ERROR_SUCCESS);
        EXPECT_EQ(line[899].b[0], pic.at(899, y).b0) << block << mode << y;
      }
      vyn_IMG_FileClose(f);
      testing::internal::GetCapturedStdout();
    }
  }
  vyn_img_block_bytes = saved;
}

TEST(ImgRead, FileShrinkingWhileReadIsAReadError) {
  // Another process cuts the file after the first line: the reader meets
  // the new end as a read error (a mapped file would end the run with SIGBUS).
  TempDir dir;
  const std::string path = dir.file("victim.img");
  vyntest::WriteImg(path, NoisePicture());
  testing::internal::CaptureStdout();
  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<vyn_IMG_PixelValue> line(900);
  ASSERT_EQ(vyn_IMG_FileReadNextLine(f, line.data()), VYN_FILE_ERROR_SUCCESS);
  // What is left is the header and 90 bytes of packets, far less than the first line, which has
  // already been read.
  ASSERT_EQ(truncate(path.c_str(), 100), 0);
  vyn_file_Error err = VYN_FILE_ERROR_SUCCESS;
  testing::internal::CaptureStderr();
  for (int y = 1; y < 300 && err == VYN_FILE_ERROR_SUCCESS; ++y)
    err = vyn_IMG_FileReadNextLine(f, line.data());
  // The loop stops at the first error, so the message is expected exactly once.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), " Unexpected end of file " + path + "\n");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(err, VYN_FILE_ERROR_READ);
  vyn_IMG_FileClose(f);
}

TEST(ImgCodec, BusyAndRunMixesAtEveryWidth) {
  // Through the module's files: mixes of singles and short runs at every
  // width up to 40 give the greedy packets and read back whole.
  TempDir dir;
  std::uint32_t s = 1;
  for (int width = 1; width <= 40; ++width) {
    const Picture pic = vyntest::MakePicture(width, 12, [&](int x, int y) {
      s = s * 1103515245u + 12345u;
      const int mode = y % 4;  // 0: all distinct, 1: pairs, 2: random few colours, 3: one run
      std::uint8_t v = static_cast<std::uint8_t>(x);
      // Equal pairs at an odd width leave a single pixel at the end: width 5 gives 0,0,1,1,2 and
      // packets of 2, 2 and 1.
      if (mode == 1) v = static_cast<std::uint8_t>(x / 2);
      if (mode == 2) v = static_cast<std::uint8_t>((s >> 16) % 3);
      if (mode == 3) v = 7;
      return Px{v, static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(mode == 0 ? x * 7 : 1)};
    });
    const std::string path = dir.file("mix.img");
    testing::internal::CaptureStdout();
    vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "wb");
    f->isizex = static_cast<std::uint16_t>(width);
    f->isizey = 12;
    std::vector<vyn_IMG_PixelValue> line(static_cast<std::size_t>(width));
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < width; ++x) line[x] = P(pic.at(x, y).b0, pic.at(x, y).b1, pic.at(x, y).b2);
      vyn_IMG_FileWriteNextLine(f, line.data());
    }
    vyn_IMG_FileClose(f);
    // The stored bytes are compared before they are read back, so an encoding error is not hidden
    // by a decoder that makes the matching mistake.
    ASSERT_EQ(ReadBytes(path), vyntest::EncodeImg(pic)) << width;
    f = vyn_IMG_FileOpen(path.c_str(), "rb");
    for (int y = 0; y < 12; ++y) {
      // The same line buffer is filled again from the file, and the comparison is with the
      // picture, not with what was last written from the buffer.
      ASSERT_EQ(vyn_IMG_FileReadNextLine(f, line.data()), VYN_FILE_ERROR_SUCCESS);
      for (int x = 0; x < width; ++x)
        ASSERT_EQ((Px{line[x].b[0], line[x].b[1], line[x].b[2]}), pic.at(x, y)) << width << " " << y;
    }
    vyn_IMG_FileClose(f);
    testing::internal::GetCapturedStdout();
  }
}
