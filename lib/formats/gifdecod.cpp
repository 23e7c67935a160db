// GIFDECOD: LZW decoding of GIF image data.  See gifdecod.h for the code
// layout.  Three layers: sub-block reader (take_byte), bit unpacker
// (next_code) and string table (GIFDecode), with strings reversed through a
// fixed 4096-byte stack.  The only allocation is the line buffer.
#include "gifdecod.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kMaxBits = 12;
constexpr int kTableSize = 1 << kMaxBits;  // 4096 codes
constexpr int kStackSize = 4096;           // longest valid string needs fewer bytes
constexpr int kEndOfData = -1;             // a zero-length sub-block was met

// The decoder's state for one call: code widths, the sub-block being read and the tables.
struct Decoder {
  const GIFDecodeIO *io;
  int bits;        // current code width
  int clear;       // clear code, 1 << minimum code size
  int end;         // end-of-information code
  int first_free;  // first table code
  int next_free;   // next table code to assign
  int top;         // 1 << bits: the width grows when next_free reaches it
  int bytes_left;  // bytes not yet consumed in the current sub-block
  int bits_left;   // bits of cur_byte not yet consumed
  int cur_byte;
  int block_pos;
  vyn_Byte block[257];
  std::uint16_t prefix[kTableSize];
  vyn_Byte suffix[kTableSize];
  vyn_Byte stack[kStackSize];
};

void init_code(Decoder *d, int size) {
  d->bits = size + 1;
  d->top = 1 << (size + 1);
  d->clear = 1 << size;
  d->end = d->clear + 1;
  d->first_free = d->next_free = d->clear + 2;
  d->bits_left = 0;
  d->bytes_left = 0;
}

// Next data byte into cur_byte, starting a new sub-block when the current one
// is used up.  Returns 0, or a negative value: the source's, or kEndOfData
// for a zero-length sub-block.
int take_byte(Decoder *d) {
  if (d->bytes_left <= 0) {
    const int n = d->io->get_byte(d->io->ctx);
    if (n < 0) return n;
    if (n == 0) return kEndOfData;
    for (int i = 0; i < n; ++i) {
      const int b = d->io->get_byte(d->io->ctx);
      if (b < 0) return b;
      d->block[i] = static_cast<vyn_Byte>(b);
    }
    d->block_pos = 0;
    d->bytes_left = n;
  }
  d->cur_byte = d->block[d->block_pos++];
  d->bytes_left -= 1;
  return 0;
}

// The next code of `bits` bits, or a negative value when the data has ended.
int next_code(Decoder *d) {
  if (d->bits_left == 0) {
    const int r = take_byte(d);
    if (r < 0) return r;
    d->bits_left = 8;
  }
  int code = d->cur_byte >> (8 - d->bits_left);
  while (d->bits > d->bits_left) {
    const int r = take_byte(d);
    if (r < 0) return r;
    code |= d->cur_byte << d->bits_left;
    d->bits_left += 8;
  }
  d->bits_left -= d->bits;
  return code & ((1 << d->bits) - 1);
}

// The line being filled, handed to the sink whenever it is complete.
struct Line {
  vyn_Byte *buf;
  int width;
  int pos;
};

// Appends one index; returns the sink's negative result when it refuses the line.
inline int put_byte(const GIFDecodeIO &io, Line *line, vyn_Byte b) {
  line->buf[line->pos++] = b;
  if (line->pos < line->width) return 0;
  line->pos = 0;
  const int r = io.out_line(io.ctx, line->buf, line->width);
  return r < 0 ? r : 0;
}

// The data ended before the end code: reported through the flag, with 0.
int ended_early(const GIFDecodeIO &io) {
  if (io.ended_early != nullptr) *io.ended_early = true;
  return 0;
}

}  // namespace

int GIFDecode(int width, const GIFDecodeIO &io) {
  const int size = io.get_byte(io.ctx);
  if (size < 0) return size;
  if (size < 2 || size > 9) return GIF_DECODE_BAD_CODE_SIZE;
  if (width < 1 || width > 65535) return GIF_DECODE_NO_MEMORY;

  std::unique_ptr<Decoder> d(new (std::nothrow) Decoder{});
  std::unique_ptr<vyn_Byte[]> buf(new (std::nothrow) vyn_Byte[static_cast<std::size_t>(width) + 1]());
  if (!d || !buf) return GIF_DECODE_NO_MEMORY;
  d->io = &io;
  init_code(d.get(), size);
  const int init_bits = size + 1;
  std::int32_t spare_count = 0;
  std::int32_t *bad = io.bad_code_count != nullptr ? io.bad_code_count : &spare_count;

  Line line{buf.get(), width, 0};
  int prev_code = 0;
  int first_byte = 0;
  for (;;) {
    int c = next_code(d.get());
    if (c == d->end) break;
    if (c < 0) return ended_early(io);  // an unfinished line is dropped
    if (c == d->clear) {
      d->bits = init_bits;
      d->next_free = d->first_free;
      d->top = 1 << d->bits;
      do {
        c = next_code(d.get());
      } while (c == d->clear);
      if (c == d->end) break;
      if (c < 0) return ended_early(io);
      if (c >= d->next_free) c = 0;
      prev_code = first_byte = c;
      const int r = put_byte(io, &line, static_cast<vyn_Byte>(c));
      if (r < 0) return r;
      continue;
    }
    // An ordinary code: its string is pushed last byte first.
    int sp = 0;
    int k = c;
    if (k >= d->next_free) {
      if (k > d->next_free && *bad < INT32_MAX) *bad += 1;
      k = prev_code;
      d->stack[sp++] = static_cast<vyn_Byte>(first_byte);
    }
    while (k >= d->first_free) {
      // Corrupt tables can chain in a circle; valid strings always fit.
      if (sp >= kStackSize - 1) return GIF_DECODE_BAD_CHAIN;
      d->stack[sp++] = d->suffix[k];
      k = d->prefix[k];
    }
    d->stack[sp++] = static_cast<vyn_Byte>(k);
    if (d->next_free < d->top) {
      d->suffix[d->next_free] = static_cast<vyn_Byte>(k);
      first_byte = k & 0xFF;
      d->prefix[d->next_free] = static_cast<std::uint16_t>(prev_code);
      d->next_free += 1;
      prev_code = c;
    }
    if (d->next_free >= d->top && d->bits < kMaxBits) {
      d->top <<= 1;
      d->bits += 1;
    }
    while (sp > 0) {
      const int r = put_byte(io, &line, d->stack[--sp]);
      if (r < 0) return r;
    }
  }
  // End of information: a short last line goes to the sink as it is.
  if (line.pos > 0) return io.out_line(io.ctx, line.buf, line.pos);
  return 0;
}
