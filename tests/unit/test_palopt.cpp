// The palette switches of TONECUT and TONEPACK: what each switch sets, where
// the switches end, the words a switch takes and the messages printed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_pal.h"
#include "vyn_palopt.h"

namespace {

// Gathers what one parse yields, so a test can check it after the capture of stdout has ended.
// Both flags start false, so a true in them was put there by the parser.
struct Parsed {
  bool ok = false;
  bool two_names = false;
  vyn_palopt_Options opt;
  std::string out;
};

// Takes the words by value because argv points straight into their characters; words must not grow
// or change once the pointers are taken.
Parsed parse(std::vector<std::string> words) {
  words.insert(words.begin(), "prog");
  std::vector<char *> argv;
  for (std::string &w : words) argv.push_back(w.data());
  // The closing null is not part of the count passed below, just as with the arguments of main.
  argv.push_back(nullptr);
  Parsed p;
  testing::internal::CaptureStdout();
  p.ok = vyn_palopt_ParseSwitches(static_cast<int>(words.size()), argv.data(), &p.opt,
                                  &p.two_names);
  p.out = testing::internal::GetCapturedStdout();
  // Puts the palette module back to its starting state, so that no case depends on the one before
  // it.
  vyn_pal_Reset();
  return p;
}

}  // namespace

TEST(PalOpt, SwitchesSetMethodDitherAndNoise) {
  // Where "-r" stands directly before "-f" it finds no number, so the noise is 0 and "-f" is still
  // read as a switch. The expected messages come in the order of the switches.
  const struct {
    std::vector<std::string> words;
    vyn_pal_Method method;
    vyn_pal_Dither dither;
    int noise, limit;
    bool two_names;
    std::string out;
  } cases[] = {
      {{"a.img"}, VYN_PAL_POPULARITY, VYN_PAL_DITHER_NONE, 0, 0, false, ""},
      {{"-d", "-m", "a"}, VYN_PAL_MEDIAN_CUT, VYN_PAL_DITHER_FS, 0, 0, false, ""},
      {{"-m", "40", "-o", "a"}, VYN_PAL_MEDIAN_CUT_LIMIT, VYN_PAL_DITHER_ORDERED, 0, 40, false, ""},
      {{"-f", "1", "-r", "8", "a"}, VYN_PAL_FIXED_884, VYN_PAL_DITHER_NONE, 8, 0, false,
       " Use Fixed 8 x 8 x 4 palette.\n Using noise = 8\n"},
      {{"-r", "-f", "0", "a"}, VYN_PAL_FIXED_GRAY, VYN_PAL_DITHER_NONE, 0, 0, false,
       " Using noise = 0\n Use Fixed gray palette.\n"},
      // A word that is no switch ends them: the last two words are the names.
      {{"-d", "in.img", "-o", "out.pcx"}, VYN_PAL_POPULARITY, VYN_PAL_DITHER_FS, 0, 0, true, ""},
      // The last word is never a switch, but a switch's argument may be it.
      {{"-d"}, VYN_PAL_POPULARITY, VYN_PAL_DITHER_NONE, 0, 0, false, ""},
      {{"-f", "2"}, VYN_PAL_FIXED_676, VYN_PAL_DITHER_NONE, 0, 0, false,
       " Use Fixed 6 x 7 x 6 palette.\n"},
  };
  for (const auto &c : cases) {
    const Parsed p = parse(c.words);
    const std::string what = testing::PrintToString(c.words);
    EXPECT_TRUE(p.ok) << what;
    EXPECT_EQ(p.opt.method, c.method) << what;
    EXPECT_EQ(p.opt.dither, c.dither) << what;
    EXPECT_EQ(p.opt.noise, c.noise) << what;
    EXPECT_EQ(p.opt.limit, c.limit) << what;
    EXPECT_EQ(p.two_names, c.two_names) << what;
    EXPECT_EQ(p.out, c.out) << what;
  }
}

TEST(PalOpt, UnknownFixedTypeIsRefused) {
  const Parsed p = parse({"-f", "3", "a"});
  EXPECT_FALSE(p.ok);
  // The refusal goes to stdout, the stream that parse captures.
  EXPECT_EQ(p.out, " Unknown fixed palette type = 3 (0, 1, 2)\n");
}

TEST(PalOpt, PaletteFileIsReadWhenItExistsElseWritten) {
  vyntest::TempDir dir;
  const std::string name = dir.file("pal.txt");
  Parsed p = parse({"-p", name, "a"});
  EXPECT_EQ(p.opt.palname, name);
  EXPECT_EQ(p.opt.method, VYN_PAL_POPULARITY);
  EXPECT_TRUE(p.opt.write_palette);

  // The same words are parsed again, so only the existence of the file can turn the method from
  // popularity to reading and clear write_palette.
  vyntest::WriteBytes(name, {'0', '\n'});
  p = parse({"-p", name, "a"});
  EXPECT_EQ(p.opt.method, VYN_PAL_FROM_FILE);
  EXPECT_FALSE(p.opt.write_palette);
}
