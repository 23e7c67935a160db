// VYN_PIXL: the threshold's file driver and its working file "cutofftmp.img"
// (see vyn_pixl.h; the working file's safeguards are in vyn_work.h).
#include <cstdio>
#include <cstdint>
#include <vector>

#include "vyn_pixl.h"
#include "vyn_pixl_internal.h"
#include "vyn_work.h"

namespace {

const char *const kWork = VYN_PIXL_WORK_FILE;

// The refusal of the working file on standard output, its reason printed.
vyn_file_Error cannot_open() {
  std::printf(" Error opening temporary file %s\n", kWork);
  return VYN_FILE_ERROR_OPEN;
}

// The thresholded picture of in through the working file work, measured and
// stretched into out.
vyn_file_Error stretch_through(vyn_IMG_File *in, vyn_IMG_File *out, vyn_work_File *work,
                               const vyn_Byte by_sum[VYN_PIXL_SUMS],
                               std::vector<vyn_IMG_PixelValue> &line,
                               std::vector<vyn_IMG_PixelValue> &done) {
  const std::size_t width = in->isizex;
  const int height = in->isizey;
  std::printf(" Temporary file:  ");
  if (work->Create(in, out) != nullptr) {
    std::printf("%s\n", kWork);
    return cannot_open();
  }
  // The levels written are those of the byte sums met.
  std::uint64_t sums[VYN_PIXL_SUMS] = {};
  vyn_file_Error err = vyn_pixl_Pass(in, work->img(), height, 50, "Lines", line, done,
                      [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *d) {
                        vyn_pixl_MapGray(l, d, width, by_sum, sums);
                      });
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  vyn_Byte smallest = 255, largest = 0;
  for (std::size_t s = 0; s < VYN_PIXL_SUMS; ++s) {
    if (sums[s] == 0) continue;
    if (by_sum[s] < smallest) smallest = by_sum[s];
    if (by_sum[s] > largest) largest = by_sum[s];
  }

  std::printf(" Stretching results ...\n");
  std::printf(" Original image min = %d  max = %d\n", smallest, largest);
  const vyn_Byte factor = vyn_pixl_StretchFactor(largest);
  std::printf(" Re-opening temporary file.\n");
  if (!work->Reopen()) return cannot_open();
  // Lines of another width would not fit the buffers.
  if (work->img()->isizex != in->isizex) return VYN_FILE_ERROR_READ;
  vyn_Byte table[256];
  vyn_pixl_StretchTable(smallest, factor, table);
  return vyn_pixl_Pass(work->img(), out, height, 50, "Lines", line, done,
                       [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *d) {
                         vyn_pixl_MapFirstByte(l, d, width, table);
                       });
}

}  // namespace

vyn_file_Error vyn_proc_ThresholdTakeWorkFile(vyn_work_File *work, const char *inname,
                                              const char *outname) {
  return work->Take(inname, outname) != nullptr ? cannot_open() : VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_Threshold(vyn_IMG_File *in, vyn_IMG_File *out, vyn_Byte upper,
                                  vyn_Boolean uclamp, vyn_Byte lower, vyn_Boolean lclamp,
                                  vyn_Boolean uwhite, vyn_Boolean lstretch, vyn_Boolean lkeep,
                                  vyn_work_File *work) {
  if (in == nullptr || out == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  const std::size_t width = in->isizex;
  const int height = in->isizey;
  std::vector<vyn_IMG_PixelValue> line, done;
  if (width == 0 || height == 0 || !vyn_pixl_AllocLines(width, &line, &done))
    return VYN_FILE_ERROR_MEMORY;
  vyn_Byte by_sum[VYN_PIXL_SUMS];
  vyn_pixl_CutTable(vyn_pixl_MakeCut(upper, uclamp, lower, lclamp, uwhite), by_sum);
  out->isizex = in->isizex;
  out->isizey = in->isizey;
  if (!lstretch)
    return vyn_pixl_Pass(in, out, height, 50, "Lines", line, done,
                         [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *d) {
                           vyn_pixl_MapGray(l, d, width, by_sum, nullptr);
                         });

  vyn_work_File own(kWork);
  vyn_work_File *const w = work != nullptr ? work : &own;
  const vyn_file_Error err = stretch_through(in, out, w, by_sum, line, done);
  if (err == VYN_FILE_ERROR_SUCCESS) w->Finish(lkeep == TRUE);
  // A failed pass keeps the working file on disk, closed.
  w->Close();
  return err;
}
