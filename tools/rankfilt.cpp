// rankfilt: runs the library's 3x3 rank filter on an IMG file, for the
// benchmarks (no program of the toolkit calls it).
//   rankfilt min|max|median inputfile outputfile
#include <cstdio>
#include <cstring>

#include "vyn_filt.h"
#include "vyn_frame.h"
#include "vyn_img.h"

int main(int argc, char *argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: rankfilt min|max|median inputfile outputfile\n");
    return 2;
  }
  vyn_proc_RankType type = VYN_PROC_RANK_MEDIAN;
  if (std::strcmp(argv[1], "min") == 0) {
    type = VYN_PROC_RANK_MIN;
  } else if (std::strcmp(argv[1], "max") == 0) {
    type = VYN_PROC_RANK_MAX;
  } else if (std::strcmp(argv[1], "median") != 0) {
    std::fprintf(stderr, "rankfilt: unknown rank %s\n", argv[1]);
    return 2;
  }
  const vyn_IMG_Owned in(vyn_IMG_FileOpen(argv[2], "rb"));
  if (!in) return 1;
  // A failure leaves the output unclosed, as the toolkit's filter programs do.
  vyn_IMG_File *out = vyn_frame_CreateOutput(
      {in->fp}, vyn_IMG_FileName(argv[3]), [&] { return vyn_IMG_FileOpen(argv[3], "wb"); });
  if (out == nullptr) return 1;
  out->isizex = in->isizex;
  out->isizey = in->isizey;
  const vyn_file_Error err = vyn_proc_RankFilter(in.get(), out, type);
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_proc_RankFilter", err);
    return 1;
  }
  vyn_IMG_FileClose(out);
  return 0;
}
