// Fuzz target for the point operations: the bytes are an IMG file, run
// through the equalisation (saving its histogram files), the gamma curve,
// each combination of the file with itself and the stretched threshold,
// all in a directory of the target's own, which holds the working and text
// files; the target goes there for each input and back, as the fuzzer's own
// paths are relative to where it started.  Pictures above 2^18 pixels are skipped: a short file repeats its
// last stored line over the whole height, which is valid but slow.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_util.h"
#include "vyn_img.h"
#include "vyn_pixl.h"

namespace {

// Opens in.img and creates out.img, runs fn on them and closes both.
template <class Fn>
void with_files(int inputs, Fn fn) {
  vyn_IMG_File *a = vyn_IMG_FileOpen("in.img", "rb");
  vyn_IMG_File *b = inputs > 1 ? vyn_IMG_FileOpen("in.img", "rb") : nullptr;
  vyn_IMG_File *out = vyn_IMG_FileOpen("out.img", "wb");
  if (a != nullptr && out != nullptr && (inputs == 1 || b != nullptr)) fn(a, b, out);
  vyn_IMG_FileClose(a);
  vyn_IMG_FileClose(b);
  vyn_IMG_FileClose(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static const std::string dir = fuzz_TempStem("pixl");
  static const int home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  fuzz_QuietStdout();
  if (size < 10) return 0;
  const unsigned width = data[0] << 8 | data[1], height = data[2] << 8 | data[3];
  if (static_cast<unsigned long>(width) * height > (1ul << 18)) return 0;
  mkdir(dir.c_str(), 0700);
  if (home < 0 || chdir(dir.c_str()) != 0) return 0;
  if (!fuzz_WriteBytes("in.img", data, size)) {
    (void)!fchdir(home);
    return 0;
  }
  const vyn_Byte knob = data[size - 1];

  with_files(1, [](vyn_IMG_File *in, vyn_IMG_File *, vyn_IMG_File *out) {
    vyn_proc_HistogramEqual(in, out, TRUE);
  });
  with_files(1, [knob](vyn_IMG_File *in, vyn_IMG_File *, vyn_IMG_File *out) {
    vyn_proc_GammaCorrect(in, out, 0.25f + static_cast<float>(knob) / 16.0f);
  });
  with_files(2, [knob](vyn_IMG_File *a, vyn_IMG_File *b, vyn_IMG_File *out) {
    vyn_proc_DuoMerge(a, b, out, static_cast<vyn_proc_MergeType>(knob % 4));
  });
  with_files(1, [knob](vyn_IMG_File *in, vyn_IMG_File *, vyn_IMG_File *out) {
    vyn_proc_Threshold(in, out, static_cast<vyn_Byte>(knob * 7), (knob & 1) ? TRUE : FALSE,
                       static_cast<vyn_Byte>(knob / 3), (knob & 2) ? TRUE : FALSE,
                       (knob & 4) ? TRUE : FALSE, TRUE, FALSE);
  });
  for (const char *name : {"in.img", "out.img", "cutofftmp.img", "hist_old.txt", "hist_eq.txt",
                           "hist_new.txt"})
    unlink(name);
  (void)!fchdir(home);
  rmdir(dir.c_str());
  return 0;
}
