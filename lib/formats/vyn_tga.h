// VYN_TGA: 24-bit TGA files, read and written one line at a time.
//
// Byte layout of a TGA file (16-bit fields little-endian)
// -------------------------------------------------------
//   offset 0   u8   ID length           (written 0; that many bytes follow the header)
//   offset 1   u8   colour-map type     (written 0; 1 = a colour map follows the ID)
//   offset 2   u8   image type          (written 2; read: 2 = raw true colour,
//                                        10 = run-length coded true colour)
//   offset 3   u16  colour-map first entry (written 0, ignored)
//   offset 5   u16  colour-map length      (written 0; skipped when a map is present)
//   offset 7   u8   colour-map entry size in bits (written 0; ditto)
//   offset 8   u16  X origin            (written 0, ignored)
//   offset 10  u16  Y origin            (written 0, ignored)
//   offset 12  u16  width               (isizex)
//   offset 14  u16  height              (isizey)
//   offset 16  u8   pixel depth         (written 24; anything else is refused)
//   offset 17  u8   image descriptor    (written 0x20; bit 5 set = top row stored
//                                        first, clear = bottom row stored first)
//   offset 18  the ID bytes, then the colour map (length x ceil(entry size / 8)
//              bytes), then the pixel data at ldata_start.
//
// A pixel is three bytes stored blue, green, red: the same order as an IMG
// pixel in memory, so a raw line moves between file and memory unchanged.
// Type 2 lines are exactly 3 x width bytes.  Type 10 data is a series of
// packets: a header byte whose bit 7 (0x80) marks a run of (low 7 bits + 1)
// copies of the one pixel that follows, else (low 7 bits + 1) literal pixels
// follow; a packet may carry on from one line into the next.
//
// Lines are always handed out top row first.  A bottom-up raw file is read by
// seeking to each line; a bottom-up run-length file is indexed once (the file
// offset and the packet state at the start of every line) and then read the
// same way.  Reads go through a block window, so no byte costs a call.
//
// Created files are type 2, depth 24, descriptor 0x20, written top row first;
// the header holds 0 x 0 until the close rewrites it with the caller's size.
#ifndef VYN_TGA_H
#define VYN_TGA_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vyn_img.h"

/// One open TGA file.  The first fields are public and documented; the
/// window, index and decoder state after them belong to the module.
struct vyn_TGA_File {
  std::uint16_t isizex;      ///< width in pixels
  std::uint16_t isizey;      ///< height in lines
  std::uint16_t itype;       ///< image type: 2 or 10 (2 for every created file)
  vyn_Boolean lis_new;       ///< created by this record; header rewritten at close
  std::int32_t ldata_start;  ///< file offset of the first pixel byte
  std::FILE *fp;             ///< the open stream (unbuffered; the record buffers)
  char *cfilename;           ///< the file name as used (case kept, ".tga" added when needed)
  std::uint32_t iline;       ///< lines read or written so far

  // Module-private state.
  struct LineStart {         ///< where a stored line begins in run-length data
    std::int64_t pos;        ///< offset of the next packet byte to read
    std::uint8_t pend_count; ///< pixels of the current packet still to deliver
    bool pend_run;           ///< the current packet is a run (else literal)
    vyn_Byte px[3];          ///< the run's pixel
  };
  bool top_down = true;                ///< top row stored first
  std::uint32_t inext = 0;             ///< row (top row 0) the next read returns
  std::int64_t file_size = 0;          ///< bytes in the file (reading)
  std::vector<vyn_Byte> buf;           ///< read window or write buffer
  std::int64_t buf_off = 0;            ///< file offset of buf[0] (reading)
  std::size_t buf_len = 0;             ///< valid bytes in buf (reading) / pending (writing)
  LineStart state{};                   ///< sequential run-length decoder state
  std::vector<LineStart> index;        ///< per stored line, for bottom-up run-length files
  bool index_bad = false;              ///< indexing met the end of the file
  bool write_failed = false;           ///< a buffered write failed (writing)
};

/// The name vyn_TGA_FileOpen uses for cfilename: as given, with ".tga"
/// appended unless it contains ".tga" in any case.
std::string vyn_TGA_FileName(const char *cfilename);

/// Creates a file (mode exactly "wb") or opens one for reading (any other
/// mode; the stream is always opened "rb" then).  Returns a new record, or
/// null after reporting why on standard error.
vyn_TGA_File *vyn_TGA_FileOpen(const char *cfilename, const char *cmode);

/// Finishes and releases a record; null is ignored.  For a created file the
/// buffered lines are written, the header is rewritten with isizex and isizey
/// and the stream is closed; VYN_FILE_ERROR_WRITE if any of that failed.
vyn_file_Error vyn_TGA_FileClose(vyn_TGA_File *file);

/// Closes a TGA record when its owner lets go of it (the deleter of
/// vyn_TGA_Owned); the result is dropped, so a written file whose close must
/// be checked is released and closed by hand.
struct vyn_TGA_FileCloser {
  void operator()(vyn_TGA_File *file) const { vyn_TGA_FileClose(file); }
};

/// A TGA record owned by a scope: closed when the owner goes.
using vyn_TGA_Owned = std::unique_ptr<vyn_TGA_File, vyn_TGA_FileCloser>;

/// Reads and checks the header of an opened file and positions it at the
/// first pixel.  VYN_FILE_ERROR_INVALID_FORMAT for a short header, an image
/// type other than 2 or 10, or a pixel depth other than 24 (with a message
/// on standard output); VYN_FILE_ERROR_INVALID_REQUEST for null.
vyn_file_Error vyn_TGA_FileHeaderRead(vyn_TGA_File *file);

/// Writes the 18-byte header from the record at offset 0.
/// VYN_FILE_ERROR_INVALID_REQUEST for null or itype other than 2,
/// VYN_FILE_ERROR_WRITE when the bytes could not be written.
vyn_file_Error vyn_TGA_FileHeaderWrite(vyn_TGA_File *file);

/// Reads the next line (top row first) into isizex pixels of line.  After
/// isizey lines prints " Entire file already read  <name>" and succeeds with
/// the buffer untouched.  A file that ends inside the line prints
/// " Unexpected end of file <name>" on standard error and returns
/// VYN_FILE_ERROR_READ.
vyn_file_Error vyn_TGA_FileReadNextLine(vyn_TGA_File *file, vyn_IMG_PixelValue *line);

/// Appends one line of isizex pixels; VYN_FILE_ERROR_WRITE when the buffered
/// bytes could not be written (the line is then not counted).
vyn_file_Error vyn_TGA_FileWriteNextLine(vyn_TGA_File *file, const vyn_IMG_PixelValue *line);

/// Returns reading to the first line's data; iline keeps its count, so the
/// reader still stops after isizey lines in all.
vyn_file_Error vyn_TGA_FileRewind(vyn_TGA_File *file);

#endif
