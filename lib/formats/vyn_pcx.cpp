// VYN_PCX: 256-colour PCX files.  See vyn_pcx.h for the byte layout.  The
// record's stream is unbuffered; lines are read and written in large blocks
// through the record's own buffer, so no byte costs a call.
#include "vyn_pcx.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "vyn_bytes.h"
#include "vyn_record.h"

// Reads and writes 256-colour PCX pictures one line at a time. Opening a file to read loads the
// palette from its end and leaves the stream at the first line; opening one to create puts down a
// placeholder header. Lines then pass through the record's buf, where bpos is the next byte to
// take when reading and the next free byte when writing, and data_left keeps reads out of the
// palette block. The caller sets isizex before the first line and isizey before closing a new
// file; closing appends the palette and rewrites the header from those two fields.
int PCXdisplaymode = 0;

namespace {

constexpr std::size_t kBlock = 1 << 18;  // block buffer size
constexpr vyn_Byte kCountFlags = 0xC0;   // 11xxxxxx: count byte
constexpr vyn_Byte kCountMask = 0x3F;    // its low 6 bits: the count
constexpr int kMaxRun = 63;              // longest run one count byte holds
constexpr vyn_Byte kPaletteMark = 0x0C;  // first byte of the palette block

// Takes each field from its fixed offset instead of copying the struct, so padding and the
// processor's byte order don't matter. The offsets must stay in step with format_header.
vyn_PCX_FileHeader parse_header(const vyn_Byte *p) {
  vyn_PCX_FileHeader h{};
  h.manufacturer = p[0];
  h.version = p[1];
  h.encoding = p[2];
  h.bit_per_pixel = p[3];
  h.xmin = get16le(p + 4);
  h.ymin = get16le(p + 6);
  h.xmax = get16le(p + 8);
  h.ymax = get16le(p + 10);
  h.hres = get16le(p + 12);
  h.vres = get16le(p + 14);
  std::memcpy(h.palette, p + 16, sizeof h.palette);
  h.vmode = p[64];
  h.number_of_planes = p[65];
  h.bytes_per_line = get16le(p + 66);
  h.palette_type = get16le(p + 68);
  std::memcpy(h.filler, p + 70, sizeof h.filler);
  return h;
}

void format_header(const vyn_PCX_FileHeader &h, vyn_Byte *p) {
  p[0] = h.manufacturer;
  p[1] = h.version;
  p[2] = h.encoding;
  p[3] = h.bit_per_pixel;
  put16le(p + 4, h.xmin);
  put16le(p + 6, h.ymin);
  put16le(p + 8, h.xmax);
  put16le(p + 10, h.ymax);
  put16le(p + 12, h.hres);
  put16le(p + 14, h.vres);
  std::memcpy(p + 16, h.palette, sizeof h.palette);
  p[64] = h.vmode;
  p[65] = h.number_of_planes;
  put16le(p + 66, h.bytes_per_line);
  put16le(p + 68, h.palette_type);
  std::memcpy(p + 70, h.filler, sizeof h.filler);
}

// Writes out what the block buffer holds.  After a failure every later
// call fails too, so a file with a hole in it is never reported as written.
bool flush_writes(vyn_PCX_File *f) {
  if (f->write_failed) {
    // Dropping the bytes keeps room in the buffer, so callers can go on encoding after a failure
    // without overrunning it.
    f->bpos = 0;
    return false;
  }
  if (f->bpos == 0) return true;
  const bool ok = std::fwrite(f->buf.data(), 1, f->bpos, f->fp) == f->bpos;
  f->bpos = 0;
  if (!ok) f->write_failed = true;
  return ok;
}

// The block holds the longest coded line (two bytes a pixel) and the
// palette block, so writing never needs a larger one.
static_assert(kBlock >= 2 * 65535 && kBlock >= VYN_PCX_PALETTE_BLOCK, "a line fits the block");

// Makes room for n more bytes in the write buffer (n at most kBlock).
bool reserve_writes(vyn_PCX_File *f, std::size_t n) {
  if (f->bpos + n <= f->buf.size()) return true;
  return flush_writes(f);
}

// Refills the read buffer from the line data (never from the palette block);
// returns false when no line data is left.
bool refill(vyn_PCX_File *f) {
  f->bpos = 0;
  f->blen = 0;
  if (f->data_left <= 0) return false;
  std::size_t want = f->buf.size();
  // Stops the read where the palette begins: with 1000 bytes of line data left, a 262144-byte
  // buffer asks for 1000.
  if (static_cast<std::int64_t>(want) > f->data_left) want = static_cast<std::size_t>(f->data_left);
  const std::size_t n = std::fread(f->buf.data(), 1, want, f->fp);
  f->blen = n;
  f->data_left -= static_cast<std::int64_t>(n);
  if (n < want) f->data_left = 0;  // the file is shorter than it was
  return n > 0;
}

// Decodes the next line into the record's indices: max(isizex, ibytes) values,
// of which the first isizex are kept in out.
vyn_file_Error decode_line(vyn_PCX_File *f, vyn_Byte *out) {
  const std::size_t width = f->isizex;
  // A stored line may be longer than the picture is wide, so its extra bytes must be consumed too,
  // or the next line would start in the middle of this one.
  const std::size_t total = width > f->ibytes ? width : f->ibytes;
  std::size_t n = 0;
  while (n < total) {
    if (f->bpos >= f->blen && !refill(f)) break;
    const vyn_Byte b = f->buf[f->bpos++];
    if ((b & kCountFlags) != kCountFlags) {
      if (n < width) out[n] = b;
      ++n;
      continue;
    }
    // A count byte can be the last byte of a block, so its value may need a refill of its own.
    if (f->bpos >= f->blen && !refill(f)) break;
    const vyn_Byte v = f->buf[f->bpos++];
    const std::size_t count = b & kCountMask;
    if (n < width) {
      // A run never leaves its line: the part beyond the pixels is dropped.
      const std::size_t keep = count < width - n ? count : width - n;
      if (keep == 1)
        out[n] = v;
      else
        std::memset(out + n, v, keep);
    }
    // The full count is added, even past the line. With width 5 and ibytes 6, a run of 3 at n = 4
    // stores one pixel and leaves n at 7, which ends the line; the excess isn't carried into the
    // next. A count of 0 adds nothing and decoding goes on.
    n += count;
  }
  if (n < total) return vyn_record_UnexpectedEnd(f->cfilename);
  return VYN_FILE_ERROR_SUCCESS;
}

// Sizes the record's line of indices to the width; false when memory runs out.
bool reserve_line(vyn_PCX_File *f) {
  if (f->line.size() == f->isizex) return true;
  try {
    f->line.resize(f->isizex);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

// True when the next line can be read; prints the end message when not.
bool line_left(const vyn_PCX_File *f) {
  if (f->inext_line < f->isizey) return true;
  std::printf(" Entire file already read  %s\n", f->cfilename);
  return false;
}

// The palette comes from calloc and the name is freed the same way, so deleting the record alone
// would leak both. The stream must be closed before this.
void release(vyn_PCX_File *f) {
  std::free(f->palette);
  std::free(f->cfilename);
  delete f;
}

// A record still open at exit: the lines written so far reach the file
// under its placeholder header, with no palette; nothing is deleted.
void close_at_exit(void *record) {
  vyn_PCX_File *f = static_cast<vyn_PCX_File *>(record);
  if (f->lis_new) flush_writes(f);
  std::fclose(f->fp);
  release(f);
}

}  // namespace

std::string vyn_PCX_FileName(const char *cfilename) {
  return vyn_record_FileName(cfilename, ".pcx");
}

vyn_PCX_File *vyn_PCX_FileOpen(const char *cfilename, const char *cmode) {
  const bool temp = std::strcmp(cmode, "temp") == 0;
  std::unique_ptr<vyn_PCX_File> f =
      vyn_record_Open<vyn_PCX_File>(cfilename, ".pcx", temp ? "wb" : cmode, stdout,
                                    "vyn_PCX_FileOpen", -1, [](vyn_PCX_File *r) { r->buf.resize(kBlock); });
  if (!f) return nullptr;
  f->ltemporary = temp ? TRUE : FALSE;
  f->palette = nullptr;
  f->ipalette_size = 0;

  if (!temp && std::strchr(cmode, 'r') != nullptr) {
    f->lis_new = FALSE;
    vyn_file_Error err = vyn_PCX_FileHeaderRead(f.get());
    // The line of indices the expanding reader decodes into.
    if (err == VYN_FILE_ERROR_SUCCESS && !reserve_line(f.get())) err = VYN_FILE_ERROR_MEMORY;
    if (err != VYN_FILE_ERROR_SUCCESS) {
      // No record for a file we cannot read: a 0 by 0 picture would pass for success.
      std::fclose(f->fp);
      vyn_IMG_PrintError(stdout, "vyn_PCX_FileOpen", err);
      release(f.release());
      return nullptr;
    }
    std::printf(" Opening file %s\n", f->cfilename);
    std::printf("     isize %d by %d\n", f->isizex, f->isizey);
    vyn_record_ReportEmpty(f->cfilename, f->isizex, f->isizey);
  } else {
    std::printf(temp ? " Creating temporary file %s\n" : " Creating file %s\n", f->cfilename);
    f->isizex = 0;
    f->isizey = 0;
    f->ibytes = 640;
    f->lis_new = TRUE;
    vyn_PCX_FileHeaderWrite(f.get());  // a failure shows again at close
  }
  f->inext_line = 0;
  vyn_record_Remember(f.get(), close_at_exit);
  return f.release();
}

vyn_file_Error vyn_PCX_FileClose(vyn_PCX_File *file) {
  // A record that is no longer registered is left untouched.
  if (file == nullptr || !vyn_record_Forget(file)) return VYN_FILE_ERROR_SUCCESS;
  bool ok = true;
  if (file->lis_new && !file->ltemporary) {
    std::printf(" Writing Palette ...\n");
    if (vyn_PCX_FilePaletteWrite(file) != VYN_FILE_ERROR_SUCCESS) ok = false;
    std::printf(" Updating file header for file %s\n", file->cfilename);
    std::printf("     isize %d by %d\n", file->isizex, file->isizey);
    if (vyn_PCX_FileHeaderWrite(file) != VYN_FILE_ERROR_SUCCESS) ok = false;
  }
  // Picks up a failed line write from any time before, even if its caller ignored the result.
  if (file->write_failed) ok = false;
  const bool closed = std::fclose(file->fp) == 0;
  if (file->lis_new && !file->ltemporary && !closed) {
    std::printf(" Error closing %s PCX file\n", file->cfilename);
    ok = false;
  }
  if (file->ltemporary) {
    std::printf(" Deleting temporary file %s\n", file->cfilename);
    std::remove(file->cfilename);
    ok = true;  // nothing of a temporary file survives to be wrong
  }
  release(file);
  return ok ? VYN_FILE_ERROR_SUCCESS : VYN_FILE_ERROR_WRITE;
}

std::size_t vyn_PCX_EncodeLine(const vyn_PCX_PixelValue *line, std::size_t width, vyn_Byte *out) {
  vyn_Byte *p = out;
  std::size_t x = 0;
  while (x < width) {
    const vyn_Byte v = line[x];
    // Caps a run at the end of the line and at what six bits hold: 130 equal pixels become runs of
    // 63, 63 and 4.
    const std::size_t limit = width - x < kMaxRun ? width - x : kMaxRun;
    std::size_t run = 1;
    while (run < limit && line[x + run] == v) ++run;
    // A lone value below 0xC0 stands for itself; from 0xC0 up it would read as a count byte, so it
    // gets a count of 1. Five pixels of 0x20 give C5 20, one of 0x20 gives 20, and one of 0xC8
    // gives C1 C8.
    if (run > 1 || v >= kCountFlags) *p++ = static_cast<vyn_Byte>(kCountFlags | run);
    *p++ = v;
    x += run;
  }
  return static_cast<std::size_t>(p - out);
}

vyn_file_Error vyn_PCX_FileWriteNextLine8(vyn_PCX_File *file, const vyn_PCX_PixelValue *pixelbuf) {
  const std::size_t width = file->isizex;
  const bool failed_before = file->write_failed;
  // The worst line has no equal neighbours and all its values from 0xC0 up, at two bytes per
  // pixel. The result can be ignored because a failed flush also sets write_failed, tested below.
  reserve_writes(file, 2 * width);
  file->bpos += vyn_PCX_EncodeLine(pixelbuf, width, file->buf.data() + file->bpos);
  file->inext_line += 1;
  if (!file->write_failed) return VYN_FILE_ERROR_SUCCESS;
  // Printed for the line whose flush failed, not for the ones after it. As lines are buffered,
  // that may be well after the line whose bytes were lost.
  if (!failed_before) std::printf(" Error writing %s PCX file\n", file->cfilename);
  return VYN_FILE_ERROR_WRITE;
}

vyn_file_Error vyn_PCX_FileReadNextLine8(vyn_PCX_File *file, vyn_PCX_PixelValue *pixelbuf) {
  // After the last line the call still returns success and leaves pixelbuf as it was, so callers
  // count lines by isizey.
  if (!line_left(file)) return VYN_FILE_ERROR_SUCCESS;
  const vyn_file_Error err = decode_line(file, pixelbuf);
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  file->inext_line += 1;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_PCX_FileReadNextLine(vyn_PCX_File *file, vyn_IMG_PixelValue *pixelbuf) {
  if (!line_left(file)) return VYN_FILE_ERROR_SUCCESS;
  if (!reserve_line(file)) return VYN_FILE_ERROR_MEMORY;
  std::vector<vyn_Byte> &index = file->line;
  const vyn_file_Error err = decode_line(file, index.data());
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  for (std::size_t x = 0; x < index.size(); ++x) {
    const vyn_Byte v = index[x];
    if (file->palette != nullptr) {
      pixelbuf[x].b[0] = file->palette[v].b[2];  // blue
      pixelbuf[x].b[1] = file->palette[v].b[1];  // green
      pixelbuf[x].b[2] = file->palette[v].b[0];  // red
    } else {
      pixelbuf[x].b[0] = pixelbuf[x].b[1] = pixelbuf[x].b[2] = v;
    }
  }
  file->inext_line += 1;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_PCX_FileHeaderRead(vyn_PCX_File *file) {
  std::free(file->palette);
  file->palette = static_cast<vyn_PCX_PaletteValue *>(std::calloc(256, sizeof *file->palette));
  file->ipalette_size = 0;
  if (file->palette == nullptr) return VYN_FILE_ERROR_MEMORY;
  file->ipalette_size = 256;

  vyn_Byte raw[VYN_PCX_HEADER_SIZE];
  // The header and palette are read straight from the stream, so anything still buffered no longer
  // matches its position.
  file->bpos = file->blen = 0;
  if (fseeko(file->fp, 0, SEEK_SET) != 0 ||
      std::fread(raw, 1, sizeof raw, file->fp) != sizeof raw) {
    std::printf(" Error reading %s PCX file header\n", file->cfilename);
    return VYN_FILE_ERROR_READ;
  }
  const vyn_PCX_FileHeader h = parse_header(raw);
  if (h.manufacturer != 10 || h.version != 5) {
    std::printf(" Unknown PCX file format - %s - vers = %d mnfct = %d\n", file->cfilename,
                h.version, h.manufacturer);
    return VYN_FILE_ERROR_INVALID_FORMAT;
  }
  // Fails when the file is shorter than the palette block.
  if (fseeko(file->fp, -VYN_PCX_PALETTE_BLOCK, SEEK_END) != 0) {
    std::printf(" Error finding %s PCX file palette\n", file->cfilename);
    return VYN_FILE_ERROR_SEEK;
  }
  vyn_Byte block[VYN_PCX_PALETTE_BLOCK];
  const std::size_t got = std::fread(block, 1, sizeof block, file->fp);
  if (got > 1) std::memcpy(file->palette, block + 1, got - 1);
  if (got != sizeof block || block[0] != kPaletteMark) {
    std::printf(" Error reading %s PCX file palette\n", file->cfilename);
    return VYN_FILE_ERROR_READ;
  }
  if (vyn_PCX_FileRewind(file) != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Error reading %s PCX file header\n", file->cfilename);
    return VYN_FILE_ERROR_SEEK;
  }
  // The corners are inclusive, so 0 and 639 give 640. The 16-bit cast turns 0 and 65535 into 0,
  // which is how vyn_PCX_FileHeaderWrite stores an empty size.
  file->isizex = static_cast<std::uint16_t>(h.xmax - h.xmin + 1);
  file->isizey = static_cast<std::uint16_t>(h.ymax - h.ymin + 1);
  file->ibytes = h.bytes_per_line;
  if (PCXdisplaymode != 0) vyn_PCX_ShiftPalette(file);
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_PCX_FileHeaderWrite(vyn_PCX_File *file) {
  vyn_PCX_FileHeader h{};
  h.manufacturer = 10;
  h.version = 5;
  h.encoding = 1;
  h.bit_per_pixel = 8;
  h.xmax = static_cast<std::uint16_t>(file->isizex - 1);
  h.ymax = static_cast<std::uint16_t>(file->isizey - 1);
  h.hres = file->isizex;
  h.vres = file->isizey;
  h.number_of_planes = 1;
  h.bytes_per_line = file->isizex;  // odd widths are not rounded up
  vyn_Byte raw[VYN_PCX_HEADER_SIZE];
  format_header(h, raw);

  // Pending lines have to go out before the seek, or they would land after the header at the wrong
  // offset.
  const bool flushed = flush_writes(file);
  const bool ok = flushed && fseeko(file->fp, 0, SEEK_SET) == 0 &&
                  std::fwrite(raw, 1, sizeof raw, file->fp) == sizeof raw &&
                  fseeko(file->fp, 0, SEEK_END) == 0;
  if (!ok) {
    std::printf(" Error writing %s PCX file header\n", file->cfilename);
    return VYN_FILE_ERROR_WRITE;
  }
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_PCX_FilePaletteWrite(vyn_PCX_File *file) {
  bool ok = reserve_writes(file, VYN_PCX_PALETTE_BLOCK);
  vyn_Byte *p = file->buf.data() + file->bpos;
  p[0] = kPaletteMark;
  vyn_Byte *entries = p + 1;
  if (file->palette != nullptr) {
    const std::size_t used = file->ipalette_size < 256 ? file->ipalette_size : 256;
    std::memset(entries, 0, 768);
    // Entries beyond ipalette_size stay black from the memset. The copy takes an entry as three
    // packed bytes, red first.
    std::memcpy(entries, file->palette, 3 * used);
  } else {
    // Without a palette, index i becomes the grey i, i, i, matching what vyn_PCX_FileReadNextLine
    // gives when it has none.
    for (int i = 0; i < 256; ++i) entries[3 * i] = entries[3 * i + 1] = entries[3 * i + 2] =
        static_cast<vyn_Byte>(i);
  }
  file->bpos += VYN_PCX_PALETTE_BLOCK;
  if (!flush_writes(file)) ok = false;
  if (!ok) {
    std::printf(" Error writing %s PCX file palette\n", file->cfilename);
    return VYN_FILE_ERROR_WRITE;
  }
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_PCX_FileRewind(vyn_PCX_File *file) {
  // Buffered lines must reach the file before bpos is cleared, or they would be lost and missing
  // from the size measured below.
  if (file->lis_new) flush_writes(file);
  file->bpos = file->blen = 0;
  if (fseeko(file->fp, 0, SEEK_END) != 0) return VYN_FILE_ERROR_SEEK;
  const off_t size = ftello(file->fp);
  if (size < 0 || fseeko(file->fp, VYN_PCX_HEADER_SIZE, SEEK_SET) != 0) return VYN_FILE_ERROR_SEEK;
  // Lines end where the palette block begins.
  file->data_left = static_cast<std::int64_t>(size) - VYN_PCX_HEADER_SIZE - VYN_PCX_PALETTE_BLOCK;
  if (file->data_left < 0) file->data_left = 0;
  return VYN_FILE_ERROR_SUCCESS;
}

// Scales each colour byte from 0..255 to 0..63. Every call shifts again, 255 to 63 and then to 15,
// and vyn_PCX_FileHeaderRead has already done it once when PCXdisplaymode is set.
vyn_file_Error vyn_PCX_ShiftPalette(vyn_PCX_File *file) {
  if (file->palette == nullptr) return VYN_FILE_ERROR_SUCCESS;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 3; ++k) file->palette[i].b[k] = static_cast<vyn_Byte>(file->palette[i].b[k] >> 2);
  return VYN_FILE_ERROR_SUCCESS;
}
