// Shared helpers: saturating parsers, the checked conversion, names, text
// reading, the same-file test, byte order and the program frame's output step.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <string>

#include "testsupport.h"
#include "vyn_bytes.h"
#include "vyn_frame.h"
#include "vyn_util.h"

// Runs the helpers on literal inputs whose results can be worked out by hand, and compares values,
// status codes, file contents and stderr text. Tests that need files make them in a temporary
// directory of their own, so no test relies on another having run. Within a test the order counts:
// stderr capture starts before the call that prints, and an input stream stays open while output
// names are compared with it. ASSERT guards setup that later lines depend on, while EXPECT lets a
// loop go on to its next row.
TEST(Numbers, AtoiMeaningWithSaturation) {
  // Leading blanks and a sign are accepted and parsing stops at the first other character, so "
  // -17xyz" gives -17. Text without digits gives 0, and values outside int clamp to the nearer
  // limit.
  const struct {
    const char *text;
    int value;
  } cases[] = {{"42", 42},        {"  -17xyz", -17}, {"+8", 8},
               {"abc", 0},        {"", 0},           {"99999999999999999999", INT_MAX},
               {"-99999999999", INT_MIN}, {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}};
  for (const auto &c : cases) EXPECT_EQ(vyn_atoi(c.text), c.value) << c.text;
  // The clamp is at 32 bits even where long has 64 and could hold 5000000000.
  EXPECT_EQ(vyn_atol("5000000000"), INT32_MAX);
  // The exponent belongs to the number: 1.5 times 10 is 15, and the x ends it.
  EXPECT_EQ(vyn_atof("1.5e1x"), 15.0);
  EXPECT_EQ(vyn_atof("junk"), 0.0);
}

TEST(Numbers, CheckedConversion) {
  // Starts at a value no case expects, so a success that stores nothing is noticed.
  long long v = -1;
  EXPECT_TRUE(vyn_DoubleToInt(12.9, 0, 255, &v));
  EXPECT_EQ(v, 12);
  // Conversion truncates toward zero, so -0.9 becomes 0 and not -1.
  EXPECT_TRUE(vyn_DoubleToInt(-0.9, -5, 5, &v));
  EXPECT_EQ(v, 0);
  EXPECT_FALSE(vyn_DoubleToInt(NAN, 0, 255, &v));
  EXPECT_FALSE(vyn_DoubleToInt(INFINITY, 0, 255, &v));
  EXPECT_FALSE(vyn_DoubleToInt(256.0, 0, 255, &v));
  // Even the widest bounds must refuse 1e300, because casting a double that long long cannot hold
  // is undefined behaviour.
  EXPECT_FALSE(vyn_DoubleToInt(1e300, LLONG_MIN, LLONG_MAX, &v));
  EXPECT_EQ(vyn_DoubleToIntSat(300.7, 0, 255), 255);
  EXPECT_EQ(vyn_DoubleToIntSat(-3, 0, 255), 0);
  EXPECT_EQ(vyn_DoubleToIntSat(NAN, 0, 255), 0);
}

TEST(Names, CaseBlindSearch) {
  EXPECT_TRUE(vyn_ContainsNoCase("PHOTO.PCX", ".pcx"));
  // The text matches at 1 and at 5; the first match wins, whatever its case.
  EXPECT_EQ(vyn_FindNoCase("a.Pcx.pcx", ".pcx"), 1u);
  EXPECT_FALSE(vyn_ContainsNoCase("pc", ".pcx"));
}

TEST(Names, CutAtFirstCaseBlindMatch) {
  // Everything from the match onward goes, including the ".bak" behind it.
  EXPECT_EQ(vyn_CutAtNoCase("Pic.TGA.bak", ".tga"), "Pic");
  EXPECT_EQ(vyn_CutAtNoCase("a.img.img", ".img"), "a");
  EXPECT_EQ(vyn_CutAtNoCase("photo", ".pcx"), "photo");
  EXPECT_EQ(vyn_CutAtNoCase(".pcx", ".pcx"), "");
}

