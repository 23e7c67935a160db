// TONECUT and TONEPACK end to end: name forms, switch forms, console lines,
// palette files, the seeded noise of -r, failure paths, and the identities
// between the two programs: with the same switches TONEPACK's GIF is exactly
// the GIF of TONECUT's indices and palette, and the -p file is the PCX
// palette reversed per entry.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gifencod.h"
#include "gif_reference.h"
#include "testsupport.h"

using vyntest::Bin;
using vyntest::FileExists;
using vyntest::Picture;
using vyntest::Px;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

// The same type as the byte vectors ReadBytes returns, so whole files can be compared with
// EXPECT_EQ.
typedef std::vector<std::uint8_t> Bytes;

// Takes the program name in the case it is printed in and the output extension without its dot.
// The result is compared with a program's complete standard output, so every space, tab width and
// spelling here has to match what the program prints.
std::string Usage(const std::string &prog, const std::string &ext) {
  return "\nUsage:  " + prog + " [switches] <file_root>\n\n"
         "    file root => file name with no extension.\n"
         "    (e.g. " + prog + " afile)\n\n"
         "    or specify both names completely.\n"
         "    (e.g. " + prog + " afile.img myfile." + ext + ")\n\n"
         "    -d    - use Floyd-Steinberg Dithering\n"
         "    -f #  - use fixed palette (fast but potentially ugly)\n"
         "               # = 0  => gray scale\n"
         "               # = 1  => 8 red x 8 green x 4 blue shades\n"
         "               # = 2  => 6 red x 7 green x 6 blue shades\n"
         "    -m    - use median cut to create palette\n"
         "            (the default is by popularity)\n"
         "    -m #  - use median cut but limit to the number #\n"
         "    -o    - use ordered dithering\n"
         "    -p x  - use palette if it exists, otherwise createwith filename x\n"
         "    -r #  - add some random noise\n\n";
}

// A PCX file decoded independently of the library.
struct Pcx {
  int width = 0, height = 0;
  // One value per pixel; the padding at the end of a PCX line is left out.
  std::vector<int> index;                  // width * height, raster order
  std::vector<std::array<int, 3>> palette;  // 256 entries, red, green, blue
};

// Returns false for a file that is too short, has the wrong signature or ends early; out may then
// be partly filled. The sizes follow the PCX layout: a 128-byte header, the run-length data, then
// 769 bytes made of the marker 12 and 256 colour triples.
bool DecodePcx(const Bytes &f, Pcx *out) {
  if (f.size() < 128 + 769 || f[0] != 10 || f[1] != 5 || f[f.size() - 769] != 12) return false;
  // The header stores the first and last column, both inclusive, hence the + 1: columns 0 to 36
  // make a width of 37. Height works the same way.
  out->width = vyntest::Get16le(f, 8) - vyntest::Get16le(f, 4) + 1;
  out->height = vyntest::Get16le(f, 10) - vyntest::Get16le(f, 6) + 1;
  // The stored line length can exceed the width because PCX lines may be padded, so runs are
  // expanded against this number and not against the width.
  const int bpl = vyntest::Get16le(f, 66);
  std::size_t pos = 128;
  // Offset of the palette marker. Pixel data has to stop here, and the colour triples start one
  // byte later.
  const std::size_t end = f.size() - 769;
  out->index.clear();
  for (int y = 0; y < out->height; ++y) {
    std::vector<int> line;
    // Every line starts with an empty buffer, so a run is never carried over to the next line;
    // whatever it adds beyond bpl is dropped by the copy below.
    while (static_cast<int>(line.size()) < bpl) {
      if (pos >= end) return false;
      int n = 1, v = f[pos++];
      // A byte with both top bits set is a run count in its low six bits, followed by the value:
      // 0xC5 0x07 gives five pixels of index 7. An index of 0xC0 or more therefore needs a run
      // even when it occurs once, as in 0xC1 0xE0.
      if (v >= 0xC0) {
        if (pos >= end) return false;
        n = v & 63;
        v = f[pos++];
      }
      line.insert(line.end(), n, v);
    }
    out->index.insert(out->index.end(), line.begin(), line.begin() + out->width);
  }
  out->palette.clear();
  for (int i = 0; i < 256; ++i)
    out->palette.push_back({f[end + 1 + 3 * i], f[end + 2 + 3 * i], f[end + 3 + 3 * i]});
  // Bytes left over between the last line and the marker also make the file invalid, so an encoder
  // that writes too much is caught as well as one that writes too little.
  return pos == end;
}

