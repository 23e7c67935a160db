// LZREADER's conversion; see lzr_gif.h for the file layout read.
#include "gifread.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "gifdecod.h"
#include "vyn_img.h"
#include "vyn_util.h"

namespace {

constexpr std::size_t kReadBlock = 1 << 16;
constexpr int kGlobalTable = 0x80;  // screen flags bit 7: a global colour table follows
constexpr int kTableSize = 0x07;    // screen flags bits 0..2: 2^(s+1) entries
constexpr int kLocalTable = 0x80;   // image flags bit 7
constexpr int kInterlace = 0x40;    // image flags bit 6
constexpr int kSeparator = 0x2C;    // ','

/// What one conversion holds open; released by finish().
struct Conversion {
  std::FILE *gif_file = nullptr;      // the GIF file, unbuffered; read through buf
  vyn_IMG_File *img_file = nullptr;   // the output
  vyn_IMG_PixelValue *pixelbuf = nullptr;  // one output line, isizex pixels
  long giline = 0;                    // lines handed over by the decoder so far
  bool warned_extra = false;          // the dropped-lines warning was given
  vyn_IMG_PixelValue colormap[256] = {};  // entries as IMG pixels (blue, green, red)
  std::int32_t bad_code_count = 0;
  unsigned char buf[kReadBlock];
  std::size_t pos = 0;
  std::size_t len = 0;
};

// Next byte of the GIF file, or -1 at its end or on a read error.
int get_byte(Conversion *c) {
  if (c->pos == c->len) {
    c->pos = 0;
    c->len = std::fread(c->buf, 1, sizeof c->buf, c->gif_file);
    if (c->len == 0) return -1;
  }
  return c->buf[c->pos++];
}

int gif_get_byte(void *ctx) { return get_byte(static_cast<Conversion *>(ctx)); }

// The line sink: indices through the colour table into one IMG line.
int gif_out_line(void *ctx, const vyn_Byte *pixels, int length) {
  Conversion *c = static_cast<Conversion *>(ctx);
  vyn_IMG_File *img = c->img_file;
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
  const vyn_file_Error e = vyn_IMG_FileWriteNextLine(img, c->pixelbuf);
  if (e != VYN_FILE_ERROR_SUCCESS) {
    vyn_IMG_PrintError(stderr, "vyn_IMG_FileWriteNextLine", e);
    return -1;
  }
  return 0;
}

// Closes whatever is open (the IMG header gets the lines written so far).
void finish(Conversion *c) {
  if (c->gif_file != nullptr) std::fclose(c->gif_file);
  c->gif_file = nullptr;
  vyn_IMG_FileClose(c->img_file);
  c->img_file = nullptr;
  std::free(c->pixelbuf);
  c->pixelbuf = nullptr;
}

// The error exit: everything closed, status 1.
int bail_dude(Conversion *c) {
  finish(c);
  return 1;
}

// Reads n bytes into out (out may be null to skip them); false at the end of the file.
bool read_bytes(Conversion *c, int n, int *out) {
  for (int i = 0; i < n; ++i) {
    const int b = get_byte(c);
    if (b < 0) return false;
    if (out != nullptr) out[i] = b;
  }
  return true;
}

int convert(Conversion *c, const std::string &inname, const std::string &outname) {
  std::printf(" Input file:  %s\n", inname.c_str());
  c->gif_file = std::fopen(inname.c_str(), "rb");
  if (c->gif_file == nullptr) {
    vyn_IMG_PrintError(stderr, inname.c_str(), VYN_FILE_ERROR_OPEN);
    return bail_dude(c);
  }
  std::setvbuf(c->gif_file, nullptr, _IONBF, 0);

  int sig[6];
  if (!read_bytes(c, 6, sig) || sig[0] != 'G' || sig[1] != 'I' || sig[2] != 'F' || sig[3] != '8' ||
      sig[4] != '7' || sig[5] != 'a') {
    std::fprintf(stderr, "Error in GIF signature.\n");
    return bail_dude(c);
  }

  // Creating the output would truncate the input when both name one file.
  if (vyn_SameFile(c->gif_file, vyn_IMG_FileName(outname.c_str()).c_str())) {
    vyn_IMG_PrintError(stderr, outname.c_str(), VYN_FILE_ERROR_OPEN);
    return bail_dude(c);
  }
  c->img_file = vyn_IMG_FileOpen(outname.c_str(), "wb");
  if (c->img_file == nullptr) {
    vyn_IMG_PrintError(stderr, outname.c_str(), VYN_FILE_ERROR_OPEN);
    return bail_dude(c);
  }

  auto ended = [&]() {
    std::fprintf(stderr, " Unexpected end of file %s\n", inname.c_str());
    return bail_dude(c);
  };
  int screen[7];
  if (!read_bytes(c, 7, screen)) return ended();
  c->img_file->isizex = static_cast<std::uint16_t>(screen[0] | screen[1] << 8);
  c->img_file->isizey = static_cast<std::uint16_t>(screen[2] | screen[3] << 8);
  std::printf(" Image size = %d x %d\n", c->img_file->isizex, c->img_file->isizey);
  const int flags = screen[4];
  if ((flags & kGlobalTable) == 0) {
    std::fprintf(stderr, " This program can only handle images with global color maps\n");
    return bail_dude(c);
  }
  const int entries = 1 << ((flags & kTableSize) + 1);
  for (int i = 0; i < entries; ++i) {
    int rgb[3];
    if (!read_bytes(c, 3, rgb)) return ended();
    c->colormap[i].b[0] = static_cast<vyn_Byte>(rgb[2]);
    c->colormap[i].b[1] = static_cast<vyn_Byte>(rgb[1]);
    c->colormap[i].b[2] = static_cast<vyn_Byte>(rgb[0]);
  }

  int separator = 0;
  if (!read_bytes(c, 1, &separator)) return ended();
  if (separator != kSeparator) {
    std::fprintf(stderr, " Invalid image separator\n");
    return bail_dude(c);
  }
  int image_flags = 0;
  if (!read_bytes(c, 8, nullptr) || !read_bytes(c, 1, &image_flags)) return ended();
  if ((image_flags & kLocalTable) != 0) {
    std::fprintf(stderr, " This program can only handle images with global color maps\n");
    return bail_dude(c);
  }
  if ((image_flags & kInterlace) != 0) {
    std::fprintf(stderr, " This program can't handle Interlaced images\n");
    return bail_dude(c);
  }

  const std::size_t width = c->img_file->isizex;
  if (width > 0 && c->img_file->isizey > 0)
    c->pixelbuf = static_cast<vyn_IMG_PixelValue *>(std::calloc(width, sizeof(vyn_IMG_PixelValue)));
  if (c->pixelbuf == nullptr) {
    vyn_IMG_PrintError(stderr, "calloc - gpixelbuf", VYN_FILE_ERROR_MEMORY);
    return bail_dude(c);
  }

  std::printf(" GIF decoding in progress.\n\tline     ");
  const GIFDecodeIO io{&gif_get_byte, &gif_out_line, c, &c->bad_code_count};
  const int r = GIFDecode(static_cast<int>(width), io);
  finish(c);
  if (r < 0) std::fprintf(stderr, "Decoder returned %d.\n", r);
  if (c->bad_code_count != 0)
    std::fprintf(stderr, "Bad code count, possible GIF file corruption.\n");
  std::printf(" Translation Complete\n");
  return (r < 0 || c->bad_code_count != 0) ? 255 : 0;
}

}  // namespace

int lzr_ConvertGif(const std::string &inname, const std::string &outname) {
  // Held on the heap: the read buffer is large.
  const auto c = std::make_unique<Conversion>();
  return convert(c.get(), inname, outname);
}
