// MESAVIEW through its headless variant: the screen and palette at the key
// wait against a plain re-drawing with the 3D module, the switch echoes and
// usage, and the failure paths (singular normal included).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "headless_run.h"
#include "testsupport.h"
#include "vyn_3d.h"
#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_platform.h"
#include "vyn_shad.h"
#include "vyn_vec.h"

using vyntest::GrayPicture;
using vyntest::kLightingUsage;
using vyntest::Picture;
using vyntest::PixelHeight;
using vyntest::Px;
using vyntest::RunHeadless;
using vyntest::Snapshot;
using vyntest::TempDir;

namespace {

// Runs the headless program on small made-up pictures and compares the indexed screen saved at its
// first key wait with one drawn in this process. RunAndSnap writes the picture, starts the program
// and loads the snapshot. A View holds the options meant by the same switches, Reference turns it
// into a screen, and Differences counts the bytes that disagree. Reference works through globals
// of the drawing and lighting modules, so it sets them up before it draws. The remaining tests
// compare console text and exit statuses.
const std::string kUsage =
    "\n"
    "Usage:  MESAVIEW [switches] imagefilename\n"
    "\n"
    "         -p         - points plot\n"
    "         -w         - wire-frame plot\n"
    "         -wh        - wire-frame plot with hidden surfaces\n"
    "         -ws        - wire-frame shaded plot\n"
    "         -whs       - wire-frame shaded plot with hidden surfaces\n"
    "         -s         - surface plot\n"
    "         -sl        - surface plot with lines\n"
    "         -g x y     - where x and y are image scaling factors\n"
    + kLightingUsage +
    "         -va #      - where # is the viewing angle in degrees\n"
    "         -vt #      - where # is the viewing tilt angle in degrees\n"
    "\n"
    "    \tuse spacebar to exit\n"
    "\n";

// v stays within 0 to 179, so v + 20 reaches at most 199 and no byte wraps. The y * y and x * y
// terms bend the ground, which gives cells different normals. At (2, 3) the sum is 46 + 63 + 18 =
// 127, giving the bytes 127, 147 and 42.
Picture Bumps(int w, int h) {
  return vyntest::MakePicture(w, h, [](int x, int y) {
    const int v = (x * 23 + y * y * 7 + x * y * 3) % 180;
    return Px{static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v + 20),
              static_cast<std::uint8_t>(v / 3)};
  });
}

// What a run asked for, for the reference drawing.
struct View {
  // The defaults must equal the program's own, because most cases pass only a plot switch and
  // leave every scale, angle and colour as it stands here.
  bool points = false, wire = false, hidden = false, shaded = false, surface = false,
       lines = false;
  float gx = 8, gy = 8, hs = 1.3f;
  // Angles are whole numbers because the program drops the fraction: -va 30.9 is echoed as 30.
  int va = -35, vt = 45, la = 150, lt = 90;
  float amb = 5, dif = 55, spc = 10, gloss = 10;
};

// Intensity_Calc leaves its result in the global Intensity. Reading x alone is enough, as
// Reference sets all three colours to grays. A negative intensity becomes 0 and the rest is
// divided by 4 and cut, so 219 gives 54. There is no upper clamp: an intensity of 1024 or more
// would wrap in the byte.
std::uint8_t Level(const Vector3 &n) {
  Intensity_Calc(&n);
  return static_cast<std::uint8_t>(Intensity.x < 0 ? 0 : static_cast<int>(Intensity.x / 4.0));
}

