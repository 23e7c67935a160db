// The display programs' platform layer: a 256-colour graphics screen, the
// keyboard and console services, a millisecond delay, the speaker and a mouse
// driver.  Programs and the display modules call only what is declared here;
// which backend answers is chosen at link time:
//   vyn_platform_sdl       a window on the desktop (the installed programs)
//   vyn_platform_headless  no window; input from a script, snapshots to files
//                          (the test variants, see vyn_headless.h)
//
// The screen is a buffer of 8-bit palette indices plus a raw 768-byte palette.
// The palette is applied only when the screen is shown, so changing an entry
// recolours everything already drawn in it.  Everything runs on the program's
// one thread.
//
// Coordinates are plain ints: callers may pass positions far off the screen;
// lines and polygons are cut to the screen without drawing off-screen pixels
// one by one.
#ifndef VYN_PLATFORM_H
#define VYN_PLATFORM_H

#include <cstdint>

// ---------------------------------------------------------------------------
// Graphics screen
// ---------------------------------------------------------------------------

/// Result codes of opening the screen (vyn_GfxResult).  0 is success.
enum {
  VYN_GFX_OK = 0,
  VYN_GFX_ERR_NOT_INSTALLED = -1,  ///< a drawing call while no screen is open
  VYN_GFX_ERR_NOT_DETECTED = -2,   ///< automatic detection found no driver
  VYN_GFX_ERR_NO_DISPLAY = -3,     ///< no display to open a window on
  VYN_GFX_ERR_NO_MEMORY = -5,      ///< the screen buffer cannot be allocated
  VYN_GFX_ERR_BAD_DRIVER = -6,     ///< driver number not one that was installed
  VYN_GFX_ERR_BAD_MODE = -10,      ///< mode number outside 0..4
};

/// Screen modes of the 256-colour driver.
enum {
  VYN_GFX_MODE_320x200 = 0,
  VYN_GFX_MODE_640x400 = 1,
  VYN_GFX_MODE_640x480 = 2,
  VYN_GFX_MODE_800x600 = 3,
  VYN_GFX_MODE_1024x768 = 4,
  VYN_GFX_MODE_COUNT = 5,
};

/// Driver number that asks vyn_GfxOpen to detect the hardware.
enum { VYN_GFX_DETECT = 0 };

/// Write modes for lines and polygon outlines (pixels, fills and text always copy).
enum { VYN_GFX_COPY = 0, VYN_GFX_XOR = 1 };

/// Fill patterns: VYN_GFX_EMPTY_FILL fills with colour 0; every other pattern fills solid.
enum { VYN_GFX_EMPTY_FILL = 0, VYN_GFX_SOLID_FILL = 1 };

/// How palette bytes become displayed levels (vyn_GfxSetDisplayScale).
enum {
  VYN_GFX_SCALE_8BIT = 8,  ///< bytes are levels 0..255 as they are (the default)
  VYN_GFX_SCALE_6BIT = 6,  ///< bytes are levels 0..63, stretched to 0..255; above 63 shows as 255
};

/// Detection callback: returns the mode (0..4) to open, or a negative number
/// when its hardware is absent.
using vyn_GfxDetectFn = int (*)();

/// Registers the 256-colour driver under name with its detection callback and
/// returns its driver number (always > 0).  Installing again replaces the
/// callback and returns the same number.
int vyn_GfxInstallDriver(const char *name, vyn_GfxDetectFn detect);

/// Opens the graphics screen.  With *driver == VYN_GFX_DETECT the installed
/// driver's callback picks the mode; otherwise *driver must be the number
/// vyn_GfxInstallDriver returned and *mode is used.  On success *driver and
/// *mode hold what was opened.  path (where a driver file would be loaded
/// from) is ignored.  The outcome is read with vyn_GfxResult.  After opening:
/// every index 0, palette all black, colour 255, write mode COPY, solid fill
/// in colour 255, display scale unchanged.  Opening while open closes first.
void vyn_GfxOpen(int *driver, int *mode, const char *path);

