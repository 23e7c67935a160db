// The display layer's input and time services on the headless backend: key
// bytes from the script, terminal key translation, the text-mode reader on a
// pipe, the mouse driver, the virtual clock, the speaker log and snapshots.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_headless.h"
#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace {

int g_mode = 0;
int Detect() { return g_mode; }

class Input : public ::testing::Test {
 protected:
  void SetUp() override { vyn_HeadlessReset("", ""); }
  void TearDown() override { vyn_HeadlessReset("", ""); }
  static void Open(int mode) {
    g_mode = mode;
    vyn_GfxInstallDriver("SVGA256", Detect);
    int d = VYN_GFX_DETECT, m = 0;
    vyn_GfxOpen(&d, &m, "");
    ASSERT_EQ(vyn_GfxResult(), VYN_GFX_OK);
  }
  static vyn_MouseRegs Call(int ax, int bx = 0, int cx = 0, int dx = 0) {
    vyn_MouseRegs r;
    r.ax = static_cast<std::int16_t>(ax);
    r.bx = static_cast<std::int16_t>(bx);
    r.cx = static_cast<std::int16_t>(cx);
    r.dx = static_cast<std::int16_t>(dx);
    vyn_MouseCall(&r);
    return r;
  }
};

std::vector<int> ReadKeys(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(vyn_KeyGet());
  return out;
}

TEST_F(Input, ScriptKeysArriveAsKeyBytes) {
  vyn_HeadlessReset(
      "key 65; up # a comment\n char x esc enter space tab backspace down left right\n"
      "home end pgup pgdn ins del f1 f10 f11 f12 ext 200 key 0",
      "");
  EXPECT_EQ(ReadKeys(37), (std::vector<int>{65, 0, 72, 'x', 27, 13, 32, 9, 8, 0, 80, 0, 75, 0, 77,
                                            0, 71, 0, 79, 0, 73, 0, 81, 0, 82, 0, 83, 0, 59, 0, 68,
                                            0, 133, 0, 134, 0, 200}));
  EXPECT_EQ(vyn_KeyGet(), 0);  // "key 0" is a lone 0 byte
  // Used up: Escape, every time, whichever way the key is read.
  EXPECT_EQ(ReadKeys(3), (std::vector<int>{27, 27, 27}));
  EXPECT_TRUE(vyn_KeyHit());
  EXPECT_EQ(vyn_ConsoleDirectInput(), 27);
}

TEST_F(Input, KeyTestAndDirectInputTakeOneStepEachAndShareTheBuffer) {
  vyn_HeadlessReset("wait 2; right; key 52", "");
  EXPECT_FALSE(vyn_KeyHit());
  EXPECT_EQ(vyn_ConsoleDirectInput(), 0);
  EXPECT_TRUE(vyn_KeyHit());  // the arrow is waiting now
  EXPECT_TRUE(vyn_KeyHit());  // and still: a test does not take it
  EXPECT_EQ(vyn_ConsoleDirectInput(), 0);
  EXPECT_EQ(vyn_KeyGet(), 77);  // second byte of the arrow through the other read
  EXPECT_EQ(vyn_ConsoleDirectInput(), '4');
  EXPECT_EQ(vyn_ConsoleDirectInput(), 27);
}

TEST_F(Input, BlockingReadRunsThroughPointerStepsToTheNextKey) {
  vyn_HeadlessReset("mouse 10 20; press left; wait 5; char k", "");
  Open(2);
  EXPECT_EQ(vyn_KeyGet(), 'k');
  const vyn_MouseRegs r = Call(3);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 10);
  EXPECT_EQ(r.dx, 20);
}

