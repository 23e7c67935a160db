// BENDGRID's screens and mesh editor (see bendgrid_edit.h).
#include "bendgrid_edit.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "vyn_maus.h"
#include "vyn_platform.h"
#include "vyn_scratch.h"
#include "vyn_spln.h"
#include "vyn_util.h"

namespace {

constexpr int kW = VYN_WARP_MAX_WIDTH, kH = VYN_WARP_MAX_HEIGHT;
constexpr int kMaxLine = kW > kH ? kW : kH;

/// The last position applied to a dragged point, kept across editing passes.
std::int16_t last_x = 0, last_y = 0;

/// The mesh curves on the screen.  Each drawn curve remembers its pixels, so
/// erasing it inverts exactly what drawing it inverted; a curve whose spline
/// failed is not drawn and erases nothing.
struct Mesh {
  ControlGrid *grid;
  int width, height;
  std::int16_t column_x[VYN_WARP_MAX_NX][kH];  ///< x of column curve i on row y
  std::int16_t row_y[VYN_WARP_MAX_NY][kW];     ///< y of row curve j on column x
  bool column_drawn[VYN_WARP_MAX_NX];
  bool row_drawn[VYN_WARP_MAX_NY];
  double knots[VYN_WARP_MAX_NX], values[VYN_WARP_MAX_NX], curve[kMaxLine];
};

/// One curve pixel: a line whose ends are the same point, in the current
/// colour and write mode.
inline void curve_pixel(int x, int y) { vyn_GfxLine(x, y, x, y); }

inline std::int16_t screen_coordinate(double v) {
  return static_cast<std::int16_t>(vyn_DoubleToIntSat(v, INT16_MIN, INT16_MAX));
}

void toggle_column(Mesh *m, int i) {
  for (int y = 0; y < m->height; ++y) curve_pixel(m->column_x[i][y], y);
}

void toggle_row(Mesh *m, int j) {
  for (int x = 0; x < m->width; ++x) curve_pixel(x, m->row_y[j][x]);
}

void draw_column(Mesh *m, int i) {
  const ControlGrid &g = *m->grid;
  for (int j = 0; j < g.ny; ++j) {
    m->knots[j] = g.dst[i][j].y;
    m->values[j] = g.dst[i][j].x;
  }
  m->column_drawn[i] =
      spline(static_cast<std::int16_t>(g.ny), m->knots, m->values,
             static_cast<std::int16_t>(m->height), vyn_warp_Positions(), m->curve) == 0;
  if (!m->column_drawn[i]) return;
  for (int y = 0; y < m->height; ++y) m->column_x[i][y] = screen_coordinate(m->curve[y]);
  toggle_column(m, i);
}

void draw_row(Mesh *m, int j) {
  const ControlGrid &g = *m->grid;
  for (int i = 0; i < g.nx; ++i) {
    m->knots[i] = g.dst[i][j].x;
    m->values[i] = g.dst[i][j].y;
  }
  m->row_drawn[j] =
      spline(static_cast<std::int16_t>(g.nx), m->knots, m->values,
             static_cast<std::int16_t>(m->width), vyn_warp_Positions(), m->curve) == 0;
  if (!m->row_drawn[j]) return;
  for (int x = 0; x < m->width; ++x) m->row_y[j][x] = screen_coordinate(m->curve[x]);
  toggle_row(m, j);
}

void erase_column(Mesh *m, int i) {
  if (m->column_drawn[i]) toggle_column(m, i);
  m->column_drawn[i] = false;
}

void erase_row(Mesh *m, int j) {
  if (m->row_drawn[j]) toggle_row(m, j);
  m->row_drawn[j] = false;
}

/// The inner destination point nearest (px, py), mesh columns outer and mesh
/// rows inner; a point wins only when strictly nearer, so ties go to the
/// first.  Distances are the truncated root of dx^2 + dy^2, the differences
/// taken in 16 bits and the squares in 32.  False when the mesh has no inner point.
bool nearest_point(const ControlGrid &g, std::int16_t px, std::int16_t py, int *pi, int *pj) {
  std::uint32_t best = 32767;
  bool found = false;
  for (int i = 1; i + 1 < g.nx; ++i)
    for (int j = 1; j + 1 < g.ny; ++j) {
      const std::int16_t dx = static_cast<std::int16_t>(g.dst[i][j].x - px);
      const std::int16_t dy = static_cast<std::int16_t>(g.dst[i][j].y - py);
      const std::uint32_t sq =
          static_cast<std::uint32_t>(dx * dx) + static_cast<std::uint32_t>(dy * dy);
      const std::uint32_t dist = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(sq)));
      if (dist < best) {
        best = dist;
        *pi = i;
        *pj = j;
        found = true;
      }
    }
  return found;
}

/// Moves dst point (i, j) to (x, y) with its two curves.
void move_point(Mesh *m, int i, int j, std::int16_t x, std::int16_t y) {
  hide_mouse_cursor();
  erase_column(m, i);
  erase_row(m, j);
  m->grid->dst[i][j] = ControlPoint{x, y};
  draw_column(m, i);
  draw_row(m, j);
  show_mouse_cursor();
}

/// Writes one line of the notice: text between the side bars, padded to 78
/// columns (centred when asked).
void notice_line(const std::string &text, bool centred = false) {
  const std::size_t inner = 78;
  const std::size_t pad = text.size() < inner ? inner - text.size() : 0;
  const std::size_t left = centred ? pad / 2 : 0;
  std::printf("\u2551%s%s%s\u2551\n", std::string(left, ' ').c_str(), text.c_str(),
              std::string(pad - left, ' ').c_str());
}

void notice_border(const char *left, const char *right) {
  std::string bar;
  for (int i = 0; i < 78; ++i) bar += "\u2550";
  std::printf("%s%s%s\n", left, bar.c_str(), right);
}

}  // namespace

