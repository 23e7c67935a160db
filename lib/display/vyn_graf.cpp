// VYN_GRAF: screen state, mode choice, bounded drawing and palettes over the
// platform layer.
#include "vyn_graf.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "vyn_math.h"
#include "vyn_platform.h"

int gdriver = VYN_GFX_DETECT;
int gmode = 0;
std::int16_t errorcode = 0;
std::uint8_t G_Mode = 0;
std::int16_t XRes = 0;
std::int16_t YRes = 0;
std::int16_t CentreX = 0;
std::int16_t CentreY = 0;
float Asp = 0.0f;
RGBPalette PalArray = {};

std::uint8_t vyn_graf_ModeFor(std::int16_t width, std::int16_t height) {
  if (width <= 320 && height <= 200) return 0;
  if (width <= 640 && height <= 400) return 1;
  if (width <= 640 && height <= 480) return 2;
  if (width <= 800 && height <= 600) return 3;
  return 4;
}

void Set_Graphics_Mode(std::int16_t width, std::int16_t height) {
  XRes = width;
  YRes = height;
  Init_Graphics(vyn_graf_ModeFor(width, height));
}

int Detect() { return G_Mode; }

void Init_Graphics(std::uint8_t mode) {
  G_Mode = mode;
  vyn_GfxInstallDriver("SVGA256", Detect);
  // Opening fills in the driver it found; detect afresh so that a second
  // opening takes the new mode too.
  gdriver = VYN_GFX_DETECT;
  vyn_GfxOpen(&gdriver, &gmode, "");
  errorcode = static_cast<std::int16_t>(vyn_GfxResult());
  if (errorcode != 0) {
    std::printf("Graphics error: %s\n", vyn_GfxErrorText(errorcode));
    std::fflush(stdout);
    vyn_KeyGet();
    std::exit(1);
  }
  XRes = static_cast<std::int16_t>(vyn_GfxMaxX() + 1);
  YRes = static_cast<std::int16_t>(vyn_GfxMaxY() + 1);
  CentreX = static_cast<std::int16_t>(XRes / 2);
  CentreY = static_cast<std::int16_t>(YRes / 2);
  Asp = static_cast<float>(XRes / YRes);
}

void Exit_Graphics() { vyn_GfxClose(); }

namespace {

// The bounds test of Plot and Get_Pixel: as unsigned 16-bit values, so a
// negative coordinate counts as too large.
inline bool on_screen(std::int16_t x, std::int16_t y) {
  return static_cast<std::uint16_t>(x) < static_cast<std::uint16_t>(XRes) &&
         static_cast<std::uint16_t>(y) < static_cast<std::uint16_t>(YRes);
}

}  // namespace

void Plot(std::int16_t x, std::int16_t y, std::uint8_t colour) {
  if (on_screen(x, y)) vyn_GfxPutPixel(x, y, colour);
}

std::uint8_t Get_Pixel(std::int16_t x, std::int16_t y) {
  if (!on_screen(x, y)) return 0;
  return static_cast<std::uint8_t>(vyn_GfxGetPixel(x, y) & 0xFF);
}

void Put_Pixel(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint8_t intensity) {
  if (intensity > 35) std::exit(1);
  Plot(x, y, static_cast<std::uint8_t>(36 * colour + intensity - 36));
}

int MinI(int a, int b) { return a < b ? a : b; }
int MaxI(int a, int b) { return a > b ? a : b; }

void Swap(std::int16_t *a, std::int16_t *b) {
  const std::int16_t t = *a;
  *a = *b;
  *b = t;
}

int Trivial_Reject(int *x1, int *y1, int *x2, int *y2) {
  if (MaxI(*x1, *x2) < 0) return 1;
  if (MinI(*x1, *x2) >= XRes) return 1;
  if (MaxI(*y1, *y2) < 0) return 1;
  if (MinI(*y1, *y2) >= YRes) return 1;
  return 0;
}

int Clip_To_Screen(int *x1, int *y1, int *x2, int *y2) {
  return Trivial_Reject(x1, y1, x2, y2) == 0 ? 1 : 0;
}

