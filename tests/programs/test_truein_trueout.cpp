// TRUEIN and TRUEOUT end to end: round trip, the TGA bytes written, names
// derived from a root, console lines, usage, and the failure paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Picture;
using vyntest::Px;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

// Fills one help text for both programs. The extensions swap with the direction: TRUEIN is given
// tga then img, TRUEOUT img then tga, and the program name is passed in capitals because the text
// shows it that way.
std::string Usage(const std::string &prog, const std::string &in, const std::string &out) {
  return "\nUsage:  " + prog + "  <file_root>\n\n"
         "    file root => file name with no extension.\n"
         "    (e.g. " + prog + " afile)\n\n"
         "    (alternately you may specify the complete input file name\n"
         "     followed by the complete output filename.)\n"
         "    (e.g. " + prog + " input." + in + " output." + out + ")\n\n";
}

// The pixels depend on x and y alone, so two calls with the same size give equal pictures and a
// test can rebuild its reference. The first two bytes wrap modulo 256: at x = 37 the product 259
// is stored as 3. The third byte switches between 10 and 200 in blocks three pixels wide that flip
// from row to row; at (4, 2), 4 / 3 + 2 = 3 is odd and gives 200.
Picture Sample(int w, int h) {
  return vyntest::MakePicture(w, h, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3),
              static_cast<std::uint8_t>((x / 3 + y) & 1 ? 200 : 10)};
  });
}

// Builds a TGA file by hand, so TRUEIN can be tested without relying on TRUEOUT. Header fields not
// set here stay zero. The data is appended without being checked against type or size, which lets
// a test pass a short run-length packet or no pixels at all.
std::vector<std::uint8_t> TgaBytes(int type, int w, int h, int descriptor,
                                   const std::vector<std::uint8_t> &data) {
  std::vector<std::uint8_t> b(18 + data.size(), 0);
  b[2] = static_cast<std::uint8_t>(type);
  // Sizes are stored low byte first: a width of 1000 (0x03E8) becomes E8 03.
  b[12] = static_cast<std::uint8_t>(w);
  b[13] = static_cast<std::uint8_t>(w >> 8);
  b[14] = static_cast<std::uint8_t>(h);
  b[15] = static_cast<std::uint8_t>(h >> 8);
  // The depth is 24 bits whatever the type, so the type 3 file used below differs from an accepted
  // one in its type byte, not in its depth.
  b[16] = 24;
  b[17] = static_cast<std::uint8_t>(descriptor);
  for (std::size_t i = 0; i < data.size(); ++i) b[18 + i] = data[i];
  return b;
}

}  // namespace

TEST(TrueOut, WritesTopDownType2AndTrueInReadsItBack) {
  TempDir dir;
  const Picture pic = Sample(5, 3);
  vyntest::WriteImg(dir.file("pic.img"), pic);
  const auto r = RunProgram(Bin("trueout"), {"pic.img"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  const auto tga = ReadBytes(dir.file("pic.tga"));
  // 18 header bytes plus 15 pixels of 3 bytes make 63, so nothing may follow the pixels.
  ASSERT_EQ(tga.size(), 18u + 5 * 3 * 3);
  const std::vector<std::uint8_t> header(tga.begin(), tga.begin() + 18);
  // Type 2 is uncompressed true colour; then come width 5, height 3, 24 bits and descriptor 32
  // (0x20), the bit that marks the top row as first.
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 3, 0, 24, 32}));
  // Stored bytes are the IMG bytes 0, 1, 2 of each pixel, top row first.
  EXPECT_EQ(tga[18], pic.at(0, 0).b0);
  // At (0, 0) byte 0 is 0 and byte 2 is 10, so a swapped byte order would fail here.
  EXPECT_EQ(tga[20], pic.at(0, 0).b2);
  // A row takes 15 bytes, so this is offset 18 + 30 + 12 + 1 = 61: row 2, column 4, byte 1. A file
  // stored bottom row first would hold 3 here instead of 6.
  EXPECT_EQ(tga[18 + 15 * 2 + 3 * 4 + 1], pic.at(4, 2).b1);

  const auto back = RunProgram(Bin("truein"), {"pic.tga", "back"}, dir.path());
  EXPECT_EQ(back.status, 0) << back.out << back.err;
  EXPECT_EQ(vyntest::ReadImg(dir.file("back.img")), pic);
}

