// VYN_CONV: the converters' output step and line copy (see vyn_conv.h).
#include "vyn_conv.h"

#include <memory>
#include <new>

#include "vyn_record.h"

// The lambda holds a copy of the record pointer, so the end can be passed around freely but
// neither owns nor closes the file. Calls share the record's state, so two ends made from one
// record would take lines from each other.
vyn_conv_End vyn_conv_ReadFrom(vyn_TGA_File *file) {
  return {[file](vyn_IMG_PixelValue *line) { return vyn_TGA_FileReadNextLine(file, line); },
          "vyn_TGA_FileReadNextLine"};
}

vyn_conv_End vyn_conv_ReadFrom(vyn_PCX_File *file) {
  return {[file](vyn_IMG_PixelValue *line) { return vyn_PCX_FileReadNextLine(file, line); },
          "vyn_PCX_FileReadNextLine"};
}

vyn_conv_End vyn_conv_ReadFrom(vyn_IMG_File *file) {
  return {[file](vyn_IMG_PixelValue *line) { return vyn_IMG_FileReadNextLine(file, line); },
          "vyn_IMG_FileReadNextLine"};
}

vyn_conv_End vyn_conv_WriteTo(vyn_IMG_File *file) {
  return {[file](vyn_IMG_PixelValue *line) { return vyn_IMG_FileWriteNextLine(file, line); },
          "vyn_IMG_FileWriteNextLine"};
}

vyn_conv_End vyn_conv_WriteTo(vyn_TGA_File *file) {
  return {[file](vyn_IMG_PixelValue *line) { return vyn_TGA_FileWriteNextLine(file, line); },
          "vyn_TGA_FileWriteNextLine"};
}

// Sets no picture size in the new record, unlike vyn_conv_OpenImgEdit, which copies the input's.
vyn_IMG_File *vyn_conv_CreateImg(const vyn_frame_Files &others, const std::string &outname) {
  // The full name serves the comparison with others and the message; the opener gets the bare
  // outname because it adds the extension itself.
  const std::string name = vyn_IMG_FileName(outname.c_str());
  return vyn_frame_CreateOutput(
      others, name, [&] { return vyn_IMG_FileOpen(outname.c_str(), "wb"); },
      [&] { vyn_record_ReportOpenFailure(name.c_str(), stdout, "vyn_IMG_FileOpen"); });
}

vyn_TGA_File *vyn_conv_CreateTga(const vyn_frame_Files &others, const std::string &outname) {
  const std::string name = vyn_TGA_FileName(outname.c_str());
  return vyn_frame_CreateOutput(
      others, name, [&] { return vyn_TGA_FileOpen(outname.c_str(), "wb"); },
      [&] { vyn_record_ReportOpenFailure(name.c_str(), stderr, "vyn_TGA_FileOpen"); });
}

vyn_file_Error vyn_conv_CopyLines(int width, int height, const vyn_conv_End &from,
                                  const vyn_conv_End &to) {
  std::unique_ptr<vyn_IMG_PixelValue[]> line;
  // Without a positive size the pointer stays null, so the one test below covers both an empty
  // picture and a failed nothrow allocation. The check also keeps a negative width from becoming a
  // huge size_t.
  if (width > 0 && height > 0)
    line.reset(new (std::nothrow) vyn_IMG_PixelValue[static_cast<std::size_t>(width)]());
  if (!line) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    return VYN_FILE_ERROR_MEMORY;
  }

  for (int i = 0; i < height; ++i) {
    // A line that could not be read is not written: the output keeps only good lines.
    if (from.line(line.get()) != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      // Whatever code the reader gave, the report and the result are the general read error.
      vyn_IMG_PrintError(stderr, from.name, VYN_FILE_ERROR_READ);
      return VYN_FILE_ERROR_READ;
    }
    if (to.line(line.get()) != VYN_FILE_ERROR_SUCCESS) {
      std::printf(" Failure copying file.\n");
      vyn_IMG_PrintError(stderr, to.name, VYN_FILE_ERROR_WRITE);
      return VYN_FILE_ERROR_WRITE;
    }
    // The number is the index of the line just written: 120 lines show 0, 50 and 100, each
    // overwriting the last through \r, before the closing 120.
    if (i % 50 == 0) std::printf(" %d Lines Complete ...\r", i);
  }
  std::printf(" %d Lines Complete\n", height);
  return VYN_FILE_ERROR_SUCCESS;
}

bool vyn_conv_OpenImgEdit(const std::string &inname, const std::string &outname,
                          const char *in_verb, vyn_IMG_File **in, vyn_IMG_File **out,
                          const vyn_frame_Files &others) {
  *in = vyn_IMG_FileOpen(inname.c_str(), "rb");
  // On this path *out has not been assigned, so a caller may not test it unless it set it
  // beforehand.
  if (*in == nullptr) {
    std::printf(" Error %s file %s\n", in_verb, inname.c_str());
    return false;
  }
  vyn_frame_Files run = others;
  // Adding the open input stream lets the frame refuse an output that is the same file, which "wb"
  // would otherwise empty before a line was read.
  run.emplace_back((*in)->fp);
  *out = vyn_frame_CreateOutput(run, vyn_IMG_FileName(outname.c_str()),
                                [&] { return vyn_IMG_FileOpen(outname.c_str(), "wb"); });
  if (*out == nullptr) {
    std::printf(" Error creating file %s\n", outname.c_str());
    return false;
  }
  (*out)->isizex = (*in)->isizex;
  (*out)->isizey = (*in)->isizey;
  return true;
}
