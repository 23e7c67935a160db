// Graphics module on the headless screen: the mode table, screen state,
// bounded pixels, line rejection, the palette fills and Put_Pixel numbering.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_platform.h"

namespace {

// Drives the graphics module against the headless screen and checks the colour bytes that land in
// its buffer. The fixture resets the headless state before and after a test, so one test's screen
// does not reach the next; tests outside the fixture that open a screen reset by hand. At and
// Count size their reads by the current XRes and YRes, so a graphics mode must be set before
// pixels are examined. The palette fills work on a plain table and need no screen.
class Graf : public ::testing::Test {
 protected:
  void SetUp() override { vyn_HeadlessReset("", ""); }
  void TearDown() override { vyn_HeadlessReset("", ""); }
  static std::uint8_t At(int x, int y) { return vyn_GfxScreen()[y * XRes + x]; }
  static int Count(std::uint8_t colour) {
    int n = 0;
    const std::uint8_t *s = vyn_GfxScreen();
    for (int i = 0; i < XRes * YRes; ++i) n += s[i] == colour;
    return n;
  }
};

}  // namespace

TEST(GrafModes, SmallestModeThatHoldsThePicture) {
  // Either side being too large moves the picture up a mode: 320x201 fits by width but not by
  // height, so it gets 1. Mode 4 also takes sizes beyond the table, such as 2000x10, and a
  // negative side counts as fitting, so -5x300 is decided by its height.
  const struct {
    int w, h, mode;
  } cases[] = {{320, 200, 0}, {321, 200, 1}, {320, 201, 1}, {640, 400, 1}, {640, 401, 2},
               {640, 480, 2}, {640, 481, 3}, {800, 600, 3}, {801, 600, 4}, {800, 601, 4},
               {2000, 10, 4}, {1, 1, 0},     {-5, 300, 1},  {0, 0, 0}};
  for (const auto &c : cases)
    EXPECT_EQ(vyn_graf_ModeFor(static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.h)),
              c.mode)
        << c.w << "x" << c.h;
}

TEST_F(Graf, OpeningSetsTheScreenState) {
  const struct {
    int w, h, xres, yres;
  } cases[] = {{640, 480, 640, 480}, {1024, 768, 1024, 768}, {100, 50, 320, 200},
               {700, 500, 800, 600}};
  // The screen opens at the size of the chosen mode, not of the picture: 700x500 gives 800x600 and
  // so a centre of 400,300.
  for (const auto &c : cases) {
    Set_Graphics_Mode(static_cast<std::int16_t>(c.w), static_cast<std::int16_t>(c.h));
    EXPECT_EQ(XRes, c.xres);
    EXPECT_EQ(YRes, c.yres);
    EXPECT_EQ(CentreX, c.xres / 2);
    EXPECT_EQ(CentreY, c.yres / 2);
    EXPECT_EQ(Asp, 1.0f);
    EXPECT_EQ(G_Mode, vyn_graf_ModeFor(static_cast<std::int16_t>(c.w),
                                       static_cast<std::int16_t>(c.h)));
    EXPECT_EQ(Detect(), G_Mode);
    EXPECT_EQ(errorcode, 0);
    Exit_Graphics();
    EXPECT_FALSE(vyn_GfxIsOpen());
  }
}

TEST_F(Graf, PixelsAreBounded) {
  Set_Graphics_Mode(640, 480);
  Plot(-1, 0, 9);
  Plot(640, 0, 9);
  Plot(0, 480, 9);
  // The smallest 16-bit value on both axes would give a far negative buffer offset if it were not
  // rejected before the address is formed.
  Plot(-32768, -32768, 9);
  EXPECT_EQ(Count(9), 0);
  Plot(639, 479, 9);
  EXPECT_EQ(At(639, 479), 9);
  EXPECT_EQ(Get_Pixel(639, 479), 9);
  EXPECT_EQ(Get_Pixel(-5, 3), 0);
  EXPECT_EQ(Get_Pixel(640, 3), 0);
}

TEST_F(Graf, PutPixelNumbering) {
  Set_Graphics_Mode(640, 480);
  // The index is (colour - 1) * 36 + intensity, kept in a byte: 2/5 gives 36 + 5 = 41, 7/35 gives
  // 216 + 35 = 251, and colour 0 wraps from -36 to 220.
  const struct {
    int colour, intensity, index;
  } cases[] = {{1, 0, 0}, {7, 35, 251}, {0, 0, 220}, {2, 5, 41}, {8, 0, 252}};
  for (const auto &c : cases) {
    Put_Pixel(3, 4, static_cast<std::uint8_t>(c.colour), static_cast<std::uint8_t>(c.intensity));
    EXPECT_EQ(At(3, 4), c.index) << c.colour << "/" << c.intensity;
  }
}