/// Result of the last vyn_GfxOpen (0 or a VYN_GFX_ERR_ code); reading it
/// resets it to 0.
int vyn_GfxResult();

/// Our own text for a result code; never null.
const char *vyn_GfxErrorText(int code);

/// Returns to text mode: the window (if any) goes away, the terminal is as it
/// was.  Harmless when nothing is open; calling it twice is harmless.
void vyn_GfxClose();

/// True while a screen is open.
bool vyn_GfxIsOpen();

/// Largest x and y of the open screen (width - 1, height - 1); -1 when closed.
int vyn_GfxMaxX();
int vyn_GfxMaxY();

/// Width and height in pixels of a mode, 0 for a bad mode.
int vyn_GfxModeWidth(int mode);
int vyn_GfxModeHeight(int mode);

/// Sets one pixel to a palette index (low 8 bits of colour); off-screen does nothing.
void vyn_GfxPutPixel(int x, int y, int colour);

/// Palette index at x, y; 0 off screen or when closed.
unsigned vyn_GfxGetPixel(int x, int y);

/// Sets palette entry index (0..255, others ignored) to the raw bytes red,
/// green, blue (low 8 bits of each, kept exactly).
void vyn_GfxSetRgbPalette(int index, int red, int green, int blue);

/// The raw bytes of a palette entry as last set (red, green, blue).
void vyn_GfxGetRgbPalette(int index, std::uint8_t rgb[3]);

/// Chooses how palette bytes are shown: VYN_GFX_SCALE_8BIT or VYN_GFX_SCALE_6BIT.
/// A layer setting that survives opening and closing; the raw bytes are not touched.
void vyn_GfxSetDisplayScale(int bits);
int vyn_GfxDisplayScale();

/// The level (0..255) a person sees for a raw palette byte under the current scale.
std::uint8_t vyn_GfxShownLevel(std::uint8_t raw);

/// Current drawing colour for lines, outlines and text (low 8 bits kept).
void vyn_GfxSetColor(int colour);
int vyn_GfxGetColor();

/// VYN_GFX_COPY or VYN_GFX_XOR; other values are ignored.
void vyn_GfxSetWriteMode(int mode);

/// Pattern and colour for vyn_GfxFillPoly.
void vyn_GfxSetFillStyle(int pattern, int colour);

/// Line from (x1, y1) to (x2, y2) in the current colour and write mode, both
/// ends included; the same pixels whichever end comes first.  Only the pixels
/// on the screen are drawn; a line whose ends coincide is one pixel.
void vyn_GfxLine(int x1, int y1, int x2, int y2);

/// Filled polygon of n points (xy holds x0, y0, x1, y1, ...): the interior
/// (pixel centres inside, even-odd rule) in the fill style, copied, then the
/// closed outline in the current colour and write mode.  n < 1 draws nothing.
void vyn_GfxFillPoly(int n, const int *xy);

/// Open polyline: lines from point 0 to 1, 1 to 2, ..., n-2 to n-1 (a closed
/// figure repeats its first point at the end).  n == 1 draws one pixel.
void vyn_GfxDrawPoly(int n, const int *xy);

/// Text in the layer's 8x8 font, top-left corner at x, y, in the current
/// colour, always copied; only set font pixels are drawn.  Characters 32..126
/// have glyphs; any other byte takes one blank 8-pixel cell.
void vyn_GfxText(int x, int y, const char *text);

/// The 8 rows of a glyph (bit 7 = leftmost pixel); all zero outside 32..126.
const std::uint8_t *vyn_GfxGlyph(unsigned char c);

/// The screen's palette indices, row-major, (MaxX+1) * (MaxY+1) bytes; null when closed.
const std::uint8_t *vyn_GfxScreen();

