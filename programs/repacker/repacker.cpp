// REPACKER: converts a 256-colour PCX file into a GIF87a file with the same
// picture and colour table.  The GIF encoder pulls the pixels in raster
// order through get_pixel, which reads the PCX file one line at a time, so
// only one line is ever held.  Exit status 0 on success, 255 after the usage
// text, 1 on every failure.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "gifencod.h"
#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_pcx.h"
#include "vyn_util.h"

namespace {

vyn_PCX_Owned gpcx_file;                   // the open input; null until opened
std::vector<vyn_PCX_PixelValue> gpixelbuf;  // the line last read, isizex indices; empty until allocated

void prn_usage() { vyn_frame_PrintRootUsage("repacker", "pcx", "gif"); }

/// The common exit for failures: releases what is held and ends with status 1.
[[noreturn]] void bail_dude() {
  gpcx_file.reset();
  gpixelbuf = {};
  std::exit(1);
}

/// The output name: one argument is cut at its first ".pcx" (any case);
/// ".gif" is appended unless the name already contains it (any case).
std::string gif_name(const char *arg, bool cut_pcx) {
  std::string name = cut_pcx ? vyn_CutAtNoCase(arg, ".pcx") : std::string(arg);
  if (!vyn_ContainsNoCase(name, ".gif")) name += ".gif";
  return name;
}

/// The encoder's pixel source: index x of row y, where y is the line last
/// read or the next one (the encoder asks in raster order).
int get_pixel(int x, int y) {
  // The line last read: its row and indices, kept apart from the record so
  // the common call reads nothing else.
  static long row = -1;
  static const vyn_PCX_PixelValue *indices = nullptr;
  if (y == row) return indices[x];
  const long next = static_cast<long>(gpcx_file->inext_line);
  if (y == next - 1) return gpixelbuf[x];
  if (y == next) {
    const vyn_file_Error err = vyn_PCX_FileReadNextLine8(gpcx_file.get(), gpixelbuf.data());
    if (err != VYN_FILE_ERROR_SUCCESS) {
      vyn_IMG_PrintError(stderr, "vyn_PCX_FileReadNextLine8", err);
      bail_dude();
    }
    if (gpcx_file->inext_line % 50 == 0)
      std::printf("      %d Lines Completed\r", static_cast<int>(gpcx_file->inext_line));
    row = static_cast<long>(gpcx_file->inext_line) - 1;
    indices = gpixelbuf.data();
    return gpixelbuf[x];
  }
  std::printf(" WARNING:  get_pixel requested (%d, %d) next line is %d\n", x, y,
              static_cast<int>(next));
  bail_dude();
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 2 && argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string cpcx_filename = argv[1];
  const std::string cgif_filename = gif_name(argv[argc - 1], argc == 2);

  gpcx_file.reset(vyn_PCX_FileOpen(cpcx_filename.c_str(), "rb"));
  if (!gpcx_file) {
    vyn_IMG_PrintError(stderr, cpcx_filename.c_str(), VYN_FILE_ERROR_OPEN);
    bail_dude();
  }
  std::printf(" Output file:  %s\n", cgif_filename.c_str());

  int red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) {
    if (gpcx_file->palette != nullptr) {
      red[i] = gpcx_file->palette[i].b[0];
      green[i] = gpcx_file->palette[i].b[1];
      blue[i] = gpcx_file->palette[i].b[2];
    } else {
      red[i] = green[i] = blue[i] = i;
    }
  }
  const int width = gpcx_file->isizex;
  const int height = gpcx_file->isizey;
  std::printf(" Image size = %d x %d\n", width, height);

  // A picture without width or height has no line to hold.
  if (width > 0 && height > 0) {
    try {
      gpixelbuf.assign(static_cast<std::size_t>(width), 0);
    } catch (const std::bad_alloc &) {
      gpixelbuf.clear();
    }
  }
  if (gpixelbuf.empty()) {
    vyn_IMG_PrintError(stderr, "calloc - gpixelbuf", VYN_FILE_ERROR_MEMORY);
    bail_dude();
  }
  // The encoder creates the output as it encodes; an output that is the
  // input stops the program the way a file the encoder cannot create does.
  vyn_frame_CreateOutput(
      {gpcx_file->fp}, cgif_filename,
      [&] {
        std::printf(" GIF encoding in progress.\n");
        GIFEncode(cgif_filename.c_str(), width, height, 0, 0, 8, red, green, blue, get_pixel);
      },
      GIFEncodeCannotCreate);
  std::printf("      %d Lines Completed\n", height);

  gpixelbuf = {};
  gpcx_file.reset();
  std::printf("\n Translation Complete.\n");
  return 0;
}
