// The backend-independent part of the platform layer: the screen buffer and
// palette, the drawing primitives, the key buffer, the mouse driver and the
// text-screen attributes.  The backend (window or headless) only shows the
// screen and feeds input in.
#include "vyn_platform.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "vyn_plat_internal.h"

using vynplat::S;

namespace {

// Indexed by mode number, width first, then height. The rows must stay in the order of the
// VYN_GFX_MODE_ values, because vyn_GfxOpen and the two mode size functions index straight into
// the table after a range check.
constexpr int kModeSize[VYN_GFX_MODE_COUNT][2] = {
    {320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};

// Must differ from VYN_GFX_DETECT (0), which vyn_GfxOpen tests first.
constexpr int kDriverNumber = 1;  // our one 256-colour driver
bool g_installed = false;
// Stays null until a callback is installed; asking for detection then ends in
// VYN_GFX_ERR_NOT_DETECTED.
vyn_GfxDetectFn g_detect = nullptr;

// Drawing work since the backend last had a chance to show the screen.
int g_work = 0;
constexpr int kWorkPerRefresh = 8192;

// Every drawing and palette call comes here: the picture has changed.
void Work(int amount) {
  S().changed = true;
  g_work += amount;
  if (g_work >= kWorkPerRefresh) {
    // Cleared, not reduced by the threshold: a fill of 64 on top of 8190 triggers one call and the
    // next count starts from 0.
    g_work = 0;
    vynplat::BackendDrew();
  }
}

// Does no bounds check, so every caller has to clip x and y first. Ignores the write mode, which
// is why pixels, fills and text always copy.
inline void Set(int x, int y, std::uint8_t c) {
  vynplat::State &s = S();
  s.screen[static_cast<std::size_t>(y) * s.width + x] = c;
}

// Like Set, but honours XOR; the caller clips here too. XOR with the same colour a second time
// restores the old index.
inline void Draw(int x, int y, std::uint8_t c, bool xr) {
  vynplat::State &s = S();
  std::uint8_t &p = s.screen[static_cast<std::size_t>(y) * s.width + x];
  p = xr ? static_cast<std::uint8_t>(p ^ c) : c;
}

// floor(a / b) for b > 0.
inline __int128 FloorDiv(__int128 a, __int128 b) {
  __int128 q = a / b;
  // C++ division truncates toward zero, so a negative inexact quotient needs one step down: -7 / 2
  // gives -3 with remainder -1, and becomes -4.
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

// The pixels of the line (x1, y1)-(x2, y2) that lie on the screen, visited in
// order of the major axis.  Every pixel of the line is the one nearest the
// exact line at each step along the major axis (halves round up), computed
// in closed form, so cutting the line to the screen cannot shift any pixel
// and the same pixels come out whichever end is given first.  Only the
// visible stretch of the major axis is walked.
template <class Fn>
void LinePixels(long long x1, long long y1, long long x2, long long y2, Fn fn) {
  const vynplat::State &s = S();
  const long long w = s.width, h = s.height;
  long long dx = x2 - x1, dy = y2 - y1;
  // A single point has no major axis, and both deltas being zero would make the divisor below
  // zero.
  if (dx == 0 && dy == 0) {
    if (x1 >= 0 && x1 < w && y1 >= 0 && y1 < h) fn(static_cast<int>(x1), static_cast<int>(y1));
    return;
  }
  // Exact diagonals count as x-major, so the divisor is the larger delta and is never zero.
  const bool xmajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  if (xmajor) {
    // Always walking toward larger x makes halves round the same way for both orders of the ends,
    // and gives FloorDiv its positive divisor.
    if (dx < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      dx = -dx;
      dy = -dy;
    }
    // Only the range of x is cut; x1 and y1 stay the true start, so each y is still computed from
    // the uncut line.
    const long long from = std::max(x1, 0LL), to = std::min(x2, w - 1);
    for (long long x = from; x <= to; ++x) {
      // 128 bits are needed because coordinates may span the whole int range: t near 2^31 times dy
      // near 2^32, doubled, no longer fits in 64 bits.
      const __int128 t = x - x1;
      // Adding dx before dividing by 2 * dx adds one half, so the floor rounds to nearest. For
      // (0,0)-(4,2) at x = 1 this is (4 + 4) / 8 = 1, the exact 0.5 rounded up; for (0,0)-(4,-2)
      // it is (-4 + 4) / 8 = 0, so -0.5 also goes up.
      const long long y =
          y1 + static_cast<long long>(FloorDiv(2 * t * dy + dx, static_cast<__int128>(2) * dx));
      if (y >= 0 && y < h) fn(static_cast<int>(x), static_cast<int>(y));
    }
  } else {
    // The same steps with the axes exchanged: y runs upward and x is rounded.
    if (dy < 0) {
      std::swap(x1, x2);
      std::swap(y1, y2);
      dx = -dx;
      dy = -dy;
    }
    const long long from = std::max(y1, 0LL), to = std::min(y2, h - 1);
    for (long long y = from; y <= to; ++y) {
      const __int128 t = y - y1;
      const long long x =
          x1 + static_cast<long long>(FloorDiv(2 * t * dx + dy, static_cast<__int128>(2) * dy));
      if (x >= 0 && x < w) fn(static_cast<int>(x), static_cast<int>(y));
    }
  }
}

void DrawLine(int x1, int y1, int x2, int y2) {
  const vynplat::State &s = S();
  const std::uint8_t c = static_cast<std::uint8_t>(s.colour);
  const bool xr = s.write_mode == VYN_GFX_XOR;
  // LinePixels yields each pixel once and only on-screen ones, so Draw needs no check and an XOR
  // line drawn twice vanishes.
  LinePixels(x1, y1, x2, y2, [&](int x, int y) { Draw(x, y, c, xr); });
  // A flat cost, whatever the length and even when nothing was visible.
  Work(16);
}

// Fills the scan lines of the polygon: pixel centres inside it under the
// even-odd rule; an edge holds its upper end and not its lower one.
void FillInterior(int n, const int *xy, std::uint8_t c) {
  const vynplat::State &s = S();
  long long ymin = std::numeric_limits<long long>::max(), ymax = std::numeric_limits<long long>::min();
  for (int i = 0; i < n; ++i) {
    ymin = std::min<long long>(ymin, xy[2 * i + 1]);
    ymax = std::max<long long>(ymax, xy[2 * i + 1]);
  }
  ymin = std::max(ymin, 0LL);
  ymax = std::min<long long>(ymax, s.height - 1);
  // Being shared by all calls, it makes this function non-reentrant; it relies on the program's
  // single drawing thread.
  static std::vector<double> xs;  // kept between calls: no allocation per polygon
  for (long long y = ymin; y <= ymax; ++y) {
    xs.clear();
    for (int i = 0; i < n; ++i) {
      const int j = (i + 1) % n;
      const double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
      // A horizontal edge would divide by zero below. It can be skipped because the neighbouring
      // edges supply the crossings.
      if (yi == yj) continue;
      const double lo = std::min(yi, yj), hi = std::max(yi, yj);
      const double yd = static_cast<double>(y);
      if (yd < lo || yd >= hi) continue;
      xs.push_back(xi + (yd - yi) * (xj - xi) / (yj - yi));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
      // Rounding inward keeps only centres inside the span: crossings 2.5 and 6.0 fill x = 3..6,
      // while 2.2 and 2.8 give 3 and 2 and fill nothing. The same two lines clip to the screen, as
      // Set requires.
      const double a = std::max(std::ceil(xs[k]), 0.0);
      const double b = std::min(std::floor(xs[k + 1]), static_cast<double>(s.width - 1));
      for (long long x = static_cast<long long>(a); x <= static_cast<long long>(b) && a <= b; ++x)
        Set(static_cast<int>(x), static_cast<int>(y), c);
    }
  }
  Work(64);
}

// The default cursor: an arrow, '#' black, '.' white, ' ' screen.
const char *const kArrow[16] = {
    "#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
    "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
    "#.# #..#   ", "##  #..#   ", "#    #..#  ", "     ####  "};

void DefaultShape(vynplat::Mouse *m) {
  for (int r = 0; r < 16; ++r) {
    std::uint16_t screen = 0, cursor = 0;
    for (int c = 0; c < 16; ++c) {
      // The rows are shorter than 16 characters; the missing columns count as spaces and let the
      // screen through.
      const char ch = c < static_cast<int>(std::strlen(kArrow[r])) ? kArrow[r][c] : ' ';
      const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> c);
      // A '#' sets neither bit, which gives black, and a '.' sets only the cursor bit, which gives
      // white. The row "#.#" followed by spaces becomes screen mask 0x1FFF and cursor mask 0x4000.
      if (ch == ' ') screen |= bit;
      if (ch == '.') cursor |= bit;
    }
    m->mask[r] = screen;
    m->mask[16 + r] = cursor;
  }
  m->hotx = 0;
  m->hoty = 0;
}

// The cursor moved or changed its shape or visibility.
void CursorChanged() {
  S().changed = true;
  vynplat::BackendCursorChanged();
}

void ClampMouse(vynplat::Mouse *m) {
  // std::clamp needs min <= max; MouseReset and functions 7 and 8 keep the ranges ordered.
  m->x = std::clamp(m->x, m->xmin, m->xmax);
  m->y = std::clamp(m->y, m->ymin, m->ymax);
}

}  // namespace

namespace vynplat {

// Built on first use, with the arrow already in place before any mouse reset. The initializer must
// not call S() itself, which is why DefaultShape takes a pointer.
State &S() {
  static State state = [] {
    State s;
    DefaultShape(&s.mouse);
    return s;
  }();
  return state;
}

int MouseXUnits() {
  const State &s = S();
  // Text mode counts as a 320-wide screen, so it too has two units per pixel.
  return (s.open && s.width == 320) || !s.open ? 2 : 1;
}

void MouseToPixel(int px, int py) {
  Mouse &m = S().mouse;
  // Widened before doubling so that a far-off pixel position cannot overflow; pixel 100 in the
  // 320-wide mode becomes unit 200.
  const long long ux = static_cast<long long>(px) * MouseXUnits();
  m.x = static_cast<int>(std::clamp<long long>(ux, m.xmin, m.xmax));
  m.y = std::clamp(py, m.ymin, m.ymax);
}

void MouseReset() {
  State &s = S();
  Mouse &m = s.mouse;
  // Reads the open flag and the size, so vyn_GfxOpen must set those before it resets the mouse.
  const int w = s.open ? s.width : 320, h = s.open ? s.height : 200;
  m.counter = -1;
  m.xmin = 0;
  m.xmax = w * MouseXUnits() - 1;
  m.ymin = 0;
  m.ymax = h - 1;
  // For 320x200 the ranges are 0..639 and 0..199, which puts the cursor at (320, 100). The button
  // state is left alone.
  m.x = (m.xmax + 1) / 2;
  m.y = (m.ymax + 1) / 2;
  DefaultShape(&m);
}

void PushKey(std::uint8_t byte) { S().keys.push_back(byte); }

void PushExtended(std::uint8_t scan) {
  // The 0 must go in first: readers take one byte at a time and recognise an extended key by it.
  S().keys.push_back(0);
  S().keys.push_back(scan);
}

void Compose(std::vector<std::uint8_t> *rgb) {
  const State &s = S();
  rgb->clear();
  // A closed screen yields an empty vector, not a black picture.
  if (!s.open) return;
  rgb->resize(static_cast<std::size_t>(s.width) * s.height * 3);
  std::uint8_t shown[768];
  // The display scale is applied once per palette byte here instead of once per pixel.
  for (int i = 0; i < 768; ++i) shown[i] = vyn_GfxShownLevel(s.palette[i]);
  std::uint8_t *out = rgb->data();
  for (std::size_t i = 0; i < s.screen.size(); ++i) {
    const std::uint8_t *p = shown + 3 * s.screen[i];
    out[3 * i] = p[0];
    out[3 * i + 1] = p[1];
    out[3 * i + 2] = p[2];
  }
  const Mouse &m = s.mouse;
  // The cursor goes into the RGB copy only, so s.screen never holds it and moving it needs no
  // restoring.
  if (m.counter < 0) return;
  // Driver units go back to pixels before the hot spot is subtracted: unit 639 in the 320-wide
  // mode is pixel 319.
  const int cx = m.x / MouseXUnits() - m.hotx, cy = m.y - m.hoty;
  for (int r = 0; r < 16; ++r) {
    const int y = cy + r;
    if (y < 0 || y >= s.height) continue;
    for (int c = 0; c < 16; ++c) {
      const int x = cx + c;
      if (x < 0 || x >= s.width) continue;
      const std::uint16_t bit = static_cast<std::uint16_t>(0x8000u >> c);
      std::uint8_t *p = out + 3 * (static_cast<std::size_t>(y) * s.width + x);
      for (int k = 0; k < 3; ++k) {
        std::uint8_t v = (m.mask[r] & bit) ? p[k] : 0;
        // With both mask bits set, the screen pixel shows inverted.
        if (m.mask[16 + r] & bit) v = static_cast<std::uint8_t>(v ^ 0xFF);
        p[k] = v;
      }
    }
  }
}

}  // namespace vynplat

// ---------------------------------------------------------------------------
// Graphics
// ---------------------------------------------------------------------------

int vyn_GfxInstallDriver(const char *name, vyn_GfxDetectFn detect) {
  (void)name;  // one driver serves every name
  g_installed = true;
  g_detect = detect;
  return kDriverNumber;
}

void vyn_GfxOpen(int *driver, int *mode, const char *path) {
  (void)path;
  vynplat::State &s = S();
  // Closing comes before any argument check, so a failed call also leaves the previous screen
  // closed.
  if (s.open) vyn_GfxClose();
  int m = -1;
  if (driver == nullptr || mode == nullptr) {
    s.result = VYN_GFX_ERR_NOT_DETECTED;
    return;
  }
  if (*driver == VYN_GFX_DETECT) {
    if (g_detect == nullptr) {
      s.result = VYN_GFX_ERR_NOT_DETECTED;
      return;
    }
    m = g_detect();
    if (m < 0) {
      s.result = VYN_GFX_ERR_NOT_DETECTED;
      return;
    }
  } else if (*driver == kDriverNumber && g_installed) {
    m = *mode;
  } else {
    s.result = VYN_GFX_ERR_BAD_DRIVER;
    return;
  }
  // Also catches an out-of-range mode returned by the detection callback, before it indexes
  // kModeSize.
  if (m < 0 || m >= VYN_GFX_MODE_COUNT) {
    s.result = VYN_GFX_ERR_BAD_MODE;
    return;
  }
  const int w = kModeSize[m][0], h = kModeSize[m][1];
  // The buffer is allocated before the backend opens, so running out of memory leaves nothing to
  // undo there.
  try {
    s.screen.assign(static_cast<std::size_t>(w) * h, 0);
  } catch (const std::bad_alloc &) {
    s.result = VYN_GFX_ERR_NO_MEMORY;
    return;
  }
  const int rc = vynplat::BackendOpen(w, h);
  if (rc != VYN_GFX_OK) {
    // A backend failure releases the buffer, and driver and mode keep the caller's values.
    s.screen.clear();
    s.screen.shrink_to_fit();
    s.result = rc;
    return;
  }
  // The open flag and size must be set before MouseReset, which derives the ranges and centre from
  // them.
  s.open = true;
  s.width = w;
  s.height = h;
  s.mode = m;
  std::memset(s.palette, 0, sizeof s.palette);
  s.colour = 255;
  s.write_mode = VYN_GFX_COPY;
  s.fill_pattern = VYN_GFX_SOLID_FILL;
  s.fill_colour = 255;
  vynplat::MouseReset();
  s.changed = true;
  s.result = VYN_GFX_OK;
  *driver = kDriverNumber;
  *mode = m;
}

int vyn_GfxResult() {
  const int r = S().result;
  S().result = VYN_GFX_OK;
  return r;
}

const char *vyn_GfxErrorText(int code) {
  switch (code) {
    case VYN_GFX_OK: return "No error";
    case VYN_GFX_ERR_NOT_INSTALLED: return "graphics screen not open";
    case VYN_GFX_ERR_NOT_DETECTED: return "no graphics driver detected";
    case VYN_GFX_ERR_NO_DISPLAY: return "no display available";
    case VYN_GFX_ERR_NO_MEMORY: return "not enough memory for the screen";
    case VYN_GFX_ERR_BAD_DRIVER: return "unknown graphics driver";
    case VYN_GFX_ERR_BAD_MODE: return "invalid graphics mode";
    default: return "graphics error";
  }
}

void vyn_GfxClose() {
  vynplat::State &s = S();
  if (!s.open) return;
  // Runs while the screen is still marked open and its pixels exist, so the backend can still use
  // them.
  vynplat::BackendBeforeClose();
  s.open = false;
  vynplat::BackendClose();
  // clear alone would keep the memory; the palette is left as it is until the next open zeroes it.
  s.screen.clear();
  s.screen.shrink_to_fit();
  s.width = s.height = 0;
  s.mode = -1;
}

bool vyn_GfxIsOpen() { return S().open; }

int vyn_GfxMaxX() { return S().open ? S().width - 1 : -1; }
int vyn_GfxMaxY() { return S().open ? S().height - 1 : -1; }

int vyn_GfxModeWidth(int mode) {
  return mode >= 0 && mode < VYN_GFX_MODE_COUNT ? kModeSize[mode][0] : 0;
}
int vyn_GfxModeHeight(int mode) {
  return mode >= 0 && mode < VYN_GFX_MODE_COUNT ? kModeSize[mode][1] : 0;
}

void vyn_GfxPutPixel(int x, int y, int colour) {
  const vynplat::State &s = S();
  if (!s.open || x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  Set(x, y, static_cast<std::uint8_t>(colour));
  Work(1);
}

unsigned vyn_GfxGetPixel(int x, int y) {
  const vynplat::State &s = S();
  if (!s.open || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
  return s.screen[static_cast<std::size_t>(y) * s.width + x];
}

void vyn_GfxSetRgbPalette(int index, int red, int green, int blue) {
  if (index < 0 || index > 255) return;
  std::uint8_t *p = S().palette + 3 * index;
  p[0] = static_cast<std::uint8_t>(red);
  p[1] = static_cast<std::uint8_t>(green);
  p[2] = static_cast<std::uint8_t>(blue);
  Work(4);
}

void vyn_GfxGetRgbPalette(int index, std::uint8_t rgb[3]) {
  if (index < 0 || index > 255) {
    rgb[0] = rgb[1] = rgb[2] = 0;
    return;
  }
  std::memcpy(rgb, S().palette + 3 * index, 3);
}

void vyn_GfxSetDisplayScale(int bits) {
  if (bits == VYN_GFX_SCALE_8BIT || bits == VYN_GFX_SCALE_6BIT) {
    S().scale = bits;
    S().changed = true;
  }
}

int vyn_GfxDisplayScale() { return S().scale; }

std::uint8_t vyn_GfxShownLevel(std::uint8_t raw) {
  if (S().scale == VYN_GFX_SCALE_8BIT) return raw;
  if (raw >= 63) return 255;
  // Adding 31 rounds to the nearest level: raw 32 gives 8191 / 63 = 130, where the exact value is
  // about 129.5.
  return static_cast<std::uint8_t>((raw * 255 + 31) / 63);
}

void vyn_GfxSetColor(int colour) { S().colour = colour & 0xFF; }
int vyn_GfxGetColor() { return S().colour; }

void vyn_GfxSetWriteMode(int mode) {
  if (mode == VYN_GFX_COPY || mode == VYN_GFX_XOR) S().write_mode = mode;
}

void vyn_GfxSetFillStyle(int pattern, int colour) {
  S().fill_pattern = pattern;
  S().fill_colour = colour & 0xFF;
}

void vyn_GfxLine(int x1, int y1, int x2, int y2) {
  if (!S().open) return;
  DrawLine(x1, y1, x2, y2);
}

void vyn_GfxFillPoly(int n, const int *xy) {
  const vynplat::State &s = S();
  if (!s.open || n < 1 || xy == nullptr) return;
  const std::uint8_t fill =
      s.fill_pattern == VYN_GFX_EMPTY_FILL ? 0 : static_cast<std::uint8_t>(s.fill_colour);
  // The fill goes first so that the outline lies on top, or in XOR mode combines with the filled
  // pixels.
  FillInterior(n, xy, fill);
  // Two points make one segment, not the same one twice (which XOR would undo).
  const int edges = n == 2 ? 1 : n;
  for (int i = 0; i < edges; ++i) {
    // Wraps to point 0 to close the figure; with n == 1 it joins the point to itself and draws one
    // pixel.
    const int j = (i + 1) % n;
    DrawLine(xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]);
  }
}

void vyn_GfxDrawPoly(int n, const int *xy) {
  if (!S().open || n < 1 || xy == nullptr) return;
  // The loop below has no segment for a single point, so it is drawn as a line with equal ends.
  if (n == 1) {
    DrawLine(xy[0], xy[1], xy[0], xy[1]);
    return;
  }
  for (int i = 0; i + 1 < n; ++i) DrawLine(xy[2 * i], xy[2 * i + 1], xy[2 * i + 2], xy[2 * i + 3]);
}

void vyn_GfxText(int x, int y, const char *text) {
  const vynplat::State &s = S();
  if (!s.open || text == nullptr) return;
  const std::uint8_t c = static_cast<std::uint8_t>(s.colour);
  // 64 bits, so stepping by 8 from an x near the int limit cannot overflow.
  long long cx = x;
  for (const char *p = text; *p != '\0'; ++p, cx += 8) {
    if (cx >= s.width) break;
    // Skips, where the right-hand test stops, because later characters may still be visible: from
    // x = -20 the cells at -20 and -12 are skipped and the one at -4 shows its right four columns.
    if (cx + 8 <= 0) continue;
    // The cast keeps bytes above 127 from turning negative where char is signed.
    const std::uint8_t *g = vyn_GfxGlyph(static_cast<unsigned char>(*p));
    for (int r = 0; r < 8; ++r) {
      const long long py = static_cast<long long>(y) + r;
      if (py < 0 || py >= s.height) continue;
      for (int b = 0; b < 8; ++b) {
        const long long px = cx + b;
        if ((g[r] & (0x80 >> b)) && px >= 0 && px < s.width)
          Set(static_cast<int>(px), static_cast<int>(py), c);
      }
    }
  }
  Work(8);
}

// Points into the live buffer, so it must not be kept across vyn_GfxClose or another vyn_GfxOpen.
const std::uint8_t *vyn_GfxScreen() { return S().open ? S().screen.data() : nullptr; }

// ---------------------------------------------------------------------------
// Keyboard and console
// ---------------------------------------------------------------------------

bool vyn_KeyHit() {
  // Polls before looking, so input that the backend delivers during this call already counts.
  vynplat::BackendPoll(vynplat::Poll::KeyTest);
  return !S().keys.empty();
}

int vyn_KeyGet() {
  vynplat::State &s = S();
  // Waits only when the buffer is empty; otherwise the backend still gets its chance to show the
  // screen, even if the program keeps finding keys ready.
  if (s.keys.empty()) vynplat::BackendWaitKey();
  else vynplat::BackendDrew();
  if (s.keys.empty()) return 27;  // a backend that could not deliver: Escape
  const int k = s.keys.front();
  s.keys.pop_front();
  return k;
}

int vyn_ConsoleDirectInput() {
  vynplat::BackendPoll(vynplat::Poll::Direct);
  vynplat::State &s = S();
  if (s.keys.empty()) return 0;
  const int k = s.keys.front();
  s.keys.pop_front();
  return k;
}

namespace {

// DOS text colours 0..7 in ANSI order.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void Ansi(const char *seq) {
  // Keeps escape sequences out of redirected output.
  if (isatty(STDOUT_FILENO) == 0) return;
  std::fputs(seq, stdout);
  std::fflush(stdout);
}

}  // namespace

void vyn_TextColor(int colour) {
  char seq[16];
  const int c = colour & 15;
  // Colours 8..15 use the bright codes from 90: colour 12 gives 90 + kAnsi[4] = 91.
  std::snprintf(seq, sizeof seq, "\x1b[%dm", (c >= 8 ? 90 : 30) + kAnsi[c & 7]);
  Ansi(seq);
}

void vyn_TextBackground(int colour) {
  char seq[16];
  // Only the low three bits count, so 9 is taken as 1 and gives 44.
  std::snprintf(seq, sizeof seq, "\x1b[%dm", 40 + kAnsi[colour & 7]);
  Ansi(seq);
}

void vyn_ClearScreen() { Ansi("\x1b[2J\x1b[H"); }

// ---------------------------------------------------------------------------
// Time and sound
// ---------------------------------------------------------------------------

void vyn_Delay(unsigned ms) {
  vynplat::BackendPoll(vynplat::Poll::Delay);
  vynplat::BackendDelay(ms);
}

void vyn_Sound(unsigned hz) {
  S().tone = hz;
  vynplat::BackendSound(hz);
}

void vyn_NoSound() { vyn_Sound(0); }

// ---------------------------------------------------------------------------
// Mouse driver
// ---------------------------------------------------------------------------

void vyn_MouseCall(vyn_MouseRegs *r) {
  if (r == nullptr) return;
  vynplat::Mouse &m = S().mouse;
  switch (r->ax) {
    case 0:
      vynplat::MouseReset();
      // The result replaces the function number, so a caller reusing the struct must set ax again
      // before the next call.
      r->ax = -1;
      r->bx = 2;
      CursorChanged();
      break;
    case 1:
      // Hides nest: after two hides from the shown state it takes two shows to bring the cursor
      // back, and extra shows are not saved up.
      if (m.counter < 0) ++m.counter;
      CursorChanged();
      break;
    case 2:
      if (m.counter > -32767) --m.counter;
      CursorChanged();
      break;
    case 3:
      // Polls first so that the position and buttons are up to date when they are copied.
      vynplat::BackendPoll(vynplat::Poll::MouseRead);
      r->bx = static_cast<std::int16_t>(m.buttons & 3);
      r->cx = static_cast<std::int16_t>(m.x);
      r->dx = static_cast<std::int16_t>(m.y);
      break;
    case 4:
      m.x = r->cx;
      m.y = r->dx;
      ClampMouse(&m);
      CursorChanged();
      break;
    case 7:
      // Ordering the ends keeps ClampMouse's precondition. The range is not checked against the
      // screen.
      m.xmin = std::min(r->cx, r->dx);
      m.xmax = std::max(r->cx, r->dx);
      ClampMouse(&m);
      break;
    case 8:
      m.ymin = std::min(r->cx, r->dx);
      m.ymax = std::max(r->cx, r->dx);
      ClampMouse(&m);
      break;
    case 9:
      m.hotx = r->bx;
      m.hoty = r->cx;
      // A null block moves only the hot spot and keeps the current shape.
      if (r->block != nullptr) std::memcpy(m.mask, r->block, sizeof m.mask);
      CursorChanged();
      break;
    default:
      break;
  }
}
