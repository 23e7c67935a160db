// BENDGRID's mouse module on the headless driver: halved and doubled
// horizontal units, the button flags' tracking rule, and the routines the
// program does not call (cursor shape, ranges).
#include <gtest/gtest.h>

#include <cstdint>

#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_maus.h"
#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace {

class Maus : public ::testing::Test {
 protected:
  void SetUp() override { Open(""); }
  void TearDown() override { vyn_HeadlessReset("", ""); }
  static void Open(const std::string &script) {
    vyn_HeadlessReset(script, "");
    Set_Graphics_Mode(320, 200);
  }
  // Driver position through function 3, in driver units.
  static void Raw(int *x, int *y) {
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    set_mouse(&ax, &bx, &cx, &dx);
    *x = cx;
    *y = dx;
  }
  struct Flags {
    std::int16_t lp = 0, lf = 1, rp = 0, rf = 1;
  };
  static std::int16_t Poll(Flags *f, std::int16_t *x = nullptr, std::int16_t *y = nullptr) {
    std::int16_t ax, bx, cx, dx;
    get_mouse(&ax, &bx, &cx, &dx, &f->lp, &f->lf, &f->rp, &f->rf);
    if (x != nullptr) *x = cx;
    if (y != nullptr) *y = dx;
    return bx;
  }
};

}  // namespace

TEST_F(Maus, HorizontalUnitsAreHalvedAndDoubled) {
  const struct {
    int driver_x, screen_x;
  } cases[] = {{639, 319}, {1, 0}, {2, 1}, {0, 0}, {401, 200}};
  for (const auto &c : cases) {
    std::int16_t ax = 4, bx = 0, cx = static_cast<std::int16_t>(c.driver_x), dx = 77;
    set_mouse(&ax, &bx, &cx, &dx);
    Flags f;
    std::int16_t x = -1, y = -1;
    Poll(&f, &x, &y);
    EXPECT_EQ(x, c.screen_x) << c.driver_x;
    EXPECT_EQ(y, 77);
  }
  position_mouse_cursor(319, 199);
  int x = 0, y = 0;
  Raw(&x, &y);
  EXPECT_EQ(x, 638);
  EXPECT_EQ(y, 199);
}

TEST_F(Maus, InitResetsTheDriverAndTheFlags) {
  position_mouse_cursor(10, 10);
  Flags f{5, 0, 5, 0};
  init_mouse(&f.lp, &f.lf, &f.rp, &f.rf);
  EXPECT_EQ((std::vector<int>{f.lp, f.lf, f.rp, f.rf}), (std::vector<int>{0, 1, 0, 1}));
  int x = 0, y = 0;
  Raw(&x, &y);
  EXPECT_EQ(x, 320);  // the driver's reset puts the pointer at the centre
  EXPECT_EQ(y, 100);
}

// The pair of each button follows its state at every poll; a press and a
// release between two polls (here, during two key tests) leave no trace.
TEST_F(Maus, FlagsFollowTheButtonsAtEachPoll) {
  Open(
      "press left; press right; wait 1; release right; release left; press right; release right; "
      "wait 1");
  Flags f;
  Poll(&f);  // takes "press left"
  EXPECT_EQ((std::vector<int>{f.lp, f.lf, f.rp, f.rf}), (std::vector<int>{1, 0, 0, 1}));
  Poll(&f);  // "press right": both held
  EXPECT_EQ((std::vector<int>{f.lp, f.lf, f.rp, f.rf}), (std::vector<int>{1, 0, 1, 0}));
  Poll(&f);  // "wait 1"
  Poll(&f);  // "release right"
  EXPECT_EQ((std::vector<int>{f.lp, f.lf, f.rp, f.rf}), (std::vector<int>{1, 0, 0, 1}));
  Poll(&f);  // "release left"
  EXPECT_EQ((std::vector<int>{f.lp, f.lf, f.rp, f.rf}), (std::vector<int>{0, 1, 0, 1}));
  vyn_KeyHit();  // "press right"
  vyn_KeyHit();  // "release right"
  EXPECT_EQ(Poll(&f), 0);
  EXPECT_EQ((std::vector<int>{f.lp, f.lf, f.rp, f.rf}), (std::vector<int>{0, 1, 0, 1}));
}

// A pair seen up is only ever set: with the button up neither flag is written.
TEST_F(Maus, APairThatWasUpIsNotClearedByAnUpButton) {
  Flags f{7, 1, 9, 2};
  Poll(&f);
  EXPECT_EQ((std::vector<int>{f.lp, f.lf, f.rp, f.rf}), (std::vector<int>{7, 1, 9, 2}));
  Flags held{7, 0, 9, 0};
  Poll(&held);
  EXPECT_EQ((std::vector<int>{held.lp, held.lf, held.rp, held.rf}), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(Maus, CursorVisibilityShapeAndRanges) {
  vynplat::Mouse &m = vynplat::S().mouse;
  std::int16_t lp, lf, rp, rf;
  init_mouse(&lp, &lf, &rp, &rf);
  EXPECT_EQ(m.counter, -1);
  show_mouse_cursor();
  EXPECT_EQ(m.counter, 0);
  hide_mouse_cursor();
  EXPECT_EQ(m.counter, -1);

  std::uint16_t block[32];
  for (int i = 0; i < 32; ++i) block[i] = static_cast<std::uint16_t>(0x1111 * (i % 16));
  set_cursor_image_and_mask(3, 5, block);
  EXPECT_EQ(m.hotx, 3);
  EXPECT_EQ(m.hoty, 5);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(m.mask[i], block[i]);

  set_mouse_range(100, 200, 20, 40);  // driver units, as given
  position_mouse_cursor(300, 199);
  int x = 0, y = 0;
  Raw(&x, &y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 40);
}
