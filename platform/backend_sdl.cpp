// The window backend: the screen is shown in an SDL window, scaled by the
// largest whole factor that fits the desktop.  The window is redrawn when
// the screen, the palette or the cursor changed, or the window was exposed,
// at most about 60 times a second: at input and delay calls and now and then
// while a long drawing runs.  A program waiting for a key with nothing new to
// show sleeps in the event wait.  Closing the window or Ctrl-C (in the
// window or on the terminal) delivers Escape, and from then on every key read
// gives Escape, so a program ends on its normal path; a second Ctrl-C on the
// terminal ends it at once.  Key reads in text mode go to the terminal.
// SDL's own complaints while it looks for a display or a sound card are kept
// off the program's standard error.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace {

constexpr Uint32 kFrameMs = 16;
constexpr int kPollWaitMs = 10;  // longest sleep of an empty key poll or a key wait

// The clock of delays and tone changes, in nanoseconds.
long long Nanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Runs fn with standard error sent to /dev/null: the display and sound
// libraries print their complaints there while they look for a display or a
// sound card, which is no concern of the program's user.
template <class Fn>
auto Quietly(Fn fn) {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  struct Restore {
    int saved;
    ~Restore() {
      std::fflush(stderr);
      if (saved >= 0) {
        dup2(saved, STDERR_FILENO);
        close(saved);
      }
    }
  } restore{saved};
  return fn();
}

struct Window {
  SDL_Window *window = nullptr;
  SDL_Renderer *renderer = nullptr;
  SDL_Texture *texture = nullptr;
  int width = 0, height = 0, scale = 1;
  Uint32 last_present = 0;
  bool presented = false;
  int seen_x = -1, seen_y = -1;    ///< last pointer position taken from the window
  std::vector<std::uint8_t> rgb;   ///< composed frame
  struct sigaction old_int;
  bool handler = false;
};

Window g_win;
bool g_quit = false;  // window closed or interrupted: every key read from now on is Escape
volatile std::sig_atomic_t g_interrupts = 0;

void OnInterrupt(int) {
  if (g_interrupts > 0) {  // asked twice: end now
    std::signal(SIGINT, SIG_DFL);
    std::raise(SIGINT);
    return;
  }
  g_interrupts = 1;
}

// --- Speaker: a quiet square wave while a tone is on -------------------------
// Each change is queued with its time on the delay clock and rendered at its
// sample by the sound callback (vynplat::ToneTrack), so a 2 ms click sounds
// for 2 ms whatever the size of the sound buffer.

SDL_AudioDeviceID g_audio = 0;
bool g_audio_tried = false;
vynplat::ToneTrack g_track;  // under the sound device's lock once it runs

void AudioFill(void *, Uint8 *stream, int len) {
  g_track.Render(Nanos(), reinterpret_cast<std::int16_t *>(stream), len / 2);
}

void AudioOpen() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 512;
  want.callback = AudioFill;
  g_audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_audio == 0) return;
  g_track.Start(have.freq, have.samples);
  SDL_PauseAudioDevice(g_audio, 0);
}

// Opens the sound output.  A machine without a sound card is normal: the
// tone is then simply not heard.
void AudioStart() {
  if (g_audio_tried) return;
  g_audio_tried = true;
  Quietly([] { AudioOpen(); });
}

// --- Keys ---------------------------------------------------------------------