// A function that returns a value cannot use ASSERT_TRUE, so a bad file is recorded as a failure
// and the test continues with whatever was decoded.
Pcx ReadPcx(const std::string &path) {
  Pcx p;
  EXPECT_TRUE(DecodePcx(ReadBytes(path), &p)) << path;
  return p;
}

// The palette indices of a GIF87a file of one picture, decoded
// independently of the library; empty when the file is malformed or holds
// another number of pixels than its size says.
std::vector<int> DecodeGif(const Bytes &f) {
  const vyntest::GifDecoded d = vyntest::DecodeGif87(f);
  if (!d.ok || d.pixels.size() != static_cast<std::size_t>(d.width) * d.height) return {};
  return d.pixels;
}

// The encoder takes its pixels from a plain function without a context argument, so the picture
// reaches IndexAt through these two variables. GifOf sets both before each encoding. The pointer
// only borrows the vector, so it must not be used after the Pcx behind it is gone.
const std::vector<int> *gIndex;
int gWidth;
// Column x and row y become a raster position: in a picture 37 wide, x 5 in row 2 is element 79.
int IndexAt(int x, int y) { return (*gIndex)[static_cast<std::size_t>(y) * gWidth + x]; }

// The GIF our encoder writes for a decoded PCX picture: what TONEPACK must
// write with the same switches.
Bytes GifOf(const Pcx &p) {
  // The encoder wants one array per colour channel, while the decoded palette holds one triple per
  // entry.
  int red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    red[i] = p.palette[i][0];
    green[i] = p.palette[i][1];
    blue[i] = p.palette[i][2];
  }
  gIndex = &p.index;
  gWidth = p.width;
  std::vector<unsigned char> out;
  // Pixels are fetched through IndexAt while this call runs, so gIndex and gWidth have to be set
  // first.
  EXPECT_TRUE(GIFEncodeToMemory(&out, p.width, p.height, 0, 0, 8, red, green, blue, IndexAt));
  return Bytes(out.begin(), out.end());
}

// Gradients, hard edges and a little noise: many colours, some repeated.
Picture TestPicture(int w = 37, int h = 23) {
  // The result depends only on the size, so a test can call this again to get the same pixels it
  // wrote earlier. The products in n are unsigned and wrap by definition, which keeps the noise
  // identical on every run.
  return vyntest::MakePicture(w, h, [](int x, int y) {
    const unsigned n = (static_cast<unsigned>(x) * 2654435761u) ^ (static_cast<unsigned>(y) * 40503u);
    // The first eight columns hold b1 at 255, which puts a hard vertical edge between columns 7
    // and 8.
    if (x < 8) return Px{static_cast<std::uint8_t>(x * 30), 255, static_cast<std::uint8_t>(y * 9)};
    // The low three bits of n add 0 to 7 to the b0 ramp. Larger pictures wrap at 256 and gain more
    // edges: row 24 has b1 = 264 - 256 = 8, right after 253 in row 23.
    return Px{static_cast<std::uint8_t>(x * 7 + (n & 7)), static_cast<std::uint8_t>(y * 11),
              static_cast<std::uint8_t>((x * y) & 0xFF)};
  });
}

// switches is a copy, so the caller's set stays unchanged and can be used for both programs. The
// names go last, where the programs look for them.
std::vector<std::string> Args(std::vector<std::string> switches, const std::vector<std::string> &names) {
  switches.insert(switches.end(), names.begin(), names.end());
  return switches;
}

}  // namespace

// The usage text names the program in capitals although the binary is in lower case, so the
// expected name is converted first.
TEST(Tone, UsageWithoutArguments) {
  TempDir dir;
  for (const auto &[prog, ext] : {std::pair{"tonecut", "pcx"}, std::pair{"tonepack", "gif"}}) {
    std::string upper = prog;
    for (char &c : upper) c = static_cast<char>(std::toupper(c));
    const auto r = RunProgram(Bin(prog), {}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, Usage(upper, ext));
  }
}

