// VYN_PCX: 256-colour PCX files (version 5, one 8-bit plane, run-length coded,
// palette at the end).
//
// Byte layout (every word little-endian, unsigned)
// ------------------------------------------------
//   offset 0    u8    manufacturer      10 (checked on reading)
//   offset 1    u8    version           5  (checked on reading)
//   offset 2    u8    encoding          1
//   offset 3    u8    bits per pixel    8
//   offset 4    u16   xmin              0
//   offset 6    u16   ymin              0
//   offset 8    u16   xmax              width - 1
//   offset 10   u16   ymax              height - 1
//   offset 12   u16   hres              width
//   offset 14   u16   vres              height
//   offset 16   48    16-entry palette  zero
//   offset 64   u8    video mode        0
//   offset 65   u8    planes            1
//   offset 66   u16   bytes per line    width, also when odd
//   offset 68   u16   palette type      0
//   offset 70   58    filler            zero
//   offset 128  the lines, top to bottom, each run-length coded byte by byte:
//               0xC0..0xFF (11xxxxxx) is a count byte, its low 6 bits a count
//               n (0..63) of the value byte that follows; 0x00..0xBF is one
//               value.  A line decodes to max(width, bytes per line) values;
//               the first `width` are the pixels, the rest padding.
//   last 769    0x0C, then 256 palette entries of red, green, blue.
//
// Width is xmax - xmin + 1 and height ymax - ymin + 1, both in 16 bits.  A
// file created by this module holds a header for a 0 by 0 picture until it
// is closed; closing appends the palette and rewrites the header.
#ifndef VYN_PCX_H
#define VYN_PCX_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vyn_img.h"

/// One pixel of a PCX line: a palette index.
typedef vyn_Byte vyn_PCX_PixelValue;

/// One palette entry as stored in the file: byte 0 red, byte 1 green, byte 2 blue.
struct vyn_PCX_PaletteValue {
  vyn_Byte b[3];
};
static_assert(sizeof(vyn_PCX_PaletteValue) == 3, "a palette entry is three packed bytes");

/// The 128-byte file header, field by field (never written to disk whole).
struct vyn_PCX_FileHeader {
  vyn_Byte manufacturer;       ///< 10
  vyn_Byte version;            ///< 5
  vyn_Byte encoding;           ///< 1: run-length coded
  vyn_Byte bit_per_pixel;      ///< 8
  std::uint16_t xmin, ymin;    ///< top-left corner, 0 in files we write
  std::uint16_t xmax, ymax;    ///< bottom-right corner (inclusive)
  std::uint16_t hres, vres;    ///< written as width and height
  vyn_Byte palette[48];        ///< 16-entry palette, zero in files we write
  vyn_Byte vmode;              ///< 0
  vyn_Byte number_of_planes;   ///< 1
  std::uint16_t bytes_per_line;///< decoded bytes per line
  std::uint16_t palette_type;  ///< 0
  vyn_Byte filler[58];         ///< zero
};

/// Size of the header and offset of the first line.
constexpr long VYN_PCX_HEADER_SIZE = 128;
/// Size of the palette block at the end of the file: 0x0C and 256 RGB entries.
constexpr long VYN_PCX_PALETTE_BLOCK = 769;

/// One open PCX file.  The first fields are public and documented; the
/// buffering state after them belongs to the module.
struct vyn_PCX_File {
  std::uint16_t isizex;          ///< width in pixels
  std::uint16_t isizey;          ///< height in lines
  std::uint16_t ibytes;          ///< bytes per line from the header when read; 640 when created
  std::FILE *fp;                 ///< the open stream (unbuffered; the record buffers)
  char *cfilename;               ///< the file name as used (case kept, ".pcx" added when needed)
  std::uint32_t inext_line;      ///< lines read so far, or lines written so far
  vyn_Boolean ltemporary;        ///< delete at close; neither palette nor header written
  vyn_Boolean lis_new;           ///< created by this record; palette and header written at close
  /// 256 entries, owned by the record and released with std::free at close.
  /// Null until read; a caller creating a file may hand over a block from
  /// std::malloc/std::calloc of 256 entries.
  vyn_PCX_PaletteValue *palette;
  std::uint16_t ipalette_size;   ///< valid palette entries: 256 after reading, 0 when created