// Draws the picture the plain way with the display modules, into the
// in-process headless screen, and returns that screen.
std::vector<std::uint8_t> Reference(const Picture &p, const View &v) {
  vyn_HeadlessReset("", "");
  Set_Graphics_Mode(1024, 768);
  Init_Palette(&PalArray);
  Set_Palette(&PalArray);
  Init_Perspective(0, 0, 0, 500, 500);
  Init_Plotting(static_cast<float>(v.va), static_cast<float>(v.vt));
  Init_Lighting(static_cast<std::int16_t>(v.la), static_cast<std::int16_t>(v.lt));
  Vec(v.amb, v.amb, v.amb, &AmbColor);
  Vec(v.dif, v.dif, v.dif, &DifColor);
  Vec(v.spc, v.spc, v.spc, &SpcColor);
  Gloss = v.gloss;
  const int W = p.width, H = p.height;
  // The picture is centred on the origin with W / 2.0, which keeps the half for odd widths. With a
  // width of 3 and a scale of 8 the columns land at -12, -4 and 4.
  auto X = [&](int x) { return static_cast<float>((x - W / 2.0) * v.gx); };
  // Rows count downwards but y grows upwards, so row 0 gets the largest y. Ten rows at scale 8 run
  // from 40 down to -32.
  auto Y = [&](int y) { return static_cast<float>((H / 2.0 - y) * v.gy); };
  // Points take the raw pixel height, both as z and as colour; the height scale hs applies only to
  // the cell corners below.
  if (v.points)
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        Cartesian_Plot_3D(X(x), Y(y), static_cast<float>(PixelHeight(p, x, y)),
                          static_cast<std::uint8_t>(PixelHeight(p, x, y)));
  auto corner = [&](int x, int y) {
    // The product is formed in double and then narrowed to float. The screens are compared byte
    // for byte, so a change in rounding here could move a pixel.
    return Vector3{X(x), Y(y),
                   static_cast<float>(PixelHeight(p, x, y) * static_cast<double>(v.hs))};
  };
  // The unit normal at corner o is the cross product of the edges to a and b. Their order decides
  // the sign and with it the visibility test. On a level cell of 8 by 8 the edges (8, 0, 0) and
  // (0, -8, 0) give (0, 0, -64), normalised to (0, 0, -1).
  auto normal = [](const Vector3 &o, const Vector3 &a, const Vector3 &b) {
    Vector3 u, w, n;
    VecSub(&a, &o, &u);
    VecSub(&b, &o, &w);
    VecCross(&u, &w, &n);
    VecNormalize(&n);
    return n;
  };
  // Pass 0 is the wireframe and pass 1 the surface, so a surface asked for together with a
  // wireframe is drawn after it.
  for (int pass = 0; pass < 2; ++pass) {
    if ((pass == 0 && !v.wire) || (pass == 1 && !v.surface)) continue;
    // Each cell needs a right and a lower neighbour, so a 14 by 10 picture has 13 * 9 = 117 cells
    // and 234 triangles.
    for (int j = 0; j + 1 < H; ++j)
      for (int i = 0; i + 1 < W; ++i) {
        const Vector3 p1 = corner(i, j), p2 = corner(i + 1, j), p3 = corner(i + 1, j + 1),
                      p4 = corner(i, j + 1);
        // The cell is split along the diagonal from p2 to p4. The second triangle starts at the
        // opposite corner p3 and takes p4 before p2, so that both normals point to the same side
        // of the ground.
        const Vector3 n1 = normal(p1, p2, p4), n2 = normal(p3, p4, p2);
        // A triangle faces the viewer when its normal does not point along View_Vector. One seen
        // exactly edge-on gives 0 and still counts as facing.
        const bool f1 = VecDot(&n1, &View_Vector) <= 0, f2 = VecDot(&n2, &View_Vector) <= 0;
        if (pass == 0) {
          // Without shading the lines take the diffuse level itself, cut to a whole number: 55 by
          // default.
          std::uint8_t c1 = static_cast<std::uint8_t>(static_cast<int>(v.dif));
          std::uint8_t c2 = c1;
          if (v.shaded) {
            c1 = Level(n1);
            c2 = Level(n2);
          }
          if (v.hidden) {
            // Triangles facing away are skipped, and the facing ones are filled with colour 0, so
            // the fill can cover lines drawn earlier behind them.
            if (f1) Draw_Filled_Triangle_3D(&p1, &p2, &p4, 0, c1);
            if (f2) Draw_Filled_Triangle_3D(&p3, &p4, &p2, 0, c2);
          } else {
            // The plain wireframe ignores f1 and f2 and draws both sides of the ground.
            Draw_Triangle_3D(&p1, &p2, &p4, c1);
            Draw_Triangle_3D(&p3, &p4, &p2, c2);
          }
        } else {
          // Surface triangles are lit whatever the shaded option says; that option belongs to the
          // wireframe alone.
          const std::uint8_t c1 = Level(n1), c2 = Level(n2);
          // With lines the edges are drawn in the fixed colour 50; otherwise they take the
          // triangle's own level and do not stand out.
          if (f1) Draw_Filled_Triangle_3D(&p1, &p2, &p4, c1, v.lines ? 50 : c1);
          if (f2) Draw_Filled_Triangle_3D(&p3, &p4, &p2, c2, v.lines ? 50 : c2);
        }
      }
  }
  // The pointer refers to the module's own screen, so the bytes are copied out before the reset
  // that follows.
  const std::uint8_t *s = vyn_GfxScreen();
  std::vector<std::uint8_t> screen(s, s + 1024 * 768);
  vyn_HeadlessReset("", "");
  return screen;
}