TEST_F(Input, TerminalSequencesBecomeExtendedKeys) {
  const struct {
    std::string in;
    std::vector<std::uint8_t> keys;
    std::size_t used;
  } cases[] = {
      {"\x1b[A", {0, 72}, 3},     {"\x1b[B", {0, 80}, 3},        {"\x1b[C", {0, 77}, 3},
      {"\x1b[D", {0, 75}, 3},     {"\x1bOA", {0, 72}, 3},        {"\x1b[H", {0, 71}, 3},
      {"\x1b[F", {0, 79}, 3},     {"\x1b[1~", {0, 71}, 4},       {"\x1b[4~", {0, 79}, 4},
      {"\x1b[2~", {0, 82}, 4},    {"\x1b[3~", {0, 83}, 4},       {"\x1b[5~", {0, 73}, 4},
      {"\x1b[6~", {0, 81}, 4},    {"\x1bOP", {0, 59}, 3},        {"\x1bOS", {0, 62}, 3},
      {"\x1b[15~", {0, 63}, 5},   {"\x1b[21~", {0, 68}, 5},      {"\x1b[24~", {0, 134}, 5},
      {"\x1b[1;5C", {0, 77}, 6},  {"\x1b[3;2~", {0, 83}, 6},     {"\x1b[99Z", {}, 5},
      {"a", {'a'}, 1},            {"\x7f", {8}, 1},              {"\x03", {27}, 1},
      {"\r", {13}, 1},            {"\x1bx", {27}, 1},            {"\xe9", {0xe9}, 1},
  };
  for (const auto &c : cases) {
    std::vector<std::uint8_t> out;
    const auto *p = reinterpret_cast<const std::uint8_t *>(c.in.data());
    EXPECT_EQ(vynplat::TerminalKey(p, c.in.size(), false, &out), c.used) << c.in;
    EXPECT_EQ(out, c.keys) << c.in;
  }
  // A lone Escape, or the start of a sequence, waits for more unless the input paused.
  for (const std::string part : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO"}) {
    std::vector<std::uint8_t> out;
    const auto *p = reinterpret_cast<const std::uint8_t *>(part.data());
    EXPECT_EQ(vynplat::TerminalKey(p, part.size(), false, &out), 0u) << part;
    EXPECT_GT(vynplat::TerminalKey(p, part.size(), true, &out), 0u) << part;
  }
  std::vector<std::uint8_t> out;
  const std::uint8_t esc = 27;
  vynplat::TerminalKey(&esc, 1, true, &out);
  EXPECT_EQ(out, std::vector<std::uint8_t>{27});
}

