// VYN_IMG: IMG files, result codes and the error printer.  See vyn_img.h for
// the byte layout.  The record's stream is unbuffered; the record reads and
// writes it in large blocks through its own buffer, so no byte costs a call.
// Reading never maps the file: a file that another process shortens while it
// is read must end in a read error, not in a signal.
#include "vyn_img.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "vyn_bytes.h"
#include "vyn_img_codec.h"
#include "vyn_img_internal.h"
#include "vyn_record.h"

std::size_t vyn_img_block_bytes = 1 << 18;

namespace {

// The block buffer of a new record: the module's block size, never below 16
// bytes, which the header and every packet fit.
std::size_t block_size() { return vyn_img_block_bytes < 16 ? 16 : vyn_img_block_bytes; }
constexpr std::uint16_t kMaxLines = 65535;  // the header counts lines in 16 bits

const char *const kErrorText[] = {
    "Success",         "Invalid request",         "Invalid File format", "Read Error",
    "Seek Error",      "Write Error",             "Memory Allocation Error",
    "Error opening file", "Invalid line request made", "Unimplemented function"};

void print_size_line(const vyn_IMG_File *f) {
  std::printf("     isize %d by %d    ", f->isizex, f->isizey);
  std::printf(" iscan %d to %d    ", f->iscan_first, f->iscan_final);
  std::printf(" # planes = %d\n", f->inum_bit_planes);
}

// Writes out what the block buffer holds; a short write takes the disk-full stop.
void flush_writes(vyn_IMG_File *f) {
  if (f->bpos == 0) return;
  if (std::fwrite(f->buf.data(), 1, f->bpos, f->fp) != f->bpos) vyn_IMG_DiskFull();
  f->bpos = 0;
}

// Bytes available for reading at bpos.
std::size_t available(const vyn_IMG_File *f) { return f->bpos < f->blen ? f->blen - f->bpos : 0; }

// Seeks to an absolute offset: writers flush first, readers drop read-ahead.
bool seek_to(vyn_IMG_File *f, vyn_IMG_InFilePtr offset) {
  if (f->lis_new) {
    flush_writes(f);
  } else {
    f->bpos = 0;
    f->blen = 0;
  }
  return fseeko(f->fp, static_cast<off_t>(offset), SEEK_SET) == 0;
}

// Makes at least `need` bytes available at f->bpos if the file has them;
// returns the number available (less than need only at the end of the file).
std::size_t want(vyn_IMG_File *f, std::size_t need) {
  std::size_t have = available(f);
  if (have >= need) return have;
  std::memmove(f->buf.data(), f->buf.data() + f->bpos, have);
  f->bpos = 0;
  f->blen = have;
  // A file read to its end may have grown since (a reader of a file still
  // being written): the end of the stream is asked again every time.
  std::clearerr(f->fp);
  while (f->blen < need) {
    const std::size_t n = std::fread(f->buf.data() + f->blen, 1, f->buf.size() - f->blen, f->fp);
    if (n == 0) break;
    f->blen += n;
  }
  return f->blen;
}

vyn_file_Error unexpected_end(const vyn_IMG_File *f) {
  return vyn_record_UnexpectedEnd(f->cfilename);
}

// Decodes the next stored line into pixelbuf and adds its stored size to *bytes.
vyn_file_Error decode_line(vyn_IMG_File *f, vyn_IMG_PixelValue *pixelbuf, std::int64_t *bytes) {
  const std::size_t width = f->isizex;
  std::size_t x = 0;
  vyn_Byte *const line = reinterpret_cast<vyn_Byte *>(pixelbuf);
  while (x < width) {
    // Every packet is 4 bytes; hand the codec the whole packets the buffer holds.
    std::size_t avail = available(f);
    if (avail < 4) {
      avail = want(f, 4);
      if (avail < 4) return unexpected_end(f);
    }
    const vyn_Byte *const start = f->rdata + f->bpos;
    const vyn_Byte *p = start;
    x = vyn_img_DecodePackets(&p, start + (avail & ~static_cast<std::size_t>(3)), line, x, width);
    const std::size_t used = static_cast<std::size_t>(p - start);
    f->bpos += used;
    *bytes += static_cast<std::int64_t>(used);
  }
  return VYN_FILE_ERROR_SUCCESS;
}

// The sequential read shared by the public readers and the index builder.
vyn_file_Error read_next(vyn_IMG_File *f, vyn_IMG_PixelValue *pixelbuf, std::int64_t *bytes) {
  if (f->inext_line >= f->iscan_final) {
    std::printf(" Entire file already read:  req = %lu  file = %s\n",
                static_cast<unsigned long>(f->inext_line), f->cfilename);
    return VYN_FILE_ERROR_SUCCESS;
  }
  const vyn_file_Error err = decode_line(f, pixelbuf, bytes);
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  f->inext_line += 1;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error build_index(vyn_IMG_File *f, vyn_IMG_PixelValue *pixelbuf) {
  const std::size_t n = f->iscan_final;
  vyn_IMG_InFilePtr *indx =
      n == 0 ? nullptr : static_cast<vyn_IMG_InFilePtr *>(std::calloc(n, sizeof *indx));
  if (indx == nullptr) {
    std::printf(" Failure indexing file.\n");
    return VYN_FILE_ERROR_MEMORY;
  }
  if (vyn_IMG_FileRewind(f) != VYN_FILE_ERROR_SUCCESS) {
    std::free(indx);
    return VYN_FILE_ERROR_SEEK;
  }
  std::int64_t counter = 0;
  std::printf(" Indexing:\r");
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const vyn_file_Error err = read_next(f, pixelbuf, &counter);
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::free(indx);
      return err;
    }
    indx[i + 1] = 10 + counter;
    if (i % 50 == 0) std::printf(" Indexing:  %d Lines Completed ...\r", static_cast<int>(i));
  }
  indx[0] = 10;
  std::printf(" Indexing:  %d Lines Completed ...\n", static_cast<int>(n));
  f->line_indx = indx;
  return VYN_FILE_ERROR_SUCCESS;
}