TEST(Tone, NameForms) {
  // The table fixes how arguments become names. The last one is a name even if it looks like a
  // switch, so "afile -d" writes -d.pcx. A word that is not a number after -m is left as the input
  // name, and a stray word before two names is ignored. Extensions are recognised in either case,
  // and one given for the output is kept as typed.
  const struct {
    const char *prog;
    std::vector<std::string> args;
    const char *input;   // file created for the run
    const char *output;  // file expected
  } cases[] = {
      {"tonecut", {"afile"}, "afile.img", "afile.pcx"},
      {"tonecut", {"afile.img"}, "afile.img", "afile.pcx"},
      {"tonecut", {"Afile.IMG"}, "Afile.IMG", "Afile.pcx"},
      {"tonecut", {"afile.img", "out"}, "afile.img", "out.pcx"},
      {"tonecut", {"afile", "Out.PCX"}, "afile.img", "Out.PCX"},
      {"tonecut", {"afile", "-d"}, "afile.img", "-d.pcx"},
      {"tonecut", {"-m", "afile.img", "b.pcx"}, "afile.img", "b.pcx"},
      {"tonecut", {"junk", "afile", "c"}, "afile.img", "c.pcx"},
      {"tonepack", {"afile"}, "afile.img", "afile.gif"},
      {"tonepack", {"afile.img"}, "afile.img", "afile.gif"},
      {"tonepack", {"A.Img"}, "A.Img", "A.gif"},
      {"tonepack", {"a.img", "b"}, "a.img", "b.gif"},
      {"tonepack", {"a.img", "b.gif"}, "a.img", "b.gif"},
      {"tonepack", {"a", "B.GIF"}, "a.img", "B.GIF"},
      {"tonepack", {"-f", "1", "a"}, "a.img", "a.gif"},
  };
  for (const auto &tc : cases) {
    // A new directory for each case, so that an output of an earlier case cannot satisfy the check
    // for this one.
    TempDir dir;
    vyntest::WriteImg(dir.file(tc.input), TestPicture(5, 3));
    const auto r = RunProgram(Bin(tc.prog), tc.args, dir.path());
    EXPECT_EQ(r.status, 0) << tc.prog << " " << tc.args[0] << r.out << r.err;
    EXPECT_TRUE(FileExists(dir.file(tc.output))) << tc.prog << " " << tc.args.back() << "\n" << r.out;
  }
}

TEST(Tone, ConsoleLinesOfAPopularityRun) {
  TempDir dir;
  Picture pic;
  pic.width = 3;
  pic.height = 2;
  // Five different triples, yet the expected text below ends at 4 colours, so close colours count
  // as one. Row 0 alone contributes two, which is the first count printed.
  pic.pixels = {Px{1, 2, 3}, Px{200, 100, 50}, Px{1, 2, 3}, Px{0, 0, 0}, Px{255, 255, 255}, Px{9, 9, 9}};
  vyntest::WriteImg(dir.file("pic.img"), pic);
  // Progress counters are redrawn in place, so the captured output contains the carriage returns
  // and backspaces and they are part of the comparison.
  const std::string building =
      " Opening file pic.img\n"
      "     isize 3 by 2     iscan 0 to 2     # planes = 24\n"
      " Building Tree.\n"
      "     total colors =        2  lines = 0\r"
      "     total colors =        4  lines = 2\n"
      " Choosing palette by popularity.\n"
      " Remapping tree to palette.\n"
      "        colors to go =        0\b\b\b\b\b\b\b\b       0\b\b\b\b\b\b\b\b\n";
  // The 19 backspaces equal the length of the text before them, which returns the cursor to the
  // start of the row number.
  const std::string row0 = "   0  colors     10" + std::string(19, '\b');
  auto r = RunProgram(Bin("tonecut"), {"pic"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, building + " Creating file pic.pcx\n        line " + row0 +
                       "\n Writing Palette ...\n Updating file header for file pic.pcx\n"
                       "     isize 3 by 2\n");
  r = RunProgram(Bin("tonepack"), {"pic"}, dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  // Must stay identical to the start of building. TONEPACK prints its output name after these two
  // lines, and the substr below cuts building at exactly this length to make room for it.
  const std::string open_lines =
      " Opening file pic.img\n     isize 3 by 2     iscan 0 to 2     # planes = 24\n";
  EXPECT_EQ(r.out, open_lines + " Output file:  pic.gif\n" + building.substr(open_lines.size()) +
                       " GIF encoding in progress.\n        line " + row0 +
                       "      2 Lines Completed\n");
}

TEST(Tone, SwitchEchoesAndUnknownFixedType) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), TestPicture(4, 4));
  // A type that is not a number counts as 0, hence gray for "-f x", and -r without a number means
  // no noise. A noise value beyond the int range is held at 2147483647.
  const struct {
    std::vector<std::string> args;
    int status;
    const char *first_line;
  } cases[] = {
      {{"-f", "0", "a"}, 0, " Use Fixed gray palette.\n"},
      {{"-f", "x", "a"}, 0, " Use Fixed gray palette.\n"},
      {{"-f", "1", "a"}, 0, " Use Fixed 8 x 8 x 4 palette.\n"},
      {{"-f", "2", "a"}, 0, " Use Fixed 6 x 7 x 6 palette.\n"},
      {{"-f", "3", "a"}, 255, " Unknown fixed palette type = 3 (0, 1, 2)\n"},
      {{"-f", "-1", "a"}, 255, " Unknown fixed palette type = -1 (0, 1, 2)\n"},
      {{"-r", "a"}, 0, " Using noise = 0\n"},
      {{"-r", "8", "a"}, 0, " Using noise = 8\n"},
      {{"-r", "99999999999", "a"}, 0, " Using noise = 2147483647\n"},
  };
  for (const char *prog : {"tonecut", "tonepack"}) {
    std::string upper = prog;
    for (char &c : upper) c = static_cast<char>(std::toupper(c));
    for (const auto &tc : cases) {
      // The directory is shared by all cases and both programs, so old outputs are removed;
      // otherwise the check that a refused run creates nothing would find a file from an earlier
      // run.
      unlink(dir.file("a.pcx").c_str());
      unlink(dir.file("a.gif").c_str());
      const auto r = RunProgram(Bin(prog), tc.args, dir.path());
      EXPECT_EQ(r.status, tc.status) << prog << " " << tc.args[1];
      // rfind with position 0 can match only at the start, so this tests that the output begins
      // with the expected line.
      EXPECT_EQ(r.out.rfind(tc.first_line, 0), 0u) << prog << " " << tc.args[1] << "\n" << r.out;
      if (tc.status == 255) {
        // A refused type prints its message and the usage text, and nothing else.
        EXPECT_EQ(r.out, tc.first_line + Usage(upper, upper == "TONECUT" ? "pcx" : "gif"));
        EXPECT_FALSE(FileExists(dir.file("a.pcx")) || FileExists(dir.file("a.gif")));
      }
    }
  }
}