// Standard input replaced by a pipe for the length of a test.
class PipeStdin {
 public:
  PipeStdin() {
    saved_ = dup(STDIN_FILENO);
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    dup2(fds[0], STDIN_FILENO);
    close(fds[0]);
    write_ = fds[1];
  }
  ~PipeStdin() {
    if (write_ >= 0) close(write_);
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  void Write(const std::string &s) { EXPECT_EQ(write(write_, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  void End() {
    close(write_);
    write_ = -1;
  }

 private:
  int saved_ = -1, write_ = -1;
};

TEST_F(Input, TextModeReaderTakesBytesAndNeverHangs) {
  PipeStdin in;
  EXPECT_FALSE(vynplat::ConsoleRead(false));  // nothing there: no wait
  in.Write("\x1b[Aq");
  EXPECT_TRUE(vynplat::ConsoleRead(false));
  EXPECT_TRUE(vynplat::ConsoleRead(true));
  // Not a terminal: bytes come as they are, one a read.
  ASSERT_EQ(vynplat::S().keys.size(), 2u);
  EXPECT_EQ(vynplat::S().keys[0], 27);
  EXPECT_EQ(vynplat::S().keys[1], '[');
  vynplat::S().keys.clear();
  in.End();
  EXPECT_TRUE(vynplat::ConsoleRead(true));  // 'A'
  EXPECT_TRUE(vynplat::ConsoleRead(true));  // 'q'
  EXPECT_TRUE(vynplat::ConsoleRead(true));  // end of input
  EXPECT_TRUE(vynplat::ConsoleRead(false));
  const std::vector<std::uint8_t> got(vynplat::S().keys.begin(), vynplat::S().keys.end());
  EXPECT_EQ(got, (std::vector<std::uint8_t>{'A', 'q', 27, 27}));
  vynplat::S().keys.clear();
}

TEST_F(Input, MouseDriverFunctions) {
  Open(0);
  vyn_MouseRegs r = Call(0);
  EXPECT_EQ(r.ax, -1);
  EXPECT_EQ(r.bx, 2);
  r = Call(3);
  EXPECT_EQ(r.cx, 320);  // the centre, in units twice the pixels
  EXPECT_EQ(r.dx, 100);
  EXPECT_EQ(r.bx, 0);
  // Function 4 and the pointer both report in driver units.
  Call(4, 0, 638, 199);
  r = Call(3);
  EXPECT_EQ(r.cx, 638);
  EXPECT_EQ(r.dx, 199);
  Call(4, 0, 5000, -7);  // kept inside the ranges
  r = Call(3);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 0);
  // Ranges, given either way round.
  Call(7, 0, 300, 100);
  Call(8, 0, 150, 50);
  r = Call(3);
  EXPECT_EQ(r.cx, 300);
  EXPECT_EQ(r.dx, 50);
  Call(4, 0, 0, 199);
  r = Call(3);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 150);
  Call(0);  // reset restores the whole screen
  Call(4, 0, 0, 0);
  EXPECT_EQ(Call(3).cx, 0);
  Call(5);  // not a function: nothing happens
  EXPECT_EQ(Call(3).cx, 0);
}

TEST_F(Input, MousePointerIsScaledAndButtonsAreBits) {
  vyn_HeadlessReset("mouse 319 199; mouse 0 0; press left; press right; release left; mouse 700 -5", "");
  Open(0);
  Call(0);
  vyn_MouseRegs r = Call(3);
  EXPECT_EQ(r.cx, 638);  // pixel 319 in the 320-wide mode
  EXPECT_EQ(r.dx, 199);
  EXPECT_EQ(Call(3).cx, 0);
  EXPECT_EQ(Call(3).bx, 1);
  EXPECT_EQ(Call(3).bx, 3);
  EXPECT_EQ(Call(3).bx, 2);
  r = Call(3);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 0);
  vyn_HeadlessReset("mouse 319 199", "");
  Open(2);  // elsewhere units are pixels
  Call(0);
  r = Call(3);
  EXPECT_EQ(r.cx, 319);
  EXPECT_EQ(r.dx, 199);
}

TEST_F(Input, CursorIsAnOverlayShownByTheCounter) {
  Open(0);
  Call(0);
  Call(4, 0, 20, 10);  // pixel 10, 10
  // A 16x16 shape, all cursor and no screen, hot spot 0, 0: a white square.
  std::uint16_t block[32] = {};
  for (int i = 16; i < 32; ++i) block[i] = 0xFFFF;
  vyn_MouseRegs r;
  r.ax = 9;
  r.block = block;
  vyn_MouseCall(&r);
  auto shown_at = [](int x, int y) {
    std::vector<std::uint8_t> rgb;
    vynplat::Compose(&rgb);
    return rgb[3 * (static_cast<std::size_t>(y) * 320 + x)];
  };
  EXPECT_EQ(shown_at(12, 12), 0);  // the counter starts at -1: hidden
  Call(1);
  EXPECT_EQ(shown_at(12, 12), 255);
  EXPECT_EQ(shown_at(26, 26), 0);  // outside the 16x16 shape
  EXPECT_EQ(vyn_GfxGetPixel(12, 12), 0u);  // never drawn into the screen
  Call(1);  // the counter stays at 0
  Call(2);
  EXPECT_EQ(shown_at(12, 12), 0);
  Call(1);
  EXPECT_EQ(shown_at(12, 12), 255);
  Call(2);
  Call(2);
  Call(1);
  EXPECT_EQ(shown_at(12, 12), 0);  // two hides need two shows
  Call(1);
  // The default shape after a reset is the arrow: black edge, white inside.
  Call(0);
  Call(1);
  Call(4, 0, 0, 0);
  EXPECT_EQ(shown_at(0, 0), 0);
  EXPECT_EQ(shown_at(1, 2), 255);
}

TEST_F(Input, DelaysRunOnTheVirtualClockAndTonesAreLogged) {
  vyntest::TempDir dir;
  vyn_HeadlessReset("", dir.path());
  vyn_Delay(20);
  vyn_Sound(2000);
  EXPECT_EQ(vyn_HeadlessTone(), 2000u);
  vyn_Delay(2);
  vyn_NoSound();
  EXPECT_EQ(vyn_HeadlessTone(), 0u);
  vyn_Delay(1000000);
  EXPECT_EQ(vyn_HeadlessClock(), 1000022u);
  const std::vector<std::uint8_t> log = vyntest::ReadBytes(dir.file("speaker.txt"));
  EXPECT_EQ(std::string(log.begin(), log.end()), "20 sound 2000\n22 nosound\n");
}

TEST_F(Input, SnapshotsAtKeyWaitsMarksAndClose) {
  vyntest::TempDir dir;
  vyn_HeadlessReset("char a; snap drawn; up", dir.path());
  vyn_KeyGet();  // text mode: no snapshot
  EXPECT_EQ(vyn_HeadlessSnapshots(), 0);
  vyn_HeadlessReset("char a; snap drawn; up", dir.path());
  Open(0);
  vyn_GfxSetRgbPalette(5, 1, 2, 3);
  vyn_GfxPutPixel(4, 0, 5);
  EXPECT_EQ(vyn_KeyGet(), 'a');  // snapshot 1: key
  vyn_GfxPutPixel(5, 0, 5);
  EXPECT_EQ(vyn_KeyGet(), 0);  // snapshot 2: the mark, 3: key
  EXPECT_EQ(vyn_KeyGet(), 72);  // the byte was waiting: no snapshot
  vyn_GfxClose();  // snapshot 4: close
  vyn_GfxClose();
  EXPECT_EQ(vyn_HeadlessSnapshots(), 4);
  const std::vector<std::uint8_t> index = vyntest::ReadBytes(dir.file("index.txt"));
  EXPECT_EQ(std::string(index.begin(), index.end()),
            "001-key 320 200\n002-drawn 320 200\n003-key 320 200\n004-close 320 200\n");
  const std::vector<std::uint8_t> idx1 = vyntest::ReadBytes(dir.file("001-key.idx"));
  ASSERT_EQ(idx1.size(), 320u * 200u);
  EXPECT_EQ(idx1[4], 5);
  EXPECT_EQ(idx1[5], 0);
  EXPECT_EQ(vyntest::ReadBytes(dir.file("004-close.idx"))[5], 5);
  const std::vector<std::uint8_t> pal = vyntest::ReadBytes(dir.file("001-key.pal"));
  ASSERT_EQ(pal.size(), 768u);
  EXPECT_EQ(pal[15], 1);
  EXPECT_EQ(pal[17], 3);
  const std::vector<std::uint8_t> png = vyntest::ReadBytes(dir.file("002-drawn.png"));
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
}

TEST_F(Input, ForcedOpenFailure) {
  vyn_HeadlessReset("fail-open; char z", "");
  g_mode = 2;
  vyn_GfxInstallDriver("SVGA256", Detect);
  int d = VYN_GFX_DETECT, m = 0;
  vyn_GfxOpen(&d, &m, "");
  EXPECT_EQ(vyn_GfxResult(), VYN_GFX_ERR_NO_DISPLAY);
  EXPECT_FALSE(vyn_GfxIsOpen());
  EXPECT_EQ(vyn_KeyGet(), 'z');
  vyn_HeadlessReset("fail-open -5", "");
  d = VYN_GFX_DETECT;
  vyn_GfxOpen(&d, &m, "");
  EXPECT_EQ(vyn_GfxResult(), VYN_GFX_ERR_NO_MEMORY);
}

}  // namespace
