// GIFENCOD: the GIF87a writer.  See gifencod.h for the file layout.
//
// Three layers with one output funnel:
//   compress()   the string table: hashes (prefix code, pixel) pairs into
//                htab/codetab and emits a code for every unmatched string;
//   output()     the bit packer: packs codes LSB first, grows the code width,
//                and passes whole bytes on;
//   char_out()   the sub-block writer: collects 254 bytes per sub-block;
//   put_bytes()  the funnel: a block buffer drained into the file or memory.
// The tables and buffers are module-wide and fixed in size, so an encoding
// allocates nothing; the packer's few words and the position of the next
// pixel live in compress() while it runs, where the compiler can keep them
// in registers across the pixel callback.
#include "gifencod.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vyn_bytes.h"

namespace {

// ---- fixed sizes of the string table -------------------------------------

constexpr int hsize = 5003;             // hash-table slots (a prime above 4096 * 1.2)
constexpr int maxbits = 12;             // widest code
constexpr code_int maxmaxcode = 1 << maxbits;  // 4096: first code never assigned
constexpr int kSubBlock = 254;          // bytes per full data sub-block

constexpr code_int MAXCODE(int n_bits) { return (1 << n_bits) - 1; }

// ---- module-wide state ----------------------------------------------------

// The picture and its pixels (the position of the next pixel is compress()'s).
int Width, Height;
int Interlace;
int PixelMask;           // the indices a colour table of 2^bits entries allows
ifunptr GetPixelFn;
rowfunptr GetRowFn;

// String table.
count_int htab[hsize];
std::uint16_t codetab[hsize];

// Codes.
int g_init_bits;
code_int ClearCode, EOFCode;

// Sub-block writer.
char_type accum[256];

// Output funnel: the file or the memory buffer, behind one block buffer.
std::FILE *g_outfile;
std::vector<unsigned char> *g_outmem;
unsigned char obuf[1 << 16];
std::size_t olen;
bool write_failed;

// ---- output funnel --------------------------------------------------------

void drain() {
  if (olen == 0) return;
  if (g_outmem != nullptr) {
    g_outmem->insert(g_outmem->end(), obuf, obuf + olen);
  } else if (!write_failed && std::fwrite(obuf, 1, olen, g_outfile) != olen) {
    write_failed = true;
  }
  olen = 0;
}

void put_bytes(const unsigned char *p, std::size_t n) {
  if (olen + n > sizeof obuf) drain();
  std::memcpy(obuf + olen, p, n);
  olen += n;
}

void put_byte(int c) {
  const unsigned char b = static_cast<unsigned char>(c);
  put_bytes(&b, 1);
}

// A 16-bit value, low byte first.
void Putword(int w) {
  unsigned char b[2];
  put16le(b, static_cast<std::uint16_t>(w & 0xFFFF));
  put_bytes(b, sizeof b);
}

// ---- sub-block writer -----------------------------------------------------

// Writes the first count bytes of accum as one sub-block (length byte
// first); returns the bytes left collected, 0.
int flush_char(int count) {
  if (count > 0) {
    put_byte(count);
    put_bytes(accum, static_cast<std::size_t>(count));
  }
  return 0;
}

// ---- pixel order ----------------------------------------------------------

// Rows in storage order: raster order, or the four interlace passes.
struct RowOrder {
  int cury = 0;  // the row of the next pixel
  int Pass = 0;  // interlace pass, 0..3

  // Moves to the next row of the pass.
  void BumpRow() {
    if (!Interlace) {
      ++cury;
      return;
    }
    static const int step[4] = {8, 8, 4, 2};
    static const int first[4] = {0, 4, 2, 1};
    cury += step[Pass];
    // Passes whose first row lies below the picture are skipped.
    while (cury >= Height && Pass < 3) {
      ++Pass;
      cury = first[Pass];
    }
  }
};

// Where the next pixel comes from while compress() runs: a local object of
// compress(), so that the callback, which cannot reach it, leaves it alone.
// One pixel callback per pixel.
struct Pixels {
  int curx = 0;            // column of the next pixel
  RowOrder rows;
  std::int64_t CountDown;  // pixels still to fetch (64-bit: 65535 x 65535 fits)

  explicit Pixels(std::int64_t count) : CountDown(count) {}

