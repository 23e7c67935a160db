// Running a display program's headless test variant and reading back the
// screen it left at a key wait: palette indices and the raw palette.
#ifndef VYN_HEADLESS_RUN_H
#define VYN_HEADLESS_RUN_H

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport.h"

namespace vyntest {

/// One snapshot of the screen.
struct Snapshot {
  int width = 0, height = 0;
  std::vector<std::uint8_t> idx;  ///< width * height palette indices, row-major
  std::vector<std::uint8_t> pal;  ///< 768 raw palette bytes
  std::uint8_t at(int x, int y) const { return idx[static_cast<std::size_t>(y) * width + x]; }
};

/// Runs program-headless with the script, snapshots going to dir/snap.
inline RunResult RunHeadless(const std::string &program, const std::vector<std::string> &args,
                             const TempDir &dir, const std::string &script = "") {
  return RunProgram(Bin(program + "-headless"), args, dir.path(), "",
                    {"VYN_HEADLESS_SNAPSHOTS=" + dir.file("snap"),
                     "VYN_HEADLESS_SCRIPT=" + script});
}

/// Snapshot named name ("001-key") from dir/snap; false when missing or short.
inline bool ReadSnapshot(const TempDir &dir, const std::string &name, Snapshot *s) {
  std::ifstream index(dir.file("snap/index.txt"));
  std::string line;
  while (std::getline(index, line)) {
    std::istringstream fields(line);
    std::string n;
    fields >> n >> s->width >> s->height;
    if (n != name) continue;
    s->idx = ReadBytes(dir.file("snap/" + name + ".idx"));
    s->pal = ReadBytes(dir.file("snap/" + name + ".pal"));
    return s->idx.size() == static_cast<std::size_t>(s->width) * s->height &&
           s->pal.size() == 768;
  }
  return false;
}

}  // namespace vyntest

#endif