TEST(Tone, LaterSwitchWinsAndArgumentsAreTakenOnlyWhenNumeric) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), TestPicture());
  // Every run overwrites out.pcx, so the bytes are read back before the next run starts.
  auto run = [&](const std::vector<std::string> &args) {
    const auto r = RunProgram(Bin("tonecut"), args, dir.path());
    EXPECT_EQ(r.status, 0) << args[0] << r.out << r.err;
    return ReadBytes(dir.file("out.pcx"));
  };
  // Dithering methods replace each other, as do the palette methods -m and -f, so only the last of
  // a kind counts. Dithering and palette choice are independent, which is why -m and -d give the
  // same file in either order.
  EXPECT_EQ(run({"-o", "-d", "a", "out"}), run({"-d", "a", "out"}));
  EXPECT_EQ(run({"-d", "-o", "a", "out"}), run({"-o", "a", "out"}));
  EXPECT_EQ(run({"-m", "-d", "a", "out"}), run({"-d", "-m", "a", "out"}));
  EXPECT_EQ(run({"-f", "1", "-m", "a", "out"}), run({"-m", "a", "out"}));
  EXPECT_EQ(run({"-m", "-f", "2", "a", "out"}), run({"-f", "2", "a", "out"}));
  // Shows that -m changes the result at all; without this, the equalities above would also hold
  // for a program that ignored the switch.
  EXPECT_NE(run({"-m", "a", "out"}), run({"a", "out"}));
  // Counts are 32-bit: limits at and above 65535 give plain median cut on a small picture.
  EXPECT_EQ(run({"-m", "65535", "a", "out"}), run({"-m", "a", "out"}));
  EXPECT_EQ(run({"-m", "100000", "a", "out"}), run({"-m", "a", "out"}));
  // The echoed limit shows that 100000 is kept whole; cut to 16 bits it would be 34464.
  const auto r = RunProgram(Bin("tonecut"), {"-m", "100000", "a", "out"}, dir.path());
  EXPECT_NE(r.out.find("        Counting by pixel, limit = 100000.\n"), std::string::npos);
  // A limit of 1 must alter the file, so the equalities for the large limits do not come from the
  // number being ignored.
  EXPECT_NE(run({"-m", "1", "a", "out"}), run({"-m", "a", "out"}));
}