TEST(GrafDeathTest, PutPixelIntensityAbove35Ends) {
  vyn_HeadlessReset("", "");
  Set_Graphics_Mode(320, 200);
  // Intensity 36 would land on index 36, the first shade of colour 2. The call ends the child
  // process that the death test runs it in, so the parent carries on to the reset.
  EXPECT_EXIT(Put_Pixel(1, 1, 1, 36), ::testing::ExitedWithCode(1), "");
  vyn_HeadlessReset("", "");
}

TEST_F(Graf, LinesDegenerateOffScreenAndCut) {
  Set_Graphics_Mode(640, 480);
  Line(5, 5, 5, 5, 3);  // no pixel at all, unlike the layer's one-pixel line
  EXPECT_EQ(Count(3), 0);
  Line(-10, 3, -1, 300, 3);  // wholly left
  Line(640, 3, 700, 300, 3);  // wholly right
  Line(10, -50, 300, -1, 3);  // wholly above
  Line(10, 480, 300, 900, 3);  // wholly below
  EXPECT_EQ(Count(3), 0);
  Line(-10, 3, 10, 3, 3);  // the visible part: x 0..10
  EXPECT_EQ(Count(3), 11);
  EXPECT_EQ(At(0, 3), 3);
  EXPECT_EQ(At(10, 3), 3);
  // Far-off ends in 32 bits are cut, not wrapped.
  Line(-100000, 200, 100000, 200, 4);
  EXPECT_EQ(Count(4), 640);
  // Cut to 16 bits these ends would become 5 and 50 and draw a visible line; as 32-bit values they
  // lie right of the screen.
  Line(65536 + 5, 10, 65536 + 50, 10, 6);
  EXPECT_EQ(Count(6), 0);
  int a = -5, b = 3, c = -1, d = 300;
  EXPECT_EQ(Trivial_Reject(&a, &b, &c, &d), 1);
  EXPECT_EQ(Clip_To_Screen(&a, &b, &c, &d), 0);
  // Column 0 is on the screen, so moving one end there is enough to stop the rejection.
  c = 0;
  EXPECT_EQ(Trivial_Reject(&a, &b, &c, &d), 0);
  EXPECT_EQ(Clip_To_Screen(&a, &b, &c, &d), 1);
  // A result of 1 means the line may be visible, not that its ends are inside: a is still -5.
  EXPECT_EQ(a, -5);
  EXPECT_EQ(d, 300);
}

TEST(GrafHelpers, MinMaxSwap) {
  EXPECT_EQ(MinI(-3, 2), -3);
  EXPECT_EQ(MaxI(-3, 2), 2);
  std::int16_t a = 1, b = -7;
  Swap(&a, &b);
  EXPECT_EQ(a, -7);
  EXPECT_EQ(b, 1);
}

TEST(GrafPalettes, InitPalette) {
  RGBPalette p = {};
  Init_Palette(&p);
  // Four ramps of 64 entries, grey, red, green and blue, rise in steps of 4. Entry 150 is step 22
  // of the green ramp, hence 88.
  const struct {
    int entry, r, g, b;
  } cases[] = {{0, 0, 0, 0},     {63, 252, 252, 252}, {1, 4, 4, 4},   {64, 0, 0, 0},
               {127, 252, 0, 0}, {128, 0, 0, 0},      {150, 0, 88, 0}, {191, 0, 252, 0},
               {192, 0, 0, 0},   {255, 0, 0, 252},    {50, 200, 200, 200}};
  for (const auto &c : cases) {
    EXPECT_EQ(p.rgb[c.entry][0], c.r) << c.entry;
    EXPECT_EQ(p.rgb[c.entry][1], c.g) << c.entry;
    EXPECT_EQ(p.rgb[c.entry][2], c.b) << c.entry;
  }
}

TEST(GrafPalettes, InitPalette2LeavesTheLastFourEntries) {
  RGBPalette p;
  // A filler that no ramp value equals shows which entries the fill leaves alone.
  for (auto &e : p.rgb) e[0] = e[1] = e[2] = 0x5A;
  Init_Palette_2(&p);
  // Seven ramps of 36 shades match the blocks Put_Pixel addresses. A shade is Round(step * 1.8) *
  // 4, so step 1 gives 2 * 4 = 8 and step 35 gives 63 * 4 = 252.
  const struct {
    int entry, r, g, b;
  } cases[] = {{0, 0, 0, 0},      {1, 0, 0, 8},       {2, 0, 0, 16},     {35, 0, 0, 252},
               {36, 0, 0, 0},     {71, 0, 252, 0},    {107, 0, 252, 252}, {143, 252, 0, 0},
               {179, 252, 0, 252}, {215, 252, 252, 0}, {251, 252, 252, 252},
               {3, 0, 0, 20},     // Round(5.4) = 5
               {252, 0x5A, 0x5A, 0x5A}, {255, 0x5A, 0x5A, 0x5A}};
  for (const auto &c : cases) {
    EXPECT_EQ(p.rgb[c.entry][0], c.r) << c.entry;
    EXPECT_EQ(p.rgb[c.entry][1], c.g) << c.entry;
    EXPECT_EQ(p.rgb[c.entry][2], c.b) << c.entry;
  }
}

