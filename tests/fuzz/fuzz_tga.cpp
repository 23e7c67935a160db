// Fuzz target for the TGA reader: open the bytes as a file, read every line
// (raw or run-length, either row order), one more past the end, then rewind
// and read again.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vyn_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string path = "/tmp/fuzz_tga." + std::to_string(getpid()) + ".tga";
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  std::FILE *fp = std::fopen(path.c_str(), "wb");
  if (fp == nullptr) return 0;
  std::fwrite(data, 1, size, fp);
  std::fclose(fp);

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