// The picture is saved as field.img but named without its extension, as the last argument. The
// checks do not stop the test, so after a failed run the caller still receives a Snapshot,
// possibly one that was never filled.
Snapshot RunAndSnap(const Picture &p, const std::vector<std::string> &switches, TempDir *dir) {
  vyntest::WriteImg(dir->file("field.img"), p);
  std::vector<std::string> args = switches;
  args.push_back("field");
  const auto r = RunHeadless("mesaview", args, *dir);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.err, "");
  Snapshot s;
  EXPECT_TRUE(vyntest::ReadSnapshot(*dir, "001-key", &s)) << r.out;
  return s;
}

// Unequal sizes give -1 rather than 0, so a missing or short screen can't pass as a match.
int Differences(const std::vector<std::uint8_t> &a, const std::vector<std::uint8_t> &b) {
  if (a.size() != b.size()) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

}  // namespace

// Every plot kind and option, alone and together, drawn in the fixed order
// points, wireframe, surface whatever the order of the switches; the last of
// the wireframe (or surface) switches sets the options.
TEST(Mesaview, ScreenMatchesPlainDrawing) {
  const Picture pic = Bumps(14, 10);
  // These values mirror the switches of the last case, and each differs from its default, so that
  // a switch the program ignored would leave a different setting.
  View lit;
  lit.gx = 20;
  lit.gy = 15;
  lit.hs = 2;
  lit.va = 30;
  lit.vt = 60;
  lit.la = 100;
  lit.lt = 40;
  lit.amb = 10;
  lit.dif = 150;
  lit.spc = 60;
  lit.gloss = 3;
  // Each View is built in place by a lambda that sets only what differs from the defaults. In the
  // case -sl, -s, -p the later -s clears the lines, and the points are still drawn first.
  const struct {
    std::vector<std::string> switches;
    View view;
  } cases[] = {
      {{"-p"}, [] { View v; v.points = true; return v; }()},
      {{"-w"}, [] { View v; v.wire = true; return v; }()},
      {{"-wh"}, [] { View v; v.wire = v.hidden = true; return v; }()},
      {{"-ws"}, [] { View v; v.wire = v.shaded = true; return v; }()},
      {{"-whs"}, [] { View v; v.wire = v.hidden = v.shaded = true; return v; }()},
      {{"-s"}, [] { View v; v.surface = true; return v; }()},
      {{"-sl"}, [] { View v; v.surface = v.lines = true; return v; }()},
      {{"-w", "-p"}, [] { View v; v.points = v.wire = true; return v; }()},
      {{"-s", "-w", "-ws"}, [] { View v; v.surface = v.wire = v.shaded = true; return v; }()},
      {{"-sl", "-s", "-p"}, [] { View v; v.surface = v.points = true; return v; }()},
      {{"-g", "20", "15", "-h", "2", "-va", "30.9", "-vt", "60", "-la", "100", "-lt", "40",
        "-ca", "10", "-cd", "150", "-cs", "60", "-sg", "3", "-whs", "-sl"},
       [lit] { View v = lit; v.wire = v.hidden = v.shaded = v.surface = v.lines = true; return v; }()},
  };
  for (const auto &c : cases) {
    // A fresh directory for each case keeps a snapshot of an earlier run from being read as this
    // one's.
    TempDir dir;
    const Snapshot s = RunAndSnap(pic, c.switches, &dir);
    ASSERT_EQ(s.width, 1024);
    ASSERT_EQ(s.height, 768);
    const auto want = Reference(pic, c.view);
    EXPECT_EQ(Differences(s.idx, want), 0) << c.switches[0] << " ...";
    // Two blank screens would also agree, so the test asks for more than 20 drawn pixels.
    int drawn = 0;
    for (std::uint8_t v : s.idx) drawn += v != 0;
    EXPECT_GT(drawn, 20) << c.switches[0];
  }
}

TEST(Mesaview, PaletteAndPointColours) {
  TempDir dir;
  // Bytes 10, 20, 40 make height 23; the point is drawn in colour 23.
  const Picture pic = vyntest::MakePicture(3, 2, [](int, int) { return Px{10, 20, 40}; });
  const Snapshot s = RunAndSnap(pic, {"-p"}, &dir);
  int count = 0;
  for (std::uint8_t v : s.idx) {
    if (v != 0) {
      EXPECT_EQ(v, 23);
    }
    count += v != 0;
  }
  // Three columns by two rows make six points, each a single pixel with none overlapping; a count
  // of exactly six also shows that nothing else is on the screen.
  EXPECT_EQ(count, 6);
  // Differences compares only colour indexes, so the palette is checked separately here.
  EXPECT_TRUE(vyntest::IsRampPalette(s.pal));
}