TEST_F(Graf, SetAndCyclePalette) {
  Set_Graphics_Mode(320, 200);
  RGBPalette p;
  // Each channel follows a different rule, so swapped channels or shifted entries change the
  // values read back.
  for (int i = 0; i < 256; ++i) {
    p.rgb[i][0] = static_cast<std::uint8_t>(i);
    p.rgb[i][1] = static_cast<std::uint8_t>(255 - i);
    p.rgb[i][2] = static_cast<std::uint8_t>(i ^ 0x81);
  }
  Set_Palette(&p);
  std::uint8_t rgb[3];
  vyn_GfxGetRgbPalette(200, rgb);
  EXPECT_EQ(rgb[0], 200);
  EXPECT_EQ(rgb[1], 55);
  EXPECT_EQ(rgb[2], 200 ^ 0x81);
  // Entries move down one place and the old entry 0 goes to 255; the table and the screen's
  // palette must both change.
  Cycle_Palette(&p);
  EXPECT_EQ(p.rgb[0][0], 1);
  EXPECT_EQ(p.rgb[254][0], 255);
  EXPECT_EQ(p.rgb[255][0], 0);
  EXPECT_EQ(p.rgb[255][1], 255);
  vyn_GfxGetRgbPalette(255, rgb);
  EXPECT_EQ(rgb[0], 0);
  vyn_GfxGetRgbPalette(0, rgb);
  EXPECT_EQ(rgb[0], 1);
}

TEST_F(Graf, CircleIsSymmetricAndStretched) {
  Set_Graphics_Mode(640, 480);
  Circle(320, 240, 50, 12);
  // Nothing is plotted for the column X = r (its height is 0); the first rows
  // come from X = 49: (1.2 * 49, 0..9) truncated and, transposed, (1.2 * 0..9, 49).
  EXPECT_EQ(At(320, 240 + 49), 12);
  EXPECT_EQ(At(320, 240 - 49), 12);
  EXPECT_EQ(At(320, 240 + 50), 0);
  // 1.2 * 49 = 58.8, truncated to 58.
  EXPECT_EQ(At(320 + 58, 240), 12);
  EXPECT_EQ(At(320 - 58, 240), 12);
  EXPECT_EQ(At(320 + 58, 240 + 9), 12);
  EXPECT_EQ(At(320 + 10, 240 + 49), 12);  // dY = 120 * 9 / 100
  EXPECT_EQ(At(320, 240), 0);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if (At(x, y) == 12) {
        // Mirroring about 320,240 maps x to 640 - x and y to 480 - y. Column 0 would map outside
        // the row, but this circle stays well clear of it.
        ASSERT_EQ(At(640 - x, y), 12) << x << "," << y;
        ASSERT_EQ(At(x, 480 - y), 12) << x << "," << y;
      }
  // Radii whose squares overflow 16 bits draw something defined and finish.
  Circle(320, 240, 200, 13);
  Circle(-32768, 32767, 1000, 15);
  Circle(320, 240, -20, 16);
  EXPECT_EQ(Count(16), 0);
}

// Keys come from the headless script: a zero byte is skipped, so an extended
// key gives its scan code with both bytes consumed; plain keys their code.
TEST(GrafKeys, WaitForKey) {
  vyn_HeadlessReset("up key 0 char a ext 59 esc", "");
  Set_Graphics_Mode(320, 200);
  EXPECT_EQ(Wait_For_Key(), 72);
  EXPECT_EQ(Wait_For_Key(), 'a');  // the lone 0 byte before it is skipped
  EXPECT_EQ(Wait_For_Key(), 59);
  EXPECT_EQ(Wait_For_Key(), 27);
  EXPECT_EQ(Wait_For_Key(), 27);  // a used-up script reads as Escape
  vyn_HeadlessReset("", "");
}

TEST(GrafDeathTest, ScreenThatCannotOpenEnds) {
  // The script must be in place before the death test starts its child, which meets the failed
  // opening.
  vyn_HeadlessReset("fail-open", "");
  EXPECT_EXIT(Set_Graphics_Mode(640, 480), ::testing::ExitedWithCode(1), "");
  vyn_HeadlessReset("", "");
}
