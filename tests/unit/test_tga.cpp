// TGA module: the header we write, raw and run-length data in both row
// orders, ID and colour-map skipping, refused headers, short files, reads
// past the last line, names, rewind and write failures.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_tga.h"

using vyntest::ReadBytes;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The defaults describe a raw 24-bit picture stored top row first (bit 0x20 of the descriptor),
// with no ID and no colour map, so each test names just what differs. Designated initialisers must
// follow the declaration order, so a new field has to go where the existing calls still compile.
struct HeaderSpec {
  int type = 2;
  int width = 0;
  int height = 0;
  int depth = 24;
  int descriptor = 0x20;
  int id_length = 0;
  int map_type = 0;
  int map_length = 0;
  int map_bits = 0;
};

// Builds the 18-byte TGA header by hand, independent of the module's own writer, so that it can
// check what the module writes as well as feed its reader. Two-byte values go low byte first:
// width 300 becomes 0x2C, 0x01. The colour-map start and the picture origin stay 0.
Bytes Header(const HeaderSpec &h) {
  Bytes b = {static_cast<std::uint8_t>(h.id_length), static_cast<std::uint8_t>(h.map_type),
             static_cast<std::uint8_t>(h.type), 0, 0,
             static_cast<std::uint8_t>(h.map_length), static_cast<std::uint8_t>(h.map_length >> 8),
             static_cast<std::uint8_t>(h.map_bits), 0, 0, 0, 0,
             static_cast<std::uint8_t>(h.width), static_cast<std::uint8_t>(h.width >> 8),
             static_cast<std::uint8_t>(h.height), static_cast<std::uint8_t>(h.height >> 8),
             static_cast<std::uint8_t>(h.depth), static_cast<std::uint8_t>(h.descriptor)};
  return b;
}

// The first argument is taken by value, so it can be extended without changing the caller's bytes,
// and calls can be nested to build a file piece by piece.
Bytes Cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Pixel whose three bytes name it: (n, n + 1, n + 2).
Bytes Pix(int n) {
  // Names three apart share no bytes: 1 gives 1, 2, 3 and 4 gives 4, 5, 6. A swapped or shifted
  // byte therefore shows up in a comparison.
  return {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n + 1),
          static_cast<std::uint8_t>(n + 2)};
}

// All lines of a file through the module, as flat bytes; empty when it did not open.
struct ReadResult {
  bool opened = false;
  // One code per read attempted; a failure is stored too and is then the last entry.
  std::vector<vyn_file_Error> codes;
  Bytes pixels;
  std::string out;  ///< standard output
  std::string err;  ///< standard error
};

// Writes the bytes to a temporary file, opens it and reads line by line until the picture ends or
// a read fails. A refused file comes back with opened false and no codes, but with its messages.
ReadResult ReadAll(const Bytes &file, int extra_reads = 0) {
  TempDir dir;
  const std::string path = dir.file("in.tga");
  WriteBytes(path, file);
  ReadResult r;
  // Capture starts before the open because the open itself prints. Both captures are ended on
  // either path below, since gtest allows only one of each at a time.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  vyn_TGA_File *f = vyn_TGA_FileOpen(path.c_str(), "rb");
  if (f != nullptr) {
    r.opened = true;
    // The reader fills a whole line, so the buffer takes its size from the width the open found in
    // the header.
    std::vector<vyn_IMG_PixelValue> line(f->isizex);
    for (int y = 0; y < f->isizey + extra_reads; ++y) {
      const vyn_file_Error e = vyn_TGA_FileReadNextLine(f, line.data());
      r.codes.push_back(e);
      // The code is already stored but the pixels of the failed line are not, so codes holds one
      // entry more than the lines in pixels.
      if (e != VYN_FILE_ERROR_SUCCESS) break;
      for (const auto &p : line) r.pixels.insert(r.pixels.end(), p.b, p.b + 3);
    }
    vyn_TGA_FileClose(f);
  }
  r.err = testing::internal::GetCapturedStderr();
  r.out = testing::internal::GetCapturedStdout();
  return r;
}

