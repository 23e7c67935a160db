// BOXFIT: resamples a box of an IMG file into a box of a new IMG file, each
// axis scaled on its own, by the nearest pixel or (-i) a bilinear blend.  The
// new file is as large as the destination box's ending corner and black
// outside the box.  Both boxes default to the whole input.
// Exit status 0 on success, 255 after the usage text or a reported failure.
#include <cstdio>
#include <cstring>
#include <string>

#include "vyn_frame.h"
#include "vyn_geom.h"
#include "vyn_img.h"
#include "vyn_util.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  BOXFIT switches inputfile outputfile\n");
  std::printf("\n");
  std::printf("    all operations are performed on inputfile and written to\n");
  std::printf("    a new file called outputfile\n");
  std::printf("\n");
  std::printf("    where all of the following switches are required.\n");
  std::printf("\n");
  std::printf("      -sb x y = beginning  (x,y) for box of inputfile\n");
  std::printf("      -se x y = ending     (x,y) for box of inputfile\n");
  std::printf("      -db x y = beginning  (x,y) for box of outputfile\n");
  std::printf("      -de x y = ending     (x,y) for box of outputfile\n");
  std::printf("      -i       = allow interpolation\n");
  std::printf("\n");
  std::printf(" e.g.  BOXFIT -sb 20 50 -se 300 200 -db 100 0 -de 320 400 this.img new.img\n");
  std::printf("     would take take a box starting at (20, 50) and ending\n");
  std::printf("     at (300, 200) in this.img, resample it and write it to \n");
  std::printf("     a box (100, 0) (320, 400) in new.img.\n");
  std::printf("\n");
  std::printf("    where all files are/will be .IMG format files\n");
  std::printf("\n");
}

/// A corner of a box.
struct Corner {
  std::int32_t x = 0, y = 0;
};

/// What the switches asked for; the ending corners default to the input's size.
struct Options {
  Corner sb, se;  ///< source box: beginning, ending (exclusive)
  Corner db, de;  ///< destination box: beginning, ending (exclusive); de is the output size
  vyn_Boolean linterp = FALSE;
};

/// Scans every word before the two file names.  A box switch takes the next
/// two words as its x and y whatever they are (the file names included);
/// unknown words are skipped.  " Interpolation enabled." is echoed where -i stands.
void parse_switches(int argc, char *argv[], Options *opt) {
  for (int i = 1; i < argc - 2; ++i) {
    Corner *c = nullptr;
    if (std::strcmp(argv[i], "-sb") == 0) c = &opt->sb;
    if (std::strcmp(argv[i], "-se") == 0) c = &opt->se;
    if (std::strcmp(argv[i], "-db") == 0) c = &opt->db;
    if (std::strcmp(argv[i], "-de") == 0) c = &opt->de;
    if (c != nullptr) {
      c->x = vyn_atol(argv[i + 1]);
      c->y = vyn_atol(argv[i + 2]);
      i += 2;
    } else if (std::strcmp(argv[i], "-i") == 0) {
      opt->linterp = TRUE;
      std::printf(" Interpolation enabled.\n");
    }
  }
}

}  // namespace

int main(int argc, char *argv[]) {
  if (argc < 4) {
    prn_usage();
    return -1;
  }
  const std::string inname = argv[argc - 2];
  const std::string outname = argv[argc - 1];
  std::printf(" Input file:   %s\n", inname.c_str());
  std::printf(" Output file:  %s\n", outname.c_str());

  vyn_IMG_File *in = vyn_IMG_FileOpen(inname.c_str(), "rb");
  if (in == nullptr) {
    std::printf(" Error creating file %s\n", inname.c_str());
    return -1;
  }
  vyn_IMG_File *out = vyn_frame_CreateOutput({in->fp}, vyn_IMG_FileName(outname.c_str()),
                                             [&] { return vyn_IMG_FileOpen(outname.c_str(), "wb"); });
  if (out == nullptr) {
    std::printf(" Error creating file %s\n", outname.c_str());
    vyn_IMG_FileClose(in);
    return -1;
  }
  out->isizex = in->isizex;
  out->isizey = in->isizey;

  Options opt;
  opt.se = opt.de = Corner{in->isizex, in->isizey};
  parse_switches(argc, argv, &opt);
  std::printf(" Source      Box is (%ld, %ld) (%ld %ld)\n", static_cast<long>(opt.sb.x),
              static_cast<long>(opt.sb.y), static_cast<long>(opt.se.x),
              static_cast<long>(opt.se.y));
  std::printf(" Destination Box is (%ld, %ld) (%ld %ld)\n", static_cast<long>(opt.db.x),
              static_cast<long>(opt.db.y), static_cast<long>(opt.de.x),
              static_cast<long>(opt.de.y));
  out->isizex = static_cast<std::uint16_t>(opt.de.x);
  out->isizey = static_cast<std::uint16_t>(opt.de.y);

  const vyn_file_Error err = vyn_proc_Resample(in, out, opt.sb.x, opt.sb.y, opt.se.x, opt.se.y,
                                               opt.db.x, opt.db.y, opt.de.x, opt.de.y, opt.linterp);
  if (err != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Error resampling.\n");
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_proc_Resample", err);
  }
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  return err == VYN_FILE_ERROR_SUCCESS ? 0 : -1;
}
