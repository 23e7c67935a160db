// MONOTONE: turns a colour IMG file into a gray one.  Every pixel's three
// bytes become their mean, truncated.  Unlike the other programs, a failed
// allocation, line read or line write is returned as the exit status
// (6, 3 or 5); usage and open failures return -1, success 0.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "vyn_conv.h"
#include "vyn_img.h"
#include "vyn_pixl.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  MONOTONE inputfile outputfile\n");
  std::printf("\n");
  std::printf("    where inputfile and outputfile are .IMG format files\n");
  std::printf("\n");
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc != 3) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[1];
  const std::string outname = argv[2];
  std::printf(" Input file:   %s\n", inname.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  // Failures leave the files as they are: an output keeps its creation header.
  vyn_IMG_File *in = nullptr, *out = nullptr;
  if (!vyn_conv_OpenImgEdit(inname, outname, "creating", &in, &out)) return -1;

  // A picture without width or height has no line to hold.
  const std::size_t width = in->isizex;
  if (width == 0 || in->isizey == 0) return VYN_FILE_ERROR_MEMORY;
  std::vector<vyn_IMG_PixelValue> line;
  try {
    line.assign(width, vyn_IMG_PixelValue{});
  } catch (const std::bad_alloc &) {
    return VYN_FILE_ERROR_MEMORY;
  }

  for (int row = 0; row < in->isizey; ++row) {
    if (vyn_IMG_FileReadNextLine(in, line.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_READ;
    vyn_pixl_GrayMean(line.data(), line.data(), width);
    if (vyn_IMG_FileWriteNextLine(out, line.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_WRITE;
    if (row % 20 == 0) std::printf(" %d Lines Completed ...\r", row);
  }
  std::printf(" %d Lines Completed ...\n", static_cast<int>(in->isizey));

  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return 0;
}