// Flat ground: every cell normal is (0, 0, -1), facing the default view, so
// the hidden-surface wireframe draws every triangle (in gray 55).
TEST(Mesaview, FlatGroundWireframe) {
  TempDir dir;
  const Picture flat = GrayPicture(6, 5, 50);
  const Snapshot s = RunAndSnap(flat, {"-wh"}, &dir);
  View v;
  v.wire = v.hidden = true;
  EXPECT_EQ(Differences(s.idx, Reference(flat, v)), 0);
  int edges = 0;
  for (std::uint8_t c : s.idx) edges += c == 55;
  EXPECT_GT(edges, 100);
}

// A picture one pixel wide (or high) has no cells: only points are drawn.
TEST(Mesaview, NoCellsInAThinPicture) {
  for (const auto &size : {std::make_pair(1, 7), std::make_pair(7, 1)}) {
    const Picture thin = Bumps(size.first, size.second);
    TempDir dir;
    Snapshot s = RunAndSnap(thin, {"-w", "-s"}, &dir);
    int drawn = 0;
    for (std::uint8_t c : s.idx) drawn += c != 0;
    // A plot with nothing to draw is not an error: RunAndSnap has already expected status 0 and a
    // snapshot.
    EXPECT_EQ(drawn, 0);
    TempDir dir2;
    s = RunAndSnap(thin, {"-p", "-w", "-s"}, &dir2);
    View v;
    v.points = true;
    EXPECT_EQ(Differences(s.idx, Reference(thin, v)), 0);
  }
}

TEST(Mesaview, SwitchEchoes) {
  TempDir dir;
  vyntest::WriteImg(dir.file("pic.img"), Bumps(3, 3));
  const auto r = RunHeadless(
      "mesaview",
      {"-g", "2.5", "3", "-ca", "7", "-cd", "50.5", "-cs", "3", "-sg", "4", "-h", "0.25", "-va",
       "30.9", "-vt", "-10.5", "-la", "45.7", "-lt", "12", "-w", "-wh", "-ws", "-whs", "-s", "-sl",
       "-p", "pic"},
      dir);
  EXPECT_EQ(r.status, 0) << r.err;
  // Only the text before the file is opened is compared. The echoes keep the order of the
  // switches, and angles are cut towards zero (-10.5 becomes -10), while scales and colours keep
  // their fractions.
  EXPECT_EQ(r.out.substr(0, r.out.find(" Opening")),
            " Grid scale = (2.5, 3)\n"
            " Ambient color (gray) = 7\n"
            " Diffuse color (gray) = 50.5\n"
            " Specular color (gray) = 3\n"
            " Specular gloss = 4\n"
            " Height/Intensity scale = 0.25\n"
            " Viewing angle = 30\n"
            " Viewing tilt = -10\n"
            " Light angle = 45\n"
            " Light tilt = 12\n"
            " Plot wireframe enabled.\n"
            " Plot wireframe with hidden surfaces enabled.\n"
            " Plot shaded wireframe enabled.\n"
            " Plot shaded wireframe with hidden surfaces enabled.\n"
            " Plot surface enabled.\n"
            " Plot surface with lines enabled.\n"
            " Plot points enabled.\n");
}