TEST(Text, LineEndsAndEndOfFileByte) {
  vyntest::TempDir dir;
  // CR LF becomes LF, a CR without LF stays, and 0x1A drops itself and all that follows.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {{"1 2\r\n3 4\r\n", "1 2\n3 4\n"},
               {"1 2\n3\n", "1 2\n3\n"},
               {"5 6\r\n\x1a junk", "5 6\n"},
               {"a\rb", "a\rb"}};
  for (const auto &c : cases) {
    const std::string path = dir.file("t.txt");
    vyntest::WriteBytes(path, std::vector<std::uint8_t>(c.bytes.begin(), c.bytes.end()));
    std::FILE *fp = std::fopen(path.c_str(), "rb");
    std::string text;
    EXPECT_EQ(vyn_ReadText(fp, &text), VYN_TEXT_OK);
    std::fclose(fp);
    EXPECT_EQ(text, c.text);
  }
}

TEST(Text, LongerThanTheLimitIsRefusedNotCut) {
  // An endless stream stops at the limit and is too long.
  std::FILE *fp = std::fopen("/dev/zero", "rb");
  ASSERT_NE(fp, nullptr);
  std::string text;
  EXPECT_EQ(vyn_ReadText(fp, &text), VYN_TEXT_TOO_LONG);
  std::fclose(fp);
  // The text read so far is kept despite the refusal; zero bytes hold no CR or 0x1A, so none are
  // dropped.
  EXPECT_EQ(text.size(), VYN_TEXT_LIMIT);

  // The limit counts bytes read; exactly the limit, or the limit followed
  // only by the 0x1A that ends a text, is whole.
  vyntest::TempDir dir;
  const std::string path = dir.file("t.txt");
  // In the first row the limit of 4 is used up by 1, CR, LF, 2 and more follows, so it is too long
  // although the converted text would have just 4 characters.
  const struct {
    std::vector<std::uint8_t> bytes;
    std::size_t limit;
    vyn_TextStatus status;
  } cases[] = {
      {{'1', '\r', '\n', '2', '\r', '\n'}, 4, VYN_TEXT_TOO_LONG},
      {{'1', '\r', '\n', '2', '\r', '\n'}, 6, VYN_TEXT_OK},
      {{'1', '\r', '\n', '2', 0x1A, 'x'}, 4, VYN_TEXT_OK},
  };
  for (const auto &c : cases) {
    vyntest::WriteBytes(path, c.bytes);
    fp = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(vyn_ReadText(fp, &text, c.limit), c.status) << c.limit;
    std::fclose(fp);
  }
  EXPECT_EQ(vyn_ReadTextFile(dir.file("none").c_str(), &text), VYN_TEXT_NOT_OPENED);
  testing::internal::CaptureStderr();
  EXPECT_EQ(vyn_ReadTextFile("/dev/zero", &text), VYN_TEXT_TOO_LONG);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " /dev/zero is longer than the 1048576 bytes a text file may hold\n");
}

TEST(Files, SameFileThroughALink) {
  vyntest::TempDir dir;
  const std::string a = dir.file("a.img"), b = dir.file("b.img");
  vyntest::WriteBytes(a, {1});
  ASSERT_EQ(symlink(a.c_str(), b.c_str()), 0);
  std::FILE *fp = std::fopen(a.c_str(), "rb");
  EXPECT_TRUE(vyn_SameFile(fp, b.c_str()));
  // A name that does not exist cannot be the open file, so the answer is false and not an error.
  EXPECT_FALSE(vyn_SameFile(fp, dir.file("c.img").c_str()));
  std::fclose(fp);
  EXPECT_TRUE(vyn_SamePath(a.c_str(), b.c_str()));
}