  // Module-private block buffer: reading or writing, never both.
  std::vector<vyn_Byte> buf;     ///< block buffer
  std::size_t bpos = 0;          ///< next byte in buf
  std::size_t blen = 0;          ///< valid bytes in buf (reading)
  std::int64_t data_left = 0;    ///< line bytes not yet buffered before the palette (reading)
  bool write_failed = false;     ///< a buffered write has failed (reported once)
  std::vector<vyn_Byte> line;    ///< indices of the line being expanded to IMG pixels
};

/// Non-zero: every header read shifts the palette to 6-bit values (0..63).
extern int PCXdisplaymode;

/// The name vyn_PCX_FileOpen would use for cfilename (".pcx" appended unless
/// the name contains it in any case).
std::string vyn_PCX_FileName(const char *cfilename);

/// Opens (cmode containing 'r') or creates ("wb", ..., or "temp") a PCX file.
/// Reading reads header and palette; a file whose header or palette cannot be
/// read is reported and gives null.  Creating writes a placeholder header.
/// Returns a new record, or null after printing why.
vyn_PCX_File *vyn_PCX_FileOpen(const char *cfilename, const char *cmode);

/// Finishes and releases a record; null is ignored.  A created file gets its
/// palette block and final header.  Returns VYN_FILE_ERROR_WRITE (after a
/// message on standard output) when any write of a created file, its final
/// flush or its close failed, else VYN_FILE_ERROR_SUCCESS.
vyn_file_Error vyn_PCX_FileClose(vyn_PCX_File *file);

/// Closes a PCX record when its owner lets go of it (the deleter of
/// vyn_PCX_Owned); the result is dropped, so a written file whose close must
/// be checked is released and closed by hand.
struct vyn_PCX_FileCloser {
  void operator()(vyn_PCX_File *file) const { vyn_PCX_FileClose(file); }
};

/// A PCX record owned by a scope: closed when the owner goes.
using vyn_PCX_Owned = std::unique_ptr<vyn_PCX_File, vyn_PCX_FileCloser>;

/// Reads the next line as isizex palette indices.  VYN_FILE_ERROR_READ when
/// the line data ends inside the line.
vyn_file_Error vyn_PCX_FileReadNextLine8(vyn_PCX_File *file, vyn_PCX_PixelValue *pixelbuf);

/// Reads the next line and expands each index through the palette into
/// isizex IMG pixels (blue, green, red).
vyn_file_Error vyn_PCX_FileReadNextLine(vyn_PCX_File *file, vyn_IMG_PixelValue *pixelbuf);

/// Appends one line of isizex indices.  VYN_FILE_ERROR_WRITE when a write failed.
vyn_file_Error vyn_PCX_FileWriteNextLine8(vyn_PCX_File *file, const vyn_PCX_PixelValue *pixelbuf);

/// Reads the header and palette of the file just opened and leaves the
/// stream at the first line.
vyn_file_Error vyn_PCX_FileHeaderRead(vyn_PCX_File *file);

/// Writes the header for the record's isizex and isizey at offset 0.
vyn_file_Error vyn_PCX_FileHeaderWrite(vyn_PCX_File *file);

/// Appends the 769-byte palette block: the record's entries padded with
/// black, or a gray ramp when the record has no palette.
vyn_file_Error vyn_PCX_FilePaletteWrite(vyn_PCX_File *file);

/// Makes the first line the next one to read (inext_line is kept).
vyn_file_Error vyn_PCX_FileRewind(vyn_PCX_File *file);

/// Shifts every palette byte right by 2 (8-bit to 6-bit colour values).
vyn_file_Error vyn_PCX_ShiftPalette(vyn_PCX_File *file);

/// Run-length codes one line of width indices into out (at most 2 * width
/// bytes); returns the number of bytes.  The coder behind vyn_PCX_FileWriteNextLine8.
std::size_t vyn_PCX_EncodeLine(const vyn_PCX_PixelValue *line, std::size_t width, vyn_Byte *out);

#endif
