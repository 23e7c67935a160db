// Fuzz target for the TGA reader: open the bytes as a file, read every line
// (raw or run-length, either row order), one more past the end, then rewind
// and read again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("tga") + ".tga";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  vyn_TGA_File *f = vyn_TGA_FileOpen(path.c_str(), "rb");
  if (f != nullptr) {
    std::vector<vyn_IMG_PixelValue> line(f->isizex + 1u);
    for (unsigned y = 0; y <= f->isizey; ++y)
      if (vyn_TGA_FileReadNextLine(f, line.data()) != VYN_FILE_ERROR_SUCCESS) break;
    vyn_TGA_FileRewind(f);
    vyn_TGA_FileReadNextLine(f, line.data());
    vyn_TGA_FileClose(f);
  }
  unlink(path.c_str());
  return 0;
}
