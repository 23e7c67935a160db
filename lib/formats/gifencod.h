// GIFENCOD: writes one picture of up to 256 colours as a GIF87a file.
//
// File layout (16-bit words little-endian)
// ----------------------------------------
//   "GIF87a"
//   screen descriptor: width u16, height u16, flags u8, background u8, 0
//       flags = 0x80 (global colour table) | (bits - 1) << 4 | (bits - 1)
//   global colour table: 2^bits entries of red, green, blue
//   image descriptor: ',' left 0 top 0 width height, flags 0x40 (interlaced) or 0
//   minimum code size m (bits, but 2 for 1-bit pictures)
//   LZW data in sub-blocks: a length byte (1..254) and that many bytes
//   0 (end of data), ';' (trailer)
//
// The LZW codes start m + 1 bits wide and are packed least significant bit
// first; the clear code is 2^m and the end code 2^m + 1.  The string table
// holds at most 4096 codes; when it is full a clear code starts it again.
//
// The encoder pulls pixels in the order GIF stores them (raster order, or
// the four interlace passes) through a pixel callback or, with the same
// bytes, a row callback, so no caller need hold the whole picture.  Its tables are module-wide: one encoding at a time.
#ifndef GIFENCOD_H
#define GIFENCOD_H

#include <cstdint>
#include <vector>

typedef unsigned char char_type;   ///< one byte of output
typedef std::int32_t count_int;    ///< hash-table key
typedef int code_int;              ///< an LZW code
/// Pixel callback: the colour index of column x, row y (0 .. 2^bits - 1).
/// Returning -1 ends the pixels early.
typedef int (*ifunptr)(int x, int y);
/// Row callback: the Width colour indices of row y (each 0 .. 2^bits - 1),
/// valid until the next call; null ends the pixels before that row.
typedef const unsigned char *(*rowfunptr)(int y);

/// Encodes a GWidth by GHeight picture (1..65535 each) with a colour table of
/// 2^BitsPerPixel entries (BitsPerPixel 1..8; entry i is the low bytes of
/// Red[i], Green[i], Blue[i]) into the file FName, replacing its content.
/// GetPixel is called once per pixel in storage order.  Ends the program with
/// status 1 after a message on standard output when the request is out of
/// range, the file cannot be created ("error: could not open output file"),
/// or any write, the final flush or the close fails ("error writing output file").
void GIFEncode(const char *FName, int GWidth, int GHeight, int GInterlace, int Background,
               int BitsPerPixel, const int *Red, const int *Green, const int *Blue,
               ifunptr GetPixel);

/// The same encoding with the pixels taken a row at a time: GetRow is called
/// once per row in storage order, before its first pixel.  The file's bytes
/// are those GIFEncode writes for a GetPixel giving the same indices.
void GIFEncodeRows(const char *FName, int GWidth, int GHeight, int GInterlace, int Background,
                   int BitsPerPixel, const int *Red, const int *Green, const int *Blue,
                   rowfunptr GetRow);

/// The encoder's stop when the output file cannot be created: prints "error:
/// could not open output file" on standard output and ends the program with
/// status 1.  Programs that refuse an output before encoding stop the same way.
[[noreturn]] void GIFEncodeCannotCreate();

/// The same encoding with the file's bytes appended to *out instead.  Returns
/// false, with *out untouched, when the request is out of range.
bool GIFEncodeToMemory(std::vector<unsigned char> *out, int GWidth, int GHeight, int GInterlace,
                       int Background, int BitsPerPixel, const int *Red, const int *Green,
                       const int *Blue, ifunptr GetPixel);

/// GIFEncodeRows into memory, as GIFEncodeToMemory.
bool GIFEncodeRowsToMemory(std::vector<unsigned char> *out, int GWidth, int GHeight,
                           int GInterlace, int Background, int BitsPerPixel, const int *Red,
                           const int *Green, const int *Blue, rowfunptr GetRow);

#endif
