// GIFDECOD: the LZW decoder for the image data of a GIF file.
//
// Image data layout (what follows an image descriptor)
// ----------------------------------------------------
//   1 byte   minimum code size m (2..9 accepted here)
//   then sub-blocks: a length byte n (1..255) and n data bytes; a length of
//   0 ends the data.  Codes are packed least significant bit first across the
//   data bytes of all sub-blocks.
//
// Codes: 0 .. 2^m - 1 are single indices, 2^m is the clear code, 2^m + 1 the
// end-of-information code, and table entries are assigned from 2^m + 2 on,
// one for every code after the first following a clear.  Codes start m + 1
// bits wide and widen by one as soon as the next entry to assign reaches
// 2^width ("early change"), up to 12 bits; with all 4096 entries assigned
// the width stays at 12 until a clear.  A code equal to the next entry is
// the previous string plus its own first index; a code above it is corrupt:
// it is counted and decoded as if it were the next entry.
//
// The decoder knows nothing of heights or colour tables: it pulls bytes from
// a byte source, cuts the indices into lines of the given width and hands
// each finished line to a line sink, until the end code or the end of data.
#ifndef GIFDECOD_H
#define GIFDECOD_H

#include <cstdint>

#include "vyn_img.h"

/// Results of GIFDecode besides 0 and the source's or sink's own negative values.
enum {
  GIF_DECODE_NO_MEMORY = -10,     ///< no line buffer (or a width outside 1..65535)
  GIF_DECODE_BAD_CODE_SIZE = -20, ///< minimum code size below 2 or above 9
  GIF_DECODE_BAD_CHAIN = -30      ///< corrupt data: a code's string outgrew the 4096-byte stack
};

/// Where the decoder takes its bytes and puts its lines.
struct GIFDecodeIO {
  /// The next byte of the stream, 0..255, or a negative value when none can be read.
  int (*get_byte)(void *ctx);
  /// One line of palette indices: length valid ones at pixels (the buffer holds
  /// the decode width; positions past length keep what the previous line left,
  /// zero before any).  Returns 0 to go on, a negative value to stop decoding.
  int (*out_line)(void *ctx, const vyn_Byte *pixels, int length);
  /// Passed to both functions.
  void *ctx;
  /// Counter of corrupt codes (above the next table entry); may be null.
  std::int32_t *bad_code_count;
  /// Set to true when the data ends (or cannot be read) before the end
  /// code, so a picture cut short is told from a whole one; may be null.
  bool *ended_early = nullptr;
};

/// Decodes one image's data from io into lines of width indices (1..65535).
/// Returns 0 after the end code (or, with a short last line pending then, the
/// sink's result for it) and when the data ends early or a zero-length
/// sub-block ends it (an unfinished line is then dropped, and *ended_early
/// is set); the byte source's
/// negative value when the minimum code size cannot be read; the sink's
/// negative value when it refuses a line; or one of the GIF_DECODE_ codes.
int GIFDecode(int width, const GIFDecodeIO &io);

#endif