TEST(Bytes, BothOrders) {
  // 640 is 0x0280, that is 2 * 256 + 128.
  const std::uint8_t be640[2] = {0x02, 0x80}, le640[2] = {0x80, 0x02};
  EXPECT_EQ(get16be(be640), 640);
  EXPECT_EQ(get16le(le640), 640);
  std::uint8_t b[4] = {};
  put16be(b, 0xABCD);
  EXPECT_EQ((std::vector<std::uint8_t>(b, b + 2)), (std::vector<std::uint8_t>{0xAB, 0xCD}));
  put16le(b, 0xABCD);
  EXPECT_EQ((std::vector<std::uint8_t>(b, b + 2)), (std::vector<std::uint8_t>{0xCD, 0xAB}));
  put32le(b, 0x04030201u);
  EXPECT_EQ((std::vector<std::uint8_t>(b, b + 4)), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(get32le(b), 0x04030201u);
  // Reads only the three low bytes, 1 + 2 * 256 + 3 * 65536; the fourth byte, 4, is left out.
  EXPECT_EQ(get24le(b), 0x030201u);
}

TEST(Frame, OutputThatIsAnInputIsNeverCreated) {
  vyntest::TempDir dir;
  const std::string in = dir.file("in.img"), link = dir.file("link.img");
  vyntest::WriteBytes(in, {1, 2, 3});
  // A hard link is a second name for the same file, so comparing path strings would not find it.
  // The leading :: is needed because the local string hides the function.
  ASSERT_EQ(::link(in.c_str(), link.c_str()), 0);
  std::FILE *fp = std::fopen(in.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  for (const std::string &out : {in, link}) {
    int created = 0, refused = 0;
    testing::internal::CaptureStderr();
    // The null entry in the input list is skipped and the stream after it still checked. A refusal
    // returns null in the type that the create callback returns.
    const int *r = vyn_frame_CreateOutput(
        {nullptr, fp}, out, [&] { return &++created; }, [&] { ++refused; });
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              " Output file " + out + " is the input file; it is not overwritten.\n");
    EXPECT_EQ(r, nullptr) << out;
    EXPECT_EQ(created, 0);
    EXPECT_EQ(refused, 1);
  }
  // Opening the output for writing would have emptied the input, so its bytes are checked as well.
  EXPECT_EQ(vyntest::ReadBytes(in), (std::vector<std::uint8_t>{1, 2, 3}));

  // Another file, or one that does not exist yet, is created; so is a
  // create that returns nothing.
  int created = 0;
  // The callback's own result is passed back: a pointer to created, which is 1 by then.
  EXPECT_EQ(*vyn_frame_CreateOutput({fp}, dir.file("new.img"), [&] { return &++created; }), 1);
  vyn_frame_CreateOutput({fp}, dir.file("other.img"), [&] { ++created; });
  EXPECT_EQ(created, 2);
  testing::internal::CaptureStderr();
  vyn_frame_CreateOutput({fp}, in, [&] { ++created; });  // refused with the frame's line only
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(created, 2);
  std::fclose(fp);
}

TEST(Frame, FilesKnownByNameCollideByFileOrByResolvedName) {
  // The run's filter file "f.flt" (existing or not) and the outputs that
  // would overwrite it, or create it in its place.
  vyntest::TempDir dir;
  ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
  // A relative link target is resolved from the link's own directory, so this names f.flt beside
  // it.
  ASSERT_EQ(symlink("f.flt", dir.file("link.img").c_str()), 0);
  ASSERT_EQ(symlink("sub/../f.flt", dir.file("chain.img").c_str()), 0);
  const struct {
    std::string out;
    bool collides;
  } cases[] = {
      {dir.file("f.flt"), true},
      {dir.path() + "/sub/../f.flt", true},
      {dir.path() + "//./f.flt", true},
      {dir.file("link.img"), true},   // a link to it, dangling while it does not exist
      {dir.file("chain.img"), true},
      {dir.file("g.flt"), false},
      {dir.file("sub/f.flt"), false},
      {dir.file("nodir/f.flt"), false},
  };
  const vyn_frame_Files run = {{dir.file("f.flt"), "filter file"}};
  // The missing case must come first, since the file written in the second round stays. Without
  // the file only resolved names can match.
  for (const bool exists : {false, true}) {
    if (exists) vyntest::WriteBytes(dir.file("f.flt"), {'1'});
    for (const auto &c : cases) {
      const vyn_frame_File *hit = vyn_frame_Collides(c.out, run);
      EXPECT_EQ(hit != nullptr, c.collides) << c.out << " exists " << exists;
      // EXPECT does not stop the test, so a missed collision would otherwise dereference null
      // here.
      if (hit != nullptr) {
        EXPECT_STREQ(hit->role, "filter file");
      }
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_TRUE(vyn_frame_RefuseOutput(dir.file("link.img"), run));
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            " Output file " + dir.file("link.img") + " is the filter file; it is not overwritten.\n");
  // The last component may be missing, but its directory must exist, or the result is empty as on
  // the next line. The directory is resolved on the right too, since its own path may contain
  // links.
  EXPECT_EQ(vyn_ResolvedName(dir.path() + "/sub/../none"), vyn_ResolvedName(dir.path()) + "/none");
  EXPECT_EQ(vyn_ResolvedName(dir.file("nodir/x")), "");
}
