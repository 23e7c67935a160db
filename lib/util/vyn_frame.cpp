// What the programs' frames share (see vyn_frame.h).
#include "vyn_frame.h"

#include "vyn_util.h"

const vyn_frame_File *vyn_frame_Collides(const std::string &outname, const vyn_frame_Files &others) {
  std::string resolved;  // outname's resolved path, found when a named entry needs it
  bool have_resolved = false;
  // Entries are tried in list order and the first match wins; the result points into others, so it
  // is valid only while that list lives.
  for (const vyn_frame_File &f : others) {
    // An entry with a stream is judged by its open descriptor alone, never by its name.
    if (f.fp != nullptr) {
      if (vyn_SameFile(f.fp, outname.c_str())) return &f;
      continue;
    }
    if (f.name.empty()) continue;
    if (vyn_SamePath(outname.c_str(), f.name.c_str())) return &f;
    if (!have_resolved) {
      resolved = vyn_ResolvedName(outname);
      have_resolved = true;
    }
    // Two names that cannot be resolved both give an empty string, so without the emptiness test
    // they would count as one file.
    if (!resolved.empty() && resolved == vyn_ResolvedName(f.name)) return &f;
  }
  return nullptr;
}

bool vyn_frame_RefuseOutput(const std::string &outname, const vyn_frame_Files &others) {
  const vyn_frame_File *f = vyn_frame_Collides(outname, others);
  if (f == nullptr) return false;
  // Pending console lines go out first, so the refusal follows them when both streams share a
  // terminal.
  std::fflush(stdout);
  std::fprintf(stderr, " Output file %s is the %s; it is not overwritten.\n", outname.c_str(),
               f->role);
  return true;
}

void vyn_frame_PrintRootUsage(const char *program, const char *in_ext, const char *out_ext) {
  std::printf("\n");
  std::printf("Usage:  %s  <file_root>\n", program);
  std::printf("\n");
  std::printf("    file root => file name with no extension.\n");
  std::printf("    (e.g. %s afile)\n", program);
  std::printf("\n");
  std::printf("    (alternately you may specify the complete input file name\n");
  std::printf("     followed by the complete output filename.)\n");
  std::printf("    (e.g. %s input.%s output.%s)\n", program, in_ext, out_ext);
  std::printf("\n");
}
