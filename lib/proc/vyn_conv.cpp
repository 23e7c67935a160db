// VYN_CONV: same-file refusal, line copy and IMG open-and-create (see vyn_conv.h).
#include "vyn_conv.h"

#include <memory>
#include <new>

#include "vyn_util.h"

bool vyn_conv_RefuseSameFile(std::FILE *in, const std::string &outfile, std::FILE *report,
                             const char *opener) {
  if (!vyn_SameFile(in, outfile.c_str())) return false;
  std::printf(" file:  %s\n", outfile.c_str());
  vyn_IMG_PrintError(report, opener, VYN_FILE_ERROR_OPEN);
  return true;
}

vyn_file_Error vyn_conv_CopyLines(int width, int height, const vyn_conv_LineFn &read,
                                  const char *read_name, const vyn_conv_LineFn &write,
                                  const char *write_name) {
  std::unique_ptr<vyn_IMG_PixelValue[]> line;
  if (width > 0 && height > 0)
    line.reset(new (std::nothrow) vyn_IMG_PixelValue[static_cast<std::size_t>(width)]());
  if (!line) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    return VYN_FILE_ERROR_MEMORY;
  }

  for (int i = 0; i < height; ++i) {
    // A line that could not be read is not written: the output keeps only good lines.
    if (read(line.get()) != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      vyn_IMG_PrintError(stderr, read_name, VYN_FILE_ERROR_READ);
      return VYN_FILE_ERROR_READ;
    }
    if (write(line.get()) != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      vyn_IMG_PrintError(stderr, write_name, VYN_FILE_ERROR_WRITE);
      return VYN_FILE_ERROR_WRITE;
    }
    if (i % 50 == 0) std::printf(" %d Lines Complete ...\r", i);
  }
  std::printf(" %d Lines Complete\n", height);
  return VYN_FILE_ERROR_SUCCESS;
}

bool vyn_conv_OpenImgPair(const std::string &inname, const std::string &outname,
                          const char *in_verb, vyn_IMG_File **in, vyn_IMG_File **out) {
  *in = vyn_IMG_FileOpen(inname.c_str(), "rb");
  if (*in == nullptr) {
    std::printf(" Error %s file %s\n", in_verb, inname.c_str());
    return false;
  }
  // Creating the output would truncate the input when both name one file.
  if (vyn_SameFile((*in)->fp, vyn_IMG_FileName(outname.c_str()).c_str())) {
    std::printf(" Error creating file %s\n", outname.c_str());
    return false;
  }
  *out = vyn_IMG_FileOpen(outname.c_str(), "wb");
  if (*out == nullptr) {
    std::printf(" Error creating file %s\n", outname.c_str());
    return false;
  }
  (*out)->isizex = (*in)->isizex;
  (*out)->isizey = (*in)->isizey;
  return true;
}
