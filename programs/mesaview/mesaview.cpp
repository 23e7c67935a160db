// MESAVIEW: shows an IMG picture as a 3D surface.  The gray value of every
// pixel (the truncated mean of its three bytes) is a height; the height field
// is drawn on the 1024 x 768 screen as points, as a wireframe (plain or
// shaded, with or without hidden surfaces) and as a shaded surface (with or
// without outlines), in that order whatever order the switches came in, then
// the program waits for a key.  It writes no file.
//
// Exit status: 0 after the key; 255 for usage, switch, open, memory and read
// failures; 1 when the screen cannot be opened or a cell has no normal.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "vyn_3d.h"
#include "vyn_graf.h"
#include "vyn_hgt.h"
#include "vyn_img.h"
#include "vyn_math.h"
#include "vyn_platform.h"
#include "vyn_shad.h"
#include "vyn_shadopt.h"
#include "vyn_vec.h"

namespace {

/// What the command line asked for.
struct Settings {
  vyn_shadopt_Options light;   ///< height scale and light direction
  float gx = 8, gy = 8;        ///< grid scales
  std::int16_t view_angle = -35, view_tilt = 45;
  bool points = false;
  bool wireframe = false, hidden = false, shaded = false;
  bool surface = false, lines = false;
};

/// Closes the picture whichever way main returns.
struct ImgCloser {
  void operator()(vyn_IMG_File *f) const { vyn_IMG_FileClose(f); }
};

void prn_usage() {
  std::printf("\n");
  std::printf("Usage:  MESAVIEW [switches] imagefilename\n");
  std::printf("\n");
  std::printf("         -p         - points plot\n");
  std::printf("         -w         - wire-frame plot\n");
  std::printf("         -wh        - wire-frame plot with hidden surfaces\n");
  std::printf("         -ws        - wire-frame shaded plot\n");
  std::printf("         -whs       - wire-frame shaded plot with hidden surfaces\n");
  std::printf("         -s         - surface plot\n");
  std::printf("         -sl        - surface plot with lines\n");
  std::printf("         -g x y     - where x and y are image scaling factors\n");
  vyn_shadopt_PrintSwitches();
  std::printf("         -va #      - where # is the viewing angle in degrees\n");
  std::printf("         -vt #      - where # is the viewing tilt angle in degrees\n");
  std::printf("\n");
  std::printf("    \tuse spacebar to exit\n");
  std::printf("\n");
}

/// Reads one key without waiting: its code, or 0 when none is waiting.
[[maybe_unused]] int keystroke() { return vyn_ConsoleDirectInput(); }

/// Parses the switches before the picture name, echoing each one.  Returns
/// false (after reporting) when main must stop with status 255.
bool parse_switches(int argc, char *argv[], Settings *s) {
  for (int i = 1; i < argc - 1; ++i) {
    const vyn_shadopt_Result lit = vyn_shadopt_ParseSwitch(argc, argv, &i, &s->light);
    if (lit == VYN_SHADOPT_FAILED) return false;
    if (lit == VYN_SHADOPT_TAKEN) continue;
    const std::string a = argv[i];
    float v = 0;
    if (a == "-g") {
      float y = 0;
      if (!vyn_shadopt_Value(argc, argv, i + 1, &v) || !vyn_shadopt_Value(argc, argv, i + 2, &y))
        return false;
      s->gx = v;
      s->gy = y;
      i += 2;
      std::printf(" Grid scale = (%g, %g)\n", s->gx, s->gy);
    } else if (a == "-va" || a == "-vt") {
      if (!vyn_shadopt_Value(argc, argv, ++i, &v)) return false;
      const std::int16_t deg = vyn_ToInt16(v);  // whole degrees, toward zero
      if (a == "-va") {
        s->view_angle = deg;
        std::printf(" Viewing angle = %g\n", static_cast<double>(deg));
      } else {
        s->view_tilt = deg;
        std::printf(" Viewing tilt = %g\n", static_cast<double>(deg));
      }
    } else if (a == "-w" || a == "-wh" || a == "-ws" || a == "-whs") {
      s->wireframe = true;
      s->hidden = a == "-wh" || a == "-whs";
      s->shaded = a == "-ws" || a == "-whs";
      if (a == "-w") std::printf(" Plot wireframe enabled.\n");
      if (a == "-wh") std::printf(" Plot wireframe with hidden surfaces enabled.\n");
      if (a == "-ws") std::printf(" Plot shaded wireframe enabled.\n");
      if (a == "-whs") std::printf(" Plot shaded wireframe with hidden surfaces enabled.\n");
    } else if (a == "-s" || a == "-sl") {
      s->surface = true;
      s->lines = a == "-sl";
      std::printf(a == "-s" ? " Plot surface enabled.\n" : " Plot surface with lines enabled.\n");
    } else if (a == "-p") {
      s->points = true;
      std::printf(" Plot points enabled.\n");
    } else {
      std::printf(" Invalid/Unknown switch %d = %s\n", i, argv[i]);
      prn_usage();
      return false;
    }
  }
  return true;
}

/// Gray level of a lit triangle: Intensity.x / 4 truncated, 0..63 of the gray
/// ramp.  A negative result (a negative specular term) is taken as 0.
std::uint8_t shade_level(const Vector3 *normal) {
  Intensity_Calc(normal);
  const double lit = Intensity.x > 0 ? Intensity.x : 0.0;
  return static_cast<std::uint8_t>(vyn_ToInt16(lit / 4.0) & 0xFF);
}

/// One cell of the grid: its four corners in space and the normals of its
/// two triangles (P1 P2 P4 and P3 P4 P2).
struct Cell {
  Vector3 p1, p2, p3, p4, n1, n2;
};

/// Geometry of cell (i, j); a zero-length normal ends the program.
void make_cell(const vyn_hgt_Field &f, const Settings &s, int i, int j, Cell *c) {
  const double half_w = f.width / 2.0, half_h = f.height / 2.0;
  auto corner = [&](int x, int y, Vector3 *p) {
    Vec(static_cast<float>((x - half_w) * s.gx), static_cast<float>((half_h - y) * s.gy),
        static_cast<float>(f.at(x, y) * static_cast<double>(s.light.hs)), p);
  };
  corner(i, j, &c->p1);
  corner(i + 1, j, &c->p2);
  corner(i + 1, j + 1, &c->p3);
  corner(i, j + 1, &c->p4);
  Vector3 u, v;
  VecSub(&c->p2, &c->p1, &u);
  VecSub(&c->p4, &c->p1, &v);
  VecCross(&u, &v, &c->n1);
  VecNormalize(&c->n1);
  VecSub(&c->p4, &c->p3, &u);
  VecSub(&c->p2, &c->p3, &v);
  VecCross(&u, &v, &c->n2);
  VecNormalize(&c->n2);
}

/// Every pixel as a point of its own height and colour (the height scale is
/// not applied here).
void plot_points(const vyn_hgt_Field &f, const Settings &s) {
  const double half_w = f.width / 2.0, half_h = f.height / 2.0;
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      const std::uint8_t h = f.at(x, y);
      Cartesian_Plot_3D(static_cast<float>((x - half_w) * s.gx),
                        static_cast<float>((half_h - y) * s.gy), h, h);
    }
}

