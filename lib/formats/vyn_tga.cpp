// VYN_TGA: TGA files.  See vyn_tga.h for the byte layout and how lines of
// bottom-up files are found.  The stream is unbuffered; reads go through a
// window of the file held in the record, writes through a block buffer.
#include "vyn_tga.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "vyn_bytes.h"
#include "vyn_record.h"

namespace {

constexpr std::size_t kBlock = 1 << 20;  // read window / write buffer size
constexpr int kHeaderSize = 18;
constexpr vyn_Byte kDescTopDown = 0x20;  // descriptor bit 5: top row stored first
constexpr vyn_Byte kPacketRun = 0x80;    // packet header bit 7: run, else literal
constexpr vyn_Byte kPacketCount = 0x7F;  // packet header low 7 bits: pixels - 1

// Makes buf at least n bytes long; false when memory runs out.
bool reserve(std::vector<vyn_Byte> *buf, std::size_t n) {
  if (buf->size() >= n) return true;
  try {
    buf->resize(n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

vyn_file_Error unexpected_end(const vyn_TGA_File *f) {
  return vyn_record_UnexpectedEnd(f->cfilename);
}

// Loads the window with up to cap bytes from offset start; false when the
// seek fails.  At the end of the file the window holds fewer bytes.
bool load_window(vyn_TGA_File *f, std::int64_t start, std::size_t cap) {
  // No window larger than what the file holds from start on.
  const std::int64_t rest = std::max<std::int64_t>(f->file_size - start, 0);
  if (static_cast<std::uint64_t>(rest) < cap) cap = static_cast<std::size_t>(rest);
  // The header read sized the window for the whole file or a block; only a
  // file grown since could ask for more, and then makes do with less.
  if (f->buf.size() < cap) cap = f->buf.size();
  f->buf_off = start;
  f->buf_len = 0;
  if (fseeko(f->fp, static_cast<off_t>(start), SEEK_SET) != 0) return false;
  while (f->buf_len < cap) {
    const std::size_t n = std::fread(f->buf.data() + f->buf_len, 1, cap - f->buf_len, f->fp);
    if (n == 0) break;
    f->buf_len += n;
  }
  return true;
}

// Returns the file's bytes from offset off; *avail is how many of the len
// wanted are there (fewer only at the end of the file).  A miss reloads the
// window forward from off.
const vyn_Byte *fetch(vyn_TGA_File *f, std::int64_t off, std::size_t len, std::size_t *avail) {
  const std::int64_t end = f->buf_off + static_cast<std::int64_t>(f->buf_len);
  if (off < f->buf_off || off + static_cast<std::int64_t>(len) > end) {
    if (!load_window(f, off, std::max(kBlock, len))) {
      *avail = 0;
      return f->buf.data();
    }
  }
  const std::size_t at = static_cast<std::size_t>(off - f->buf_off);
  *avail = std::min(len, f->buf_len > at ? f->buf_len - at : 0);
  return f->buf.data() + at;
}

// Makes the window cover [start, end) before a line of a bottom-up file is
// read, placing it so that it also holds the lines stored before (the ones
// read next), so reading upwards through the file costs one load per window.
void prime_backward(vyn_TGA_File *f, std::int64_t start, std::int64_t end) {
  if (start >= f->buf_off && end <= f->buf_off + static_cast<std::int64_t>(f->buf_len)) return;
  const std::size_t cap = std::max(kBlock, static_cast<std::size_t>(end - start));
  const std::int64_t from = std::max<std::int64_t>(f->ldata_start, end - static_cast<std::int64_t>(cap));
  load_window(f, from, cap);
}

// Raw line of stored line number s into out.
vyn_file_Error read_raw_line(vyn_TGA_File *f, std::uint32_t s, vyn_IMG_PixelValue *out) {
  const std::size_t n = 3u * f->isizex;
  const std::int64_t off = f->ldata_start + static_cast<std::int64_t>(s) * static_cast<std::int64_t>(n);
  if (!f->top_down) prime_backward(f, off, off + static_cast<std::int64_t>(n));
  std::size_t avail = 0;
  const vyn_Byte *p = fetch(f, off, n, &avail);
  if (avail < n) return unexpected_end(f);
  std::memcpy(out, p, n);
  return VYN_FILE_ERROR_SUCCESS;
}

// Decodes one line of run-length data from st, advancing st; out may be null
// (indexing), then literal bytes are skipped unread.  False when the file
// ends first.  Packets carry over line ends: the rest of a packet stays in st.
bool decode_rle_line(vyn_TGA_File *f, vyn_TGA_File::LineStart *st, vyn_IMG_PixelValue *out) {
  const std::size_t width = f->isizex;
  std::size_t x = 0;
  std::size_t avail = 0;
  while (x < width) {
    if (st->pend_count == 0) {
      const vyn_Byte *p = fetch(f, st->pos, 4, &avail);
      if (avail < 1) return false;
      st->pend_count = static_cast<std::uint8_t>((p[0] & kPacketCount) + 1);
      st->pend_run = (p[0] & kPacketRun) != 0;
      if (st->pend_run) {
        if (avail < 4) return false;
        std::memcpy(st->px, p + 1, 3);
        st->pos += 4;
      } else {
        st->pos += 1;
      }
    }
    const std::size_t n = std::min<std::size_t>(st->pend_count, width - x);
    if (st->pend_run) {
      if (out != nullptr)
        for (std::size_t i = 0; i < n; ++i) std::memcpy(out[x + i].b, st->px, 3);
    } else if (out == nullptr) {
      if (st->pos + static_cast<std::int64_t>(3 * n) > f->file_size) return false;
    } else {
      const vyn_Byte *p = fetch(f, st->pos, 3 * n, &avail);
      if (avail < 3 * n) return false;
      std::memcpy(out + x, p, 3 * n);
    }
    if (!st->pend_run) st->pos += static_cast<std::int64_t>(3 * n);
    x += n;
    st->pend_count = static_cast<std::uint8_t>(st->pend_count - n);
  }
  return true;
}

// One pass over the run-length data of a bottom-up file, noting where every
// stored line starts; entry isizey is where the last line ends.  The room
// was reserved when the header was read: nothing is allocated here.
void build_index(vyn_TGA_File *f) {
  const std::size_t h = f->isizey;
  f->index.assign(h + 1, vyn_TGA_File::LineStart{});
  vyn_TGA_File::LineStart st{};
  st.pos = f->ldata_start;
  for (std::size_t s = 0; s < h; ++s) {
    f->index[s] = st;
    if (!decode_rle_line(f, &st, nullptr)) {
      f->index_bad = true;
      return;
    }
  }
  f->index[h] = st;
}

vyn_file_Error flush_writes(vyn_TGA_File *f) {
  if (f->buf_len == 0) return VYN_FILE_ERROR_SUCCESS;
  const std::size_t n = f->buf_len;
  f->buf_len = 0;
  if (std::fwrite(f->buf.data(), 1, n, f->fp) != n) {
    f->write_failed = true;
    return VYN_FILE_ERROR_WRITE;
  }
  return VYN_FILE_ERROR_SUCCESS;
}

void release(vyn_TGA_File *f) {
  std::free(f->cfilename);
  delete f;
}

// A record still open at exit: the lines written so far reach the file
// under the header it has.
void close_at_exit(void *record) {
  vyn_TGA_File *f = static_cast<vyn_TGA_File *>(record);
  if (f->lis_new) flush_writes(f);
  std::fclose(f->fp);
  release(f);
}

}  // namespace

std::string vyn_TGA_FileName(const char *cfilename) {
  return vyn_record_FileName(cfilename, ".tga");
}

vyn_TGA_File *vyn_TGA_FileOpen(const char *cfilename, const char *cmode) {
  // Only "wb" creates; every other mode reads, and never truncates.
  const bool create = std::strcmp(cmode, "wb") == 0;
  // A reader's window is sized by the file, when its header is read.
  std::unique_ptr<vyn_TGA_File> f = vyn_record_Open<vyn_TGA_File>(
      cfilename, ".tga", create ? "wb" : "rb", stderr, "vyn_TGA_FileOpen", -1,
      [create](vyn_TGA_File *r) {
        if (create) r->buf.resize(kBlock);
      });
  if (!f) return nullptr;

  if (create) {
    f->isizex = 0;
    f->isizey = 0;
    f->itype = 2;
    f->lis_new = TRUE;
    std::printf(" Creating file %s\n", f->cfilename);
    const vyn_file_Error r = vyn_TGA_FileHeaderWrite(f.get());
    if (r != VYN_FILE_ERROR_SUCCESS) {
      vyn_IMG_PrintError(stderr, "vyn_TGA_FileHeaderWrite", r);
      std::fclose(f->fp);
      release(f.release());
      return nullptr;
    }
  } else {
    f->lis_new = FALSE;
    const vyn_file_Error r = vyn_TGA_FileHeaderRead(f.get());
    if (r != VYN_FILE_ERROR_SUCCESS) {
      vyn_IMG_PrintError(stderr, "vyn_TGA_FileHeaderRead", r);
      std::fclose(f->fp);
      release(f.release());
      return nullptr;
    }
    std::printf(" Opening file %s\n", f->cfilename);
    std::printf("      isize = %d by %d\n", f->isizex, f->isizey);
    vyn_record_ReportEmpty(f->cfilename, f->isizex, f->isizey);
  }
  f->iline = 0;
  vyn_record_Remember(f.get(), close_at_exit);
  return f.release();
}

vyn_file_Error vyn_TGA_FileClose(vyn_TGA_File *file) {
  if (file == nullptr || !vyn_record_Forget(file)) return VYN_FILE_ERROR_SUCCESS;
  vyn_file_Error err = VYN_FILE_ERROR_SUCCESS;
  if (file->lis_new) {
    if (vyn_TGA_FileHeaderWrite(file) != VYN_FILE_ERROR_SUCCESS) err = VYN_FILE_ERROR_WRITE;
    if (std::fclose(file->fp) != 0) err = VYN_FILE_ERROR_WRITE;
    if (file->write_failed) err = VYN_FILE_ERROR_WRITE;
  } else {
    std::fclose(file->fp);
  }
  release(file);
  return err;
}

vyn_file_Error vyn_TGA_FileHeaderRead(vyn_TGA_File *file) {
  if (file == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  if (fseeko(file->fp, 0, SEEK_END) != 0) return VYN_FILE_ERROR_SEEK;
  file->file_size = static_cast<std::int64_t>(ftello(file->fp));
  file->buf_off = 0;
  file->buf_len = 0;
  // The read window: the whole file, or a block of a larger one.
  const std::size_t window = static_cast<std::size_t>(
      std::clamp<std::int64_t>(file->file_size, 0, static_cast<std::int64_t>(kBlock)));
  if (!reserve(&file->buf, window)) return VYN_FILE_ERROR_MEMORY;
  std::size_t avail = 0;
  const vyn_Byte *p = fetch(file, 0, kHeaderSize, &avail);
  if (avail < static_cast<std::size_t>(kHeaderSize)) {
    std::printf(" File header is short: %d of 18 bytes\n", static_cast<int>(avail));
    return VYN_FILE_ERROR_INVALID_FORMAT;
  }
  const int id_length = p[0];
  const int map_type = p[1];
  file->itype = p[2];
  const int map_length = get16le(p + 5);
  const int map_entry_bits = p[7];
  file->isizex = get16le(p + 12);
  file->isizey = get16le(p + 14);
  const int depth = p[16];
  const vyn_Byte descriptor = p[17];
  if (file->itype != 2 && file->itype != 10) {
    std::printf(" File is type %d\n", file->itype);
    return VYN_FILE_ERROR_INVALID_FORMAT;
  }
  if (depth != 24) {
    std::printf(" File pixel depth is %d\n", depth);
    return VYN_FILE_ERROR_INVALID_FORMAT;
  }
  // The ID and a colour map (true-colour files may carry one) lie before the pixels.
  const int map_bytes = map_type == 1 ? map_length * ((map_entry_bits + 7) / 8) : 0;
  file->ldata_start = kHeaderSize + id_length + map_bytes;
  file->top_down = (descriptor & kDescTopDown) != 0;
  file->state = vyn_TGA_File::LineStart{};
  file->state.pos = file->ldata_start;
  file->inext = 0;
  file->index.clear();
  file->index_bad = false;
  // A bottom-up run-length file is indexed on its first read: room for it now.
  if (file->itype == 10 && !file->top_down) {
    try {
      file->index.reserve(static_cast<std::size_t>(file->isizey) + 1);
    } catch (const std::bad_alloc &) {
      return VYN_FILE_ERROR_MEMORY;
    }
  }
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_TGA_FileHeaderWrite(vyn_TGA_File *file) {
  if (file == nullptr || file->itype != 2) return VYN_FILE_ERROR_INVALID_REQUEST;
  if (flush_writes(file) != VYN_FILE_ERROR_SUCCESS) return VYN_FILE_ERROR_WRITE;
  vyn_Byte h[kHeaderSize] = {};
  h[2] = static_cast<vyn_Byte>(file->itype);
  put16le(h + 12, file->isizex);
  put16le(h + 14, file->isizey);
  h[16] = 24;
  h[17] = kDescTopDown;
  if (fseeko(file->fp, 0, SEEK_SET) != 0) return VYN_FILE_ERROR_WRITE;
  if (std::fwrite(h, 1, sizeof h, file->fp) != sizeof h) return VYN_FILE_ERROR_WRITE;
  // Lines go on after whatever is in the file already.
  if (fseeko(file->fp, 0, SEEK_END) != 0) return VYN_FILE_ERROR_WRITE;
  if (file->lis_new) file->ldata_start = kHeaderSize;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_TGA_FileReadNextLine(vyn_TGA_File *file, vyn_IMG_PixelValue *line) {
  if (file->iline >= file->isizey) {
    std::printf(" Entire file already read  %s\n", file->cfilename);
    return VYN_FILE_ERROR_SUCCESS;
  }
  const std::uint32_t row = file->inext;
  const std::uint32_t stored = file->top_down ? row : file->isizey - 1u - row;
  if (file->itype == 2) {
    const vyn_file_Error err = read_raw_line(file, stored, line);
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
  } else if (file->top_down) {
    if (!decode_rle_line(file, &file->state, line)) return unexpected_end(file);
  } else {
    if (file->index.empty() && !file->index_bad) build_index(file);
    if (file->index_bad) return unexpected_end(file);
    vyn_TGA_File::LineStart st = file->index[stored];
    prime_backward(file, st.pos, file->index[stored + 1].pos);
    if (!decode_rle_line(file, &st, line)) return unexpected_end(file);
  }
  file->inext += 1;
  file->iline += 1;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_TGA_FileWriteNextLine(vyn_TGA_File *file, const vyn_IMG_PixelValue *line) {
  const std::size_t n = 3u * file->isizex;
  if (file->buf_len + n > file->buf.size()) {
    if (flush_writes(file) != VYN_FILE_ERROR_SUCCESS) return VYN_FILE_ERROR_WRITE;
  }
  if (n > file->buf.size()) {
    if (std::fwrite(line, 1, n, file->fp) != n) {
      file->write_failed = true;
      return VYN_FILE_ERROR_WRITE;
    }
  } else {
    std::memcpy(file->buf.data() + file->buf_len, line, n);
    file->buf_len += n;
  }
  file->iline += 1;
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_TGA_FileRewind(vyn_TGA_File *file) {
  file->inext = 0;
  file->state = vyn_TGA_File::LineStart{};
  file->state.pos = file->ldata_start;
  return VYN_FILE_ERROR_SUCCESS;
}