// A value past the last argument reads as 0; one just before the name is the
// name itself (no number: 0).
TEST(Mesaview, ValuesAtTheEndOfTheLine) {
  TempDir dir;
  const Picture pic = Bumps(4, 3);
  vyntest::WriteImg(dir.file("pic.img"), pic);
  // Here -g takes pic as its x value and finds nothing left for y, yet pic still serves as the
  // picture's name.
  const auto r = RunHeadless("mesaview", {"-p", "-g", "pic"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.substr(0, r.out.find(" Opening")),
            " Plot points enabled.\n Grid scale = (0, 0)\n");
  Snapshot s;
  ASSERT_TRUE(vyntest::ReadSnapshot(dir, "001-key", &s));
  View v;
  v.points = true;
  // With both scales 0 every point has x = y = 0 and only the height separates them. Points need
  // no normals, so this run succeeds.
  v.gx = v.gy = 0;
  EXPECT_EQ(Differences(s.idx, Reference(pic, v)), 0);
}

TEST(Mesaview, UsageUnknownSwitchAndNoPlot) {
  TempDir dir;
  auto r = RunHeadless("mesaview", {}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, kUsage);
  const std::string select =
      " Please select AT LEAST one of the following switches:\n     -s, -p, -w, -wh\n";
  // One argument only is the picture's name: no plot selected.
  r = RunHeadless("mesaview", {"-p"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, select + kUsage);
  // The value 2 is consumed and echoed before the missing plot switch is reported.
  r = RunHeadless("mesaview", {"-h", "2", "pic"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, " Height/Intensity scale = 2\n" + select + kUsage);
  r = RunHeadless("mesaview", {"-x", "pic"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, std::string(" Invalid/Unknown switch 1 = -x\n") + kUsage);
  // Switches are case-sensitive, and the number in the message is the argument's position counted
  // from 1.
  r = RunHeadless("mesaview", {"-p", "-S", "pic"}, dir);
  EXPECT_EQ(r.out, std::string(" Plot points enabled.\n Invalid/Unknown switch 2 = -S\n") + kUsage);
}

// Flat ground with a zero grid scale has cells of no area: the normal cannot
// be normalised and the program ends at once with status 1.
TEST(Mesaview, SingularNormalEnds) {
  TempDir dir;
  vyntest::WriteImg(dir.file("flat.img"),
                    vyntest::MakePicture(3, 3, [](int, int) { return Px{9, 9, 9}; }));
  // The surface plot is needed to reach the failure. All corners of a cell fall on one spot, so
  // both edges and their cross product are zero.
  const auto r = RunHeadless("mesaview", {"-g", "0", "0", "-s", "flat"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Singular Vector - cannot Normalize\n"), std::string::npos) << r.out;
}

TEST(Mesaview, FailurePaths) {
  TempDir dir;
  vyntest::WriteImg(dir.file("in.img"), Bumps(6, 6));
  auto r = RunHeadless("mesaview", {"-p", "nothere"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos) << r.err;
  auto cut = vyntest::ReadBytes(dir.file("in.img"));
  // The header still promises six rows, so opening succeeds and the failure comes from the line
  // reader instead of main.
  cut.resize(cut.size() - 5);
  vyntest::WriteBytes(dir.file("cut.img"), cut);
  r = RunHeadless("mesaview", {"-s", "cut"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find(" Failure reading file.\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(" VYN_FILE:  vyn_IMG_FileReadNextLine - "), std::string::npos) << r.err;
  vyntest::WriteBytes(dir.file("empty.img"), {0, 7, 0, 0, 0, 0, 0, 0, 0, 24});
  r = RunHeadless("mesaview", {"-s", "empty"}, dir);
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos) << r.err;
  // None of these can become a whole angle: 1e39 is finite as a double but lies beyond the largest
  // float, about 3.4e38. Converting such a value to an integer is undefined in C++, so the program
  // has to refuse it first.
  for (const char *bad : {"nan", "inf", "1e39"}) {
    r = RunHeadless("mesaview", {"-s", "-va", bad, "in"}, dir);
    EXPECT_EQ(r.status, 255) << bad;
    EXPECT_NE(r.err.find(" VYN_FILE:  main - "), std::string::npos) << r.err;
  }
  r = RunHeadless("mesaview", {"-s", "in"}, dir, "fail-open");
  EXPECT_EQ(r.status, 1);
  // Searching backwards from position 0 can match only at the very start of the output; the next
  // check then finds the message further on.
  EXPECT_EQ(r.out.rfind("Graphics error: ", 0), std::string::npos);  // after the open lines
  EXPECT_NE(r.out.find("Graphics error: "), std::string::npos) << r.out;
}

// The installed window program without any display must fail at once with the
// graphics error, not open a window nobody sees and wait for a key.
TEST(Mesaview, WindowProgramWithoutADisplayFails) {
  TempDir dir;
  vyntest::WriteImg(dir.file("h.img"), vyntest::MakePicture(8, 6, [](int x, int y) {
                      const auto v = static_cast<std::uint8_t>(x * y);
                      return Px{v, v, v};
                    }));
  // The timeout ends a program that waits for a key after 30 seconds with status 124, so a hang
  // shows up as a failed status check and does not stall the tests.
  const auto r = vyntest::RunProgram("/usr/bin/timeout", {"30", vyntest::Bin("mesaview"), "-p", "h.img"},
                                     dir.path(), "", {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("Graphics error: "), std::string::npos) << r.out;
}