  // The next pixel in storage order, or -1 when all have been fetched.
  int GIFNextPixel() {
    if (CountDown == 0) return -1;
    --CountDown;
    const int r = GetPixelFn(curx, rows.cury);
    if (++curx == Width) {
      curx = 0;
      rows.BumpRow();
    }
    if (r == -1) {
      CountDown = 0;  // the callback ended the pixels
      return -1;
    }
    return r & PixelMask;
  }

  // Calls f with every pixel still to fetch.
  template <class F>
  void ForEach(F &&f) {
    int c;
    while ((c = GIFNextPixel()) != -1) f(c);
  }
};

// The same pixels taken from whole rows: one row callback per row, which
// ends the pixels by giving no row.
struct RowPixels {
  const unsigned char *row = nullptr;  // the current row, null before its first pixel
  int curx = 0;
  RowOrder rows;
  std::int64_t CountDown;

  explicit RowPixels(std::int64_t count) : CountDown(count) {}

  int GIFNextPixel() {
    if (CountDown == 0) return -1;
    --CountDown;
    if (row == nullptr) {
      row = GetRowFn(rows.cury);
      if (row == nullptr) {
        CountDown = 0;
        return -1;
      }
    }
    const int r = row[curx];
    if (++curx == Width) {
      curx = 0;
      row = nullptr;
      rows.BumpRow();
    }
    return r & PixelMask;
  }

  // Calls f with every pixel still to fetch, a row at a time.
  template <class F>
  void ForEach(F &&f) {
    while (CountDown > 0) {
      if (row == nullptr) {
        row = GetRowFn(rows.cury);
        if (row == nullptr) {
          CountDown = 0;
          return;
        }
      }
      // A row begun is fetched to its end: CountDown counts whole rows
      // beyond it.
      const int n = Width - curx;
      const unsigned char *p = row + curx;
      const int mask = PixelMask;
      for (int k = 0; k < n; ++k) f(p[k] & mask);
      CountDown -= n;
      curx = 0;
      row = nullptr;
      rows.BumpRow();
    }
  }
};

// ---- bit packer and sub-block writer --------------------------------------

// The packer's state while compress() runs: a local object of compress(),
// which the compiler need not reload after every pixel callback.
struct Packer {
  int n_bits;               // width of the next code
  code_int maxcode;         // largest code that width holds
  std::uint32_t cur_accum;  // pending bits, least significant first; none above them
  int cur_bits;             // how many (0..7 between codes)
  bool clear_flg;           // a clear code went out: the next code restores the width
  int a_count;              // bytes collected in accum

  // Packs one code at the current width (least significant bit first) and
  // passes the whole bytes to the sub-block; after the code, widens the
  // codes when the table has outgrown them (free_ent above maxcode), or
  // returns to the initial width after a clear.
  void output(code_int code, code_int free_ent) {
    // The pending bits have nothing above them, so the code goes straight
    // on top; a code of at most 12 bits on at most 7 pending bits makes one
    // or two whole bytes, both stored at once while the sub-block has room.
    cur_accum |= static_cast<std::uint32_t>(code) << cur_bits;
    cur_bits += n_bits;
    if (a_count + 2 <= kSubBlock) {
      accum[a_count] = static_cast<char_type>(cur_accum);
      accum[a_count + 1] = static_cast<char_type>(cur_accum >> 8);
      const int whole = cur_bits >> 3;
      a_count += whole;
      cur_accum >>= 8 * whole;
      cur_bits &= 7;
    }
    while (cur_bits >= 8) {
      char_out(cur_accum & 0xFF);
      cur_accum >>= 8;
      cur_bits -= 8;
    }
    if (a_count >= kSubBlock) a_count = flush_char(a_count);

    if (free_ent > maxcode || clear_flg) {
      if (clear_flg) {
        n_bits = g_init_bits;
        maxcode = MAXCODE(n_bits);
        clear_flg = false;
      } else {
        ++n_bits;
        maxcode = n_bits == maxbits ? maxmaxcode : MAXCODE(n_bits);
      }
    }
  }

  // The end code, then the pending bits as whole bytes and the last sub-block.
  void output_end(code_int free_ent) {
    output(EOFCode, free_ent);
    while (cur_bits > 0) {
      char_out(cur_accum & 0xFF);
      cur_accum >>= 8;
      cur_bits -= 8;
    }
    a_count = flush_char(a_count);
  }

