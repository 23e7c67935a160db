// VYN_IMG: the toolkit's own 24-bit raster file, its result codes and its error printer.
//
// Byte layout of an IMG file
// --------------------------
//   offset 0   u16 big-endian  width            (isizex)
//   offset 2   u16 big-endian  height           (isizey)
//   offset 4   u16 big-endian  first scan line  (iscan_first, 0 in files we create)
//   offset 6   u16 big-endian  stored lines     (iscan_final)
//   offset 8   u16 big-endian  bits per pixel   (inum_bit_planes, 24 in files we create)
//   offset 10  the lines, line 0 first, no separators or padding.
// A line is a run of 4-byte packets: count (0..255; we write 1..254), then the
// pixel bytes 0, 1, 2 (blue, green, red).  The packets of a line cover exactly
// isizex pixels; a packet reaching past the end of its line is clipped.
//
// A freshly created file starts with the header 640, 480, 0, 0, 24; closing a
// written file rewrites the header with the real size and line count.
#ifndef VYN_IMG_H
#define VYN_IMG_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

/// Unsigned 8-bit value.
typedef std::uint8_t vyn_Byte;

/// Two-valued flag; only FALSE and TRUE are ever stored.
enum vyn_Boolean { FALSE = 0, TRUE = 1 };

/// Result code of every file and processing routine.
enum vyn_file_Error {
  VYN_FILE_ERROR_SUCCESS = 0,
  VYN_FILE_ERROR_INVALID_REQUEST = 1,
  VYN_FILE_ERROR_INVALID_FORMAT = 2,
  VYN_FILE_ERROR_READ = 3,
  VYN_FILE_ERROR_SEEK = 4,
  VYN_FILE_ERROR_WRITE = 5,
  VYN_FILE_ERROR_MEMORY = 6,
  VYN_FILE_ERROR_OPEN = 7,
  VYN_FILE_ERROR_INVALID_LINE = 8,
  VYN_FILE_ERROR_UNIMPLEMENTED = 9
};

/// One pixel: byte 0 blue, byte 1 green, byte 2 red, in memory and in the file.
struct vyn_IMG_PixelValue {
  vyn_Byte b[3];
};
static_assert(sizeof(vyn_IMG_PixelValue) == 3, "an IMG pixel is three packed bytes");

/// The bytes of a line of pixels, three per pixel, for loops that treat a
/// whole line as bytes (indexing past b[2] of the first pixel would leave
/// that pixel's array).
inline vyn_Byte *vyn_IMG_LineBytes(vyn_IMG_PixelValue *line) {
  return reinterpret_cast<vyn_Byte *>(line);
}
inline const vyn_Byte *vyn_IMG_LineBytes(const vyn_IMG_PixelValue *line) {
  return reinterpret_cast<const vyn_Byte *>(line);
}

/// Byte offset from the start of a file.  64-bit so that files past 2 GiB index correctly.
typedef std::int64_t vyn_IMG_InFilePtr;

/// One open IMG file.  The first fields are public and documented; the
/// buffering state after them belongs to the module.
struct vyn_IMG_File {
  std::uint16_t isizex;          ///< width in pixels (header word 1)
  std::uint16_t isizey;          ///< height in lines (header word 2)
  std::uint16_t iscan_first;     ///< header word 3, read and printed only
  std::uint16_t iscan_final;     ///< lines stored (reading) or written so far (writing)
  std::uint16_t inum_bit_planes; ///< header word 5, read and printed only
  std::FILE *fp;                 ///< the open stream (unbuffered; the record buffers)
  char *cfilename;               ///< the file name as used (case kept, ".img" added when needed)
  vyn_IMG_InFilePtr *line_indx;  ///< offset of every stored line; null until the first read by number
  std::uint32_t inext_line;      ///< number of the line the next sequential read returns
  vyn_Boolean ltemporary;        ///< delete at close, header never rewritten
  vyn_Boolean lis_new;           ///< created by this record; header rewritten at close

