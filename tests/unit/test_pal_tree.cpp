// The palette module's colour tree and nearest-colour search: list order,
// counting caps, and the search against a plain search.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "pal_fixture.h"
#include "testsupport.h"
#include "vyn_img.h"
#include "vyn_pal.h"

using namespace paltest;

// ---- colour tree -------------------------------------------------------------

TEST_F(Pal, TreeListOrder) {
  const struct {
    std::vector<int> arrivals;
    std::vector<int> list;
  } cases[] = {
      {{30, 40, 20, 35, 10}, {10, 20, 30, 40, 35}},
      {{30, 40, 35, 20}, {20, 30, 40, 35}},
      {{30, 40, 35, 20, 35}, {20, 30, 40, 35}},
      {{5}, {5}},
      {{63, 62, 61, 0}, {0, 61, 62, 63}},
      {{0, 1, 2, 3}, {0, 1, 2, 3}},
      {{9, 9, 9}, {9}},
  };
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    for (int key : tc.arrivals) vyn_pal_TreeAdd(7, 50, key, 1);
    EXPECT_EQ(vyn_pal_TreeKeys(7, 50), tc.list);
    EXPECT_EQ(vyn_pal_TreeColors(), static_cast<int>(tc.list.size()));
    EXPECT_TRUE(vyn_pal_TreeKeys(50, 7).empty());
  }
}

TEST_F(Pal, TreeCounts) {
  std::int32_t v = -1;
  // n = 0 makes a node with count 0; on a present colour it changes nothing.
  vyn_pal_TreeAdd(1, 2, 3, 0);
  EXPECT_EQ(vyn_pal_TreeColors(), 1);
  ASSERT_TRUE(vyn_pal_TreeFind(1, 2, 3, &v));
  EXPECT_EQ(v, 0);
  vyn_pal_TreeAdd(1, 2, 3, 5);
  vyn_pal_TreeAdd(1, 2, 3, 0);
  ASSERT_TRUE(vyn_pal_TreeFind(1, 2, 3, &v));
  EXPECT_EQ(v, 5);
  EXPECT_EQ(vyn_pal_TreeColors(), 1);
  EXPECT_FALSE(vyn_pal_TreeFind(1, 2, 4, &v));

  // TreeSet overwrites without a cap and makes no second node.
  vyn_pal_TreeSet(1, 2, 3, 100000);
  ASSERT_TRUE(vyn_pal_TreeFind(1, 2, 3, &v));
  EXPECT_EQ(v, 100000);
  EXPECT_EQ(vyn_pal_TreeColors(), 1);
  vyn_pal_TreeSet(1, 2, 9, 0);
  EXPECT_EQ(vyn_pal_TreeColors(), 2);
}

TEST_F(Pal, CountsSaturateAtTheLimit) {
  const struct {
    int limit, adds, each, expect;
  } cases[] = {
      {65535, 70000, 1, 65535}, {65535, 3, 40000, 65535}, {0, 10, 1, 0},
      {100000, 70000, 1, 70000}, {100, 1, 1000, 100}, {2147483647, 2, 2147483647, 2147483647},
  };
  for (const auto &tc : cases) {
    vyn_pal_Reset();
    vyn_pal_SetCountLimit(tc.limit);
    for (int i = 0; i < tc.adds; ++i) vyn_pal_TreeAdd(3, 3, 3, tc.each);
    std::int32_t v = -1;
    ASSERT_TRUE(vyn_pal_TreeFind(3, 3, 3, &v));
    EXPECT_EQ(v, tc.expect) << "limit " << tc.limit;
  }
}

// ---- nearest colour ----------------------------------------------------------

TEST_F(Pal, NearestColorMatchesPlainSearch) {
  std::mt19937 rng(42);
  const std::function<void()> palettes[] = {
      [&] {  // random entries
        for (int k = 0; k < 256; ++k) vyn_pal_SetPal6(k, rng() % 64, rng() % 64, rng() % 64);
      },
      [&] {  // few distinct values, many repeats and exact ties
        const int vals[5][3] = {{10, 10, 10}, {12, 10, 10}, {11, 9, 10}, {40, 40, 40}, {11, 11, 10}};
        for (int k = 0; k < 256; ++k) {
          const int *v = vals[rng() % 5];
          vyn_pal_SetPal6(k, v[0], v[1], v[2]);
        }
      },
      [&] {  // values out of the 6-bit range, as a palette file can give
        for (int k = 0; k < 256; ++k)
          vyn_pal_SetPal6(k, static_cast<int>(rng() % 275) - 25, static_cast<int>(rng() % 275) - 25,
                          static_cast<int>(rng() % 275) - 25);
      },
      [&] {  // the popularity shape: corners, a few colours, the rest black
        for (int k = 0; k < 256; ++k) vyn_pal_SetPal6(k, 0, 0, 0);
        vyn_pal_SetFixedPalette(VYN_PAL_FIXED_884);
        for (int k = 20; k < 256; ++k) vyn_pal_SetPal6(k, 0, 0, 0);
      },
  };
  for (const auto &fill : palettes) {
    fill();
    const PlainSearch plain;
    for (int a = 0; a < 64; ++a)
      for (int b = 0; b < 64; ++b)
        for (int c = 0; c < 64; ++c)
          ASSERT_EQ(vyn_pal_NearestColor(a, b, c), plain(a, b, c)) << a << " " << b << " " << c;
  }
}

TEST_F(Pal, NearestColorLowestIndexOnTies) {
  for (int k = 0; k < 256; ++k) vyn_pal_SetPal6(k, 60, 60, 60);
  vyn_pal_SetPal6(9, 12, 10, 10);  // distance 1 from (11, 10, 10)
  vyn_pal_SetPal6(4, 10, 10, 10);  // distance 1 too, lower index
  vyn_pal_SetPal6(200, 11, 10, 10);
  EXPECT_EQ(vyn_pal_NearestColor(11, 10, 10), 200);
  vyn_pal_SetPal6(200, 60, 60, 60);
  EXPECT_EQ(vyn_pal_NearestColor(11, 10, 10), 4);
  EXPECT_EQ(vyn_pal_NearestColor(63, 63, 63), 0);  // all the 60s tie: entry 0
}