Bytes Flat(std::initializer_list<int> names) {
  Bytes b;
  for (int n : names) b = Cat(b, Pix(n));
  return b;
}

}  // namespace

TEST(TgaWrite, HeaderAndLinesAsWritten) {
  TempDir dir;
  testing::internal::CaptureStdout();
  vyn_TGA_File *f = vyn_TGA_FileOpen(dir.file("Out").c_str(), "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_STREQ(f->cfilename, dir.file("Out.tga").c_str());
  // The size is set only after the open, so the header compared below must have received it later
  // than the open.
  f->isizex = 2;
  f->isizey = 3;
  for (int y = 0; y < 3; ++y) {
    // The first and last bytes change with the row: row 1 is 1, 1, 2, 3, 4, 6. Lines out of order
    // or bytes reordered within a pixel would not match.
    const vyn_IMG_PixelValue line[2] = {{{vyn_Byte(y), 1, 2}}, {{3, 4, vyn_Byte(5 + y)}}};
    EXPECT_EQ(vyn_TGA_FileWriteNextLine(f, line), VYN_FILE_ERROR_SUCCESS);
  }
  EXPECT_EQ(f->iline, 3u);
  EXPECT_EQ(vyn_TGA_FileClose(f), VYN_FILE_ERROR_SUCCESS);
  // The whole output is compared, so writing lines and closing must print nothing.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " Creating file " + dir.file("Out.tga") + "\n");
  const Bytes expect = Cat(Header({.type = 2, .width = 2, .height = 3}),
                           {0, 1, 2, 3, 4, 5, 1, 1, 2, 3, 4, 6, 2, 1, 2, 3, 4, 7});
  EXPECT_EQ(ReadBytes(dir.file("Out.tga")), expect);
}

// File a keeps the size 0 by 0 and file b gets the size its caller set, 65535 being the largest
// value two bytes hold. Both files end right after the header.
TEST(TgaWrite, ClosedWithoutLinesKeepsCallerSize) {
  TempDir dir;
  testing::internal::CaptureStdout();
  vyn_TGA_File *a = vyn_TGA_FileOpen(dir.file("a.tga").c_str(), "wb");
  vyn_TGA_FileClose(a);
  vyn_TGA_File *b = vyn_TGA_FileOpen(dir.file("b.tga").c_str(), "wb");
  b->isizex = 300;
  b->isizey = 65535;
  vyn_TGA_FileClose(b);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadBytes(dir.file("a.tga")), Header({}));
  EXPECT_EQ(ReadBytes(dir.file("b.tga")), Header({.width = 300, .height = 65535}));
}

TEST(TgaWrite, FailedHeaderWriteFailsTheOpen) {
  TempDir dir;
  const std::string path = dir.file("full.tga");
  // Writes to /dev/full fail for lack of space although opening it works. The link gives it a name
  // ending in .tga, to which the module adds nothing.
  ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  vyn_TGA_File *f = vyn_TGA_FileOpen(path.c_str(), "wb");
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f, nullptr);
  EXPECT_EQ(err, " VYN_FILE:  vyn_TGA_FileHeaderWrite - Write Error\n");
}