  // Module-private buffering: reading and writing both go through buf.
  std::vector<vyn_Byte> buf;        ///< block buffer
  const vyn_Byte *rdata = nullptr;  ///< bytes being read: buf's data
  std::size_t bpos = 0;             ///< next byte at rdata, or next free byte of buf when writing
  std::size_t blen = 0;             ///< valid bytes at rdata
};

/// Prints " VYN_FILE:  <croutine> - <text of err>\n" on stream.
void vyn_IMG_PrintError(std::FILE *stream, const char *croutine, int err);

/// Byte sum of apix minus byte sum of bpix (-765..765).
int vyn_proc_PixelCmp(vyn_IMG_PixelValue apix, vyn_IMG_PixelValue bpix);

/// Absolute value of i.
int vyn_abs(int i);

/// Opens ("rb", ...) or creates ("wb", ..., or "temp") an IMG file.  The name
/// keeps its case; ".img" is appended unless it contains ".img" in any case.
/// Returns a new record, or null after printing why.
vyn_IMG_File *vyn_IMG_FileOpen(const char *cfilename, const char *cmode);

/// As vyn_IMG_FileOpen, on a file the caller has opened already: the
/// record's stream is made on fd, which the record takes over (it is closed
/// when the record is, or at once when the open fails), and cfilename is
/// only recorded (with ".img" when missing) for messages and deletion.
/// "wb" and "temp" write the creation header at the descriptor's offset 0
/// without truncating: the caller truncates.  For working files, which are
/// opened without following links and locked before any byte is written.
vyn_IMG_File *vyn_IMG_FileOpenDescriptor(const char *cfilename, int fd, const char *cmode);

/// Finishes (header rewrite for written files, deletion for temporary ones)
/// and releases a record; null is ignored.  A failed final write ends the
/// program through the disk-full path.
void vyn_IMG_FileClose(vyn_IMG_File *file);

/// Closes an IMG record when its owner lets go of it (the deleter of vyn_IMG_Owned).
struct vyn_IMG_FileCloser {
  void operator()(vyn_IMG_File *file) const { vyn_IMG_FileClose(file); }
};

/// An IMG record owned by a scope: closed, with all that closing does, when
/// the owner goes.  release() it where a path must leave the file unclosed.
using vyn_IMG_Owned = std::unique_ptr<vyn_IMG_File, vyn_IMG_FileCloser>;

/// Appends one line of isizex pixels.  VYN_FILE_ERROR_WRITE once 65535 lines
/// are stored; VYN_FILE_ERROR_MEMORY when a block smaller than the line (a
/// test's block size) cannot grow to hold it.
vyn_file_Error vyn_IMG_FileWriteNextLine(vyn_IMG_File *file, const vyn_IMG_PixelValue *pixelbuf);

/// Reads the next stored line into pixelbuf (isizex pixels).
vyn_file_Error vyn_IMG_FileReadNextLine(vyn_IMG_File *file, vyn_IMG_PixelValue *pixelbuf);

/// As vyn_IMG_FileReadNextLine, and adds the line's stored size (4 per packet) to *icontext.
vyn_file_Error vyn_IMG_FileReadNextLineBytes(vyn_IMG_File *file, vyn_IMG_PixelValue *pixelbuf,
                                             std::int32_t *icontext);

/// Makes line 0 the next line.
vyn_file_Error vyn_IMG_FileRewind(vyn_IMG_File *file);

/// Reads line number iline through the line index (built on first use).
vyn_file_Error vyn_IMG_FileReadLine(vyn_IMG_File *file, vyn_IMG_PixelValue *pixelbuf, int iline);

/// Reads the header into the record's five fields.
vyn_file_Error vyn_IMG_FileReadHeader(vyn_IMG_File *file);

/// Writes the record's five fields as the header at offset 0.
vyn_file_Error vyn_IMG_FileWriteHeader(vyn_IMG_File *file);

/// The name vyn_IMG_FileOpen would use for cfilename (".img" appended when missing).
std::string vyn_IMG_FileName(const char *cfilename);

/// The disk-full stop shared by every IMG write: prints
/// " WARNING:  Error writing to disk. Must be out of space\n" and exits with status 1.
[[noreturn]] void vyn_IMG_DiskFull();

#endif
