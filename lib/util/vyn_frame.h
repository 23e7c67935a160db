// What the programs' frames share.  A program creates its output through
// vyn_frame_CreateOutput, which first refuses an output that is one of the
// run's other files, so that creating (and truncating) it can never destroy
// what the run reads; the programs print their own lines around it.  The
// converters that take a file root or two names share their usage text.
#ifndef VYN_FRAME_H
#define VYN_FRAME_H

#include <cstdio>
#include <functional>
#include <vector>
#include <string>
#include <type_traits>

/// One file of the run besides its output.  Call sites list the open
/// streams of their inputs; a stream converts implicitly, so the list reads
/// `{in->fp}`.
struct vyn_frame_File {
  vyn_frame_File(std::FILE *stream) : fp(stream) {}
  std::FILE *fp;  ///< an open input; null entries are skipped
};

/// The run's other files, as the call site lists them.
using vyn_frame_Files = std::vector<vyn_frame_File>;

/// True when outname (the full name the output will be created under) is
/// one of others: the same device and inode as an open stream.  A name that
/// does not exist yet is none of them.
bool vyn_frame_Collides(const std::string &outname, const vyn_frame_Files &others);

/// Creates a program's output: when outname is one of the run's other files
/// (vyn_frame_Collides), refused() prints whatever the program shows in
/// place of a failed create, create is not called and the result is a
/// value-initialised result of create (null, false); otherwise the result
/// of create(), which creates the output under outname.  The caller takes
/// either failure down its own create-failure path.
template <class Create>
std::invoke_result_t<Create> vyn_frame_CreateOutput(const vyn_frame_Files &others,
                                                    const std::string &outname, Create &&create,
                                                    const std::function<void()> &refused = {}) {
  if (vyn_frame_Collides(outname, others)) {
    if (refused) refused();
    return std::invoke_result_t<Create>();
  }
  return create();
}

/// The usage text of a converter that takes a file root or the two names
/// (program as the user types it, e.g. "TRUEIN"; in_ext and out_ext the
/// extensions of its example names, e.g. "tga" and "img"), on standard output.
void vyn_frame_PrintRootUsage(const char *program, const char *in_ext, const char *out_ext);

#endif