// Key bytes of a key that sends no text: special keys, and Ctrl with a letter.
void KeyDown(const SDL_Keysym &k) {
  const bool ctrl = (k.mod & KMOD_CTRL) != 0;
  auto ext = [](int scan) { vynplat::PushExtended(static_cast<std::uint8_t>(scan)); };
  switch (k.sym) {
    case SDLK_ESCAPE: vynplat::PushKey(27); return;
    case SDLK_RETURN: case SDLK_KP_ENTER: vynplat::PushKey(13); return;
    case SDLK_BACKSPACE: vynplat::PushKey(8); return;
    case SDLK_TAB: vynplat::PushKey(9); return;
    case SDLK_UP: ext(VYN_SCAN_UP); return;
    case SDLK_DOWN: ext(VYN_SCAN_DOWN); return;
    case SDLK_LEFT: ext(VYN_SCAN_LEFT); return;
    case SDLK_RIGHT: ext(VYN_SCAN_RIGHT); return;
    case SDLK_HOME: ext(VYN_SCAN_HOME); return;
    case SDLK_END: ext(VYN_SCAN_END); return;
    case SDLK_PAGEUP: ext(VYN_SCAN_PGUP); return;
    case SDLK_PAGEDOWN: ext(VYN_SCAN_PGDN); return;
    case SDLK_INSERT: ext(VYN_SCAN_INSERT); return;
    case SDLK_DELETE: ext(VYN_SCAN_DELETE); return;
    case SDLK_F11: ext(VYN_SCAN_F11); return;
    case SDLK_F12: ext(VYN_SCAN_F12); return;
    default: break;
  }
  // With Num Lock off the keypad is the arrow and editing keys; with it on
  // its digits come as text.
  if ((k.mod & KMOD_NUM) == 0) {
    switch (k.sym) {
      case SDLK_KP_8: ext(VYN_SCAN_UP); return;
      case SDLK_KP_2: ext(VYN_SCAN_DOWN); return;
      case SDLK_KP_4: ext(VYN_SCAN_LEFT); return;
      case SDLK_KP_6: ext(VYN_SCAN_RIGHT); return;
      case SDLK_KP_7: ext(VYN_SCAN_HOME); return;
      case SDLK_KP_1: ext(VYN_SCAN_END); return;
      case SDLK_KP_9: ext(VYN_SCAN_PGUP); return;
      case SDLK_KP_3: ext(VYN_SCAN_PGDN); return;
      case SDLK_KP_0: ext(VYN_SCAN_INSERT); return;
      case SDLK_KP_PERIOD: ext(VYN_SCAN_DELETE); return;
      default: break;
    }
  }
  if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) {
    ext(VYN_SCAN_F1 + static_cast<int>(k.sym - SDLK_F1));
    return;
  }
  if (ctrl && k.sym >= SDLK_a && k.sym <= SDLK_z) {
    if (k.sym == SDLK_c) {  // Ctrl-C ends like Escape
      vynplat::PushKey(27);
      g_quit = true;
      return;
    }
    vynplat::PushKey(static_cast<std::uint8_t>(k.sym - SDLK_a + 1));
  }
}

