// Inside the platform layer: the state the core keeps (screen, palette, key
// buffer, mouse) and the few hooks each backend provides.  Not for programs.
#ifndef VYN_PLAT_INTERNAL_H
#define VYN_PLAT_INTERNAL_H

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace vynplat {

/// Mouse driver state, positions in driver units.
struct Mouse {
  int x = 0, y = 0;              ///< position
  int buttons = 0;               ///< bit 0 left, bit 1 right
  int counter = -1;              ///< show/hide counter; the cursor shows at 0
  int xmin = 0, xmax = 639;      ///< horizontal range
  int ymin = 0, ymax = 199;      ///< vertical range
  int hotx = 0, hoty = 0;        ///< hot spot of the shape, in pixels
  std::uint16_t mask[32] = {};   ///< 16 screen-mask words, 16 cursor-mask words
};

/// Everything the core keeps between calls.
struct State {
  bool open = false;
  int width = 0, height = 0;           ///< screen size while open
  int mode = -1;                       ///< mode number while open
  std::vector<std::uint8_t> screen;    ///< width * height palette indices
  std::uint8_t palette[768] = {};      ///< raw bytes as set
  int scale = 8;                       ///< 8 or 6 (display scale)
  int colour = 255;
  int write_mode = 0;
  int fill_pattern = 1, fill_colour = 255;
  int result = 0;                      ///< last open result
  std::deque<std::uint8_t> keys;       ///< key bytes waiting
  Mouse mouse;
  unsigned tone = 0;                   ///< speaker tone, 0 silent
  bool changed = false;                ///< screen, palette or cursor changed since the backend
                                       ///< last showed them (the backend clears it)
};

State &S();

/// Units per screen pixel horizontally for the open mode (2 in the 320-wide mode).
int MouseXUnits();

/// Puts the pointer at screen pixel px, py (clamped to the ranges), as a
/// person moving the mouse would.
void MouseToPixel(int px, int py);

/// Default state of the mouse driver for the open screen (function 0).
void MouseReset();

/// Appends key bytes to the buffer.
void PushKey(std::uint8_t byte);
void PushExtended(std::uint8_t scan);

/// What a person sees: width * height * 3 bytes RGB, the palette applied at the
/// display scale and the cursor drawn over it when shown.  Empty when closed.
void Compose(std::vector<std::uint8_t> *rgb);

// --- Text-mode console (vyn_console.cpp) -----------------------------------

/// Reads key bytes from standard input into the buffer.  block: wait for at
/// least one byte.  A terminal is read in raw mode and its escape sequences
/// become extended keys; otherwise bytes are taken as they come.  End of input
/// (or a read error) pushes Escape.  Returns true when bytes were pushed.
bool ConsoleRead(bool block);

/// Translates the bytes a terminal sends for one key into key bytes; returns
/// the number of input bytes used (0: incomplete, more needed).  A lone
/// Escape is only known once more input or a pause has come: at_end says the
/// input has paused.
std::size_t TerminalKey(const std::uint8_t *in, std::size_t n, bool at_end,
                        std::vector<std::uint8_t> *out);

// --- Backend hooks (one backend file defines them) ---------------------------

/// Which input call is being made.
enum class Poll { KeyTest, Direct, MouseRead, Delay };

/// Opens the backend's view of a width x height screen; 0 or a VYN_GFX_ERR_ code.
int BackendOpen(int width, int height);
/// Drops the view (after the core took its leave); the screen is still in State.
void BackendClose();
/// Called at the top of every non-blocking input call; may push keys or move the mouse.
void BackendPoll(Poll kind);
/// Blocks until S().keys is not empty (pushing Escape rather than hang).
void BackendWaitKey();
void BackendDelay(unsigned ms);
void BackendSound(unsigned hz);
/// Called now and then by drawing calls, so a long drawing can be shown as it goes.
void BackendDrew();
/// The program moved the cursor (function 4) or changed its shape or visibility.
void BackendCursorChanged();
/// Called at the start of vyn_GfxClose while the screen is still open.
void BackendBeforeClose();

}  // namespace vynplat

#endif
