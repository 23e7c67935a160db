// Fuzz target for the drawing primitives with any coordinates: the bytes are
// a list of commands (line, filled polygon, polyline, text, pixel, write
// mode) with 32-bit coordinates, run on an open headless screen.  Nothing
// may be written outside the screen, and far-off coordinates must not make a
// call walk them.
#include <cstdint>
#include <cstring>
#include <vector>

#include "vyn_headless.h"
#include "vyn_platform.h"

namespace {

int g_mode = 0;
int Detect() { return g_mode; }

struct Reader {
  const std::uint8_t *p;
  std::size_t n;
  bool more() const { return n > 0; }
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  int i32() {
    std::uint32_t v = 0;
    for (int k = 0; k < 4; ++k) v = (v << 8) | byte();
    int r;
    std::memcpy(&r, &v, sizeof r);
    return r;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static bool ready = [] {
    vyn_HeadlessReset("", "");
    vyn_GfxInstallDriver("SVGA256", Detect);
    return true;
  }();
  (void)ready;
  Reader in{data, size};
  g_mode = in.byte() % 5;
  int driver = VYN_GFX_DETECT, mode = 0;
  vyn_GfxOpen(&driver, &mode, "");
  if (vyn_GfxResult() != VYN_GFX_OK) return 0;
  int commands = 0;
  while (in.more() && ++commands < 64) {
    const std::uint8_t op = in.byte();
    vyn_GfxSetColor(op);
    switch (op % 6) {
      case 0: {
        const int x1 = in.i32(), y1 = in.i32(), x2 = in.i32(), y2 = in.i32();
        vyn_GfxLine(x1, y1, x2, y2);
        break;
      }
      case 1:
      case 2: {
        const int n = in.byte() % 17;
        std::vector<int> xy(2 * static_cast<std::size_t>(n));
        for (int &v : xy) v = in.i32();
        vyn_GfxSetFillStyle(in.byte() & 1, in.byte());
        if (op % 6 == 1) vyn_GfxFillPoly(n, xy.data());
        else vyn_GfxDrawPoly(n, xy.data());
        break;
      }
      case 3: {
        const int x = in.i32(), y = in.i32();
        char text[9] = {};
        for (int k = 0; k < 8; ++k) text[k] = static_cast<char>(in.byte());
        vyn_GfxText(x, y, text);
        break;
      }
      case 4: {
        const int x = in.i32(), y = in.i32();
        vyn_GfxPutPixel(x, y, in.byte());
        (void)vyn_GfxGetPixel(x, y);
        break;
      }
      default:
        vyn_GfxSetWriteMode(in.byte() & 1);
        break;
    }
  }
  vyn_GfxClose();
  return 0;
}