// Text typed: ASCII bytes as they are, other characters up to U+00FF as one byte.
void Text(const char *utf8) {
  const unsigned char *p = reinterpret_cast<const unsigned char *>(utf8);
  while (*p != 0) {
    if (*p < 0x80) {
      vynplat::PushKey(*p++);
    } else if ((*p & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      const unsigned cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      if (cp <= 0xFF) vynplat::PushKey(static_cast<std::uint8_t>(cp));
      p += 2;
    } else {
      ++p;
      while ((*p & 0xC0) == 0x80) ++p;
    }
  }
}

// --- Showing the screen -------------------------------------------------------

// Shows the screen when there is something new to show (a change, or a
// window that was exposed); at once, or not before a frame has passed since
// the last time.
void Present(bool at_once) {
  Window &w = g_win;
  vynplat::State &s = vynplat::S();
  if (w.window == nullptr || !s.open) return;
  if (w.presented && !s.changed) return;
  const Uint32 now = SDL_GetTicks();
  if (!at_once && w.presented && now - w.last_present < kFrameMs) return;
  s.changed = false;
  vynplat::Compose(&w.rgb);
  SDL_UpdateTexture(w.texture, nullptr, w.rgb.data(), w.width * 3);
  SDL_RenderClear(w.renderer);
  SDL_RenderCopy(w.renderer, w.texture, nullptr, nullptr);
  SDL_RenderPresent(w.renderer);
  w.last_present = SDL_GetTicks();
  w.presented = true;
}

void Quit() {
  Window &w = g_win;
  if (!g_quit) vynplat::PushKey(27);
  g_quit = true;
  if (w.window != nullptr) SDL_HideWindow(w.window);
}

void Pointer(int wx, int wy) {
  Window &w = g_win;
  vynplat::Mouse &m = vynplat::S().mouse;
  const int units = vynplat::MouseXUnits();
  const long long ux = static_cast<long long>(wx) * units / w.scale;
  const long long uy = wy / w.scale;
  const int x = static_cast<int>(std::clamp<long long>(ux, m.xmin, m.xmax));
  const int y = static_cast<int>(std::clamp<long long>(uy, m.ymin, m.ymax));
  if (m.counter >= 0 && (x != m.x || y != m.y)) vynplat::S().changed = true;  // the cursor moves
  m.x = x;
  m.y = y;
  w.seen_x = m.x;
  w.seen_y = m.y;
}

// Takes every waiting window event.
void Pump() {
  Window &w = g_win;
  if (w.window == nullptr) return;
  if (g_interrupts > 0 && !g_quit) Quit();
  SDL_Event e;
  vynplat::Mouse &m = vynplat::S().mouse;
  while (SDL_PollEvent(&e) != 0) {
    switch (e.type) {
      case SDL_QUIT: Quit(); break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) Quit();
        else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) w.presented = false;
        break;
      case SDL_KEYDOWN: if (!g_quit) KeyDown(e.key.keysym); break;
      case SDL_TEXTINPUT:
        if (!g_quit && (SDL_GetModState() & KMOD_CTRL) == 0) Text(e.text.text);
        break;
      case SDL_MOUSEMOTION: Pointer(e.motion.x, e.motion.y); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2 : 0;
        if (e.type == SDL_MOUSEBUTTONDOWN) m.buttons |= bit;
        else m.buttons &= ~bit;
        Pointer(e.button.x, e.button.y);
        break;
      }
      default: break;
    }
  }
  if (g_quit && vynplat::S().keys.empty()) vynplat::PushKey(27);
}

void SleepNs(long long ns) {
  if (ns <= 0) return;
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(ns / 1000000000LL);
  ts.tv_nsec = static_cast<long>(ns % 1000000000LL);
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// Opens the window, its renderer and the screen's texture; 0 or a VYN_GFX_ERR_ code.
int OpenWindow(int width, int height) {
  Window &w = g_win;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // whole pixels, no blur
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return VYN_GFX_ERR_NO_DISPLAY;
  // Without a display SDL falls back to drivers that show nothing; a window
  // nobody can see would wait for a key for ever.  They count as no display
  // unless the user asked for one by name.
  const char *driver = SDL_GetCurrentVideoDriver();
  const char *asked = std::getenv("SDL_VIDEODRIVER");
  if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      (asked == nullptr || std::strcmp(asked, driver) != 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return VYN_GFX_ERR_NO_DISPLAY;
  }
  SDL_Rect usable{0, 0, width, height};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) {
    SDL_DisplayMode dm;
    if (SDL_GetDesktopDisplayMode(0, &dm) == 0) {
      usable.w = dm.w;
      usable.h = dm.h;
    }
  }
  w.scale = std::max(1, std::min(usable.w / width, usable.h / height));
  const char *title = program_invocation_short_name;
  w.window = SDL_CreateWindow(title != nullptr ? title : "vyn", SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, width * w.scale, height * w.scale, 0);
  if (w.window != nullptr) {
    w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_ACCELERATED);
    if (w.renderer == nullptr) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (w.renderer != nullptr)
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
  if (w.texture == nullptr) {
    if (w.renderer != nullptr) SDL_DestroyRenderer(w.renderer);
    if (w.window != nullptr) SDL_DestroyWindow(w.window);
    w = Window();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return VYN_GFX_ERR_NO_DISPLAY;
  }
  w.width = width;
  w.height = height;
  w.presented = false;
  return VYN_GFX_OK;
}

}  // namespace

