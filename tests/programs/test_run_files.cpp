// An output that is another file of the run (a filter file, a palette file
// read or about to be written, a working file), by name or through a link,
// is refused with the reason before anything is created or truncated, and
// before the long work starts.  A file of fixed name the run cannot open (a
// working file, a histogram file) is refused with the system's reason, and
// before the output is created.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "testsupport.h"

using vyntest::Bin;
using vyntest::Bytes;
using vyntest::FileExists;
using vyntest::ReadBytes;
using vyntest::RunProgram;
using vyntest::TempDir;

namespace {

const std::string kFilter = "0 0 0\n0 1 0\n0 0 0\n1\n";

Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// A palette file of 256 gray entries.
Bytes GrayPalette() {
  std::string s;
  for (int i = 0; i < 256; ++i) {
    char line[40];
    std::snprintf(line, sizeof line, "%3d %3d %3d\n", i, i, i);
    s += line;
  }
  return Text(s);
}

struct RunFileCase {
  const char *what;
  std::function<void(const TempDir &)> setup;  ///< files besides in.img
  const char *program;
  std::vector<std::string> args;
  int status;
  std::string reason;     ///< the refusal line on standard error
  std::string protected_file;  ///< the other file of the run
  bool existed;           ///< it existed before the run (else it must still not exist)
  std::string not_run;    ///< a console text of the long work, never printed
};

}  // namespace

TEST(RunFiles, OutputThatIsAnotherFileOfTheRunIsRefusedFirst) {
  const RunFileCase cases[] = {
      {"filter file by name",
       [](const TempDir &d) { vyntest::WriteBytes(d.file("k.img"), Text(kFilter)); }, "kernapp",
       {"k.img", "in", "k.img"}, 255, " Output file k.img is the filter file; it is not overwritten.\n",
       "k.img", true, "Filter:"},
      {"filter file through a link",
       [](const TempDir &d) {
         vyntest::WriteBytes(d.file("k.flt"), Text(kFilter));
         ASSERT_EQ(symlink("k.flt", d.file("link.img").c_str()), 0);
       },
       "kernapp", {"k.flt", "in", "link"}, 255,
       " Output file link.img is the filter file; it is not overwritten.\n", "k.flt", true, "Filter:"},
      {"palette read", [](const TempDir &d) { vyntest::WriteBytes(d.file("p.pcx"), GrayPalette()); },
       "tonecut", {"-p", "p.pcx", "in", "p"}, 255,
       " Output file p.pcx is the palette file; it is not overwritten.\n", "p.pcx", true, "Creating"},
      {"palette about to be written", [](const TempDir &) {}, "tonecut", {"-p", "p.pcx", "in", "p"},
       255, " Output file p.pcx is the palette file; it is not overwritten.\n", "p.pcx", false,
       "Building Tree"},
      {"palette read, GIF", [](const TempDir &d) { vyntest::WriteBytes(d.file("p.gif"), GrayPalette()); },
       "tonepack", {"-p", "p.gif", "in", "p"}, 1,
       " Output file p.gif is the palette file; it is not overwritten.\n", "p.gif", true, "encoding"},
      {"palette about to be written, GIF", [](const TempDir &) {}, "tonepack",
       {"-p", "./p.gif", "in", "p.gif"}, 1,
       " Output file p.gif is the palette file; it is not overwritten.\n", "p.gif", false,
       "Building Tree"},
      {"working file kept from an earlier run",
       [](const TempDir &d) { vyntest::WriteImg(d.file("tmpfile.img"), vyntest::GrayPicture(2, 2, 9)); },
       "softlens", {"1", "in", "tmpfile"}, 255,
       " Output file tmpfile.img is the working file; it is not overwritten.\n", "tmpfile.img", true,
       "Filter weights"},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), vyntest::RandomPicture(5, 4, 3));
    c.setup(dir);
    const Bytes before = ReadBytes(dir.file(c.protected_file));
    const auto r = RunProgram(Bin(c.program), c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_EQ(r.err.substr(0, c.reason.size()), c.reason) << c.what << ": " << r.err;
    EXPECT_EQ(r.out.find(c.not_run), std::string::npos) << c.what << ": " << r.out;
    EXPECT_EQ(FileExists(dir.file(c.protected_file)), c.existed) << c.what;
    if (c.existed) {
      EXPECT_EQ(ReadBytes(dir.file(c.protected_file)), before) << c.what;
    }
  }
}

TEST(RunFiles, FixedNameFileThatCannotBeOpenedSaysWhy) {
  // A read-only file of the fixed name cannot be opened for writing (root
  // runs without the right to override modes): the reason line gives the
  // system's reason, and it comes before either picture is opened.
  const struct {
    const char *program;
    std::vector<std::string> args;
    const char *name;     ///< the file refused
    const char *routine;  ///< the routine the failure is reported under
    std::string out;      ///< the console after the echo lines
  } cases[] = {
      {"softlens", {"1", "in", "out"}, "tmpfile.img", "vyn_proc_CrossConvGauss",
       " Output file:  out\n Error opening temporary file.\n Error filtering.\n"},
      {"cutoff", {"-s", "in", "out"}, "cutofftmp.img", "vyn_proc_Threshold",
       " Output file:  out\n Error opening temporary file cutofftmp.img\n Error thresholding.\n"},
      {"flatspan", {"-s", "in", "out"}, "hist_eq.txt", "vyn_proc_HistogramEqual",
       " Output file:  out\n Error equalizing.\n"},
  };
  for (const auto &c : cases) {
    TempDir dir;
    vyntest::WriteImg(dir.file("in.img"), vyntest::RandomPicture(5, 4, 3));
    vyntest::WriteImg(dir.file("out.img"), vyntest::GrayPicture(2, 2, 9));
    vyntest::WriteBytes(dir.file(c.name), {4, 5, 6});
    ASSERT_EQ(chmod(dir.file(c.name).c_str(), 0444), 0);
    const Bytes earlier = ReadBytes(dir.file("out.img"));
    vyntest::RunStreams streams;
    streams.modes_bind = true;
    const auto r = RunProgram(Bin(c.program), c.args, dir.path(), "", {}, streams);
    EXPECT_EQ(r.status, 255) << c.program;
    EXPECT_EQ(r.err, std::string(" ") + c.name + " cannot be opened: " + std::strerror(EACCES) +
                         "\n VYN_FILE:  " + c.routine + " - Error opening file\n")
        << c.program;
    EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.out.size())), c.out)
        << c.program << ": " << r.out;
    EXPECT_EQ(ReadBytes(dir.file("out.img")), earlier) << c.program;
    EXPECT_EQ(ReadBytes(dir.file(c.name)), (Bytes{4, 5, 6})) << c.program;
    for (const char *name : {"tmpfile.img", "cutofftmp.img", "hist_old.txt", "hist_eq.txt",
                             "hist_new.txt"})
      if (std::string(name) != c.name) {
        EXPECT_FALSE(FileExists(dir.file(name))) << c.program << " " << name;
      }
  }
}