TEST(TrueIn, ConsoleLinesAndProgress) {
  TempDir dir;
  // 120 rows are enough for the progress lines at 0, 50 and 100 and for a final count that is no
  // multiple of 50.
  const Picture pic = Sample(2, 120);
  vyntest::WriteImg(dir.file("a.img"), pic);
  ASSERT_EQ(RunProgram(Bin("trueout"), {"a"}, dir.path()).status, 0);
  // The root a makes TRUEIN read a.tga and write a.img over the picture TRUEOUT started from, so
  // the last check compares with pic in memory.
  const auto r = RunProgram(Bin("truein"), {"a"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " Opening file a.tga\n"
            "      isize = 2 by 120\n"
            " Creating file a.img\n"
            " 0 Lines Complete ...\r 50 Lines Complete ...\r 100 Lines Complete ...\r"
            " 120 Lines Complete\n"
            " Updating file header for file a.img\n"
            "     isize 2 by 120     iscan 0 to 120     # planes = 24\n");
  EXPECT_EQ(vyntest::ReadImg(dir.file("a.img")), pic);
}

TEST(TrueIn, NamesFromRootKeepCase) {
  // Each case lists the arguments, the input file to create and the output expected. The case
  // x.tga.old shows that the root ends at .tga even when more text follows it.
  vyntest::ExpectNameCases(Bin("truein"),
                           {
                               {{"Pic.TGA"}, "Pic.TGA", "Pic.img"},
                               {{"pic"}, "pic.tga", "pic.img"},
                               {{"a.tga", "b"}, "a.tga", "b.img"},
                               {{"x.tga.old"}, "x.tga.old", "x.img"},
                           },
                           [](const std::string &path) {
                             // One pixel of three bytes is the smallest complete file of this
                             // kind.
                             WriteBytes(path, TgaBytes(2, 1, 1, 0x20, {1, 2, 3}));
                           });
}

TEST(TrueOut, NamesFromRootKeepCase) {
  vyntest::ExpectNameCases(Bin("trueout"),
                           {
                               {{"Pic.IMG"}, "Pic.IMG", "Pic.tga"},
                               {{"pic"}, "pic.img", "pic.tga"},
                               {{"a.img", "B"}, "a.img", "B.tga"},
                           },
                           [](const std::string &path) { vyntest::WriteImg(path, Sample(1, 1)); });
}

TEST(TrueInOut, WrongArgumentCountsPrintUsage) {
  TempDir dir;
  // One and two arguments are the valid forms, so none and three are the nearest wrong counts.
  const std::vector<std::vector<std::string>> wrong = {{}, {"a", "b", "c"}};
  vyntest::ExpectUsage(Bin("truein"), wrong, Usage("TRUEIN", "tga", "img"), dir.path());
  vyntest::ExpectUsage(Bin("trueout"), wrong, Usage("TRUEOUT", "img", "tga"), dir.path());
}

TEST(TrueIn, FailuresEndWith255) {
  TempDir dir;
  // Missing input: the module says why; nothing is created.
  auto r = RunProgram(Bin("truein"), {"none"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, " file:  none.tga\n");
  EXPECT_EQ(r.err, " VYN_FILE:  vyn_TGA_FileOpen - Error opening file\n");
  EXPECT_FALSE(vyntest::FileExists(dir.file("none.img")));

  // A run-length file cut short: the good lines are kept, the run fails.
  WriteBytes(dir.file("cut.tga"), TgaBytes(10, 2, 3, 0x20, {0x83, 1, 2, 3}));
  // 0x83 starts a run of (0x83 & 0x7F) + 1 = 4 equal pixels. At width 2 that fills rows 0 and 1
  // across a line boundary, and the file ends before row 2.
  r = RunProgram(Bin("truein"), {"cut"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Failure copying file.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, " Unexpected end of file cut.tga\n VYN_FILE:  vyn_TGA_FileReadNextLine - Read Error\n");
  const Picture kept = vyntest::ReadImg(dir.file("cut.img"));
  EXPECT_EQ(kept.width, 2);
  // The header keeps the full height of 3 although two rows were copied.
  EXPECT_EQ(kept.height, 3);
  EXPECT_EQ(kept.at(1, 1), (Px{1, 2, 3}));  // two full lines stored

  // An empty picture takes the allocation-failure path.
  WriteBytes(dir.file("zero.tga"), TgaBytes(2, 0, 5, 0x20, {}));
  r = RunProgram(Bin("truein"), {"zero"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " zero.tga holds no pixels: width 0, height 5\n"
                   " VYN_FILE:  main - Memory Allocation Error\n");

  // A file the module refuses.
  WriteBytes(dir.file("gray.tga"), TgaBytes(3, 1, 1, 0x20, {0}));
  r = RunProgram(Bin("truein"), {"gray"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, " File is type 3\n");
  // The type is refused before the output is created, unlike the cut file above, which leaves a
  // cut.img.
  EXPECT_FALSE(vyntest::FileExists(dir.file("gray.img")));
}

// Without a line buffer (an empty picture takes that path too) neither file
// is closed: the output keeps the header written when it was created.
TEST(TrueInOut, NoLineBufferLeavesTheOutputAsCreated) {
  TempDir dir;
  WriteBytes(dir.file("zero.tga"), TgaBytes(2, 0, 5, 0x20, {}));
  auto r = RunProgram(Bin("truein"), {"zero"}, dir.path());
  EXPECT_EQ(r.status, 255);
  // The whole file is compared, so a stray pixel or a header rewritten with the picture's own size
  // would show.
  EXPECT_EQ(ReadBytes(dir.file("zero.img")),
            (vyntest::Bytes{0x02, 0x80, 0x01, 0xE0, 0, 0, 0, 0, 0, 24}));
  EXPECT_EQ(r.out.find("Updating file header"), std::string::npos) << r.out;

  Picture flat;
  flat.width = 4;
  vyntest::WriteImg(dir.file("flat.img"), flat);
  r = RunProgram(Bin("trueout"), {"flat"}, dir.path());
  EXPECT_EQ(r.status, 255);
  // The expected header says 0 by 0: the width of 4 in flat.img never reaches the TGA file.
  EXPECT_EQ(ReadBytes(dir.file("flat.tga")), TgaBytes(2, 0, 0, 0x20, {}));
}

TEST(TrueInOut, OutputThatIsTheInputIsRefused) {
  TempDir dir;
  const auto tga = TgaBytes(2, 1, 1, 0x20, {1, 2, 3});
  WriteBytes(dir.file("a.img.tga"), tga);
  // The name contains both .img and .tga, so it can stand unchanged as input and as output.
  auto r = RunProgram(Bin("truein"), {"a.img.tga", "a.img.tga"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" VYN_FILE:  vyn_IMG_FileOpen - Error opening file\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.file("a.img.tga")), tga);

  vyntest::WriteImg(dir.file("b.tga.img"), Sample(2, 2));
  const auto img = ReadBytes(dir.file("b.tga.img"));
  // The link gives the input a second name, which a plain comparison of names would miss. Its
  // target is relative and resolves inside the temporary directory.
  ASSERT_EQ(symlink("b.tga.img", dir.file("link.tga").c_str()), 0);
  r = RunProgram(Bin("trueout"), {"b.tga.img", "link"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " Output file link.tga is the input file; it is not overwritten.\n"
                   " VYN_FILE:  vyn_TGA_FileOpen - Error opening file\n");
  EXPECT_EQ(ReadBytes(dir.file("b.tga.img")), img);
}

TEST(TrueOut, FailedWriteEndsWith255) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), Sample(4, 4));
  // /dev/full can be opened, but writing to it fails with no space left, so the failure comes
  // after a successful open.
  ASSERT_EQ(symlink("/dev/full", dir.file("full.tga").c_str()), 0);
  const auto r = RunProgram(Bin("trueout"), {"a", "full"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " VYN_FILE:  vyn_TGA_FileHeaderWrite - Write Error\n");
}

TEST(TrueOut, ShortImgFileIsAReadFailure) {
  TempDir dir;
  auto bytes = vyntest::EncodeImg(Sample(3, 3));
  // The cut is at the end, so the header stays whole and the failure comes while lines are copied,
  // not at the open.
  bytes.resize(bytes.size() - 2);
  WriteBytes(dir.file("s.img"), bytes);
  const auto r = RunProgram(Bin("trueout"), {"s"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Failure copying file.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, " Unexpected end of file s.img\n VYN_FILE:  vyn_IMG_FileReadNextLine - Read Error\n");
  // The header written at the close still gives the picture's size.
  const auto tga = ReadBytes(dir.file("s.tga"));
  // An assertion that stops the test, since the next checks index into these bytes.
  ASSERT_GE(tga.size(), 18u);
  EXPECT_EQ(tga[12], 3);
  EXPECT_EQ(tga[14], 3);
}

namespace {

// Runs a program under a file-size limit of `kib` KiB, with the signal a
// too-large write raises ignored, so the write itself fails.
vyntest::RunResult RunLimited(const std::string &dir, int kib, const std::string &prog,
                              const std::vector<std::string> &args) {
  // An ignored signal stays ignored across exec; otherwise the signal's default action would end
  // the program before it could report the error. With exec the program replaces the shell, so the
  // status returned is its own. Bash counts the limit in units of 1024 bytes.
  std::string cmd = "trap '' XFSZ; ulimit -f " + std::to_string(kib) + "; exec \"$0\"";
  // Arguments go in as quoted positional parameters, so the shell does not split or expand them.
  // Two arguments give exec "$0" "$1" "$2".
  for (std::size_t i = 0; i < args.size(); ++i) cmd += " \"$" + std::to_string(i + 1) + "\"";
  // After -c and the command, the next word becomes $0, here the program to run.
  std::vector<std::string> all = {"-c", cmd, prog};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram("/bin/bash", all, dir);
}

}  // namespace

TEST(TrueInOut, FullDiskFailures) {
  TempDir dir;
  // As TGA this takes 18 + 1000 * 500 * 3 = 1500018 bytes, and the small picture 270018. Both
  // exceed the limit of 102400, but the big one overflows the output buffer during the copy, while
  // the small one fits in it until the close.
  vyntest::WriteImg(dir.file("big.img"), Sample(1000, 500));
  vyntest::WriteImg(dir.file("small.img"), Sample(300, 300));
  // A line write that fails, then the close: both reported.
  auto r = RunLimited(dir.path(), 100, Bin("trueout"), {"big.img", "big.tga"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Failure copying file.\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, " VYN_FILE:  vyn_TGA_FileWriteNextLine - Write Error\n"
                   " VYN_FILE:  vyn_TGA_FileClose - Write Error\n");
  // Every line buffered, the final flush fails at the close.
  r = RunLimited(dir.path(), 100, Bin("trueout"), {"small.img", "small.tga"});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " VYN_FILE:  vyn_TGA_FileClose - Write Error\n");
  // TRUEIN's IMG output takes the disk-full stop.
  ASSERT_EQ(RunProgram(Bin("trueout"), {"big.img", "in.tga"}, dir.path()).status, 0);
  // The input in.tga was made without a limit, because TRUEOUT would have failed under it.
  r = RunLimited(dir.path(), 100, Bin("truein"), {"in.tga", "out.img"});
  // This stop ends with status 1, not the 255 of the failures above, and its warning goes to
  // standard output.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(" WARNING:  Error writing to disk. Must be out of space\n"), std::string::npos);
}