namespace vynplat {

int BackendOpen(int width, int height) {
  const int rc = Quietly([&] { return OpenWindow(width, height); });
  if (rc != VYN_GFX_OK) return rc;
  Window &w = g_win;
  g_interrupts = 0;
  struct sigaction sa{};
  sa.sa_handler = OnInterrupt;
  sigemptyset(&sa.sa_mask);
  w.handler = sigaction(SIGINT, &sa, &w.old_int) == 0;
  SDL_StartTextInput();
  SDL_RaiseWindow(w.window);
  return VYN_GFX_OK;
}

void BackendBeforeClose() { Present(true); }

void BackendClose() {
  Window &w = g_win;
  if (w.window == nullptr) return;
  if (w.handler) sigaction(SIGINT, &w.old_int, nullptr);
  SDL_StopTextInput();
  SDL_DestroyTexture(w.texture);
  SDL_DestroyRenderer(w.renderer);
  SDL_DestroyWindow(w.window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (g_audio == 0) SDL_Quit();  // let SDL free what it set up (its bus connection)
  w = Window();
}

void BackendPoll(Poll kind) {
  if (!S().open || g_win.window == nullptr) {
    if (kind == Poll::KeyTest || kind == Poll::Direct) {
      if (g_quit) PushKey(27);
      else ConsoleRead(false);
    }
    return;
  }
  if (kind == Poll::Delay) return;  // the delay itself keeps the window live
  Pump();
  Present(false);
  // A program that polls in a loop sleeps between empty polls until the next
  // window event (a key, the pointer), or a while.
  if ((kind == Poll::KeyTest || kind == Poll::Direct) && S().keys.empty())
    SDL_WaitEventTimeout(nullptr, kPollWaitMs);
}

void BackendWaitKey() {
  if (!S().open || g_win.window == nullptr) {
    if (g_quit) PushKey(27);
    else ConsoleRead(true);
    return;
  }
  Present(true);
  while (S().keys.empty()) {
    SDL_WaitEventTimeout(nullptr, kPollWaitMs);
    Pump();
    Present(false);
  }
}

void BackendDelay(unsigned ms) {
  const long long end = Nanos() + static_cast<long long>(ms) * 1000000LL;
  if (!S().open || g_win.window == nullptr) {
    SleepNs(end - Nanos());
    return;
  }
  for (;;) {
    Pump();
    // A redraw within a short pause would lengthen it (and a tone it times).
    if (end - Nanos() >= static_cast<long long>(kFrameMs) * 1000000LL) Present(false);
    const long long left = end - Nanos();
    if (left <= 0) break;
    SleepNs(std::min(left, 5000000LL));
  }
}

void BackendSound(unsigned hz) {
  if (hz != 0) AudioStart();
  if (g_audio == 0) return;
  const long long now = Nanos();
  SDL_LockAudioDevice(g_audio);
  g_track.Change(now, hz);
  SDL_UnlockAudioDevice(g_audio);
}

void BackendDrew() {
  if (!S().open || g_win.window == nullptr) return;
  const Uint32 now = SDL_GetTicks();
  if (g_win.presented && (!S().changed || now - g_win.last_present < kFrameMs)) return;
  Pump();
  Present(false);
}

void BackendCursorChanged() {
  Window &w = g_win;
  if (w.window == nullptr) return;
  const Mouse &m = S().mouse;
  SDL_ShowCursor(m.counter >= 0 ? SDL_DISABLE : SDL_ENABLE);
  if ((m.x != w.seen_x || m.y != w.seen_y) && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_INPUT_FOCUS)) {
    SDL_WarpMouseInWindow(w.window, m.x / MouseXUnits() * w.scale, m.y * w.scale);
    w.seen_x = m.x;
    w.seen_y = m.y;
  }
}

}  // namespace vynplat
