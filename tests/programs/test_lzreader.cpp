// LZREADER end to end: colour table to pixels, console lines, names, the
// refused files, the height limit, early ends, corrupt data and same-file
// refusal.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::PackCodes;
using vyntest::Picture;
using vyntest::Px;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Codes for a few pixels without any string reuse: a clear, one literal
// code per pixel at the width the table growth gives, the end code.  (Too
// few pixels to fill the table.)
std::vector<std::pair<int, int>> Literals(const Bytes &px, int m) {
  std::vector<std::pair<int, int>> codes = {{1 << m, m + 1}};
  int bits = m + 1;
  int next = (1 << m) + 2;
  for (std::size_t i = 0; i < px.size(); ++i) {
    codes.emplace_back(px[i], bits);
    if (i > 0) ++next;
    if (next >= (1 << bits)) ++bits;
  }
  codes.emplace_back((1 << m) + 1, bits);
  return codes;
}

struct GifSpec {
  const char *signature = "GIF87a";
  int width = 1;
  int height = 1;
  int flags = 0x80;  // global table of 2 entries
  Bytes table = {10, 20, 30, 40, 50, 60};
  Bytes before_image = {};
  int image_flags = 0;
  int code_size = 2;
  Bytes data;  // packed codes
  bool terminate = true;
};

Bytes Gif(const GifSpec &g) {
  Bytes b(g.signature, g.signature + 6);
  vyntest::Append16le(&b, g.width);
  vyntest::Append16le(&b, g.height);
  b.push_back(static_cast<std::uint8_t>(g.flags));
  b.push_back(0);
  b.push_back(0);
  b.insert(b.end(), g.table.begin(), g.table.end());
  b.insert(b.end(), g.before_image.begin(), g.before_image.end());
  b.push_back(0x2C);
  vyntest::Append16le(&b, 0);
  vyntest::Append16le(&b, 0);
  vyntest::Append16le(&b, g.width);
  vyntest::Append16le(&b, g.height);
  b.push_back(static_cast<std::uint8_t>(g.image_flags));
  b.push_back(static_cast<std::uint8_t>(g.code_size));
  for (std::size_t i = 0; i < g.data.size(); i += 254) {
    const std::size_t n = std::min<std::size_t>(254, g.data.size() - i);
    b.push_back(static_cast<std::uint8_t>(n));
    b.insert(b.end(), g.data.begin() + static_cast<long>(i), g.data.begin() + static_cast<long>(i + n));
  }
  if (g.terminate) {
    b.push_back(0);
    b.push_back(0x3B);
  }
  return b;
}

// The 4x1 picture 0 1 1 0 as the toolkit's encoder writes it at 1 bit.
const Bytes kFourByOne = {0x44, 0x02, 0x05};

const char kUsage[] =
    "\nUsage:  LZREADER  <file_root>\n\n"
    "    file root => file name with no extension.\n"
    "    (e.g. LZREADER afile)\n\n"
    "    (alternately you may specify the complete input file name\n"
    "     followed by the complete output filename.)\n"
    "    (e.g. LZREADER input.gif output.img)\n\n";

}  // namespace

