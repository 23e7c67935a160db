// Fuzz target for the display modules with hostile numbers: the bytes are a
// program of drawing and lighting calls whose arguments are raw float and
// integer bit patterns (NaN, infinities, huge and tiny values included), run
// on a headless screen.  Every call must finish without undefined behaviour;
// vectors that would end the program through normalising zero are skipped.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "vyn_3d.h"
#include "vyn_graf.h"
#include "vyn_headless.h"
#include "vyn_math.h"
#include "vyn_shad.h"
#include "vyn_vec.h"

namespace {

struct Reader {
  const std::uint8_t *p;
  std::size_t n;
  bool empty() const { return n == 0; }
  std::uint8_t byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  std::int16_t i16() { return static_cast<std::int16_t>(byte() | byte() << 8); }
  float f32() {
    std::uint32_t bits = 0;
    for (int k = 0; k < 4; ++k) bits |= static_cast<std::uint32_t>(byte()) << (8 * k);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  Vector3 vec() {
    Vector3 v;
    v.x = f32();
    v.y = f32();
    v.z = f32();
    return v;
  }
};

bool normalisable(const Vector3 &v) { return static_cast<float>(VecLen(&v)) != 0.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  static bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
  (void)quiet;
  Reader in{data, size};
  vyn_HeadlessReset("", "");
  const std::int16_t sizes[5][2] = {{320, 200}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
  const int mode = in.byte() % 5;
  Set_Graphics_Mode(sizes[mode][0], sizes[mode][1]);
  Init_Perspective(static_cast<std::int16_t>(in.byte() & 1), in.f32(), in.f32(), in.f32(),
                   in.f32());
  Init_Plotting(in.f32(), in.f32());
  Init_Lighting(in.i16(), in.i16());
  Vec(in.f32(), in.f32(), in.f32(), &AmbColor);
  Vec(in.f32(), in.f32(), in.f32(), &DifColor);
  Vec(in.f32(), in.f32(), in.f32(), &SpcColor);
  Gloss = std::fmod(in.f32(), 64.0f);  // a bounded number of products per call
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    switch (in.byte() % 9) {
      case 0: {
        const Vector3 v = in.vec();
        Cartesian_Plot_3D(v.x, v.y, v.z, in.byte());
        break;
      }
      case 1: {
        const Vector3 a = in.vec(), b = in.vec();
        Draw_Line_3D(&a, &b, in.byte());
        break;
      }
      case 2: {
        const Vector3 a = in.vec(), b = in.vec(), c = in.vec();
        Draw_Filled_Triangle_3D(&a, &b, &c, in.byte(), in.byte());
        break;
      }
      case 3: {
        const Vector3 a = in.vec(), b = in.vec(), c = in.vec(), d = in.vec();
        Draw_Quadrilateral_3D(&a, &b, &c, &d, in.byte());
        break;
      }
      case 4: {
        Vector3 n = in.vec();
        if (!normalisable(n)) break;
        VecNormalize(&n);
        // The reflection is normalised too; skip normals that make it zero.
        const float c = static_cast<float>(VecDot(&n, &Light_Vector));
        Vector3 t, r;
        VecScalMult(static_cast<float>(static_cast<double>(c) * 2), &n, &t);
        VecSub(&t, &Light_Vector, &r);
        if (c > 0 && !normalisable(r)) break;
        Intensity_Calc(&n);
        break;
      }
      case 5: {
        const double x = in.f32();
        (void)(Round(x) + Trunc(x) + RoundLong(x) + IntSqrt(in.i16()) + IntPower(in.i16(), in.i16()));
        (void)Frac(x);
        break;
      }
      case 6: {
        const std::int16_t xc = in.i16(), yc = in.i16(), r = static_cast<std::int16_t>(in.i16() % 2048);
        Circle(xc, yc, r, in.byte());
        break;
      }
      case 7: {
        const Vector3 a = in.vec(), b = in.vec();
        Vector3 c;
        VecCross(&a, &b, &c);
        IntVector3 i;
        VecScalMultInt(in.f32(), &c, &i);
        break;
      }
      default:
        Line(in.i16() * 997, in.i16() * 991, in.i16() * 983, in.i16() * 977, in.byte());
        break;
    }
  }
  return 0;
}