void release(vyn_IMG_File *f) {
  std::free(f->line_indx);
  std::free(f->cfilename);
  delete f;
}

// A record still open at exit: the lines written so far reach the file under
// whatever header it has; nothing else is written or deleted.
void close_at_exit(void *record) {
  vyn_IMG_File *f = static_cast<vyn_IMG_File *>(record);
  if (f->lis_new && f->bpos > 0) std::fwrite(f->buf.data(), 1, f->bpos, f->fp);
  std::fclose(f->fp);
  release(f);
}

}  // namespace

void vyn_IMG_PrintError(std::FILE *stream, const char *croutine, int err) {
  const char *text = (err >= 0 && err <= 9) ? kErrorText[err] : "Unknown Error";
  std::fprintf(stream, " VYN_FILE:  %s - %s\n", croutine, text);
}

int vyn_proc_PixelCmp(vyn_IMG_PixelValue apix, vyn_IMG_PixelValue bpix) {
  return (apix.b[0] + apix.b[1] + apix.b[2]) - (bpix.b[0] + bpix.b[1] + bpix.b[2]);
}

int vyn_abs(int i) { return i < 0 ? static_cast<int>(0u - static_cast<unsigned>(i)) : i; }

void vyn_IMG_DiskFull() {
  std::printf(" WARNING:  Error writing to disk. Must be out of space\n");
  std::exit(1);
}

std::string vyn_IMG_FileName(const char *cfilename) {
  return vyn_record_FileName(cfilename, ".img");
}