TEST(Tone, FixedPaletteIndicesAndTables) {
  TempDir dir;
  const Picture pic = TestPicture();
  vyntest::WriteImg(dir.file("a.img"), pic);
  ASSERT_EQ(RunProgram(Bin("tonecut"), {"-f", "1", "a"}, dir.path()).status, 0);
  const Pcx p = ReadPcx(dir.file("a.pcx"));
  ASSERT_EQ(p.width, pic.width);
  ASSERT_EQ(p.height, pic.height);
  for (int i = 0; i < pic.width * pic.height; ++i) {
    const Px px = pic.pixels[i];
    // The index packs the top three bits of b0, the top three of b1 and the top two of b2. For b0
    // 200, b1 100, b2 50 that is 32 * 6 + 4 * 3 + 0 = 204.
    ASSERT_EQ(p.index[i], 32 * (px.b0 >> 5) + 4 * (px.b1 >> 5) + (px.b2 >> 6)) << i;
  }
  // Eight even steps from 0 to 255, i * 255 / 7 rounded down. The two-bit channel uses steps of 85
  // instead. Entry 204 is thus red 0, green 109, blue 218.
  const int levels8[8] = {0, 36, 72, 109, 145, 182, 218, 255};
  for (int i = 0; i < 256; ++i)
    ASSERT_EQ(p.palette[i], (std::array<int, 3>{(i & 3) * 85, levels8[(i >> 2) & 7], levels8[i >> 5]}))
        << i;
  // TONEPACK: entry 224 of the colour table is red 0, green 0, blue 255.
  ASSERT_EQ(RunProgram(Bin("tonepack"), {"-f", "1", "a"}, dir.path()).status, 0);
  const Bytes gif = ReadBytes(dir.file("a.gif"));
  // A GIF starts with a 6-byte signature and a 7-byte screen descriptor, so the colour table
  // begins at offset 13 and takes 3 * 256 = 768 bytes.
  ASSERT_GT(gif.size(), 13u + 768);
  // The top bit says that a global colour table follows, and the low three bits, 7, give its size
  // as 2 to the power 8, or 256 entries.
  EXPECT_EQ(gif[10], 0xF7);
  EXPECT_EQ((std::array<int, 3>{gif[13 + 3 * 224], gif[14 + 3 * 224], gif[15 + 3 * 224]}),
            (std::array<int, 3>{0, 0, 255}));
}

// -r seeds the noise generator with 1965, and a fixed palette needs no
// palette pass, so a run's indices follow from the generator and the
// mapping alone, both written out here: state = state * 1103515245 + 12345
// (mod 2^32) yields (state >> 16) & 0x7FFF; every pixel in raster order
// takes six draws, two a byte with the added one first, and byte v becomes
// v + r1 % n - r2 % n kept within 0..255; the index is the fixed palette's
// formula on the noisy bytes' top six bits.
TEST(Tone, NoiseFollowsTheSeededGenerator) {
  const Picture pic = vyntest::MakePicture(5, 3, [](int x, int y) {
    return Px{static_cast<std::uint8_t>(20 + 50 * x), static_cast<std::uint8_t>(5 + 120 * y),
              static_cast<std::uint8_t>(250 - 60 * x + 2 * y)};
  });
  const struct {
    const char *type;
    int noise;
    int (*index)(int a, int b, int c);  // of the six-bit bytes 0, 1, 2
  } cases[] = {
      {"0", 40, [](int a, int b, int c) { return (77 * a + 150 * b + 29 * c) / 64; }},
      {"2", 70, [](int a, int b, int c) { return (a * 6 / 64) * 42 + (b * 7 / 64) * 6 + c * 6 / 64; }},
  };
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), pic);
  for (const auto &c : cases) {
    std::uint32_t state = 1965;
    auto draw = [&state] {
      state = state * 1103515245u + 12345u;
      return static_cast<int>((state >> 16) & 0x7FFF);
    };
    std::vector<int> want, plain;
    for (const Px &p : pic.pixels) {
      int q[3];
      for (int k = 0; k < 3; ++k) {
        const int added = draw() % c.noise;
        const int taken = draw() % c.noise;
        q[k] = std::clamp(p[k] + added - taken, 0, 255);
      }
      want.push_back(c.index(q[0] >> 2, q[1] >> 2, q[2] >> 2));
      plain.push_back(c.index(p[0] >> 2, p[1] >> 2, p[2] >> 2));
    }
    ASSERT_NE(want, plain) << "the noise must show on this picture";
    const std::vector<std::string> args = {"-f", c.type, "-r", std::to_string(c.noise), "a"};
    ASSERT_EQ(RunProgram(Bin("tonecut"), args, dir.path()).status, 0);
    EXPECT_EQ(ReadPcx(dir.file("a.pcx")).index, want) << "tonecut -f " << c.type;
    ASSERT_EQ(RunProgram(Bin("tonepack"), args, dir.path()).status, 0);
    EXPECT_EQ(DecodeGif(ReadBytes(dir.file("a.gif"))), want) << "tonepack -f " << c.type;
  }
}

