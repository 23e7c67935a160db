// GIFREAD: the GIF87a file reader; see gifread.h for the file layout read.
// The conversion runs as named steps, each printing its own failure, in the
// order the file is laid out: the signature, the output, the screen and its
// colour table, the image descriptor, the line buffer, then the image data.
#include "gifread.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "gifdecod.h"
#include "vyn_bytes.h"
#include "vyn_frame.h"
#include "vyn_img.h"
#include "vyn_record.h"
#include "vyn_util.h"

namespace {

constexpr std::size_t kReadBlock = 1 << 16;
constexpr int kGlobalTable = 0x80;  // screen flags bit 7: a global colour table follows
constexpr int kTableSize = 0x07;    // screen flags bits 0..2: 2^(s+1) entries
constexpr int kLocalTable = 0x80;   // image flags bit 7
constexpr int kInterlace = 0x40;    // image flags bit 6
constexpr int kSeparator = 0x2C;    // ','

/// The read block of the GIF file: one conversion runs per program, and a
/// block in static storage cannot run out of memory.
vyn_Byte gif_block[kReadBlock];

/// What one conversion holds open; released by finish().
struct Conversion {
  vyn_Stream gif_file;                       // the GIF file, unbuffered; read through buf
  vyn_IMG_Owned img_file;                    // the output
  std::vector<vyn_IMG_PixelValue> pixelbuf;  // one output line, isizex pixels
  long giline = 0;                           // lines handed over by the decoder so far
  bool warned_extra = false;                 // the dropped-lines warning was given
  vyn_IMG_PixelValue colormap[256] = {};     // entries as IMG pixels (blue, green, red)
  std::int32_t bad_code_count = 0;           // corrupt codes the decoder counted
  bool ended_early = false;                  // the data ended before the end code
  vyn_Byte *const buf = gif_block;           // read block of the GIF file
  std::size_t pos = 0;                       // next byte in buf
  std::size_t len = 0;                       // valid bytes in buf
};

// Next byte of the GIF file, or -1 at its end or on a read error.
int get_byte(Conversion *c) {
  if (c->pos == c->len) {
    c->pos = 0;
    c->len = std::fread(c->buf, 1, kReadBlock, c->gif_file.get());
    if (c->len == 0) return -1;
  }
  return c->buf[c->pos++];
}

int gif_get_byte(void *ctx) { return get_byte(static_cast<Conversion *>(ctx)); }

// The line sink: indices through the colour table into one IMG line.
int gif_out_line(void *ctx, const vyn_Byte *pixels, int length) {
  Conversion *c = static_cast<Conversion *>(ctx);
  vyn_IMG_File *img = c->img_file.get();
  // Lines past the height have no place in the picture; a tiny file could
  // otherwise grow the output without bound.
  if (c->giline >= img->isizey) {
    if (!c->warned_extra) {
      std::fprintf(stderr, "Warning.  Image data holds more than %d lines; the rest is dropped.\n",
                   static_cast<int>(img->isizey));
      c->warned_extra = true;
    }
    return 0;
  }
  c->giline += 1;
  if (c->giline % 20 == 0) std::printf("\b\b\b\b\b%5ld", c->giline);
  if (c->giline == img->isizey) std::printf("\b\b\b\b\b%5d\n", static_cast<int>(img->isizey));
  if (length != img->isizex)
    std::fprintf(stderr, "Warning.  GIF decoder returned line of length %d.\n", length);
  // All isizex positions: past a short line's length they hold what the decoder left.
  const std::size_t width = img->isizex;
  for (std::size_t i = 0; i < width; ++i) c->pixelbuf[i] = c->colormap[pixels[i]];
  const vyn_file_Error e = vyn_IMG_FileWriteNextLine(img, c->pixelbuf.data());
  if (e != VYN_FILE_ERROR_SUCCESS) {
    vyn_IMG_PrintError(stderr, "vyn_IMG_FileWriteNextLine", e);
    return -1;
  }
  return 0;
}

// Closes whatever is open (the IMG header gets the lines written so far).
void finish(Conversion *c) {
  c->gif_file.reset();
  c->img_file.reset();
  c->pixelbuf = {};
}

// The error exit: everything closed, status 1.
int bail_dude(Conversion *c) {
  finish(c);
  return 1;
}

// Reads n bytes into out (out may be null to skip them); false at the end of the file.
bool read_bytes(Conversion *c, int n, vyn_Byte *out) {
  for (int i = 0; i < n; ++i) {
    const int b = get_byte(c);
    if (b < 0) return false;
    if (out != nullptr) out[i] = static_cast<vyn_Byte>(b);
  }
  return true;
}

// The end of the file came before the image data.
bool ended(const std::string &inname) {
  vyn_record_UnexpectedEnd(inname.c_str());
  return false;
}

// Opens the GIF file and checks its signature.
bool open_gif(Conversion *c, const std::string &inname) {
  c->gif_file.reset(std::fopen(inname.c_str(), "rb"));
  if (!c->gif_file) {
    vyn_IMG_PrintError(stderr, inname.c_str(), VYN_FILE_ERROR_OPEN);
    return false;
  }
  std::setvbuf(c->gif_file.get(), nullptr, _IONBF, 0);
  static const vyn_Byte kSignature[6] = {'G', 'I', 'F', '8', '7', 'a'};
  vyn_Byte sig[6];
  if (!read_bytes(c, 6, sig) || !std::equal(sig, sig + 6, kSignature)) {
    std::fprintf(stderr, "Error in GIF signature.\n");
    return false;
  }
  return true;
}

// Creates the IMG file; one that is the GIF file is refused as one that
// cannot be created.
bool create_output(Conversion *c, const std::string &outname) {
  c->img_file.reset(vyn_frame_CreateOutput({c->gif_file.get()}, vyn_IMG_FileName(outname.c_str()),
                                           [&] { return vyn_IMG_FileOpen(outname.c_str(), "wb"); }));
  if (!c->img_file) {
    vyn_IMG_PrintError(stderr, outname.c_str(), VYN_FILE_ERROR_OPEN);
    return false;
  }
  return true;
}

// The logical screen descriptor (its size becomes the IMG size) and the
// global colour table, which it must announce.
bool read_screen(Conversion *c, const std::string &inname) {
  vyn_Byte screen[7];
  if (!read_bytes(c, 7, screen)) return ended(inname);
  vyn_IMG_File *img = c->img_file.get();
  img->isizex = get16le(screen);
  img->isizey = get16le(screen + 2);
  std::printf(" Image size = %d x %d\n", img->isizex, img->isizey);
  vyn_record_ReportEmpty(inname.c_str(), img->isizex, img->isizey);
  const int flags = screen[4];
  if ((flags & kGlobalTable) == 0) {
    std::fprintf(stderr, " This program can only handle images with global color maps\n");
    return false;
  }
  const int entries = 1 << ((flags & kTableSize) + 1);
  for (int i = 0; i < entries; ++i) {
    vyn_Byte rgb[3];
    if (!read_bytes(c, 3, rgb)) return ended(inname);
    c->colormap[i] = vyn_IMG_PixelValue{{rgb[2], rgb[1], rgb[0]}};
  }
  return true;
}

// The image descriptor: the separator, the position and size (skipped:
// lines are as wide as the screen) and the flags, which must ask for
// neither a local colour table nor interlacing.
bool read_image_descriptor(Conversion *c, const std::string &inname) {
  vyn_Byte separator = 0;
  if (!read_bytes(c, 1, &separator)) return ended(inname);
  if (separator != kSeparator) {
    std::fprintf(stderr, " Invalid image separator\n");
    return false;
  }
  vyn_Byte image_flags = 0;
  if (!read_bytes(c, 8, nullptr) || !read_bytes(c, 1, &image_flags)) return ended(inname);
  if ((image_flags & kLocalTable) != 0) {
    std::fprintf(stderr, " This program can only handle images with global color maps\n");
    return false;
  }
  if ((image_flags & kInterlace) != 0) {
    std::fprintf(stderr, " This program can't handle Interlaced images\n");
    return false;
  }
  return true;
}

// One IMG line; an empty picture has none.
bool alloc_line(Conversion *c) {
  const vyn_IMG_File *img = c->img_file.get();
  if (img->isizex > 0 && img->isizey > 0) {
    try {
      c->pixelbuf.assign(img->isizex, vyn_IMG_PixelValue{});
    } catch (const std::bad_alloc &) {
      c->pixelbuf.clear();
    }
  }
  if (c->pixelbuf.empty()) {
    vyn_IMG_PrintError(stderr, "calloc - gpixelbuf", VYN_FILE_ERROR_MEMORY);
    return false;
  }
  return true;
}

// Decodes the image data into the IMG file and closes both files; returns
// the exit status.  Data that ends before the end code, or holds fewer
// lines than the height, is a file cut short: the lines decoded are kept
// and the run fails with status 1.
int decode(Conversion *c, const std::string &inname) {
  std::printf(" GIF decoding in progress.\n\tline     ");
  const GIFDecodeIO io{&gif_get_byte, &gif_out_line, c, &c->bad_code_count, &c->ended_early};
  const int r = GIFDecode(static_cast<int>(c->img_file->isizex), io);
  const bool cut = r >= 0 && (c->ended_early || c->giline < c->img_file->isizey);
  finish(c);
  if (r < 0) std::fprintf(stderr, "Decoder returned %d.\n", r);
  if (c->bad_code_count != 0)
    std::fprintf(stderr, "Bad code count, possible GIF file corruption.\n");
  if (cut) {
    vyn_record_UnexpectedEnd(inname.c_str());
    return 1;
  }
  std::printf(" Translation Complete\n");
  return (r < 0 || c->bad_code_count != 0) ? 255 : 0;
}

}  // namespace

int vyn_GIF_ConvertToImg(const std::string &inname, const std::string &outname) {
  Conversion conversion;
  Conversion *const c = &conversion;
  std::printf(" Input file:  %s\n", inname.c_str());
  if (!open_gif(c, inname) || !create_output(c, outname) || !read_screen(c, inname) ||
      !read_image_descriptor(c, inname) || !alloc_line(c))
    return bail_dude(c);
  return decode(c, inname);
}
