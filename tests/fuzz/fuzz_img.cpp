// Fuzz target for the IMG reader: open the bytes as a file, read every stored
// line in order, then read lines by number (which builds the line index).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_util.h"
#include "vyn_img.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = fuzz_TempStem("img") + ".img";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(path, data, size)) return 0;

  vyn_IMG_File *f = vyn_IMG_FileOpen(path.c_str(), "rb");
  if (f != nullptr) {
    std::vector<vyn_IMG_PixelValue> line(f->isizex + 1u);
    for (unsigned y = 0; y < f->iscan_final; ++y)
      if (vyn_IMG_FileReadNextLine(f, line.data()) != VYN_FILE_ERROR_SUCCESS) break;
    vyn_IMG_FileReadNextLine(f, line.data());
    const int probes[] = {0, static_cast<int>(f->iscan_final) / 2, f->iscan_final - 1, -1,
                          static_cast<int>(f->isizey)};
    for (int iline : probes) vyn_IMG_FileReadLine(f, line.data(), iline);
    vyn_IMG_FileRewind(f);
    vyn_IMG_FileReadNextLine(f, line.data());
    vyn_IMG_FileClose(f);
  }
  unlink(path.c_str());
  return 0;
}