TEST(Tone, GifEqualsGifOfThePcx) {
  // The same switches through both programs: TONEPACK's file is byte for
  // byte the GIF of TONECUT's indices and palette.
  const std::vector<std::vector<std::string>> switch_sets = {
      {},           {"-m"},           {"-d", "-m"},         {"-m", "50", "-d"},
      {"-o", "-r", "8", "-f", "1"},   {"-f", "0"},          {"-f", "2", "-d"},
      {"-r", "5", "-o"},              {"-d", "-r", "20"},   {"-o", "-m", "3"},
  };
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), TestPicture(61, 29));
  for (const auto &sw : switch_sets) {
    // The sets with -r pass only if both programs, run as separate processes, produce the same
    // noise for the same picture.
    const auto cut = RunProgram(Bin("tonecut"), Args(sw, {"a", "cut.pcx"}), dir.path());
    const auto pack = RunProgram(Bin("tonepack"), Args(sw, {"a", "pack.gif"}), dir.path());
    // Label for failure messages: at most the first two words of the set.
    const std::string what = sw.empty() ? "(popularity)" : sw[0] + (sw.size() > 1 ? " " + sw[1] : "");
    ASSERT_EQ(cut.status, 0) << what << cut.out << cut.err;
    ASSERT_EQ(pack.status, 0) << what << pack.out << pack.err;
    EXPECT_EQ(cut.err, "") << what;
    EXPECT_EQ(pack.err, "") << what;
    // TONECUT's file is decoded and encoded again here, so a difference in one index or one
    // palette entry shows up as different bytes.
    EXPECT_EQ(GifOf(ReadPcx(dir.file("cut.pcx"))), ReadBytes(dir.file("pack.gif"))) << what;
  }
}

TEST(Tone, PaletteFileWrittenThenRead) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), TestPicture());
  auto r = RunProgram(Bin("tonecut"), {"-m", "-p", "pal.txt", "a"}, dir.path());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  const Bytes text = ReadBytes(dir.file("pal.txt"));
  // Each of the 256 lines has three numbers of width 3, two blanks and a newline, 12 bytes in all.
  // The fixed length lets the loop below find entry i at offset 12 * i.
  ASSERT_EQ(text.size(), 256u * 12);
  // The file, each entry reversed, is the PCX palette.
  const Pcx first = ReadPcx(dir.file("a.pcx"));
  for (int i = 0; i < 256; ++i) {
    int v[3];
    ASSERT_EQ(std::sscanf(reinterpret_cast<const char *>(text.data()) + 12 * i, "%3d %3d %3d", &v[0],
                          &v[1], &v[2]),
              3);
    // The text file lists blue, green, red and the PCX palette red, green, blue, so v[2] is
    // compared with the first component.
    EXPECT_EQ(first.palette[i], (std::array<int, 3>{v[2] % 256, v[1] % 256, v[0] % 256})) << i;
  }
  // Run again: the file exists, so it is read; no palette is built.
  r = RunProgram(Bin("tonecut"), {"-p", "pal.txt", "a", "b"}, dir.path());
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Building Tree"), std::string::npos) << r.out;
  // The second run must leave the file as it was, not write it again.
  EXPECT_EQ(ReadBytes(dir.file("pal.txt")), text);
  const Pcx second = ReadPcx(dir.file("b.pcx"));
  EXPECT_EQ(second.palette, first.palette);
  // A later -m decides the method: the file is neither read nor written.
  r = RunProgram(Bin("tonecut"), {"-p", "pal.txt", "-f", "1", "a", "c"}, dir.path());
  // Here -f 1 follows -p. Entry 255 of that fixed table is white: 3 * 85, then the last of the
  // eight levels twice.
  EXPECT_EQ(ReadPcx(dir.file("c.pcx")).palette[255], (std::array<int, 3>{255, 255, 255}));
}

TEST(Tone, PaletteFileValuesReachTheTablesAsLowBytes) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), TestPicture(6, 2));
  // Both lines keep the 12-byte form of a written palette. The second has one value above 255 and
  // one below 0: 300 - 256 = 44 and -20 + 256 = 236.
  std::string pal = " 10  20  30\n300   5 -20\n";
  // Starts at 2 because two lines are already there; the file needs 256.
  for (int i = 2; i < 256; ++i) pal += "  1   2   3\n";
  vyntest::WriteBytes(dir.file("p.txt"), Bytes(pal.begin(), pal.end()));
  ASSERT_EQ(RunProgram(Bin("tonecut"), {"-p", "p.txt", "a"}, dir.path()).status, 0);
  const Pcx p = ReadPcx(dir.file("a.pcx"));
  EXPECT_EQ(p.palette[0], (std::array<int, 3>{30, 20, 10}));
  EXPECT_EQ(p.palette[1], (std::array<int, 3>{236, 5, 44}));  // -20 and 300 as low bytes
  ASSERT_EQ(RunProgram(Bin("tonepack"), {"-p", "p.txt", "a"}, dir.path()).status, 0);
  const Bytes gif = ReadBytes(dir.file("a.gif"));
  // Offsets 13 to 18 are the first two colour table entries, red first, so the values match those
  // in the PCX palette.
  EXPECT_EQ((Bytes{gif[13], gif[14], gif[15], gif[16], gif[17], gif[18]}),
            (Bytes{30, 20, 10, 236, 5, 44}));
}

