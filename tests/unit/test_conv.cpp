// The converters' line copy: what is written when a read or a write fails,
// and what the console shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vyn_conv.h"

namespace {

/// A fake pair of files: the reader hands out line numbers as pixel bytes and
/// fails at line fail_read; the writer keeps the lines and fails at fail_write.
struct FakeFiles {
  int width = 3;
  int fail_read = -1, fail_write = -1;
  int next_read = 0;
  std::vector<std::vector<int>> written;

  vyn_conv_LineFn reader() {
    return [this](vyn_IMG_PixelValue *line) {
      if (next_read == fail_read) return VYN_FILE_ERROR_READ;
      for (int x = 0; x < width; ++x)
        line[x] = vyn_IMG_PixelValue{{static_cast<vyn_Byte>(next_read), static_cast<vyn_Byte>(x), 0}};
      ++next_read;
      return VYN_FILE_ERROR_SUCCESS;
    };
  }
  vyn_conv_LineFn writer() {
    return [this](vyn_IMG_PixelValue *line) {
      if (static_cast<int>(written.size()) == fail_write) return VYN_FILE_ERROR_WRITE;
      std::vector<int> row;
      for (int x = 0; x < width; ++x) row.push_back(line[x].b[0] * 100 + line[x].b[1]);
      written.push_back(row);
      return VYN_FILE_ERROR_SUCCESS;
    };
  }
};

vyn_file_Error copy(FakeFiles *f, int height, std::string *out, std::string *err) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const vyn_file_Error r =
      vyn_conv_CopyLines(f->width, height, {f->reader(), "rd"}, {f->writer(), "wr"});
  *out = testing::internal::GetCapturedStdout();
  *err = testing::internal::GetCapturedStderr();
  return r;
}

}  // namespace

TEST(ConvCopyLines, CopiesEveryLineWithProgress) {
  FakeFiles f;
  std::string out, err;
  EXPECT_EQ(copy(&f, 51, &out, &err), VYN_FILE_ERROR_SUCCESS);
  ASSERT_EQ(f.written.size(), 51u);
  EXPECT_EQ(f.written[50], (std::vector<int>{5000, 5001, 5002}));
  EXPECT_EQ(out, " 0 Lines Complete ...\r 50 Lines Complete ...\r 51 Lines Complete\n");
  EXPECT_EQ(err, "");
}

TEST(ConvCopyLines, FailedReadKeepsTheGoodLines) {
  FakeFiles f;
  f.fail_read = 2;
  std::string out, err;
  EXPECT_EQ(copy(&f, 5, &out, &err), VYN_FILE_ERROR_READ);
  EXPECT_EQ(f.written.size(), 2u);
  EXPECT_EQ(out, " 0 Lines Complete ...\r Failure copying file.\n");
  EXPECT_NE(err.find("rd"), std::string::npos);
  EXPECT_EQ(err.find("wr"), std::string::npos);
}

TEST(ConvCopyLines, FailedWriteIsNamed) {
  FakeFiles f;
  f.fail_write = 1;
  std::string out, err;
  EXPECT_EQ(copy(&f, 5, &out, &err), VYN_FILE_ERROR_WRITE);
  EXPECT_EQ(f.written.size(), 1u);
  EXPECT_EQ(f.next_read, 2);
  EXPECT_NE(err.find("wr"), std::string::npos);
  EXPECT_EQ(err.find("rd"), std::string::npos);
}

TEST(ConvCopyLines, EmptyPictureHasNoLineBuffer) {
  for (const int width : {0, 4}) {
    FakeFiles f;
    f.width = width;
    std::string out, err;
    EXPECT_EQ(copy(&f, width == 0 ? 3 : 0, &out, &err), VYN_FILE_ERROR_MEMORY);
    EXPECT_TRUE(f.written.empty());
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("main"), std::string::npos);
  }
}
