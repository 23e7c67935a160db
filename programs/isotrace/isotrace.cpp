// ISOTRACE: loads an IMG picture of at most 640x480 pixels as gray values
// (the truncated mean of each pixel's three bytes), traces the contour of the
// region whose gray values lie in the band given by -l and -u from a start
// point (-s, default the picture's centre), and writes an IMG file of the
// same size: the contour pixels in the colour given by -r, -g and -b (bytes
// 0, 1 and 2; default 0, 0, 255), everything else black.  The input is read
// whole and closed before the output is created, so both may name one file.
// Exit status 0 on success, 255 on every failure; a trace that fails writes
// no output.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "isotrace_contour.h"
#include "vyn_frame.h"
#include "vyn_img.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  ISOTRACE [switches] inputfile outputfile\n");
  std::printf("\n");
  std::printf("    Note:  -u and/or -l MUST be selected!\n");
  std::printf("\n");
  std::printf("    -u # = set upper elevation threshold\n");
  std::printf("    -l # = set lower elevation threshold\n");
  std::printf("\n");
  std::printf("    -s x y = x, y starting point on image for contour search\n");
  std::printf("\n");
  std::printf("    -r # = set contour color red   component\n");
  std::printf("    -g # = set contour color green component\n");
  std::printf("    -b # = set contour color blue  component\n");
  std::printf("\n");
  std::printf("    All files are IMG format.\n");
  std::printf("\n");
}

/// What the command line asked for.  A band bound or start coordinate is
/// not set while it is negative.
struct Options {
  std::int16_t ielev_min = -1, ielev_max = -1;  ///< band bounds (-l, -u)
  std::int16_t istartx = -1, istarty = -1;      ///< start point (-s x y)
  std::int16_t ired = 0, igrn = 0, iblu = 255;  ///< contour pixel bytes 0, 1, 2 (-r, -g, -b)
  std::string cinfile, coutfile;                ///< the last two words
};

/// A switch value: atol's leading number, saturated to 64 bits, of which the
/// low 16 bits are kept.
std::int16_t switch_value(const char *word) {
  const long long v = std::strtoll(word, nullptr, 10);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
}

/// Parses every word before the last two as a switch, left to right.  A
/// value word is the next word whatever it is; an unknown word is reported
/// and skipped alone.
void parse_command_line(int argc, char *argv[], Options *opt) {
  const int names = argc - 2;
  for (int i = 1; i < names; ++i) {
    const char *w = argv[i];
    std::int16_t *target = nullptr;
    if (std::strcmp(w, "-u") == 0) target = &opt->ielev_max;
    else if (std::strcmp(w, "-l") == 0) target = &opt->ielev_min;
    else if (std::strcmp(w, "-r") == 0) target = &opt->ired;
    else if (std::strcmp(w, "-g") == 0) target = &opt->igrn;
    else if (std::strcmp(w, "-b") == 0) target = &opt->iblu;
    if (target != nullptr) {
      *target = switch_value(argv[++i]);
    } else if (std::strcmp(w, "-s") == 0) {
      opt->istartx = switch_value(argv[++i]);
      opt->istarty = switch_value(argv[++i]);
    } else {
      std::printf(" Unknown/Invalid switch = %s\n", w);
    }
  }
  opt->cinfile = argv[argc - 2];
  opt->coutfile = argv[argc - 1];
}

/// Stores line y of the picture in gimage as gray values: the truncated mean
/// of each pixel's three bytes.
void gray_line(const vyn_IMG_PixelValue *line, int width, int y) {
  for (int x = 0; x < width; ++x)
    gimage[x][y] = static_cast<vyn_proc_GrayImage>((line[x].b[0] + line[x].b[1] + line[x].b[2]) / 3);
}

/// Line y of the result: pixels marked 255 in gimage get the colour, the rest black.
void contour_line(int y, int width, vyn_IMG_PixelValue colour, vyn_IMG_PixelValue *line) {
  for (int x = 0; x < width; ++x) line[x] = gimage[x][y] == 255 ? colour : vyn_IMG_PixelValue{};
}

/// Reads every line of in into gimage with progress lines, and closes in.
/// False after the failed read has been reported.
bool load_image(vyn_IMG_File *in, vyn_IMG_PixelValue *pixelbuf) {
  const int width = giimage_max_x, height = giimage_max_y;
  std::printf(" Storing image in buffer ...\n");
  for (int y = 0; y < height; ++y) {
    const vyn_file_Error err = vyn_IMG_FileReadNextLine(in, pixelbuf);
    if (err != VYN_FILE_ERROR_SUCCESS) {
      vyn_IMG_FileClose(in);
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_IMG_FileReadNextLine", err);
      return false;
    }
    gray_line(pixelbuf, width, y);
    if (y % 50 == 0) std::printf(" %d Lines Completed ...\r", y);
  }
  std::printf(" %d Lines Completed ...\n", height);
  vyn_IMG_FileClose(in);
  return true;
}