TEST(Tone, PaletteFileProblems) {
  TempDir dir;
  vyntest::WriteImg(dir.file("a.img"), TestPicture(6, 2));
  // Cannot be created, or cut short by a full disk: reported, the
  // conversion goes on, and the run fails; no partial palette is left for a
  // later run to read as black entries.
  vyntest::RunStreams full;
  full.file_size_limit = 2000;  // the palette's 3072 bytes do not fit, the picture does
  // Two ways for the palette file to fail: a directory that does not exist, and a file size limit
  // reached while writing.
  const struct {
    const char *err;
    const vyntest::RunStreams streams;
  } failures[] = {{"Error opening file", {}}, {"Write Error", full}};
  for (const auto &f : failures) {
    for (const char *prog : {"tonecut", "tonepack"}) {
      // A negative limit stands for no limit, which picks out the first case and gives it the path
      // that cannot be created. The second case needs a name that can be created, so that writing
      // is what fails.
      const std::string pal = f.streams.file_size_limit < 0 ? "no/dir/p.txt" : "p.txt";
      const auto r =
          RunProgram(Bin(prog), {"-p", pal, "a.img", "w"}, dir.path(), "", {}, f.streams);
      EXPECT_EQ(r.status, 1) << prog << f.err;
      EXPECT_EQ(r.err, std::string(" VYN_FILE:  vyn_pal_WritePalette - ") + f.err + "\n") << prog;
      // The picture is still written although the run ends with status 1, unlike a palette that
      // cannot be read, which ends with 255 and no output.
      EXPECT_TRUE(FileExists(dir.file(std::string(prog) == "tonecut" ? "w.pcx" : "w.gif"))) << prog;
      // TONEPACK runs in the same directory after TONECUT, so a leftover p.txt would be read by it
      // instead of a palette being built.
      EXPECT_FALSE(FileExists(dir.file("p.txt"))) << prog << f.err;
    }
  }
  vyntest::RunResult r;
  // A directory exists but cannot be read as a palette file.
  ASSERT_EQ(mkdir(dir.file("pdir").c_str(), 0755), 0);
  for (const char *prog : {"tonecut", "tonepack"}) {
    r = RunProgram(Bin(prog), {"-p", "pdir", "a", "out"}, dir.path());
    EXPECT_EQ(r.status, 255) << prog;
    // Two lines because the reading function and the building function above it each report the
    // error.
    EXPECT_EQ(r.err,
              " VYN_FILE:  vyn_pal_ReadPalette - Read Error\n"
              " VYN_FILE:  vyn_pal_BuildPalette - Read Error\n")
        << prog;
    EXPECT_FALSE(FileExists(dir.file("out.pcx")) || FileExists(dir.file("out.gif")));
  }
}

