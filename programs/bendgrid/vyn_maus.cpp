// VYN_MAUS: mouse driver calls with BENDGRID's halved horizontal units.
#include "vyn_maus.h"

#include "vyn_platform.h"

namespace {

// Driver function numbers.
constexpr std::int16_t kReset = 0, kShow = 1, kHide = 2, kState = 3, kMove = 4;
constexpr std::int16_t kRangeX = 7, kRangeY = 8, kShape = 9;

// Follows one button: bit is its state at this poll.  A pair that was held
// takes the state as it is; a pair that was up is only set, never cleared.
void track(bool bit, std::int16_t *pressed, std::int16_t *free_flag) {
  if (*free_flag == 0) {
    *pressed = bit ? 1 : 0;
    *free_flag = bit ? 0 : 1;
  } else if (bit) {
    *pressed = 1;
    *free_flag = 0;
  }
}

void call(std::int16_t ax, std::int16_t bx, std::int16_t cx, std::int16_t dx) {
  set_mouse(&ax, &bx, &cx, &dx);
}

}  // namespace

void set_mouse(std::int16_t *ax, std::int16_t *bx, std::int16_t *cx, std::int16_t *dx,
               const std::uint16_t *block) {
  vyn_MouseRegs r;
  r.ax = *ax;
  r.bx = *bx;
  r.cx = *cx;
  r.dx = *dx;
  r.block = block;
  vyn_MouseCall(&r);
  *ax = r.ax;
  *bx = r.bx;
  *cx = r.cx;
  *dx = r.dx;
}

void init_mouse(std::int16_t *left_pressed, std::int16_t *left_free, std::int16_t *right_pressed,
                std::int16_t *right_free) {
  call(kReset, 0, 0, 0);
  *left_pressed = 0;
  *left_free = 1;
  *right_pressed = 0;
  *right_free = 1;
}

void show_mouse_cursor() { call(kShow, 0, 0, 0); }

void hide_mouse_cursor() { call(kHide, 0, 0, 0); }

void get_mouse(std::int16_t *ax, std::int16_t *bx, std::int16_t *cx, std::int16_t *dx,
               std::int16_t *left_pressed, std::int16_t *left_free, std::int16_t *right_pressed,
               std::int16_t *right_free) {
  *ax = kState;
  *bx = *cx = *dx = 0;
  set_mouse(ax, bx, cx, dx);
  *cx = static_cast<std::int16_t>(*cx >> 1);
  track((*bx & 1) != 0, left_pressed, left_free);
  track((*bx & 2) != 0, right_pressed, right_free);
}

void position_mouse_cursor(std::int16_t x, std::int16_t y) {
  call(kMove, 0, static_cast<std::int16_t>(2 * x), y);
}

void set_cursor_image_and_mask(std::int16_t hot_x, std::int16_t hot_y, const std::uint16_t *mask) {
  std::int16_t ax = kShape, bx = hot_x, cx = hot_y, dx = 0;
  set_mouse(&ax, &bx, &cx, &dx, mask);
}

void set_mouse_range(std::int16_t xmin, std::int16_t xmax, std::int16_t ymin, std::int16_t ymax) {
  call(kRangeX, 0, xmin, xmax);
  call(kRangeY, 0, ymin, ymax);
}