void grid_control_points(ControlGrid *grid, const WarpImage *image) {
  for (int i = 0; i < grid->nx; ++i)
    for (int j = 0; j < grid->ny; ++j) {
      const double x = static_cast<double>(i) / (grid->nx - 1) * (image->width - 1);
      const double y = static_cast<double>(j) / (grid->ny - 1) * (image->height - 1);
      const ControlPoint p{screen_coordinate(x), screen_coordinate(y)};
      grid->src[i][j] = p;
      grid->dst[i][j] = p;
    }
}

void spline_edit_ForgetLast() {
  last_x = 0;
  last_y = 0;
}

std::int16_t spline_edit_control_points(ControlGrid *grid, const WarpImage *image) {
  const std::unique_ptr<Mesh> m = vyn_MakeZeroed<Mesh>();
  if (!m || grid->nx > VYN_WARP_MAX_NX || grid->ny > VYN_WARP_MAX_NY ||
      image->width > VYN_WARP_MAX_WIDTH || image->height > VYN_WARP_MAX_HEIGHT)
    return -1;
  m->grid = grid;
  m->width = image->width;
  m->height = image->height;

  vyn_GfxSetColor(255);
  vyn_GfxSetWriteMode(VYN_GFX_XOR);
  for (int i = 0; i < grid->nx; ++i) draw_column(m.get(), i);
  for (int j = 0; j < grid->ny; ++j) draw_row(m.get(), j);

  std::int16_t left_pressed, left_free, right_pressed, right_free;
  init_mouse(&left_pressed, &left_free, &right_pressed, &right_free);
  show_mouse_cursor();
  bool selected = false, last_poll = false;
  int si = 0, sj = 0;
  do {
    std::int16_t ax, bx, x, y;
    get_mouse(&ax, &bx, &x, &y, &left_pressed, &left_free, &right_pressed, &right_free);
    if (right_pressed != 0) last_poll = true;  // this poll still runs to its end
    if (vyn_KeyHit()) return 1;
    if (left_pressed == 0) {
      selected = false;
      continue;
    }
    if (!selected) {
      if (!nearest_point(*grid, x, y, &si, &sj)) continue;
      selected = true;
      x = grid->dst[si][sj].x;
      y = grid->dst[si][sj].y;
      position_mouse_cursor(x, y);
    }
    if (x == last_x && y == last_y) {
      vyn_Delay(BENDGRID_REST_MS);
      continue;
    }
    last_x = x;
    last_y = y;
    move_point(m.get(), si, sj, x, y);
  } while (!last_poll);
  hide_mouse_cursor();
  return 0;
}

bool warping() {
  const std::unique_ptr<WarpImage> src = vyn_MakeZeroed<WarpImage>();
  const std::unique_ptr<WarpImage> mid = vyn_MakeZeroed<WarpImage>();
  const std::unique_ptr<WarpImage> result = vyn_MakeZeroed<WarpImage>();
  const std::unique_ptr<ControlGrid> grid = vyn_MakeZeroed<ControlGrid>();
  if (!src || !mid || !result || !grid || XRes > VYN_WARP_MAX_WIDTH || YRes > VYN_WARP_MAX_HEIGHT)
    return false;
  for (WarpImage *image : {src.get(), mid.get(), result.get()}) {
    image->width = static_cast<std::uint16_t>(XRes);
    image->height = static_cast<std::uint16_t>(YRes);
  }
  for (int y = 0; y < src->height; ++y)
    for (int x = 0; x < src->width; ++x)
      src->at(x, y) = Get_Pixel(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  grid->nx = BENDGRID_NX;
  grid->ny = BENDGRID_NY;
  grid_control_points(grid.get(), src.get());
  display_credits();

  // Every warp starts from the unwarped picture and the current mesh.
  for (;;) {
    const std::int16_t r = spline_edit_control_points(grid.get(), src.get());
    if (r < 0) return false;
    if (r != 0) return true;
    if (!xwarp(grid.get(), src.get(), mid.get()) || !ywarp(grid.get(), mid.get(), result.get()))
      return false;
    for (int y = 0; y < result->height; ++y)
      for (int x = 0; x < result->width; ++x)
        Plot(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), result->at(x, y));
    display_credits();
  }
}

void display_credits() {
  vyn_GfxSetColor(255);
  vyn_GfxText(1, 1, "BENDGRID - warping along a spline mesh");
  vyn_GfxText(1, 10, "Left button: drag a mesh point");
  vyn_GfxText(1, 180, "Right button: warp the picture");
  vyn_GfxText(1, 190, "Any key: end the program");
}

std::int16_t display_exit_notice() {
  notice_border("\u2554", "\u2557");
  notice_line("");
  notice_line("BENDGRID  -  interactive mesh warping of a 256-colour PCX picture", true);
  notice_line("");
  notice_line("  The picture, at most 320 x 200 pixels, is shown under an 8 x 5 mesh of");
  notice_line("  spline curves.  Drag an inner mesh point with the left mouse button: its");
  notice_line("  mesh column and mesh row follow.  The right button warps the picture");
  notice_line("  along the edited mesh, and editing goes on over the result.  Any key");
  notice_line("  ends the program.");
  notice_line("");
  notice_line("Usage: bendgrid <.PCX imagefilename w/o extension>", true);
  notice_line("");
  notice_border("\u255a", "\u255d");
  std::fflush(stdout);
  return static_cast<std::int16_t>(vyn_KeyGet());
}

void Grey_Palette(RGBPalette *palette) {
  for (int i = 0; i < 255; ++i)
    for (int b = 0; b < 3; ++b) palette->rgb[i][b] = static_cast<std::uint8_t>(i);
}
