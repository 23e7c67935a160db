// SUNSHADE: lights a height field synthetically.  The gray value of every
// pixel (the truncated mean of its three bytes) is a height; every inner
// pixel gets two surface normals from its four neighbours, both are lit with
// the ambient/diffuse/specular model seen from straight above, and the mean
// of the six intensity components becomes a gray level 0, 4, ..., 252.  The
// relief is shown on the 640 x 480 screen (what fits) while it is written,
// line by line, as a gray IMG file of the input's full size; the border
// pixels are black.  Then the program waits for a key.
//
// Exit status: 0 after the key; 255 for usage, switch, open, memory, read and
// write failures; 1 when the screen cannot be opened.
#include <cstdio>
#include <string>
#include <vector>

#include "vyn_3d.h"
#include "vyn_frame.h"
#include "vyn_graf.h"
#include "vyn_hgt.h"
#include "vyn_img.h"
#include "vyn_math.h"
#include "vyn_platform.h"
#include "vyn_shad.h"
#include "vyn_shadopt.h"
#include "vyn_util.h"
#include "vyn_vec.h"

namespace {

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  SUNSHADE [switches] imagefilename outfilename\n");
  std::printf("\n");
  vyn_shadopt_PrintSwitches();
  std::printf("\n");
  std::printf("    \tuse keystroke to exit\n");
  std::printf("\n");
}

/// Reads one key without waiting: its code, or 0 when none is waiting.
[[maybe_unused]] int keystroke() { return vyn_ConsoleDirectInput(); }

/// Parses the switches before the two names, echoing each one.  Every switch
/// takes the next argument as its value (the input name, when it stands just
/// before the names).  Returns false (after reporting) when main must stop
/// with status 255.
bool parse_switches(int argc, char *argv[], vyn_shadopt_Options *opt) {
  for (int i = 1; i < argc - 2; ++i) {
    const vyn_shadopt_Result lit = vyn_shadopt_ParseSwitch(argc, argv, &i, opt);
    if (lit == VYN_SHADOPT_FAILED) return false;
    if (lit == VYN_SHADOPT_NOT_MINE) {
      std::printf(" Invalid/Unknown switch %d = %s\n", i, argv[i]);
      prn_usage();
      return false;
    }
  }
  return true;
}

/// Sum of the three components of the last lighting result.
inline double intensity_sum() {
  return (static_cast<double>(Intensity.x) + Intensity.y) + Intensity.z;
}

/// Screen colour 0..63 of inner pixel (k, j): the mean of the six intensity
/// components of its two lit normals, over 4, truncated.  The normals are
/// those of (d1, -d3, -1) and (-d5, d4, -1), the height steps to the right,
/// below, left and above.  A mean below 0 (negative specular terms) counts as 0.
int shade_pixel(const vyn_hgt_Field &f, float hs, int k, int j) {
  const float fk = static_cast<float>(k), fj = static_cast<float>(j);
  auto height = [&](int x, int y) {
    return static_cast<float>(f.at(x, y) * static_cast<double>(hs));
  };
  Vector3 q0, q1, q3, q4, q5, u, v, n1, n2;
  Vec(fk, -fj, height(k, j), &q0);
  Vec(fk + 1, -fj, height(k + 1, j), &q1);
  Vec(fk, -(fj + 1), height(k, j + 1), &q3);
  Vec(fk, -(fj - 1), height(k, j - 1), &q4);
  Vec(fk - 1, -fj, height(k - 1, j), &q5);
  VecSub(&q1, &q0, &u);
  VecSub(&q3, &q0, &v);
  VecCross(&u, &v, &n1);
  VecNormalize(&n1);
  VecSub(&q5, &q0, &u);
  VecSub(&q4, &q0, &v);
  VecCross(&u, &v, &n2);
  VecNormalize(&n2);

  Intensity_Calc(&n1);
  const float t = static_cast<float>(intensity_sum());
  Intensity_Calc(&n2);
  float s = static_cast<float>((intensity_sum() + t) / 6.0);
  if (!(s > 0)) s = 0;
  return vyn_ToInt16(s / 4.0);
}

/// Shades row j into line (every pixel gray 4q) and onto the screen (colour q).
void shade_row(const vyn_hgt_Field &f, float hs, int j, vyn_IMG_PixelValue *line) {
  const int w = f.width, h = f.height;
  for (int k = 0; k < w; ++k) {
    int q = 0;
    if (k != 0 && j != 0 && k != w - 1 && j != h - 1) q = shade_pixel(f, hs, k, j);
    const vyn_Byte level = static_cast<vyn_Byte>((4 * q) & 0xFF);
    line[k].b[0] = line[k].b[1] = line[k].b[2] = level;
    Plot(static_cast<std::int16_t>(k), static_cast<std::int16_t>(j),
         static_cast<std::uint8_t>(q & 0xFF));
  }
}

}  // namespace

int main(int argc, char *argv[]) {
  vyn_shadopt_Options s;
  vyn_shadopt_SetDefaults();

  if (argc < 3) {
    prn_usage();
    return 255;
  }
  if (!parse_switches(argc, argv, &s)) return 255;

  const std::string inname = argv[argc - 2];
  const std::string outname = argv[argc - 1];
  vyn_IMG_File *in = vyn_IMG_FileOpen(inname.c_str(), "rb");
  if (in == nullptr) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_OPEN);
    return 255;
  }
  vyn_IMG_File *out = vyn_frame_CreateOutput({in->fp}, vyn_IMG_FileName(outname.c_str()),
                                             [&] { return vyn_IMG_FileOpen(outname.c_str(), "wb"); });
  if (out == nullptr) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_OPEN);
    return 255;
  }
  out->isizex = in->isizex;
  out->isizey = in->isizey;

  // Every row needs the rows above and below it: the whole picture is held
  // as heights, in a buffer of its own size.  An empty picture takes the
  // memory-failure path.
  vyn_hgt_Field field;
  std::vector<vyn_IMG_PixelValue> line;
  if (!vyn_hgt_Alloc(in, &field, &line)) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    vyn_IMG_FileClose(in);
    return 255;
  }

  Set_Graphics_Mode(640, 480);
  Init_Palette(&PalArray);
  Set_Palette(&PalArray);
  Init_Perspective(0, 0, 0, 500, 500);
  Init_Plotting(0, 90);
  Init_Lighting(s.light_angle, s.light_tilt);

  if (vyn_hgt_Read(in, &field, line.data()) != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Failure reading file.\n");
    vyn_IMG_PrintError(stderr, "vyn_IMG_FileReadNextLine", VYN_FILE_ERROR_READ);
    vyn_IMG_FileClose(in);
    return 255;
  }

  for (int j = 0; j < field.height; ++j) {
    shade_row(field, s.hs, j, line.data());
    if (vyn_IMG_FileWriteNextLine(out, line.data()) != VYN_FILE_ERROR_SUCCESS) {
      vyn_IMG_PrintError(stderr, "vyn_IMG_FileWriteNextLine", VYN_FILE_ERROR_WRITE);
      vyn_IMG_FileClose(out);
      return 255;
    }
  }

  Wait_For_Key();
  vyn_IMG_FileClose(in);
  vyn_IMG_FileClose(out);
  Exit_Graphics();
  return 0;
}
