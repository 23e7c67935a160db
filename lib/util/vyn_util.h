// Small helpers every program shares: saturating number parsing with the
// atoi/atol/atof meaning, one checked float-to-integer conversion, the
// same-file test for outputs and working files, case-blind name tests, an
// owner for streams, and text-file reading that accepts LF and CRLF alike
// and stops at 0x1A.  Byte order is in vyn_bytes.h, the program frame in
// vyn_frame.h.
#ifndef VYN_UTIL_H
#define VYN_UTIL_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

/// atoi meaning (leading blanks, optional sign, leading digits, 0 if none),
/// saturated to the int range instead of overflowing.
int vyn_atoi(const char *s);

/// atol meaning for the toolkit's 32-bit long, saturated to the int32 range.
std::int32_t vyn_atol(const char *s);

/// atof/strtod meaning (0.0 if no number).  May return NaN or an infinity
/// ("nan", "inf", "1e999"); callers that divide by it or convert it refuse those.
double vyn_atof(const char *s);

/// True when x is finite and trunc(x) lies in [lo, hi]; then *out = trunc(x).
/// Otherwise *out is left alone.  The one way a possibly out-of-range real
/// becomes an integer.
bool vyn_DoubleToInt(double x, long long lo, long long hi, long long *out);

/// trunc(x) clamped to [lo, hi]; NaN gives lo.  For the places that keep a
/// real value in range by clamping it (screen coordinates, saturated bytes)
/// rather than refusing it.
long long vyn_DoubleToIntSat(double x, long long lo, long long hi);

/// True when haystack contains needle, letters compared without case.
bool vyn_ContainsNoCase(const std::string &haystack, const char *needle);

/// Position of the first case-blind occurrence of needle, or npos.
std::size_t vyn_FindNoCase(const std::string &haystack, const char *needle);

/// name up to its first case-blind occurrence of needle ("Pic.TGA.bak" cut
/// at ".tga" is "Pic"); the whole name when needle is not in it.
std::string vyn_CutAtNoCase(const std::string &name, const char *needle);

/// True when path names the same file (st_dev and st_ino) as the open stream.
/// A path that does not exist yet is never the same file.
bool vyn_SameFile(std::FILE *open_stream, const char *path);

/// True when the two paths name one existing file.
bool vyn_SamePath(const char *path_a, const char *path_b);

/// The absolute path that path stands for, symbolic links followed, also
/// for a file that does not exist yet: its directory resolved and its last
/// name kept, a dangling link followed to the name it points at.  Two names
/// of one file, existing or about to be created, resolve alike.  Empty when
/// the directory does not exist (or the links loop).
std::string vyn_ResolvedName(const std::string &path);

/// Closes a stream when its owner lets go of it (the deleter of vyn_Stream).
struct vyn_StreamCloser {
  void operator()(std::FILE *fp) const { std::fclose(fp); }
};

/// A stream owned by a scope; a stream whose close must be checked is
/// released and closed by hand.
using vyn_Stream = std::unique_ptr<std::FILE, vyn_StreamCloser>;

/// The most bytes a text file may hold: the toolkit's text files are a few
/// kilobytes, and a stream without end (/dev/zero) must not grow memory
/// without bound.
constexpr std::size_t VYN_TEXT_LIMIT = 1u << 20;

/// How reading a text file ended.
enum vyn_TextStatus {
  VYN_TEXT_OK = 0,          ///< the whole text was read
  VYN_TEXT_NOT_OPENED = 1,  ///< the file could not be opened
  VYN_TEXT_READ_ERROR = 2,  ///< a read failed
  VYN_TEXT_TOO_LONG = 3,    ///< more bytes than the limit before the end (or a 0x1A byte)
  VYN_TEXT_NO_MEMORY = 4    ///< memory ran out before the text was whole (text is then empty)
};

/// Reads a text stream: CRLF becomes LF, a lone CR is kept, and reading stops
/// at the first 0x1A byte, as if the file ended there.  A stream that holds
/// more than max_bytes bytes before that is VYN_TEXT_TOO_LONG, never cut
/// silently; text then holds what the first max_bytes bytes give.
vyn_TextStatus vyn_ReadText(std::FILE *fp, std::string *text,
                            std::size_t max_bytes = VYN_TEXT_LIMIT);

/// Opens the text file name ("r"), reads it with vyn_ReadText and closes it.
/// A file over the limit is reported on standard error:
/// " <name> is longer than the 1048576 bytes a text file may hold".
vyn_TextStatus vyn_ReadTextFile(const char *name, std::string *text);

/// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that
/// no file a program opens later takes the place of standard input, output
/// or error (and receives its console lines).  Every executable calls it
/// before main (lib/startup).
void vyn_OpenStdDescriptors();

#endif