namespace {

// The open after the stream exists: the header read and reported, or the
// creation header written.
vyn_IMG_File *finish_open(std::unique_ptr<vyn_IMG_File> f, const char *cmode) {
  const bool temp = std::strcmp(cmode, "temp") == 0;
  f->ltemporary = temp ? TRUE : FALSE;

  if (!temp && std::strchr(cmode, 'r') != nullptr) {
    f->lis_new = FALSE;
    f->rdata = f->buf.data();
    if (vyn_IMG_FileReadHeader(f.get()) != VYN_FILE_ERROR_SUCCESS) {
      std::fclose(f->fp);
      release(f.release());
      vyn_IMG_PrintError(stdout, "vyn_IMG_FileOpen", VYN_FILE_ERROR_INVALID_FORMAT);
      return nullptr;
    }
    std::printf(" Opening file %s\n", f->cfilename);
    print_size_line(f.get());
    vyn_record_ReportEmpty(f->cfilename, f->isizex, f->isizey);
  } else {
    std::printf(temp ? " Creating temporary file %s\n" : " Creating file %s\n", f->cfilename);
    f->isizex = 640;
    f->isizey = 480;
    f->iscan_first = 0;
    f->iscan_final = 0;
    f->inum_bit_planes = 24;
    f->lis_new = TRUE;
    if (vyn_IMG_FileWriteHeader(f.get()) != VYN_FILE_ERROR_SUCCESS) vyn_IMG_DiskFull();
  }
  f->line_indx = nullptr;
  f->inext_line = 0;
  vyn_record_Remember(f.get(), close_at_exit);
  return f.release();
}

// The block buffer, reading or writing, allocated before the file is opened.
void allocate_block(vyn_IMG_File *f) { f->buf.resize(block_size()); }

}  // namespace

vyn_IMG_File *vyn_IMG_FileOpen(const char *cfilename, const char *cmode) {
  const bool temp = std::strcmp(cmode, "temp") == 0;
  std::unique_ptr<vyn_IMG_File> f = vyn_record_Open<vyn_IMG_File>(
      cfilename, ".img", temp ? "wb" : cmode, stdout, "vyn_IMG_FileOpen", -1, allocate_block);
  if (!f) return nullptr;
  return finish_open(std::move(f), cmode);
}

vyn_IMG_File *vyn_IMG_FileOpenDescriptor(const char *cfilename, int fd, const char *cmode) {
  const bool temp = std::strcmp(cmode, "temp") == 0;
  std::unique_ptr<vyn_IMG_File> f = vyn_record_Open<vyn_IMG_File>(
      cfilename, ".img", temp ? "wb" : cmode, stdout, "vyn_IMG_FileOpen", fd, allocate_block);
  if (!f) return nullptr;
  return finish_open(std::move(f), cmode);
}

void vyn_IMG_FileClose(vyn_IMG_File *file) {
  if (file == nullptr || !vyn_record_Forget(file)) return;
  if (file->lis_new) {
    flush_writes(file);
    if (!file->ltemporary) {
      std::printf(" Updating file header for file %s\n", file->cfilename);
      print_size_line(file);
      if (vyn_IMG_FileWriteHeader(file) != VYN_FILE_ERROR_SUCCESS) vyn_IMG_DiskFull();
    }
    if (std::fclose(file->fp) != 0) vyn_IMG_DiskFull();
  } else {
    std::fclose(file->fp);
  }
  if (file->ltemporary) {
    std::printf(" Deleting temporary file %s\n", file->cfilename);
    std::remove(file->cfilename);
  }
  release(file);
}

