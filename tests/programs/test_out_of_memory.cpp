// Running out of memory.  Every command-line program is run with an
// allocator that fails large requests (support/failalloc.cpp, loaded with
// LD_PRELOAD): at each of a few sizes, the first large request fails, then
// (granting one more each run) the second, and so on until the run gets all
// it asks for.  However far a run gets, it must end by a failure path of its
// own, never by a signal or the run-time library's abort: with a non-zero
// status it says why, and with status 0 it leaves exactly the files a run
// with all the memory it wants leaves.
#include <gtest/gtest.h>

#include <dirent.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "gifencod.h"
#include "testsupport.h"

using vyntest::Bin;
using vyntest::Bytes;
using vyntest::Picture;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::RunResult;
using vyntest::TempDir;
using vyntest::WriteBytes;

namespace {

const std::string kShim = VYN_FAILALLOC;

// Requests above these sizes fail: the lines (of pixels or of palette
// indices) of a 300-pixel picture and the stream records are above the
// first, only the block buffers of the file records and the larger tables
// above the last.  Much below the first, the request that fails can be the
// run time's own, for the exception object that would report the failure
// (about 140 bytes), and no program can meet that.
const std::size_t kLimits[] = {256, 4096, 100000};

// More large requests than any run below makes.
constexpr int kMostRequests = 200;

constexpr int kWidth = 300, kHeight = 40;

// The inputs every run finds in its directory, by name.
std::map<std::string, Bytes> Inputs() {
  std::map<std::string, Bytes> files;
  const Picture pic = vyntest::CoordPicture(kWidth, kHeight);
  files["pic.img"] = vyntest::EncodeImg(pic);
  files["gray.img"] = vyntest::EncodeImg(vyntest::GrayPicture(kWidth, kHeight, 90));

  // Palette indices in runs, for the PCX and GIF readers.
  std::vector<int> indices;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) indices.push_back((x / 5 + 3 * y) & 255);
  Bytes lines;
  for (int y = 0; y < kHeight; ++y) {
    const Bytes row = vyntest::PcxIndexBytes(
        std::vector<int>(indices.begin() + y * kWidth, indices.begin() + (y + 1) * kWidth));
    lines.insert(lines.end(), row.begin(), row.end());
  }
  files["pic.pcx"] = vyntest::MakePcx(kWidth, kHeight, lines);
  static std::vector<int> gif_indices;
  gif_indices = indices;
  int red[256], green[256], blue[256];
  for (int i = 0; i < 256; ++i) red[i] = i, green[i] = 255 - i, blue[i] = (7 * i) & 255;
  std::vector<unsigned char> gif;
  GIFEncodeToMemory(&gif, kWidth, kHeight, 0, 0, 8, red, green, blue,
                    [](int x, int y) { return gif_indices[y * kWidth + x]; });
  files["pic.gif"] = Bytes(gif.begin(), gif.end());

  // TGA: raw top row first, and run-length coded bottom row first (which the
  // reader indexes), both of pic.
  Bytes header(18, 0);
  vyntest::Put16le(&header, 12, kWidth);
  vyntest::Put16le(&header, 14, kHeight);
  header[16] = 24;
  Bytes raw = header, rle = header;
  raw[2] = 2;
  raw[17] = 0x20;
  rle[2] = 10;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const vyntest::Px p = pic.at(x, y);
      raw.insert(raw.end(), {p.b0, p.b1, p.b2});
    }
  // Runs of up to 4 equal pixels as run packets, read from the bottom row up.
  for (int y = kHeight - 1; y >= 0; --y)
    for (int x = 0; x < kWidth; x += 4) {
      const vyntest::Px p = pic.at(x, y);
      const int n = x + 4 <= kWidth ? 4 : kWidth - x;
      rle.insert(rle.end(), {static_cast<std::uint8_t>(0x80 | (n - 1)), p.b2, p.b1, p.b0});
    }
  files["pic.tga"] = raw;
  files["rle.tga"] = rle;

  const std::string filter = "1 2 1\n2 4 2\n1 2 1\n16\nsmooth\n";
  files["smooth.flt"] = Bytes(filter.begin(), filter.end());
  std::string palette;
  for (int i = 0; i < 256; ++i)
    palette += std::to_string(i) + " " + std::to_string(255 - i) + " " + std::to_string(i / 2) + "\n";
  files["pal.txt"] = Bytes(palette.begin(), palette.end());
  return files;
}

