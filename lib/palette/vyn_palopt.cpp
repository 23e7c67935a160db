// VYN_PALOPT: palette switches and palette set-up (see vyn_palopt.h).
#include "vyn_palopt.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "vyn_util.h"

namespace {

// Looks at the first character only, so "12x" counts as a number while "-5" does not; an empty
// string gives false because its terminator is no digit.
bool starts_with_digit(const char *s) { return s[0] >= '0' && s[0] <= '9'; }

// Makes v n copies of value; false, after the error line for
// VYN_FILE_ERROR_MEMORY under what on stderr, when memory runs out.
template <class T>
bool allocate(std::vector<T> *v, std::size_t n, const T &value, const char *what) {
  try {
    // Replaces whatever the vector held, so a reused one also ends up with exactly n fresh copies.
    v->assign(n, value);
  } catch (const std::bad_alloc &) {
    // Buffered standard output goes out first, so that the error line appears after the text
    // printed before it.
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, what, VYN_FILE_ERROR_MEMORY);
    return false;
  }
  return true;
}

}  // namespace

void vyn_palopt_PrintSwitches() {
  std::printf("    -d    - use Floyd-Steinberg Dithering\n");
  std::printf("    -f #  - use fixed palette (fast but potentially ugly)\n");
  std::printf("               # = 0  => gray scale\n");
  std::printf("               # = 1  => 8 red x 8 green x 4 blue shades\n");
  std::printf("               # = 2  => 6 red x 7 green x 6 blue shades\n");
  std::printf("    -m    - use median cut to create palette\n");
  std::printf("            (the default is by popularity)\n");
  std::printf("    -m #  - use median cut but limit to the number #\n");
  std::printf("    -o    - use ordered dithering\n");
  std::printf("    -p x  - use palette if it exists, otherwise createwith filename x\n");
  std::printf("    -r #  - add some random noise\n");
}

bool vyn_palopt_ParseSwitches(int argc, char *argv[], vyn_palopt_Options *opt, bool *two_names) {
  *two_names = false;
  // Stopping short of the last word keeps argv[i + 1] and argv[++i] inside the array. With argc 4,
  // i is at most 2 and an argument is at most argv[3]. Options are overwritten as words are met,
  // so after "-d -o" the dither is ordered.
  for (int i = 1; i < argc - 1; ++i) {
    const char *w = argv[i];
    if (std::strcmp(w, "-d") == 0) {
      opt->dither = VYN_PAL_DITHER_FS;
    } else if (std::strcmp(w, "-o") == 0) {
      opt->dither = VYN_PAL_DITHER_ORDERED;
    } else if (std::strcmp(w, "-f") == 0) {
      const int type = vyn_atoi(argv[++i]);
      if (type == 0) {
        opt->method = VYN_PAL_FIXED_GRAY;
        std::printf(" Use Fixed gray palette.\n");
      } else if (type == 1) {
        opt->method = VYN_PAL_FIXED_884;
        std::printf(" Use Fixed 8 x 8 x 4 palette.\n");
      } else if (type == 2) {
        opt->method = VYN_PAL_FIXED_676;
        std::printf(" Use Fixed 6 x 7 x 6 palette.\n");
      } else {
        std::printf(" Unknown fixed palette type = %d (0, 1, 2)\n", type);
        return false;
      }
    } else if (std::strcmp(w, "-m") == 0) {
      // For "-m 200 in out" the limit becomes 200 and parsing goes on at "in"; for "-m in out" the
      // word "in" is left for the next round, which ends the loop.
      if (starts_with_digit(argv[i + 1])) {
        opt->method = VYN_PAL_MEDIAN_CUT_LIMIT;
        opt->limit = vyn_atoi(argv[++i]);
      } else {
        opt->method = VYN_PAL_MEDIAN_CUT;
      }
    } else if (std::strcmp(w, "-p") == 0) {
      opt->palname = argv[++i];
      // This tests existence only, not whether the file can be read. When it is absent the method
      // chosen so far stays, and the palette built with it is saved later.
      if (access(opt->palname.c_str(), F_OK) == 0)
        opt->method = VYN_PAL_FROM_FILE;
      else
        opt->write_palette = true;
    } else if (std::strcmp(w, "-r") == 0) {
      // The constant seed restarts the generator at the same point, so the draws that follow
      // repeat from run to run.
      vyn_pal_SeedNoise(1965);
      opt->noise = starts_with_digit(argv[i + 1]) ? vyn_atoi(argv[++i]) : 0;
      std::printf(" Using noise = %d\n", opt->noise);
    } else {
      *two_names = true;
      break;
    }
  }
  return true;
}

vyn_frame_Files vyn_palopt_RunFiles(vyn_IMG_File *img, const vyn_palopt_Options &opt) {
  vyn_frame_Files run = {img->fp};
  // The palette goes in by name rather than by handle, since it may not exist yet.
  if (!opt.palname.empty()) run.emplace_back(opt.palname, "palette file");
  return run;
}

bool vyn_palopt_AllocatePalette(std::vector<vyn_pal_PaletteValue> *palette) {
  return allocate(palette, 256, vyn_pal_PaletteValue{0, 0, 0}, "main - palette");
}

bool vyn_palopt_AllocateIndices(std::vector<vyn_Byte> *indices, int width) {
  // A negative width would turn into a huge std::size_t, so it gives an empty row instead.
  return allocate(indices, width > 0 ? static_cast<std::size_t>(width) : 0, vyn_Byte{0},
                  "calloc - pixelbuf");
}

bool vyn_palopt_SetUpPalette(vyn_IMG_File *img, const vyn_palopt_Options &opt,
                             vyn_pal_PaletteValue *palette, bool *write_failed) {
  *write_failed = false;
  const vyn_file_Error built = vyn_pal_BuildPalette(img, opt.noise, opt.dither, opt.method,
                                                    palette, opt.palname.c_str(), opt.limit);
  if (built != VYN_FILE_ERROR_SUCCESS) {
    std::fflush(stdout);
    vyn_IMG_PrintError(stderr, "vyn_pal_BuildPalette", built);
    return false;
  }
  // Writing has to wait for the build, which fills the entries.
  if (opt.write_palette) {
    const vyn_file_Error err = vyn_pal_WritePalette(opt.palname.c_str(), palette, 256);
    if (err != VYN_FILE_ERROR_SUCCESS) {
      std::fflush(stdout);
      vyn_IMG_PrintError(stderr, "vyn_pal_WritePalette", err);
      *write_failed = true;
    }
  }
  // Also reached after a failed write, so the caller must check *write_failed as well as the
  // result.
  return true;
}
