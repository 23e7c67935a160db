// HUESPIN: shows a 256-colour PCX picture centred on the screen in 64 levels
// of gray and lets the user rotate the gray ramp with the arrow keys, so that
// the brightness bands of the picture cycle; every step clicks the speaker.
// The picture's own palette is not used: pixel value v is shown in colour
// v >> 2 (0..63), which suits a picture whose palette rises through 64 gray
// levels.  Colours 1..63 carry the rotating ramp (levels 0..63, shown on the
// 6-bit scale); colour 0 keeps the black the screen opens with and never
// cycles.  A bar of the 64 colours at the bottom centre shows the ramp.
// Space or Escape ends the program.
//
// Keys: left arrow, K or 4 rotate by -1; right arrow, M or 6 by +1.
//
// Exit status: 0 after space or Escape; 255 for usage, open, memory and read
// failures; 1 when the screen cannot be opened.
#include <cstdint>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "vyn_graf.h"
#include "vyn_img.h"
#include "vyn_pcx.h"
#include "vyn_platform.h"

namespace {

/// The open picture.
vyn_PCX_File *pcxfile = nullptr;

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  HUESPIN <file_root>\n");
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. HUESPIN afile)\n");
  std::printf("\n");
  std::printf("    use horizontal cursor keys to cycle palette\n");
  std::printf("    use ESCAPE or spacebar to exit\n");
  std::printf("\n");
  std::printf("    assumes that the PCX file has a monotonically-\n");
  std::printf("         increasing 64-gray-scale palette\n");
  std::printf("\n");
}

/// Direct console input: the waiting key byte, or 0 when none is waiting.
/// An extended key gives 0 and then its scan code.
int keystroke() { return vyn_ConsoleDirectInput(); }

/// Entries 0..63 of p as the gray ramp (i, i, i).  The program does not use it.
[[maybe_unused]] void Grey_Palette(RGBPalette *p) {
  for (int i = 0; i < 64; ++i)
    for (int b = 0; b < 3; ++b) p->rgb[i][b] = static_cast<std::uint8_t>(i);
}

/// Colours 1..63 as gray (offset + i) mod 64, the remainder taken 0..63 for
/// every offset (in 32 bits a multiple of 64 apart, so the low 6 bits of the
/// unsigned sum are that remainder).  Colour 0 is never set.
void set_pal(std::int32_t offset) {
  for (int i = 1; i < 64; ++i) {
    const int v = static_cast<int>((static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(i)) & 63u);
    vyn_GfxSetRgbPalette(i, v, v, v);
  }
}

/// Rotates the ramp by step and clicks the speaker: 2000 Hz for 2 ms.  The
/// running offset is kept whole (not reduced modulo 64); it wraps in 32 bits.
void cyc_pal(std::int16_t step) {
  static std::int32_t cycle_offset = 0;
  cycle_offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(cycle_offset) +
                                           static_cast<std::uint32_t>(step));
  set_pal(cycle_offset);
  vyn_Sound(2000);
  vyn_Delay(2);
  vyn_NoSound();
}

/// Draws the framed bar of the 64 colours at the bottom centre, then cycles
/// the ramp on the keys until space or Escape.
void perform_palette_manipulation() {
  const int c = CentreX, y = YRes;
  vyn_GfxSetColor(1);
  vyn_GfxLine(c - 33, y - 1, c + 32, y - 1);
  vyn_GfxLine(c - 33, y - 9, c + 32, y - 9);
  vyn_GfxLine(c - 33, y - 1, c - 33, y - 9);
  vyn_GfxLine(c + 32, y - 1, c + 32, y - 9);
  for (int i = 0; i < 64; ++i) {
    vyn_GfxSetColor(i);
    vyn_GfxLine(c - 32 + i, y - 2, c - 32 + i, y - 8);
  }
  // With no key waiting both reads give 0 and the layer pauses briefly in
  // each, so the loop does not spin.
  for (;;) {
    int key = keystroke();
    if (key == 0) key = keystroke();  // the scan code of an extended key
    switch (key) {
      case 75: case '4': cyc_pal(-1); break;  // left arrow, K, 4
      case 77: case '6': cyc_pal(1); break;   // right arrow, M, 6
      case 32: case 27: return;               // space, Escape
      default: break;
    }
  }
}

/// The picture's line buffer; false when it cannot be had, which a picture
/// with a side of 0 counts as too.
bool alloc_line(std::vector<vyn_PCX_PixelValue> *line) {
  if (pcxfile->isizex == 0 || pcxfile->isizey == 0) return false;
  try {
    line->assign(pcxfile->isizex, 0);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

/// Plots one picture row at screen row sy, shifted right by ox, in colours
/// v >> 2.  Only the pixels on the screen are plotted.
void plot_row(const vyn_PCX_PixelValue *line, int width, int ox, int sy) {
  if (sy < 0 || sy >= YRes) return;
  const int first = ox < 0 ? -ox : 0;
  const int last = width < XRes - ox ? width : XRes - ox;
  for (int x = first; x < last; ++x)
    Plot(static_cast<std::int16_t>(x + ox), static_cast<std::int16_t>(sy),
         static_cast<std::uint8_t>(line[x] >> 2));
}

}  // namespace

int main(int argc, char *argv[]) {
  PCXdisplaymode = 0;  // the palette is not shown; keep it as read
  if (argc != 2) {
    prn_usage();
    return 255;
  }
  const std::string name = std::string(argv[1]) + ".pcx";
  pcxfile = vyn_PCX_FileOpen(name.c_str(), "rb");
  if (pcxfile == nullptr) return 255;

  // The ramp holds levels 0..63, the scale of the display's colour registers.
  vyn_GfxSetDisplayScale(VYN_GFX_SCALE_6BIT);
  if (pcxfile->isizex > 640) Set_Graphics_Mode(1024, 768);
  else Set_Graphics_Mode(640, 480);
  cyc_pal(0);

  std::vector<vyn_PCX_PixelValue> line;
  if (!alloc_line(&line)) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    vyn_PCX_FileClose(pcxfile);
    return 255;
  }

  const int width = pcxfile->isizex, height = pcxfile->isizey;
  const int ox = XRes / 2 - width / 2, oy = YRes / 2 - height / 2;
  for (int r = 0; r < height; ++r) {
    if (vyn_PCX_FileReadNextLine8(pcxfile, line.data()) != VYN_FILE_ERROR_SUCCESS) {
      Exit_Graphics();
      std::printf(" Failure loading file.\n");
      vyn_IMG_PrintError(stderr, "vyn_PCX_FileReadNextLine", VYN_FILE_ERROR_READ);
      vyn_PCX_FileClose(pcxfile);
      return 255;
    }
    plot_row(line.data(), width, ox, r + oy);
  }

  perform_palette_manipulation();

  vyn_PCX_FileClose(pcxfile);
  Exit_Graphics();
  return 0;
}
