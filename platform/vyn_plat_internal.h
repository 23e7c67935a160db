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

// --- Speaker sound (vyn_tone.cpp) --------------------------------------------

/// The speaker as a stream of samples: the program's tone changes, stamped
/// with its clock (nanoseconds, any fixed origin), are queued, and a sound
/// callback renders them a buffer at a time, each change at the sample where
/// it falls, a fixed latency (two buffers) behind the clock.  A change older
/// than the buffer being filled is played from its start with the changes
/// after it at their distances, so no tone is lost and each keeps its length.
/// Not locked: the caller keeps Change and Render apart (the sound device's
/// lock).  No allocation.
class ToneTrack {
 public:
  /// Starts silent for rate samples a second, buffer samples per callback.
  void Start(int rate, int buffer);
  /// Queues the change to hz (0: silence) at time at; times never go back.
  /// When the queue is full (a stream that stopped) the oldest change goes.
  void Change(long long at, unsigned hz);
  /// Fills out[0..n) with the next samples of the stream, now being the
  /// callback's time on the same clock.
  void Render(long long now, std::int16_t *out, int n);

 private:
  static constexpr int kQueue = 256;
  struct Timed {
    long long at;
    unsigned hz;
  };
  long long TimeOf(long long sample) const;  ///< clock time of a stream sample
  long long SampleOf(long long at) const;    ///< stream sample of a clock time, rounded

  int rate_ = 44100;
  long long latency_ = 0, drift_ = 0;  ///< clock units
  Timed queue_[kQueue] = {};
  int head_ = 0, count_ = 0;
  bool started_ = false;
  long long anchor_ = 0;  ///< clock time of stream sample 0
  long long pos_ = 0;     ///< next stream sample to fill
  unsigned hz_ = 0;       ///< tone at pos_
  double phase_ = 0;      ///< of the square wave, 0..1
};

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
