// Fuzz target for LZREADER's whole GIF path: signature, screen descriptor,
// colour table, image descriptor and the LZW decoder, writing a real IMG
// file.  The conversion module is compiled in here as in the program.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "../../lzreader/lzr_gif.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string stem = "/tmp/fuzz_lzreader." + std::to_string(getpid());
  static const std::string in = stem + ".gif";
  static const std::string out = stem + ".img";
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  std::FILE *fp = std::fopen(in.c_str(), "wb");
  if (fp == nullptr) return 0;
  std::fwrite(data, 1, size, fp);
  std::fclose(fp);
  lzr_ConvertGif(in, out);
  unlink(in.c_str());
  unlink(out.c_str());
  return 0;
}
