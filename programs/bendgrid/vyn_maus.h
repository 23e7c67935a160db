// VYN_MAUS: BENDGRID's thin layer over the mouse driver.
//
// The driver is called with a function number in ax and its arguments and
// results in bx, cx and dx (platform/vyn_platform.h).  On the 320-pixel-wide
// screen the driver counts two horizontal units per pixel, so every x this
// module reads is halved (arithmetic shift) and every x it sets is doubled;
// y passes unchanged.  set_mouse_range alone takes driver units as they are.
//
// Button state is four flags kept by the caller: while a button is held its
// pair (pressed, free) reads (1, 0), while it is up (0, 1).  get_mouse follows
// the buttons' state at each poll; presses and releases between two polls
// leave no trace.
#ifndef VYN_MAUS_H
#define VYN_MAUS_H

#include <cstdint>

/// One driver call: loads the four registers from the arguments, calls the
/// driver and stores the registers back.  block is the mask block of
/// function 9 (its ES:DX address), null for every other function.
void set_mouse(std::int16_t *ax, std::int16_t *bx, std::int16_t *cx, std::int16_t *dx,
               const std::uint16_t *block = nullptr);

/// Function 0, reset (its status is not examined); the flags become 0, 1, 0, 1.
void init_mouse(std::int16_t *left_pressed, std::int16_t *left_free, std::int16_t *right_pressed,
                std::int16_t *right_free);

/// Function 1: show the cursor.
void show_mouse_cursor();

/// Function 2: hide the cursor.
void hide_mouse_cursor();

/// Function 3: bx the buttons (bit 0 left, bit 1 right), cx the screen x
/// (driver x >> 1), dx the y; the flags follow the buttons.
void get_mouse(std::int16_t *ax, std::int16_t *bx, std::int16_t *cx, std::int16_t *dx,
               std::int16_t *left_pressed, std::int16_t *left_free, std::int16_t *right_pressed,
               std::int16_t *right_free);

/// Function 4: moves the cursor to screen x, y (driver x = 2 x).
void position_mouse_cursor(std::int16_t x, std::int16_t y);

/// Function 9: the graphics cursor's hot spot and its block of 16 screen-mask
/// words followed by 16 cursor-mask words.
void set_cursor_image_and_mask(std::int16_t hot_x, std::int16_t hot_y, const std::uint16_t *mask);

/// Functions 7 and 8: horizontal range xmin..xmax and vertical range
/// ymin..ymax, in driver units.
void set_mouse_range(std::int16_t xmin, std::int16_t xmax, std::int16_t ymin, std::int16_t ymax);

#endif