// Every file in dir, by name, with its bytes.
std::map<std::string, Bytes> Files(const std::string &dir) {
  std::map<std::string, Bytes> files;
  if (DIR *d = opendir(dir.c_str())) {
    while (const dirent *e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") files[name] = ReadBytes(dir + "/" + name);
    }
    closedir(d);
  }
  return files;
}

// A run in a fresh directory holding the inputs; after it, *files holds
// every file the directory then has.
RunResult RunInInputs(const std::string &program, const std::vector<std::string> &args,
                      const std::vector<std::string> &env, std::map<std::string, Bytes> *files) {
  TempDir dir;
  for (const auto &[name, bytes] : Inputs()) WriteBytes(dir.file(name), bytes);
  const RunResult r = RunProgram(Bin(program), args, dir.path(), "", env);
  *files = Files(dir.path());
  return r;
}

// The names of the files that are not alike in a and b.
std::string Differing(const std::map<std::string, Bytes> &a, const std::map<std::string, Bytes> &b) {
  std::string names;
  for (const auto &[name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) names += " " + name;
  for (const auto &[name, bytes] : b)
    if (!a.count(name)) names += " " + name;
  return names;
}

// A failed run said why: a line on standard error, or one of the failure
// lines the file modules and the GIF encoder print on standard output.
// MONOTONE alone reports a failed allocation by its status, 6, and prints
// nothing.
bool SaysWhy(const std::string &program, const RunResult &r) {
  if (!r.err.empty()) return true;
  if (r.out.find(" VYN_FILE:  ") != std::string::npos) return true;
  if (r.out.find("error: could not open output file\n") != std::string::npos) return true;
  return program == "monotone" && r.status == 6;
}

struct Case {
  const char *label;  ///< the test's name
  const char *program;
  std::vector<std::string> args;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.label; }

class OutOfMemory : public ::testing::TestWithParam<Case> {};

TEST_P(OutOfMemory, EveryFailedRequestTakesAFailurePath) {
  const Case &c = GetParam();
  std::map<std::string, Bytes> normal;
  const RunResult ok = RunInInputs(c.program, c.args, {}, &normal);
  ASSERT_EQ(ok.status, 0) << ok.out << ok.err;

  for (const std::size_t limit : kLimits) {
    bool completed = false;
    for (int granted = 0; granted <= kMostRequests && !completed; ++granted) {
      const std::string at = " with requests above " + std::to_string(limit) +
                             " bytes failing after " + std::to_string(granted);
      std::map<std::string, Bytes> files;
      const RunResult r = RunInInputs(c.program, c.args,
                              {"LD_PRELOAD=" + kShim,
                               "VYN_FAIL_ALLOC_ABOVE=" + std::to_string(limit),
                               "VYN_FAIL_ALLOC_AFTER=" + std::to_string(granted)},
                              &files);
      EXPECT_EQ(r.signal, 0) << at << r.err;
      // The last guard of the start-up code is never reached: each module
      // meets its own failed requests.
      EXPECT_EQ(r.err.find("Out of memory: the run is stopped."), std::string::npos) << at;
      if (r.status == 0) {
        EXPECT_EQ(Differing(files, normal), "") << at;
        completed = true;
      } else {
        EXPECT_TRUE(SaysWhy(c.program, r)) << at << " status " << r.status << r.out;
      }
      if (::testing::Test::HasFailure()) return;
    }
    EXPECT_TRUE(completed) << "no run completed with requests above " << limit << " failing";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, OutOfMemory,
    ::testing::Values(
        Case{"repacker", "repacker", {"pic.pcx", "out.gif"}},
        Case{"isotrace", "isotrace", {"-l", "0", "-u", "200", "pic.img", "out.img"}},
        Case{"softlens", "softlens", {"2", "pic.img", "out.img"}},
        Case{"kernapp", "kernapp", {"smooth.flt", "pic.img", "out.img"}},
        Case{"boxfit", "boxfit", {"-sb", "10", "5", "-se", "200", "35", "pic.img", "out.img"}},
        Case{"boxfit_interpolated", "boxfit", {"-i", "-db", "5", "5", "-de", "60", "40", "pic.img", "out.img"}},
        Case{"cutoff", "cutoff", {"-u", "200", "pic.img", "out.img"}},
        Case{"cutoff_stretched", "cutoff", {"-s", "-u", "200", "-l", "30", "pic.img", "out.img"}},
        Case{"duomerge", "duomerge", {"-s", "pic.img", "gray.img", "out.img"}},
        Case{"powcurve", "powcurve", {"1.5", "pic.img", "out.img"}},
        Case{"flatspan_saved", "flatspan", {"-s", "pic.img", "out.img"}},
        Case{"fivebits_noise", "fivebits", {"-n", "3", "pic.img", "out.img"}},
        Case{"fivebits_cut", "fivebits", {"-c", "pic.img", "out.img"}},
        Case{"monotone", "monotone", {"pic.img", "out.img"}},
        Case{"tonecut", "tonecut", {"pic.img", "out.pcx"}},
        Case{"tonecut_median_fs", "tonecut", {"-m", "-d", "pic.img", "out.pcx"}},
        Case{"tonecut_ordered_noise", "tonecut", {"-o", "-r", "5", "pic.img", "out.pcx"}},
        Case{"tonecut_palette_read", "tonecut", {"-p", "pal.txt", "pic.img", "out.pcx"}},
        Case{"tonecut_palette_written", "tonecut", {"-p", "new.txt", "pic.img", "out.pcx"}},
        Case{"tonepack", "tonepack", {"pic.img", "out.gif"}},
        Case{"tonepack_median_fs", "tonepack", {"-m", "-d", "pic.img", "out.gif"}},
        Case{"tonepack_fixed", "tonepack", {"-f", "1", "pic.img", "out.gif"}},
        Case{"unpacker", "unpacker", {"pic.pcx", "out.img"}},
        Case{"lzreader", "lzreader", {"pic.gif", "out.img"}},
        Case{"truein", "truein", {"pic.tga", "out.img"}},
        Case{"truein_bottom_up_runs", "truein", {"rle.tga", "out.img"}},
        Case{"trueout", "trueout", {"pic.img", "out.tga"}}),
    [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.label); });

// A record that cannot have its block buffer is refused before its file is
// opened: an output whose record runs out of memory is never created (nor
// an existing one truncated).  Above 100000 bytes only the block buffers
// are asked for; the second one is the output's.
TEST(OutOfMemory, AnOutputWithoutItsBufferIsNotCreated) {
  const struct {
    const char *program;
    std::vector<std::string> args;
    const char *output;
    const char *report;  ///< the module's line, on its stream
    bool on_stderr;
  } cases[] = {
      {"monotone", {"pic.img", "out.img"}, "out.img", " VYN_FILE:  vyn_IMG_FileOpen - Memory Allocation Error\n", false},
      {"tonecut", {"pic.img", "out.pcx"}, "out.pcx", " VYN_FILE:  vyn_PCX_FileOpen - Memory Allocation Error\n", false},
      {"trueout", {"pic.img", "out.tga"}, "out.tga", " VYN_FILE:  vyn_TGA_FileOpen - Memory Allocation Error\n", true},
  };
  for (const auto &c : cases) {
    for (const bool exists : {false, true}) {
      TempDir dir;
      for (const auto &[name, bytes] : Inputs()) WriteBytes(dir.file(name), bytes);
      const Bytes old = {'o', 'l', 'd'};
      if (exists) WriteBytes(dir.file(c.output), old);
      const RunResult r = RunProgram(
          Bin(c.program), c.args, dir.path(), "",
          {"LD_PRELOAD=" + kShim, "VYN_FAIL_ALLOC_ABOVE=100000", "VYN_FAIL_ALLOC_AFTER=1"});
      EXPECT_EQ(r.status, 255) << c.program << r.out << r.err;
      EXPECT_NE((c.on_stderr ? r.err : r.out).find(c.report), std::string::npos)
          << c.program << r.out << r.err;
      if (exists)
        EXPECT_EQ(ReadBytes(dir.file(c.output)), old) << c.program;
      else
        EXPECT_FALSE(vyntest::FileExists(dir.file(c.output))) << c.program;
    }
  }
}

}  // namespace