  // Collects one byte of the data; 254 make a sub-block.
  void char_out(std::uint32_t c) {
    accum[a_count++] = static_cast<char_type>(c);
    if (a_count >= kSubBlock) a_count = flush_char(a_count);
  }
};

// ---- string table ---------------------------------------------------------

void cl_hash() {
  for (count_int &h : htab) h = -1;
}

template <class Source>
void compress(int init_bits) {
  g_init_bits = init_bits;
  ClearCode = 1 << (init_bits - 1);
  EOFCode = ClearCode + 1;
  code_int free_ent = ClearCode + 2;
  Packer out{init_bits, MAXCODE(init_bits), 0, 0, false, 0};
  Source in(static_cast<std::int64_t>(Width) * Height);

  code_int ent = in.GIFNextPixel();

  int hshift = 0;
  for (long fcode = hsize; fcode < 65536L; fcode *= 2) ++hshift;
  hshift = 8 - hshift;  // 4 for 5003 slots

  cl_hash();
  out.output(ClearCode, free_ent);
  if (ent == -1) {  // no pixels at all
    out.output_end(free_ent);
    return;
  }

  // Every pixel after the first extends the string or emits its code.
  in.ForEach([&](const int c) {
    const count_int fcode = static_cast<count_int>((static_cast<std::uint32_t>(c) << maxbits) +
                                                   static_cast<std::uint32_t>(ent));
    int i = (c << hshift) ^ ent;  // below 4096 + 256: always a slot

    if (htab[i] == fcode) {
      ent = codetab[i];
      return;
    }
    if (htab[i] >= 0) {  // slot in use: secondary probe
      const int disp = i == 0 ? 1 : hsize - i;
      bool found = false;
      do {
        i -= disp;
        if (i < 0) i += hsize;
        if (htab[i] == fcode) {
          found = true;
          break;
        }
      } while (htab[i] > 0);
      if (found) {
        ent = codetab[i];
        return;
      }
    }
    out.output(ent, free_ent);
    ent = c;
    if (free_ent < maxmaxcode) {
      codetab[i] = static_cast<std::uint16_t>(free_ent++);
      htab[i] = fcode;
    } else {
      // The table is full: start again with a clear code.
      cl_hash();
      free_ent = ClearCode + 2;
      out.clear_flg = true;
      out.output(ClearCode, free_ent);
    }
  });
  out.output(ent, free_ent);
  out.output_end(free_ent);
}

// ---- the file -------------------------------------------------------------

bool request_ok(int GWidth, int GHeight, int BitsPerPixel, const int *Red, const int *Green,
                const int *Blue, bool have_pixels) {
  return GWidth >= 1 && GWidth <= 65535 && GHeight >= 1 && GHeight <= 65535 &&
         BitsPerPixel >= 1 && BitsPerPixel <= 8 && Red != nullptr && Green != nullptr &&
         Blue != nullptr && have_pixels;
}

// Writes the whole file through the funnel, the pixels from GetPixel, or
// from GetRow when GetPixel is null.
void encode(int GWidth, int GHeight, int GInterlace, int Background, int BitsPerPixel,
            const int *Red, const int *Green, const int *Blue, ifunptr GetPixel,
            rowfunptr GetRow) {
  const int ColorMapSize = 1 << BitsPerPixel;
  Width = GWidth;
  Height = GHeight;
  Interlace = GInterlace != 0;
  PixelMask = ColorMapSize - 1;
  GetPixelFn = GetPixel;
  GetRowFn = GetRow;
  const int InitCodeSize = BitsPerPixel <= 1 ? 2 : BitsPerPixel;

  static const unsigned char signature[6] = {'G', 'I', 'F', '8', '7', 'a'};
  put_bytes(signature, sizeof signature);
  Putword(GWidth);
  Putword(GHeight);
  put_byte(0x80 | (BitsPerPixel - 1) << 4 | (BitsPerPixel - 1));
  put_byte(Background);
  put_byte(0);
  for (int i = 0; i < ColorMapSize; ++i) {
    put_byte(Red[i]);
    put_byte(Green[i]);
    put_byte(Blue[i]);
  }
  put_byte(',');
  Putword(0);
  Putword(0);
  Putword(GWidth);
  Putword(GHeight);
  put_byte(Interlace ? 0x40 : 0x00);
  put_byte(InitCodeSize);
  if (GetPixel != nullptr)
    compress<Pixels>(InitCodeSize + 1);
  else
    compress<RowPixels>(InitCodeSize + 1);
  put_byte(0);
  put_byte(';');
  drain();
}

[[noreturn]] void fail(const char *message) {
  std::fputs(message, stdout);
  std::exit(1);
}

}  // namespace