/// Creates coutfile with the loaded picture's size and writes the marked
/// contour into it in colour.  False after the failure has been reported.
bool save_contour(const std::string &coutfile, vyn_IMG_PixelValue colour,
                  vyn_IMG_PixelValue *pixelbuf) {
  const int width = giimage_max_x, height = giimage_max_y;
  vyn_IMG_File *out = vyn_IMG_FileOpen(coutfile.c_str(), "wb");
  if (out == nullptr) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, coutfile.c_str(), VYN_FILE_ERROR_OPEN);
    return false;
  }
  out->isizex = static_cast<std::uint16_t>(width);
  out->isizey = static_cast<std::uint16_t>(height);
  for (int y = 0; y < height; ++y) {
    contour_line(y, width, colour, pixelbuf);
    const vyn_file_Error err = vyn_IMG_FileWriteNextLine(out, pixelbuf);
    if (err != VYN_FILE_ERROR_SUCCESS) {
      vyn_IMG_FileClose(out);
      std::printf(" Died on line = %d\n", y);
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_IMG_FileWriteNextLine", err);
      return false;
    }
    if (y % 50 == 0) std::printf(" %d Lines Completed ...\r", y);
  }
  std::printf(" %d Lines Completed ...\n", height);
  vyn_IMG_FileClose(out);
  return true;
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 5) {
    prn_usage();
    return -1;
  }
  Options opt;
  parse_command_line(argc, argv, &opt);
  if (opt.ielev_min < 0 && opt.ielev_max < 0) {
    std::printf(" Elevation threshold values not set.\n");
    prn_usage();
    return -1;
  }
  if (opt.ielev_max < 0) opt.ielev_max = opt.ielev_min;
  if (opt.ielev_min < 0) opt.ielev_min = opt.ielev_max;
  gielev_min = opt.ielev_min;
  gielev_max = opt.ielev_max;

  vyn_IMG_File *in = vyn_IMG_FileOpen(opt.cinfile.c_str(), "rb");
  if (in == nullptr) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, opt.cinfile.c_str(), VYN_FILE_ERROR_OPEN);
    return -1;
  }
  // The output is created only after the input has been read and closed;
  // one that is the input is refused now, as an output that cannot be
  // created, before the trace.
  if (vyn_frame_RefuseOutput(vyn_IMG_FileName(opt.coutfile.c_str()), {in->fp})) {
    vyn_IMG_FileClose(in);
    vyn_IMG_PrintError(stderr, opt.coutfile.c_str(), VYN_FILE_ERROR_OPEN);
    return -1;
  }
  // One line buffer for the load and the output; an empty picture has none.
  const int width = in->isizex, height = in->isizey;
  std::unique_ptr<vyn_IMG_PixelValue[]> pixelbuf;
  if (width > 0 && height > 0)
    pixelbuf.reset(new (std::nothrow) vyn_IMG_PixelValue[static_cast<std::size_t>(width)]());
  if (!pixelbuf) {
    vyn_IMG_FileClose(in);
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "calloc - pixelbuf", VYN_FILE_ERROR_MEMORY);
    return -1;
  }
  if (width > VYN_PROC_GRAY_MAX_X || height > VYN_PROC_GRAY_MAX_Y) {
    vyn_IMG_FileClose(in);
    std::printf(" Static image buffer size exceed (%d, %d)\n", VYN_PROC_GRAY_MAX_X,
                VYN_PROC_GRAY_MAX_Y);
    return -1;
  }
  giimage_max_x = static_cast<std::int16_t>(width);
  giimage_max_y = static_cast<std::int16_t>(height);
  std::int16_t istartx = opt.istartx < 0 ? static_cast<std::int16_t>(width / 2) : opt.istartx;
  std::int16_t istarty = opt.istarty < 0 ? static_cast<std::int16_t>(height / 2) : opt.istarty;

  if (!load_image(in, pixelbuf.get())) return -1;
  std::printf(" Elevation range = %d  %d\n", gielev_min, gielev_max);
  std::printf(" Starting point (x, y) = %d, %d\n", istartx, istarty);

  const vyn_proc_ContourVector *chain = vyn_proc_BuildContour(&istartx, &istarty);
  if (chain == nullptr) return -1;
  std::printf(" Save the marvelous results ...\n");
  vyn_proc_BuildContourDisplay(istartx, istarty, chain);

  const vyn_IMG_PixelValue colour{{static_cast<vyn_Byte>(opt.ired & 0xFF),
                                   static_cast<vyn_Byte>(opt.igrn & 0xFF),
                                   static_cast<vyn_Byte>(opt.iblu & 0xFF)}};
  if (!save_contour(opt.coutfile, colour, pixelbuf.get())) return -1;
  return 0;
}