TEST(Tone, InputProblems) {
  TempDir dir;
  // Missing input: the IMG module says why.
  for (const char *prog : {"tonecut", "tonepack"}) {
    const auto r = RunProgram(Bin(prog), {"none"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" file:  none.img\n"), std::string::npos) << r.out;
  }
  // A picture without width or height: no output is created.
  Picture empty;
  // No pixels are added, so the file consists of a header that announces an empty picture.
  empty.width = 0;
  empty.height = 4;
  vyntest::WriteImg(dir.file("empty.img"), empty);
  for (const char *prog : {"tonecut", "tonepack"}) {
    const auto r = RunProgram(Bin(prog), {"empty"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" Error allocating memory to build palette.\n"), std::string::npos);
    EXPECT_EQ(r.err, " empty.img holds no pixels: width 0, height 4\n"
                     " VYN_FILE:  vyn_pal_BuildPalette - Memory Allocation Error\n");
    EXPECT_FALSE(FileExists(dir.file("empty.pcx")) || FileExists(dir.file("empty.gif")));
  }
  // A truncated picture: the counting pass fails before any output exists;
  // a fixed palette reads it only while mapping, which stops the program.
  vyntest::WriteImg(dir.file("full.img"), TestPicture(9, 5));
  Bytes bytes = ReadBytes(dir.file("full.img"));
  bytes.resize(bytes.size() - 10);
  vyntest::WriteBytes(dir.file("cut.img"), bytes);
  // The popularity run fails with 255 and must leave no output. The run with -f 1 has no counting
  // pass, meets the end of the file later and ends with status 1; whether out2 exists by then is
  // not checked.
  for (const char *prog : {"tonecut", "tonepack"}) {
    auto r = RunProgram(Bin(prog), {"cut", "out1"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find(" Error reading file while building palette.\n"), std::string::npos);
    EXPECT_EQ(r.err, " Unexpected end of file cut.img\n VYN_FILE:  vyn_pal_BuildPalette - Read Error\n");
    EXPECT_FALSE(FileExists(dir.file("out1.pcx")) || FileExists(dir.file("out1.gif")));
    r = RunProgram(Bin(prog), {"-f", "1", "cut", "out2"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, " Unexpected end of file cut.img\n VYN_FILE:  get_rgb_run - Read Error\n");
  }
}

TEST(Tone, OutputProblems) {
  TempDir dir;
  const Picture pic = TestPicture(6, 3);
  // IMG pictures stored under names that end in the output extensions. Only so can the same
  // argument name both the input and the output without the program adding an extension to one of
  // them.
  vyntest::WriteImg(dir.file("a.img.pcx"), pic);
  vyntest::WriteImg(dir.file("a.img.gif"), pic);
  const Bytes img = ReadBytes(dir.file("a.img.pcx"));
  // The output would be the input itself: refused before anything is truncated.
  auto r = RunProgram(Bin("tonecut"), {"a.img.pcx", "a.img.pcx"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " Output file a.img.pcx is the input file; it is not overwritten.\n"
                   " VYN_FILE:  a.img.pcx - Error opening file\n");
  EXPECT_EQ(ReadBytes(dir.file("a.img.pcx")), img);
  r = RunProgram(Bin("tonepack"), {"a.img.gif", "a.img.gif"}, dir.path());
  // The programs report this differently: TONECUT ends with 255 and explains on standard error,
  // TONEPACK ends with 1 and prints its message on standard output.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error: could not open output file\n"), std::string::npos);
  EXPECT_EQ(ReadBytes(dir.file("a.img.gif")), img);
  // The output cannot be created.
  r = RunProgram(Bin("tonecut"), {"a.img.pcx", "no/dir/out"}, dir.path());
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.err, " VYN_FILE:  no/dir/out - Error opening file\n");
  r = RunProgram(Bin("tonepack"), {"a.img.gif", "no/dir/out"}, dir.path());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("error: could not open output file\n"), std::string::npos);
  // A full disk (names linked to /dev/full).
  if (FileExists("/dev/full") && symlink("/dev/full", dir.file("full.pcx").c_str()) == 0 &&
      symlink("/dev/full", dir.file("full.gif").c_str()) == 0) {
    // /dev/full can be opened, but every write to it fails for lack of space, so this reaches the
    // write errors and not the open errors tested above.
    r = RunProgram(Bin("tonecut"), {"a.img.pcx", "full.pcx"}, dir.path());
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("Write Error"), std::string::npos) << r.err;
    r = RunProgram(Bin("tonepack"), {"a.img.gif", "full.gif"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("error writing output file\n"), std::string::npos);
  }
}

TEST(Tone, FloydSteinbergOnNarrowPictures) {
  // One row, one column, two columns: every pixel maps from its own colour
  // where nothing can be diffused; the outputs still agree between programs.
  TempDir dir;
  // Each shape reuses the same three file names, so both programs have to succeed before the
  // results are read.
  for (const auto &[w, h] : {std::pair{1, 1}, std::pair{1, 7}, std::pair{2, 5}, std::pair{9, 1}}) {
    vyntest::WriteImg(dir.file("n.img"), TestPicture(w, h));
    ASSERT_EQ(RunProgram(Bin("tonecut"), {"-d", "-f", "1", "n"}, dir.path()).status, 0);
    ASSERT_EQ(RunProgram(Bin("tonepack"), {"-d", "-f", "1", "n"}, dir.path()).status, 0);
    const Pcx p = ReadPcx(dir.file("n.pcx"));
    EXPECT_EQ(GifOf(p), ReadBytes(dir.file("n.gif"))) << w << "x" << h;
    // All four shapes listed meet this condition. A wider one with several rows would get only the
    // comparison between the two programs, since diffusion may then change its indices.
    if (w <= 2 || h == 1) {
      const Picture pic = TestPicture(w, h);
      // Rows are diffused only inside 1..w-2; with w <= 2 or a single row nothing moves.
      for (int i = 0; i < w * h; ++i) {
        const Px px = pic.pixels[i];
        // The same packing as without dithering, so any error carried in from a neighbouring pixel
        // would show as a different index.
        EXPECT_EQ(p.index[i], 32 * (px.b0 >> 5) + 4 * (px.b1 >> 5) + (px.b2 >> 6)) << w << "x" << h;
      }
    }
  }
}
