// GIFREAD: the GIF87a file reader behind LZREADER.  It reads a GIF87a file
// (one image, global colour table, not interlaced), decodes its image data
// with GIFDECOD and writes the pixels as an IMG file.
//
// What is read, from offset 0 (16-bit values low byte first):
//   0   6 bytes  signature, exactly "GIF87a"
//   6   u16      logical screen width   (the IMG width and the decoder's line width)
//   8   u16      logical screen height  (the IMG height; at most this many lines are written)
//   10  u8       flags: bit 7 (0x80) global colour table, required;
//                bits 0..2 = s: the table has 2^(s+1) entries
//   11  u8       background index, skipped
//   12  u8       aspect ratio, skipped
//   13  3 x 2^(s+1) bytes  colour table, red, green, blue per entry
//   then 0x2C (image separator; an extension block is refused), left, top,
//   width, height (8 bytes, skipped: lines are as wide as the screen), the
//   image flags (bit 7 local table and bit 6 interlace refused), and the
//   LZW data.  Nothing after the image data is read.
#ifndef VYN_GIFREAD_H
#define VYN_GIFREAD_H

#include <string>

/// Converts the GIF file inname into the IMG file outname (the IMG module
/// appends ".img" when missing), printing LZREADER's progress and messages.
/// An output that is the input is refused as one that cannot be created.
/// Returns the exit status: 0 on success; 255 when the decoder failed or
/// counted bad codes (the lines decoded are kept); 1 when the file could not
/// be opened, created or accepted (both files closed first), or when its
/// image data ends before the end code or before the picture's last line
/// (" Unexpected end of file <inname>" on standard error; the lines decoded
/// are kept).
int vyn_GIF_ConvertToImg(const std::string &inname, const std::string &outname);

#endif