/// The two triangles of every cell as outlines; with hidden surfaces only
/// those facing the viewer, filled black under their outline.
void plot_wireframe(const vyn_hgt_Field &f, const Settings &s) {
  const std::uint8_t plain = static_cast<std::uint8_t>(vyn_ToInt16(DifColor.x) & 0xFF);
  Cell c;
  for (int j = 0; j + 1 < f.height; ++j)
    for (int i = 0; i + 1 < f.width; ++i) {
      make_cell(f, s, i, j, &c);
      std::uint8_t c1 = plain, c2 = plain;
      if (s.shaded) {
        c1 = shade_level(&c.n1);
        c2 = shade_level(&c.n2);
      }
      if (s.hidden) {
        if (VecDot(&c.n1, &View_Vector) <= 0) Draw_Filled_Triangle_3D(&c.p1, &c.p2, &c.p4, 0, c1);
        if (VecDot(&c.n2, &View_Vector) <= 0) Draw_Filled_Triangle_3D(&c.p3, &c.p4, &c.p2, 0, c2);
      } else {
        Draw_Triangle_3D(&c.p1, &c.p2, &c.p4, c1);
        Draw_Triangle_3D(&c.p3, &c.p4, &c.p2, c2);
      }
    }
}

/// The triangles facing the viewer, filled in their shade, outlined in gray
/// level 200 (colour 50) with lines, else in their own shade.
void plot_surface(const vyn_hgt_Field &f, const Settings &s) {
  Cell c;
  for (int j = 0; j + 1 < f.height; ++j)
    for (int i = 0; i + 1 < f.width; ++i) {
      make_cell(f, s, i, j, &c);
      const std::uint8_t c1 = shade_level(&c.n1);
      const std::uint8_t c2 = shade_level(&c.n2);
      if (VecDot(&c.n1, &View_Vector) <= 0)
        Draw_Filled_Triangle_3D(&c.p1, &c.p2, &c.p4, c1, s.lines ? 50 : c1);
      if (VecDot(&c.n2, &View_Vector) <= 0)
        Draw_Filled_Triangle_3D(&c.p3, &c.p4, &c.p2, c2, s.lines ? 50 : c2);
    }
}

}  // namespace

int main(int argc, char *argv[]) {
  Settings s;
  vyn_shadopt_SetDefaults();

  if (argc < 2) {
    prn_usage();
    return 255;
  }
  if (!parse_switches(argc, argv, &s)) return 255;
  if (!s.points && !s.wireframe && !s.surface) {
    std::printf(" Please select AT LEAST one of the following switches:\n");
    std::printf("     -s, -p, -w, -wh\n");
    prn_usage();
    return 255;
  }

  const std::string name = argv[argc - 1];
  const std::unique_ptr<vyn_IMG_File, ImgCloser> in(vyn_IMG_FileOpen(name.c_str(), "rb"));
  if (!in) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_OPEN);
    return 255;
  }

  // The whole picture is needed before drawing: it is held as heights, in a
  // buffer of its own size.  An empty picture takes the memory-failure path.
  vyn_hgt_Field field;
  std::vector<vyn_IMG_PixelValue> line;
  if (!vyn_hgt_Alloc(in.get(), &field, &line)) {
    vyn_IMG_PrintError(stderr, "main", VYN_FILE_ERROR_MEMORY);
    return 255;
  }

  Set_Graphics_Mode(1024, 768);
  Init_Palette(&PalArray);
  Set_Palette(&PalArray);
  Init_Perspective(0, 0, 0, 500, 500);
  Init_Plotting(s.view_angle, s.view_tilt);
  Init_Lighting(s.light.light_angle, s.light.light_tilt);

  if (vyn_hgt_Read(in.get(), &field, line.data()) != VYN_FILE_ERROR_SUCCESS) {
    std::printf(" Failure reading file.\n");
    vyn_IMG_PrintError(stderr, "vyn_IMG_FileReadNextLine", VYN_FILE_ERROR_READ);
    return 255;
  }

  if (s.points) plot_points(field, s);
  if (s.wireframe) plot_wireframe(field, s);
  if (s.surface) plot_surface(field, s);

  Wait_For_Key();
  Exit_Graphics();
  return 0;  // the picture is closed on the way out
}
