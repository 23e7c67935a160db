// PLATDEMO: a test utility that exercises the display layer end to end.  It
// opens the screen in the mode given on the command line (default 2), loads
// a gray ramp, draws a frame, a filled triangle, crossing lines and a line
// of text, then waits for a key and prints its code, until Escape, q or
// Enter; an extended key prints "0 <scan>".  With "mouse" it also shows the
// mouse cursor and prints the mouse state at each key; "6bit" shows the
// palette on the 6-bit scale; "noclose" ends without leaving graphics mode.
// The key s clicks the speaker (2000 Hz for 2 ms).
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vyn_platform.h"

namespace {

int g_mode = 2;
int detect() { return g_mode; }

void draw_scene(int w, int h) {
  for (int i = 0; i < 256; ++i) vyn_GfxSetRgbPalette(i, i, i, 255 - i);
  vyn_GfxSetRgbPalette(1, 255, 0, 0);
  vyn_GfxSetRgbPalette(2, 0, 255, 0);
  vyn_GfxSetRgbPalette(3, 255, 255, 0);
  for (int x = 0; x < w; ++x) {
    vyn_GfxSetColor(x * 256 / w);
    vyn_GfxLine(x, h / 2, x, h - 1);
  }
  vyn_GfxSetColor(255);
  const int frame[] = {0, 0, w - 1, 0, w - 1, h - 1, 0, h - 1, 0, 0};
  vyn_GfxDrawPoly(5, frame);
  vyn_GfxSetFillStyle(VYN_GFX_SOLID_FILL, 1);
  vyn_GfxSetColor(3);
  const int tri[] = {w / 4, h / 8, w / 2, h * 3 / 8, w / 8, h * 3 / 8};
  vyn_GfxFillPoly(3, tri);
  vyn_GfxSetColor(2);
  vyn_GfxLine(-w, -h, 2 * w, 2 * h);
  vyn_GfxLine(w - 1, 0, 0, h - 1);
  vyn_GfxSetColor(255);
  vyn_GfxText(w / 2, h / 8, "PLATDEMO  !\"#$%&'()*+,-./0123456789");
  vyn_GfxText(w / 2, h / 8 + 10, ":;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_");
  vyn_GfxText(w / 2, h / 8 + 20, "`abcdefghijklmnopqrstuvwxyz{|}~");
}

}  // namespace

int main(int argc, char *argv[]) {
  bool mouse = false, noclose = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "mouse") == 0) mouse = true;
    else if (std::strcmp(argv[i], "6bit") == 0) vyn_GfxSetDisplayScale(VYN_GFX_SCALE_6BIT);
    else if (std::strcmp(argv[i], "noclose") == 0) noclose = true;
    else g_mode = std::atoi(argv[i]);
  }
  vyn_GfxInstallDriver("SVGA256", detect);
  int driver = VYN_GFX_DETECT, mode = 0;
  vyn_GfxOpen(&driver, &mode, "");
  const int rc = vyn_GfxResult();
  if (rc != VYN_GFX_OK) {
    std::printf("Graphics error: %s\n", vyn_GfxErrorText(rc));
    vyn_KeyGet();
    return 1;
  }
  draw_scene(vyn_GfxMaxX() + 1, vyn_GfxMaxY() + 1);
  if (mouse) {
    vyn_MouseRegs r;
    r.ax = 0;
    vyn_MouseCall(&r);
    r.ax = 1;
    vyn_MouseCall(&r);
  }
  for (;;) {
    const int k = vyn_KeyGet();
    if (k == 0) {
      std::printf("0 %d\n", vyn_KeyGet());
      continue;
    }
    std::printf("%d\n", k);
    if (k == 's') {
      vyn_Sound(2000);
      vyn_Delay(2);
      vyn_NoSound();
    }
    if (mouse) {
      vyn_MouseRegs r;
      r.ax = 3;
      vyn_MouseCall(&r);
      std::printf("mouse %d %d %d\n", r.bx, r.cx, r.dx);
    }
    if (k == 27 || k == 'q' || k == 13) break;
  }
  if (noclose) std::exit(3);
  vyn_GfxClose();
  return 0;
}
