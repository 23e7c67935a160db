// Height fields: sized from the picture, heights as truncated byte means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"
#include "vyn_hgt.h"

// Writes a small picture, sizes a height field from its header, reads the heights back as the mean
// of each pixel's three bytes, and then checks that a picture of width 0 is refused at allocation.
TEST(HeightField, HeightsAreTruncatedMeansAndEmptyPicturesFail) {
  vyntest::TempDir dir;
  const std::string path = dir.file("h.img");
  vyntest::Picture pic;
  pic.width = 3;
  pic.height = 2;
  pic.pixels = {{10, 20, 31}, {255, 255, 255}, {0, 0, 2}, {1, 1, 1}, {0, 1, 2}, {9, 9, 10}};
  vyntest::WriteImg(path, pic);
  testing::internal::CaptureStdout();
  vyn_IMG_File *in = vyn_IMG_FileOpen(path.c_str(), "rb");
  vyn_hgt_Field field;
  std::vector<vyn_IMG_PixelValue> line;
  ASSERT_TRUE(vyn_hgt_Alloc(in, &field, &line));
  ASSERT_EQ(vyn_hgt_Read(in, &field, line.data()), VYN_FILE_ERROR_SUCCESS);
  // Integer division drops the remainder: 61 / 3 gives 20, 2 / 3 gives 0 and 28 / 3 gives 9.
  const int want[6] = {20, 255, 0, 1, 1, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(field.at(i % 3, i / 3), want[i]) << i;
  vyn_IMG_FileClose(in);

  vyntest::WriteBytes(path, {0, 0, 0, 3, 0, 0, 0, 3, 0, 24});  // width 0
  in = vyn_IMG_FileOpen(path.c_str(), "rb");
  EXPECT_FALSE(vyn_hgt_Alloc(in, &field, &line));
  vyn_IMG_FileClose(in);
  testing::internal::GetCapturedStdout();
}
