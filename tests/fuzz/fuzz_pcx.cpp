// Fuzz target for the PCX reader: open the bytes as a file (header and
// palette, with or without the display-mode shift), read every line as
// indices, rewind and read them again expanded through the palette, then
// read once past the last line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("pcx") + ".pcx";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  PCXdisplaymode = size > 0 && (data[size - 1] & 1) ? 1 : 0;
  vyn_PCX_File *f = vyn_PCX_FileOpen(path.c_str(), "rb");
  PCXdisplaymode = 0;
  if (f != nullptr) {
    std::vector<vyn_PCX_PixelValue> index(f->isizex + 1u);
    std::vector<vyn_IMG_PixelValue> pixels(f->isizex + 1u);
    for (unsigned y = 0; y < f->isizey; ++y)
      if (vyn_PCX_FileReadNextLine8(f, index.data()) != VYN_FILE_ERROR_SUCCESS) break;
    vyn_PCX_FileReadNextLine8(f, index.data());
    vyn_PCX_FileRewind(f);
    f->inext_line = 0;
    for (unsigned y = 0; y < f->isizey; ++y)
      if (vyn_PCX_FileReadNextLine(f, pixels.data()) != VYN_FILE_ERROR_SUCCESS) break;
    vyn_PCX_FileReadNextLine(f, pixels.data());
    vyn_PCX_FileClose(f);
  }
  unlink(path.c_str());
  return 0;
}
