// What the programs' frames share.  A program creates its output through
// vyn_frame_CreateOutput, which first refuses an output that is one of the
// run's other files (its inputs, a filter or palette file, a working file),
// so that creating (and truncating) it can never destroy what the run reads
// or writes besides; the refusal says why in one line on standard error,
// and the program then takes its own create-failure path.  A program whose
// long work comes before it creates its output asks vyn_frame_RefuseOutput
// first.  The converters that take a file root or two names share their
// usage text.
#ifndef VYN_FRAME_H
#define VYN_FRAME_H

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

/// One file of the run besides its output: an open input, known by its
/// stream, or a file known by its name (a filter, palette or working file),
/// which need not exist yet.  A stream converts implicitly, so a list of
/// inputs reads `{in->fp}`.
struct vyn_frame_File {
  vyn_frame_File(std::FILE *stream) : fp(stream) {}
  vyn_frame_File(std::string path, const char *what) : name(std::move(path)), role(what) {}
  std::FILE *fp = nullptr;          ///< an open input; entries with neither stream nor name are skipped
  std::string name;                 ///< the file's name as the run uses it, when known by name
  const char *role = "input file";  ///< what the file is to the run ("filter file", "working file")
};

/// The run's other files, as the call site lists them.
using vyn_frame_Files = std::vector<vyn_frame_File>;

/// The entry of others that outname (the full name the output will be
/// created under) is, or null.  An open input is the output when outname
/// names the same device and inode; a file known by name is when both
/// exist and are one file, or when the two names resolve to the same path
/// (either may not exist yet: a name about to be created, a dangling link).
const vyn_frame_File *vyn_frame_Collides(const std::string &outname, const vyn_frame_Files &others);

/// True, after " Output file <outname> is the <role>; it is not
/// overwritten." on standard error, when outname is one of others.
bool vyn_frame_RefuseOutput(const std::string &outname, const vyn_frame_Files &others);

/// Creates a program's output: when outname is one of the run's other files
/// (vyn_frame_RefuseOutput, which says why), refused() prints whatever the
/// program shows in place of a failed create, create is not called and the
/// result is a value-initialised result of create (null, false); otherwise
/// the result of create(), which creates the output under outname.  The
/// caller takes either failure down its own create-failure path.
template <class Create>
std::invoke_result_t<Create> vyn_frame_CreateOutput(const vyn_frame_Files &others,
                                                    const std::string &outname, Create &&create,
                                                    const std::function<void()> &refused = {}) {
  if (vyn_frame_RefuseOutput(outname, others)) {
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