// ---------------------------------------------------------------------------
// Keyboard and console
// ---------------------------------------------------------------------------
// Keys arrive as bytes through one buffer shared by all three reads.  A plain
// key is its character code (Enter 13, Escape 27, Backspace 8, Tab 9, Ctrl+A..Z
// 1..26); an extended key is the byte 0 followed by its scan code (see the
// VYN_SCAN_ codes).  The keypad's keys with Num Lock off are the arrow and
// editing keys (the same two bytes), with Num Lock on its digits.  While the
// screen is open keys come from the window; in text mode from the terminal in
// raw mode, or one byte at a time when standard input is not a terminal.  End
// of input, a closed window and Ctrl-C all read as Escape, so no key wait can
// hang.  (The headless backend takes every key from its script, see
// vyn_headless.h.)

/// Scan codes that follow the 0 byte of an extended key.
enum {
  VYN_SCAN_F1 = 59, VYN_SCAN_F2, VYN_SCAN_F3, VYN_SCAN_F4, VYN_SCAN_F5,
  VYN_SCAN_F6, VYN_SCAN_F7, VYN_SCAN_F8, VYN_SCAN_F9, VYN_SCAN_F10,  // 59..68
  VYN_SCAN_HOME = 71, VYN_SCAN_UP = 72, VYN_SCAN_PGUP = 73,
  VYN_SCAN_LEFT = 75, VYN_SCAN_RIGHT = 77,
  VYN_SCAN_END = 79, VYN_SCAN_DOWN = 80, VYN_SCAN_PGDN = 81,
  VYN_SCAN_INSERT = 82, VYN_SCAN_DELETE = 83,
  VYN_SCAN_F11 = 133, VYN_SCAN_F12 = 134,
};

/// True when a key byte is waiting (a read would not block).  Never blocks.
bool vyn_KeyHit();

/// Blocking read of one key byte (0..255).
int vyn_KeyGet();

/// Direct console input: the next key byte if one is waiting, else 0.  Never
/// blocks.  An extended key gives 0, then its scan code on the next call.
int vyn_ConsoleDirectInput();

/// Text-screen colours (0..15 foreground, 0..7 background) and clearing; they
/// take effect on a terminal and do nothing when standard output is not one.
void vyn_TextColor(int colour);
void vyn_TextBackground(int colour);
void vyn_ClearScreen();

// ---------------------------------------------------------------------------
// Time and sound
// ---------------------------------------------------------------------------

/// Waits ms milliseconds (the window stays live meanwhile; headless: a virtual clock).
void vyn_Delay(unsigned ms);

/// Starts a speaker tone of hz hertz (0 stops it).
void vyn_Sound(unsigned hz);

/// Stops the speaker tone.
void vyn_NoSound();

// ---------------------------------------------------------------------------
// Mouse driver
// ---------------------------------------------------------------------------
// A driver called with a function number in ax and arguments and results in
// bx, cx, dx.  Positions are in driver units: in the 320-wide mode x runs
// 0..639 (two units per pixel), in every other mode units are pixels.  The
// cursor is drawn over the screen when shown, never into it.
//   0  reset: ax = -1 (installed), bx = 2 (buttons); cursor hidden (counter
//      -1), moved to the screen centre, ranges the whole screen, default shape
//   1  show cursor: counter + 1 (never above 0; shown at 0)
//   2  hide cursor: counter - 1
//   3  state: bx = buttons (bit 0 left, bit 1 right), cx = x, dx = y
//   4  move cursor to cx, dx (kept inside the ranges)
//   7  horizontal range cx..dx (swapped when reversed)
//   8  vertical range cx..dx (swapped when reversed)
//   9  cursor shape: hot spot bx, cx; block = 16 words screen mask then 16
//      words cursor mask (bit 15 = leftmost pixel); shown pixel = (screen AND
//      mask) XOR cursor, where the mask bits are 1 the screen shows through
// Other function numbers change nothing.

/// Registers of one driver call.
struct vyn_MouseRegs {
  std::int16_t ax = 0;  ///< function number in, result out
  std::int16_t bx = 0;
  std::int16_t cx = 0;
  std::int16_t dx = 0;
  const std::uint16_t *block = nullptr;  ///< function 9: the 32-word mask block
};

/// Calls the mouse driver.
void vyn_MouseCall(vyn_MouseRegs *regs);

#endif
