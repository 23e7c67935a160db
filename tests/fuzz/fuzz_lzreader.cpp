// Fuzz target for LZREADER's whole GIF path: signature, screen descriptor,
// colour table, image descriptor and the LZW decoder, writing a real IMG
// file.  It calls the same conversion routine as the program.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "gifread.h"
#include "fuzz_util.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string stem = fuzz_TempStem("lzreader");
  static const std::string in = stem + ".gif";
  static const std::string out = stem + ".img";
  fuzz_QuietStdout();
  if (!fuzz_WriteBytes(in, data, size)) return 0;
  vyn_GIF_ConvertToImg(in, out);
  unlink(in.c_str());
  unlink(out.c_str());
  return 0;
}
