// Fuzz target for the PCX reader: open the bytes as a file (header and
// palette, with or without the display-mode shift), read every line as
// indices, rewind and read them again expanded through the palette, then
// read once past the last line.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vyn_pcx.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_pcx." + std::to_string(getpid()) + ".pcx";
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  std::FILE *fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return 0;
  std::fwrite(data, 1, size, fp);
  std::fclose(fp);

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