TEST(LzReader, EncoderExampleThroughTheColourTable) {
  TempDir dir;
  WriteBytes(dir.file("four.gif"), Gif({.width = 4, .data = kFourByOne}));
  const auto r = RunProgram(Bin("lzreader"), {"four"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out,
            " Input file:  four.gif\n"
            " Creating file four.img\n"
            " Image size = 4 x 1\n"
            " GIF decoding in progress.\n\tline     \b\b\b\b\b    1\n"
            " Updating file header for file four.img\n"
            "     isize 4 by 1     iscan 0 to 1     # planes = 24\n"
            " Translation Complete\n");
  const Picture p = vyntest::ReadImg(dir.file("four.img"));
  // Table entries (10,20,30) and (40,50,60) are red, green, blue: IMG bytes reversed.
  EXPECT_EQ(p.pixels, (std::vector<Px>{{30, 20, 10}, {60, 50, 40}, {60, 50, 40}, {30, 20, 10}}));
}

TEST(LzReader, ProgressEveryTwentyLines) {
  TempDir dir;
  WriteBytes(dir.file("tall.gif"), Gif({.width = 1, .height = 45, .data = PackCodes(Literals(Bytes(45, 1), 2))}));
  const auto r = RunProgram(Bin("lzreader"), {"tall.gif"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\tline     \b\b\b\b\b   20\b\b\b\b\b   40\b\b\b\b\b   45\n"), std::string::npos)
      << r.out;
  const Picture p = vyntest::ReadImg(dir.file("tall.img"));
  EXPECT_EQ(p.height, 45);
  EXPECT_EQ(p.at(0, 44), (Px{60, 50, 40}));
}

TEST(LzReader, NamesKeepCase) {
  vyntest::ExpectNameCases(Bin("lzreader"),
                           {
                               {{"pic"}, "pic.gif", "pic.img"},
                               {{"PIC.GIF"}, "PIC.GIF", "PIC.img"},
                               {{"a", "b"}, "a.gif", "b.img"},
                               {{"c.gif", "d.IMG"}, "c.gif", "d.IMG"},
                           },
                           [](const std::string &path) {
                             WriteBytes(path, Gif({.width = 4, .data = kFourByOne}));
                           });
}

TEST(LzReader, UsageOnWrongArgumentCount) {
  TempDir dir;
  vyntest::ExpectUsage(Bin("lzreader"), {{}, {"a", "b", "c"}}, kUsage, dir.path());
}

TEST(LzReader, RefusedFilesEndWithStatus1) {
  const struct {
    const char *what;
    Bytes file;
    const char *err;
    bool img_created;
  } cases[] = {
      {"GIF89a", Gif({.signature = "GIF89a", .width = 4, .data = kFourByOne}),
       "Error in GIF signature.\n", false},
      {"short signature", Bytes{'G', 'I', 'F'}, "Error in GIF signature.\n", false},
      {"no global table", Gif({.width = 4, .flags = 0x00, .table = {}, .data = kFourByOne}),
       " This program can only handle images with global color maps\n", true},
      {"extension block", Gif({.width = 4, .before_image = {0x21, 0xF9, 0}, .data = kFourByOne}),
       " Invalid image separator\n", true},
      {"local table", Gif({.width = 4, .image_flags = 0x80, .data = kFourByOne}),
       " This program can only handle images with global color maps\n", true},
      {"interlaced", Gif({.width = 4, .image_flags = 0x40, .data = kFourByOne}),
       " This program can't handle Interlaced images\n", true},
      {"ends in the colour table", Bytes{'G', 'I', 'F', '8', '7', 'a', 4, 0, 1, 0, 0x80, 0, 0, 1, 2},
       " Unexpected end of file x.gif\n", true},
      {"zero width", Gif({.width = 0, .data = kFourByOne}),
       " x.gif holds no pixels: width 0, height 1\n"
       " VYN_FILE:  calloc - gpixelbuf - Memory Allocation Error\n", true},
  };
  for (const auto &c : cases) {
    TempDir dir;
    WriteBytes(dir.file("x.gif"), c.file);
    const auto r = RunProgram(Bin("lzreader"), {"x"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(vyntest::FileExists(dir.file("x.img")), c.img_created) << c.what;
    if (c.img_created) {
      // Closed on the way out: a valid IMG header with no lines.
      const Bytes img = ReadBytes(dir.file("x.img"));
      ASSERT_EQ(img.size(), 10u) << c.what;
      EXPECT_EQ(img[7], 0) << c.what;
    }
  }
  TempDir dir;
  const auto r = RunProgram(Bin("lzreader"), {"none"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, " VYN_FILE:  none.gif - Error opening file\n");
}

TEST(LzReader, SmallTableLeavesHighIndicesBlack) {
  TempDir dir;
  // m = 2 codes: clear, 3, 2, end; the table has entries 0 and 1 only.
  WriteBytes(dir.file("x.gif"), Gif({.width = 2, .data = PackCodes({{4, 3}, {3, 3}, {2, 3}, {5, 3}})}));
  const auto r = RunProgram(Bin("lzreader"), {"x"}, dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(vyntest::ReadImg(dir.file("x.img")).pixels, (std::vector<Px>{{0, 0, 0}, {0, 0, 0}}));
}

TEST(LzReader, LinesPastTheHeightAreDropped) {
  TempDir dir;
  // A 2x2 screen whose data holds five lines of 2.
  WriteBytes(dir.file("x.gif"), Gif({.width = 2, .height = 2, .data = PackCodes(Literals(Bytes(10, 1), 2))}));
  const auto r = RunProgram(Bin("lzreader"), {"x"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Warning.  Image data holds more than 2 lines; the rest is dropped.\n");
  const Bytes img = ReadBytes(dir.file("x.img"));
  ASSERT_GE(img.size(), 10u);
  EXPECT_EQ(img[7], 2);  // stored lines
}

TEST(LzReader, ShortLastLineAndEarlyEnd) {
  TempDir dir;
  // Three pixels on a 2-wide screen: one full line, then a short one (warned).
  WriteBytes(dir.file("s.gif"), Gif({.width = 2, .height = 2, .data = PackCodes(Literals({0, 1, 1}, 2))}));
  auto r = RunProgram(Bin("lzreader"), {"s"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "Warning.  GIF decoder returned line of length 1.\n");
  Picture p = vyntest::ReadImg(dir.file("s.img"));
  EXPECT_EQ(p.at(0, 1), (Px{60, 50, 40}));
  EXPECT_EQ(p.at(1, 1), (Px{60, 50, 40}));  // what the previous line left there

}

TEST(LzReader, DataEndingBeforeThePictureIsAReadFailure) {
  // Cut inside the LZW data (several sub-blocks in, or before the first
  // line), without the end code, or with the end code before the last line:
  // the lines decoded stand, the run says why and fails.
  const Bytes whole = Gif({.width = 10, .height = 200, .data = PackCodes(Literals(Bytes(2000, 1), 2))});
  ASSERT_GT(whole.size(), 1000u);
  auto codes = Literals(Bytes(2000, 1), 2);
  codes.pop_back();  // no end code
  const struct {
    const char *what;
    Bytes file;
    int lines;  ///< lines kept; -1: some, fewer than the height
  } cases[] = {
      {"cut after several sub-blocks", Bytes(whole.begin(), whole.end() - 600), -1},
      {"cut before the first line",
       Gif({.width = 8, .height = 48, .data = PackCodes(Literals(Bytes(384, 1), 2)), .terminate = false}),
       0},
      {"no end code", Gif({.width = 10, .height = 200, .data = PackCodes(codes)}), 200},
      {"end code before the last line",
       Gif({.width = 10, .height = 201, .data = PackCodes(Literals(Bytes(2000, 1), 2))}), 200},
  };
  for (const auto &c : cases) {
    TempDir dir;
    Bytes file = c.file;
    if (c.lines == 0) file.resize(30 + 1 + 2);  // header, table, descriptor, code size; 2 data bytes
    WriteBytes(dir.file("cut.gif"), file);
    const auto r = RunProgram(Bin("lzreader"), {"cut"}, dir.path());
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.err, " Unexpected end of file cut.gif\n") << c.what;
    EXPECT_EQ(r.out.find(" Translation Complete"), std::string::npos) << c.what;
    const Bytes img = ReadBytes(dir.file("cut.img"));
    ASSERT_GE(img.size(), 10u) << c.what;
    const int stored = img[6] << 8 | img[7];
    if (c.lines >= 0) {
      EXPECT_EQ(stored, c.lines) << c.what;
    } else {
      EXPECT_GT(stored, 20) << c.what;
      EXPECT_LT(stored, 200) << c.what;
    }
    if (stored > 0) {
      EXPECT_EQ(vyntest::ReadImg(dir.file("cut.img")).at(9, stored - 1), (Px{60, 50, 40})) << c.what;
    }
  }
}

TEST(LzReader, CorruptDataEndsWith255) {
  TempDir dir;
  // A bad code (7 where 6 is next) is counted; the picture is still written.
  WriteBytes(dir.file("bad.gif"), Gif({.width = 3, .data = PackCodes({{4, 3}, {0, 3}, {7, 3}, {5, 3}})}));
  auto r = RunProgram(Bin("lzreader"), {"bad"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Bad code count, possible GIF file corruption.\n");
  EXPECT_NE(r.out.find(" Translation Complete\n"), std::string::npos);
  EXPECT_EQ(vyntest::ReadImg(dir.file("bad.img")).height, 1);

  WriteBytes(dir.file("size.gif"), Gif({.width = 4, .code_size = 1, .data = kFourByOne}));
  r = RunProgram(Bin("lzreader"), {"size"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, "Decoder returned -20.\n");

  // A prefix chain that loops on itself.
  WriteBytes(dir.file("loop.gif"),
             Gif({.width = 100, .data = PackCodes({{4, 3}, {0, 3}, {7, 3}, {7, 3}, {7, 4}, {5, 4}})}));
  r = RunProgram(Bin("lzreader"), {"loop"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find("Decoder returned -30.\n"), std::string::npos) << r.err;
}

TEST(LzReader, OutputThatIsTheInputIsRefused) {
  TempDir dir;
  const Bytes gif = Gif({.width = 4, .data = kFourByOne});
  WriteBytes(dir.file("a.img.gif"), gif);
  const auto r = RunProgram(Bin("lzreader"), {"a.img.gif", "a.img.gif"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, " Output file a.img.gif is the input file; it is not overwritten.\n"
                   " VYN_FILE:  a.img.gif - Error opening file\n");
  EXPECT_EQ(ReadBytes(dir.file("a.img.gif")), gif);
}