vyn_file_Error vyn_IMG_FileWriteNextLine(vyn_IMG_File *file, const vyn_IMG_PixelValue *pixelbuf) {
  if (file->iscan_final == kMaxLines) return VYN_FILE_ERROR_WRITE;
  const std::size_t width = file->isizex;
  // Worst case one packet per pixel: make room for the whole line at once.
  const std::size_t worst = 4 * width;
  if (file->bpos + worst > file->buf.size()) {
    flush_writes(file);
    // Only a block smaller than the module's own (a test's) is outgrown.
    if (worst > file->buf.size()) {
      try {
        file->buf.resize(worst);
      } catch (const std::bad_alloc &) {
        return VYN_FILE_ERROR_MEMORY;
      }
    }
  }
  file->bpos += vyn_img_EncodeLine(reinterpret_cast<const vyn_Byte *>(pixelbuf), width,
                                   file->buf.data() + file->bpos);
  file->iscan_final += 1;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_IMG_FileReadNextLineBytes(vyn_IMG_File *file, vyn_IMG_PixelValue *pixelbuf,
                                             std::int32_t *icontext) {
  std::int64_t bytes = 0;
  const vyn_file_Error err = read_next(file, pixelbuf, &bytes);
  // The counter wraps like the 32-bit counter it is, never overflowing signed arithmetic.
  *icontext = static_cast<std::int32_t>(static_cast<std::uint32_t>(*icontext) +
                                        static_cast<std::uint32_t>(bytes));
  return err;
}

vyn_file_Error vyn_IMG_FileReadNextLine(vyn_IMG_File *file, vyn_IMG_PixelValue *pixelbuf) {
  std::int64_t bytes = 0;
  return read_next(file, pixelbuf, &bytes);
}

vyn_file_Error vyn_IMG_FileRewind(vyn_IMG_File *file) {
  file->inext_line = 0;
  return seek_to(file, 10) ? VYN_FILE_ERROR_SUCCESS : VYN_FILE_ERROR_SEEK;
}

vyn_file_Error vyn_IMG_FileReadLine(vyn_IMG_File *file, vyn_IMG_PixelValue *pixelbuf, int iline) {
  if (file->line_indx == nullptr) {
    const vyn_file_Error err = build_index(file, pixelbuf);
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
  }
  if (iline < 0 || iline >= file->isizey) return VYN_FILE_ERROR_INVALID_LINE;
  if (iline < file->iscan_final) {
    if (!seek_to(file, file->line_indx[iline])) return VYN_FILE_ERROR_SEEK;
  }
  file->inext_line = static_cast<std::uint32_t>(iline);
  std::int64_t bytes = 0;
  return read_next(file, pixelbuf, &bytes);
}

vyn_file_Error vyn_IMG_FileReadHeader(vyn_IMG_File *file) {
  seek_to(file, 0);
  if (want(file, 10) < 10) return unexpected_end(file);
  const vyn_Byte *p = file->rdata + file->bpos;
  file->isizex = get16be(p);
  file->isizey = get16be(p + 2);
  file->iscan_first = get16be(p + 4);
  file->iscan_final = get16be(p + 6);
  file->inum_bit_planes = get16be(p + 8);
  file->bpos += 10;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_IMG_FileWriteHeader(vyn_IMG_File *file) {
  // A reader keeps its place; a writer goes on appending after the header.
  vyn_IMG_InFilePtr resume = -1;
  if (!file->lis_new)
    resume = static_cast<vyn_IMG_InFilePtr>(ftello(file->fp)) -
             static_cast<vyn_IMG_InFilePtr>(available(file));
  if (!seek_to(file, 0)) {
    std::printf(" Error seeking header\n");
    return VYN_FILE_ERROR_SEEK;
  }
  vyn_Byte header[10];
  put16be(header, file->isizex);
  put16be(header + 2, file->isizey);
  put16be(header + 4, file->iscan_first);
  put16be(header + 6, file->iscan_final);
  put16be(header + 8, file->inum_bit_planes);
  if (std::fwrite(header, 1, sizeof header, file->fp) != sizeof header) {
    std::printf(" Error writing to header, line 1\n");
    return VYN_FILE_ERROR_WRITE;
  }
  const bool back = resume < 0 ? fseeko(file->fp, 0, SEEK_END) == 0
                               : fseeko(file->fp, static_cast<off_t>(resume), SEEK_SET) == 0;
  return back ? VYN_FILE_ERROR_SUCCESS : VYN_FILE_ERROR_SEEK;
}