void Line(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (x1 == x2 && y1 == y2) return;
  if (Clip_To_Screen(&x1, &y1, &x2, &y2)) {
    vyn_GfxSetColor(colour);
    vyn_GfxLine(x1, y1, x2, y2);
  }
}

// Rows of the circle are found from the height sqrt(r*r - X*X) of each column
// X; every row between the previous height and this one is plotted in all
// eight octants.  All arithmetic is 16-bit as the screen's integers are; a
// radius whose square wraps draws a wrong figure but stays well-defined.
void Circle(std::int16_t xc, std::int16_t yc, std::int16_t r, std::uint8_t colour) {
  const int A = 120;
  const std::int16_t rr = Sqr(r);
  std::int16_t X = r;
  std::int16_t Y = 0;
  std::int16_t P = 0;
  std::int16_t top = static_cast<std::int16_t>(yc + r);
  std::int16_t bottom = static_cast<std::int16_t>(yc - r);
  auto s16 = [](int v) { return static_cast<std::int16_t>(v); };
  while (X >= Y) {
    const std::int16_t diff = s16(rr - X * X);
    const std::int16_t N = Round(std::sqrt(static_cast<double>(diff)));
    Y = P;
    P = N;
    while (Y < P) {
      const std::int16_t dX = s16(s16(A * X) / 100);
      const std::int16_t dY = s16(s16(A * Y) / 100);
      Plot(s16(xc + dX), s16(yc + Y), colour);
      Plot(s16(xc + dY), top, colour);
      Plot(s16(xc - dX), s16(yc + Y), colour);
      Plot(s16(xc - dY), top, colour);
      Plot(s16(xc - dX), s16(yc - Y), colour);
      Plot(s16(xc - dY), bottom, colour);
      Plot(s16(xc + dX), s16(yc - Y), colour);
      Plot(s16(xc + dY), bottom, colour);
      Y = s16(Y + 1);
    }
    top = s16(top - 1);
    bottom = s16(bottom + 1);
    X = s16(X - 1);
  }
}

void Init_Palette(RGBPalette *p) {
  for (int k = 0; k < 64; ++k) {
    const std::uint8_t v = static_cast<std::uint8_t>(4 * k);
    const std::uint8_t ramps[4][3] = {{v, v, v}, {v, 0, 0}, {0, v, 0}, {0, 0, v}};
    for (int ramp = 0; ramp < 4; ++ramp)
      for (int b = 0; b < 3; ++b) p->rgb[64 * ramp + k][b] = ramps[ramp][b];
  }
}

void Init_Palette_2(RGBPalette *p) {
  // Which of red, green, blue each ramp lights: blue, green, cyan, red,
  // magenta, yellow, gray.
  static const std::uint8_t lit[7][3] = {{0, 0, 1}, {0, 1, 0}, {0, 1, 1}, {1, 0, 0},
                                         {1, 0, 1}, {1, 1, 0}, {1, 1, 1}};
  for (int k = 0; k < 36; ++k) {
    const std::uint8_t v = static_cast<std::uint8_t>(4 * Round(1.8 * k));
    for (int ramp = 0; ramp < 7; ++ramp)
      for (int b = 0; b < 3; ++b) p->rgb[36 * ramp + k][b] = lit[ramp][b] ? v : 0;
  }
}

void Set_Palette(const RGBPalette *p) {
  for (int i = 0; i < 256; ++i) vyn_GfxSetRgbPalette(i, p->rgb[i][0], p->rgb[i][1], p->rgb[i][2]);
}

void Cycle_Palette(RGBPalette *p) {
  std::uint8_t first[3] = {p->rgb[0][0], p->rgb[0][1], p->rgb[0][2]};
  for (int k = 0; k < 255; ++k)
    for (int b = 0; b < 3; ++b) p->rgb[k][b] = p->rgb[k + 1][b];
  for (int b = 0; b < 3; ++b) p->rgb[255][b] = first[b];
  Set_Palette(p);
}

std::int16_t Wait_For_Key() {
  for (;;) {
    const int key = vyn_KeyGet() & 0xFF;
    if (key != 0) return static_cast<std::int16_t>(key);
  }
}

void Title() {
  vyn_TextColor(14);
  vyn_TextBackground(1);
  vyn_ClearScreen();
}