// Lines that do not fit under a file-size limit: a line write or the close
// reports VYN_FILE_ERROR_WRITE.  Run in a child so the limit stays there.
TEST(TgaWrite, FailedLineWritesAreReported) {
  TempDir dir;
  const std::string path = dir.file("big.tga");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // By default this signal kills a process that passes its file-size limit; ignored, it lets the
    // write fail with an error instead.
    std::signal(SIGXFSZ, SIG_IGN);
    // A line takes 3000 bytes, so the header and 33 lines (99018 bytes) fit and the 34th crosses
    // the limit. The full picture would need 3000018 bytes, which leaves plenty of lines for a
    // buffered error to surface.
    const rlimit lim{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &lim);
    std::freopen("/dev/null", "w", stdout);
    vyn_TGA_File *f = vyn_TGA_FileOpen(path.c_str(), "wb");
    // _exit skips the exit handlers and the stdio buffers copied from the parent, which would
    // otherwise run or be printed twice. Status 2 keeps a failed open apart from a missing write
    // error.
    if (f == nullptr) _exit(2);
    f->isizex = 1000;
    f->isizey = 1000;
    std::vector<vyn_IMG_PixelValue> line(1000);
    bool line_failed = false;
    for (int y = 0; y < 1000 && !line_failed; ++y)
      line_failed = vyn_TGA_FileWriteNextLine(f, line.data()) == VYN_FILE_ERROR_WRITE;
    const bool close_failed = vyn_TGA_FileClose(f) == VYN_FILE_ERROR_WRITE;
    // Status 0 needs both results: a line write that failed and a close that reports the write
    // error as well.
    _exit(line_failed && close_failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal has no exit status, so this is checked before the status is read.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TgaWrite, HeaderFunctionsRefuseNullAndOtherTypes) {
  EXPECT_EQ(vyn_TGA_FileHeaderRead(nullptr), VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_TGA_FileHeaderWrite(nullptr), VYN_FILE_ERROR_INVALID_REQUEST);
  vyn_TGA_File rec{};
  // Type 10 can be read, as the tests below show, but the header writer refuses it.
  rec.itype = 10;
  EXPECT_EQ(vyn_TGA_FileHeaderWrite(&rec), VYN_FILE_ERROR_INVALID_REQUEST);
  EXPECT_EQ(vyn_TGA_FileClose(nullptr), VYN_FILE_ERROR_SUCCESS);
}

TEST(TgaRead, LayoutsGiveTopRowFirst) {
  // Most files hold the 2x3 picture whose rows are (1,4), (7,10), (13,16).
  const Bytes rows = Flat({1, 4, 7, 10, 13, 16});
  // In run-length data the top bit of a packet's first byte marks a run and the low seven bits
  // hold the count less one: 0x02 is three literal pixels, 0x81 a run of two, 0xFF a run of 128.
  // In the ID and colour-map case, 15-bit entries take two bytes each, so 5 + 3 * 2 = 11 filler
  // bytes precede the pixels.
  const struct {
    const char *what;
    Bytes file;
    Bytes want;
  } cases[] = {
      {"raw top-down", Cat(Header({.type = 2, .width = 2, .height = 3}), rows), rows},
      {"raw bottom-up",
       Cat(Header({.type = 2, .width = 2, .height = 3, .descriptor = 0}), Flat({13, 16, 7, 10, 1, 4})),
       rows},
      {"id and colour map skipped",
       Cat(Cat(Header({.type = 2, .width = 2, .height = 3, .id_length = 5, .map_type = 1,
                       .map_length = 3, .map_bits = 15}),
               Bytes(5 + 3 * 2, 0xEE)),
           rows),
       rows},
      {"rle top-down: literal across a line end, run across the next",
       Cat(Cat(Cat(Header({.type = 10, .width = 2, .height = 3}), Cat({0x02}, Flat({1, 4, 7}))),
               Cat({0x81}, Pix(10))),
           Cat({0x00}, Pix(16))),
       Flat({1, 4, 7, 10, 10, 16})},
      {"rle bottom-up: literals across line ends",
       Cat(Cat(Cat(Header({.type = 10, .width = 2, .height = 3, .descriptor = 0}),
                   Cat({0x02}, Flat({13, 16, 7}))),
               Cat({0x00}, Pix(10))),
           Cat({0x01}, Flat({1, 4}))),
       rows},
      // Stored rows (9,9), (9,5), (2,2): a run of 3 crosses the first line end.
      {"rle bottom-up: run across a line end",
       Cat(Cat(Cat(Header({.type = 10, .width = 2, .height = 3, .descriptor = 0}),
                   Cat({0x82}, Pix(9))),
               Cat({0x00}, Pix(5))),
           Cat({0x81}, Pix(2))),
       Flat({2, 2, 9, 5, 9, 9})},
      // A run of 128 covers two lines of 64 at once.
      {"rle run of 128 over two lines",
       Cat(Header({.type = 10, .width = 64, .height = 2}), Cat({0xFF}, Pix(3))),
       [] {
         Bytes b;
         for (int i = 0; i < 128; ++i) b = Cat(b, Pix(3));
         return b;
       }()},
  };
  for (const auto &c : cases) {
    const ReadResult r = ReadAll(c.file);
    ASSERT_TRUE(r.opened) << c.what << r.out;
    EXPECT_EQ(r.pixels, c.want) << c.what;
    for (vyn_file_Error e : r.codes) EXPECT_EQ(e, VYN_FILE_ERROR_SUCCESS) << c.what;
  }
}

TEST(TgaRead, OpenPrintsNameAndSize) {
  TempDir dir;
  WriteBytes(dir.file("Pic.TGA"), Cat(Header({.width = 1, .height = 1}), Pix(0)));
  testing::internal::CaptureStdout();
  vyn_TGA_File *f = vyn_TGA_FileOpen(dir.file("Pic.TGA").c_str(), "rb");
  const std::string out = testing::internal::GetCapturedStdout();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(out, " Opening file " + dir.file("Pic.TGA") + "\n      isize = 1 by 1\n");
  EXPECT_EQ(f->itype, 2);
  EXPECT_EQ(f->lis_new, FALSE);
  // With no ID or colour map the pixels begin right after the 18 header bytes.
  EXPECT_EQ(f->ldata_start, 18);
  vyn_TGA_FileClose(f);
}

TEST(TgaRead, RefusedHeaders) {
  const struct {
    const char *what;
    Bytes file;
    const char *message;
  } cases[] = {
      {"empty", {}, " File header is short: 0 of 18 bytes\n"},
      {"17 bytes", Bytes(17, 0), " File header is short: 17 of 18 bytes\n"},
      {"colour-mapped", Cat(Header({.type = 1, .width = 1, .height = 1}), Pix(0)), " File is type 1\n"},
      {"gray rle", Cat(Header({.type = 11, .width = 1, .height = 1}), Pix(0)), " File is type 11\n"},
      {"32-bit", Cat(Header({.type = 2, .width = 1, .height = 1, .depth = 32}), Bytes(4, 0)),
       " File pixel depth is 32\n"},
      {"16-bit rle", Cat(Header({.type = 10, .width = 1, .height = 1, .depth = 16}), Bytes(3, 0)),
       " File pixel depth is 16\n"},
  };
  for (const auto &c : cases) {
    const ReadResult r = ReadAll(c.file);
    EXPECT_FALSE(r.opened) << c.what;
    // An exact match: the reason is printed without the " Opening file " line that an accepted
    // file gets.
    EXPECT_EQ(r.out, c.message) << c.what;
    EXPECT_EQ(r.err, " VYN_FILE:  vyn_TGA_FileHeaderRead - Invalid File format\n") << c.what;
  }
}

// The open succeeds on cut data; the shortage appears only when a line needs the missing bytes.
// Nine of twelve raw bytes give one good line top-down, but none bottom-up, where the top row is
// stored last and is the one cut.
TEST(TgaRead, ShortDataIsAReadFailure) {
  const struct {
    const char *what;
    Bytes file;
    std::size_t good_lines;
  } cases[] = {
      {"raw top-down", Cat(Header({.width = 2, .height = 2}), Bytes(3 * 3, 1)), 1},
      {"raw bottom-up", Cat(Header({.width = 2, .height = 2, .descriptor = 0}), Bytes(3 * 3, 1)), 0},
      {"rle top-down, literal cut", Cat(Header({.type = 10, .width = 2, .height = 2}),
                                        Cat({0x02}, Flat({1, 2}))), 1},
      {"rle top-down, run pixel cut", Cat(Header({.type = 10, .width = 2, .height = 2}),
                                          Bytes{0x81, 1, 2, 3, 0x81, 1}), 1},
      {"rle bottom-up", Cat(Header({.type = 10, .width = 2, .height = 2, .descriptor = 0}),
                            Bytes{0x81, 1, 2, 3}), 0},
  };
  for (const auto &c : cases) {
    const ReadResult r = ReadAll(c.file);
    ASSERT_TRUE(r.opened) << c.what;
    // Asserted first, so that back() below has an element: the good lines plus the failing read at
    // which ReadAll stopped.
    ASSERT_EQ(r.codes.size(), c.good_lines + 1) << c.what;
    EXPECT_EQ(r.codes.back(), VYN_FILE_ERROR_READ) << c.what;
    EXPECT_NE(r.err.find(" Unexpected end of file "), std::string::npos) << c.what << r.err;
  }
}

TEST(TgaRead, PastTheLastLineLeavesTheBuffer) {
  TempDir dir;
  WriteBytes(dir.file("a.tga"), Cat(Header({.width = 1, .height = 1}), Pix(7)));
  testing::internal::CaptureStdout();
  vyn_TGA_File *f = vyn_TGA_FileOpen(dir.file("a.tga").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  vyn_IMG_PixelValue px{{0, 0, 0}};
  EXPECT_EQ(vyn_TGA_FileReadNextLine(f, &px), VYN_FILE_ERROR_SUCCESS);
  // Values unlike the file's 7, 8, 9 show whether a later read touches the buffer, since such a
  // read still returns success.
  px = vyn_IMG_PixelValue{{40, 41, 42}};
  EXPECT_EQ(vyn_TGA_FileReadNextLine(f, &px), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(px.b[0], 40);
  EXPECT_EQ(f->iline, 1u);
  // A rewind returns to the data but the reader still stops after isizey lines.
  EXPECT_EQ(vyn_TGA_FileRewind(f), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyn_TGA_FileReadNextLine(f, &px), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(px.b[0], 40);
  vyn_TGA_FileClose(f);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string msg = " Entire file already read  " + dir.file("a.tga") + "\n";
  // Two copies in a row: one from the read past the end, one from the read after the rewind, with
  // nothing printed between them.
  EXPECT_NE(out.find(msg + msg), std::string::npos) << out;
}

// One packet covers all three one-pixel lines, so the rewind comes in the middle of a run. A
// rewind keeps the line count, which leaves exactly two of the three reads for afterwards.
TEST(TgaRead, RewindRestartsRunLengthData) {
  TempDir dir;
  WriteBytes(dir.file("r.tga"),
             Cat(Header({.type = 10, .width = 1, .height = 3}), Bytes{0x82, 5, 6, 7}));
  testing::internal::CaptureStdout();
  vyn_TGA_File *f = vyn_TGA_FileOpen(dir.file("r.tga").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  vyn_IMG_PixelValue px{};
  EXPECT_EQ(vyn_TGA_FileReadNextLine(f, &px), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyn_TGA_FileRewind(f), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyn_TGA_FileReadNextLine(f, &px), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(vyn_TGA_FileReadNextLine(f, &px), VYN_FILE_ERROR_SUCCESS);
  EXPECT_EQ(px.b[2], 7);
  vyn_TGA_FileClose(f);
  testing::internal::GetCapturedStdout();
}

TEST(TgaName, CaseKeptExtensionAddedWhenMissing) {
  EXPECT_EQ(vyn_TGA_FileName("PIC"), "PIC.tga");
  EXPECT_EQ(vyn_TGA_FileName("PIC.TGA"), "PIC.TGA");
  // An extension inside the name counts as present, in either case, while a partial one such as
  // .tg does not.
  EXPECT_EQ(vyn_TGA_FileName("old.tga.bak"), "old.tga.bak");
  EXPECT_EQ(vyn_TGA_FileName("a.tg"), "a.tg.tga");
}

TEST(TgaOpen, MissingFileReportsOnStderr) {
  TempDir dir;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  vyn_TGA_File *f = vyn_TGA_FileOpen(dir.file("none").c_str(), "rb");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(f, nullptr);
  // The name printed already has its extension, so it shows the path that was really tried. The
  // name goes to standard output and the error to standard error.
  EXPECT_EQ(out, " file:  " + dir.file("none.tga") + "\n");
  EXPECT_EQ(err, " VYN_FILE:  vyn_TGA_FileOpen - Error opening file\n");
}