void GIFEncodeCannotCreate() { fail("error: could not open output file\n"); }

namespace {

void encode_file(const char *FName, int GWidth, int GHeight, int GInterlace, int Background,
                 int BitsPerPixel, const int *Red, const int *Green, const int *Blue,
                 ifunptr GetPixel, rowfunptr GetRow) {
  if (!request_ok(GWidth, GHeight, BitsPerPixel, Red, Green, Blue,
                  GetPixel != nullptr || GetRow != nullptr)) {
    std::printf("error: cannot encode a %d by %d picture of %d bits per pixel\n", GWidth, GHeight,
                BitsPerPixel);
    std::exit(1);
  }
  g_outfile = FName != nullptr ? std::fopen(FName, "wb") : nullptr;
  if (g_outfile == nullptr) GIFEncodeCannotCreate();
  g_outmem = nullptr;
  olen = 0;
  write_failed = false;
  encode(GWidth, GHeight, GInterlace, Background, BitsPerPixel, Red, Green, Blue, GetPixel, GetRow);
  const bool flushed = std::fflush(g_outfile) == 0 && std::ferror(g_outfile) == 0;
  const bool closed = std::fclose(g_outfile) == 0;
  g_outfile = nullptr;
  if (write_failed || !flushed || !closed) fail("error writing output file\n");
}

bool encode_memory(std::vector<unsigned char> *out, int GWidth, int GHeight, int GInterlace,
                   int Background, int BitsPerPixel, const int *Red, const int *Green,
                   const int *Blue, ifunptr GetPixel, rowfunptr GetRow) {
  if (out == nullptr || !request_ok(GWidth, GHeight, BitsPerPixel, Red, Green, Blue,
                                    GetPixel != nullptr || GetRow != nullptr))
    return false;
  g_outfile = nullptr;
  g_outmem = out;
  olen = 0;
  write_failed = false;
  encode(GWidth, GHeight, GInterlace, Background, BitsPerPixel, Red, Green, Blue, GetPixel, GetRow);
  g_outmem = nullptr;
  return true;
}

}  // namespace

void GIFEncode(const char *FName, int GWidth, int GHeight, int GInterlace, int Background,
               int BitsPerPixel, const int *Red, const int *Green, const int *Blue,
               ifunptr GetPixel) {
  encode_file(FName, GWidth, GHeight, GInterlace, Background, BitsPerPixel, Red, Green, Blue,
              GetPixel, nullptr);
}

void GIFEncodeRows(const char *FName, int GWidth, int GHeight, int GInterlace, int Background,
                   int BitsPerPixel, const int *Red, const int *Green, const int *Blue,
                   rowfunptr GetRow) {
  encode_file(FName, GWidth, GHeight, GInterlace, Background, BitsPerPixel, Red, Green, Blue,
              nullptr, GetRow);
}

bool GIFEncodeToMemory(std::vector<unsigned char> *out, int GWidth, int GHeight, int GInterlace,
                       int Background, int BitsPerPixel, const int *Red, const int *Green,
                       const int *Blue, ifunptr GetPixel) {
  return encode_memory(out, GWidth, GHeight, GInterlace, Background, BitsPerPixel, Red, Green,
                       Blue, GetPixel, nullptr);
}

bool GIFEncodeRowsToMemory(std::vector<unsigned char> *out, int GWidth, int GHeight,
                           int GInterlace, int Background, int BitsPerPixel, const int *Red,
                           const int *Green, const int *Blue, rowfunptr GetRow) {
  return encode_memory(out, GWidth, GHeight, GInterlace, Background, BitsPerPixel, Red, Green,
                       Blue, nullptr, GetRow);
}
