// Lighting model: light direction, the ambient/diffuse/specular terms, the
// clamp at 255 and the negative specular term, mostly with the programs'
// default grays (vyn_shadopt_SetDefaults).
#include <gtest/gtest.h>

#include <cmath>

#include "vyn_3d.h"
#include "vyn_shad.h"
#include "vyn_shadopt.h"

TEST(Shad, LightDirection) {
  Init_Lighting(150, 90);
  EXPECT_EQ(LightPhi, 150.0f);
  EXPECT_EQ(LightTheta, 90.0f);
  EXPECT_NEAR(Light_Vector.x, -0.8660254, 1e-6);
  EXPECT_NEAR(Light_Vector.y, 0.5, 1e-6);
  EXPECT_NEAR(Light_Vector.z, 0.0, 1e-6);
  Init_Lighting(0, 0);
  EXPECT_EQ(Light_Vector.x, 0.0f);
  EXPECT_EQ(Light_Vector.y, 0.0f);
  EXPECT_EQ(Light_Vector.z, 1.0f);
}

TEST(Shad, IntensityCases) {
  vyn_shadopt_SetDefaults();  // ambient 5, diffuse 55, specular 10, gloss 10
  Init_Plotting(0, 90);  // view straight down the z axis: (0, 0, 1)
  Init_Lighting(0, 0);   // light along z as well
  const Vector3 up = {0, 0, 1};
  Intensity_Calc(&up);   // c = 1, r = up, s = 1: 5 + 55 + 10
  EXPECT_EQ(Intensity.x, 70.0f);
  EXPECT_EQ(Intensity.y, 70.0f);
  EXPECT_EQ(Intensity.z, 70.0f);

  // Perpendicular to the light and facing away: exactly the ambient colour.
  const Vector3 side = {1, 0, 0}, down = {0, 0, -1};
  Vec(5, 6, 7, &AmbColor);
  for (const Vector3 *n : {&side, &down}) {
    Intensity_Calc(n);
    EXPECT_EQ(Intensity.x, 5.0f);
    EXPECT_EQ(Intensity.y, 6.0f);
    EXPECT_EQ(Intensity.z, 7.0f);
  }

  // Above 255 is cut to 255.
  Vec(200, 200, 200, &AmbColor);
  Vec(100, 10, 100, &DifColor);
  Intensity_Calc(&up);
  EXPECT_EQ(Intensity.x, 255.0f);
  EXPECT_EQ(Intensity.y, 220.0f);
  EXPECT_EQ(Intensity.z, 255.0f);

  // Components just above 255 are cut to 255, those at or below it kept:
  // ambient + the diffuse (100, 10, 100) above + specular 10, sums exact.
  const struct {
    Vector3 amb;
    float x, y, z;
  } around[] = {
      {{145.25f, 235.5f, 145.5f}, 255.0f, 255.0f, 255.0f},  // 255.25, 255.5, 255.5
      {{146, 236, 146}, 255.0f, 255.0f, 255.0f},            // 256 each
      {{145, 235, 145}, 255.0f, 255.0f, 255.0f},            // 255 each
      {{144.75f, 234.75f, 144.75f}, 254.75f, 254.75f, 254.75f},
  };
  for (const auto &c : around) {
    AmbColor = c.amb;
    Intensity_Calc(&up);
    EXPECT_EQ(Intensity.x, c.x) << c.amb.x;
    EXPECT_EQ(Intensity.y, c.y) << c.amb.y;
    EXPECT_EQ(Intensity.z, c.z) << c.amb.z;
  }
}

TEST(Shad, GlossIsTruncatedAndZeroGlossGivesFullSpecular) {
  vyn_shadopt_SetDefaults();  // ambient 5, diffuse 55, specular 10, gloss 10
  Init_Plotting(0, 90);
  Init_Lighting(0, 30);
  const Vector3 up = {0, 0, 1};
  Gloss = 10;
  Intensity_Calc(&up);
  const float with10 = Intensity.x;
  Gloss = 10.9f;
  Intensity_Calc(&up);
  EXPECT_EQ(Intensity.x, with10);
  Gloss = 11;
  Intensity_Calc(&up);
  EXPECT_NE(Intensity.x, with10);
  // Gloss 0 or negative: the specular term is the whole specular colour.
  const float c = static_cast<float>(std::cos(static_cast<float>(30 * 0.0174532925199433)));
  for (float g : {0.0f, -3.0f, 0.9f}) {
    Gloss = g;
    Intensity_Calc(&up);
    EXPECT_NEAR(Intensity.x, 5 + 55 * c + 10, 1e-4) << g;
  }
}

// A normal nearly across the view, lit from just in front of it: the
// reflection points back at the viewer (s near -1), and an odd gloss makes the
// specular term negative, taking the result below the ambient level and 0.
TEST(Shad, NegativeSpecularTermIsNotClamped) {
  vyn_shadopt_SetDefaults();  // ambient 5, diffuse 55, specular 10, gloss 10
  Gloss = 3;
  Init_Plotting(0, 90);
  const double delta = -0.01;
  const Vector3 n = {static_cast<float>(std::cos(delta)), 0, static_cast<float>(std::sin(delta))};
  Vec(static_cast<float>(-2 * std::sin(delta) * std::cos(delta)), 0,
      static_cast<float>(1 - 2 * std::sin(delta) * std::sin(delta)), &Light_Vector);
  Intensity_Calc(&n);
  EXPECT_NEAR(Intensity.x, 5 + 0.01 * 55 - 10, 0.01);
  EXPECT_LT(Intensity.x, 0.0f);
  EXPECT_EQ(Intensity.x, Intensity.z);
}
