// BENDGRID: interactive warping of a 256-colour PCX picture along a spline
// mesh.  The picture (at most 320 x 200 pixels) is shown on the 320 x 200
// screen under an 8 x 5 mesh of spline curves; the left mouse button drags
// the inner mesh points, the right button warps the picture along the edited
// mesh in two passes and shows the result, and editing goes on over it.  Any
// key ends the editing; after one more key the program shows a framed notice
// in text mode, which waits for a last key.  It writes no file.
//
// Exit status: 0 after the notice; 255 for a wrong argument count (the notice
// alone), an open, size, memory or read failure; 1 when the screen cannot be
// opened or a mesh curve leaves its knots' range.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "bendgrid_edit.h"
#include "vyn_graf.h"
#include "vyn_img.h"
#include "vyn_pcx.h"
#include "vyn_platform.h"
#include "vyn_warp.h"

/// The picture being shown.
vyn_PCX_File *pcxfile = nullptr;

namespace {

/// Draws the picture's rows at the top left of the screen.  False, after
/// leaving the graphics mode and reporting, when a row cannot be read.
bool show_picture(std::vector<vyn_PCX_PixelValue> *line) {
  for (int r = 0; r < pcxfile->isizey; ++r) {
    if (vyn_PCX_FileReadNextLine8(pcxfile, line->data()) != VYN_FILE_ERROR_SUCCESS) {
      Exit_Graphics();
      std::printf(" Failure loading file.\n");
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_PCX_FileReadNextLine", VYN_FILE_ERROR_READ);
      return false;
    }
    for (int x = 0; x < pcxfile->isizex; ++x)
      Plot(static_cast<std::int16_t>(x), static_cast<std::int16_t>(r), (*line)[x]);
  }
  return true;
}

}  // namespace

int main(int argc, char *argv[]) {
  PCXdisplaymode = 1;  // the palette is read as the screen's 6-bit levels
  if (argc != 2) {
    display_exit_notice();
    return 255;
  }
  // ".pcx" is always added: "pic.pcx" names the file "pic.pcx.pcx".
  const std::string name = std::string(argv[1]) + ".pcx";
  pcxfile = vyn_PCX_FileOpen(name.c_str(), "rb");
  if (pcxfile == nullptr) return 255;

  // The warp's pictures hold 320 x 200 pixels; an empty picture takes the
  // memory-failure path.  Both are refused before the screen opens.
  const int width = pcxfile->isizex, height = pcxfile->isizey;
  if (width == 0 || height == 0) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    vyn_PCX_FileClose(pcxfile);
    return 255;
  }
  if (width > VYN_WARP_MAX_WIDTH || height > VYN_WARP_MAX_HEIGHT) {
    std::fprintf(stderr, " Picture %s is %d by %d pixels: at most %d by %d can be warped\n",
                 pcxfile->cfilename, width, height, VYN_WARP_MAX_WIDTH, VYN_WARP_MAX_HEIGHT);
    vyn_PCX_FileClose(pcxfile);
    return 255;
  }

  vyn_GfxSetDisplayScale(VYN_GFX_SCALE_6BIT);
  Set_Graphics_Mode(static_cast<std::int16_t>(width), static_cast<std::int16_t>(height));
  for (int i = 0; i < 256; ++i)
    for (int b = 0; b < 3; ++b) PalArray.rgb[i][b] = pcxfile->palette[i].b[b];
  Set_Palette(&PalArray);

  std::vector<vyn_PCX_PixelValue> line;
  try {
    line.resize(static_cast<std::size_t>(width));
  } catch (const std::bad_alloc &) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    vyn_PCX_FileClose(pcxfile);
    return 255;
  }
  if (!show_picture(&line)) {
    vyn_PCX_FileClose(pcxfile);
    return 255;
  }
  if (!warping()) {
    Exit_Graphics();
    vyn_IMG_PrintError(stderr, "warping", VYN_FILE_ERROR_MEMORY);
    vyn_PCX_FileClose(pcxfile);
    return 255;
  }

  vyn_PCX_FileClose(pcxfile);
  Wait_For_Key();  // the key that ended the editing
  Exit_Graphics();
  display_exit_notice();
  return 0;
}
