// Running a display program's headless test variant and reading back the
// screen it left at a key wait (palette indices and the raw palette), with
// what the display programs' tests share about heights and palettes.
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

/// The usage lines of the lighting switches, as MESAVIEW and SUNSHADE print them.
inline const std::string kLightingUsage =
    "         -h #       - where # is the image height/intensity scale factor\n"
    "         -ca gray   - where gray is the ambient intensity\n"
    "         -cd gray   - where gray is the diffuse intensity\n"
    "         -cs gray   - where gray is the specular intensity\n"
    "         -sg #      - where # is the specular gloss exponent\n"
    "         -la #      - where # the light angle in degrees\n"
    "         -lt #      - where # the light tilt angle in degrees\n";

/// The height a display program reads from pixel (x, y): the truncated mean of its bytes.
inline int PixelHeight(const Picture &p, int x, int y) {
  const Px &q = p.at(x, y);
  return (q.b0 + q.b1 + q.b2) / 3;
}

/// True when the 768 palette bytes are the display programs' four ramps of
/// 64 entries (gray, red, green, blue), levels 0, 4, ..., 252.
inline bool IsRampPalette(const std::vector<std::uint8_t> &pal) {
  if (pal.size() != 768) return false;
  for (int k = 0; k < 64; ++k) {
    const int v = 4 * k;
    const int want[4][3] = {{v, v, v}, {v, 0, 0}, {0, v, 0}, {0, 0, v}};
    for (int ramp = 0; ramp < 4; ++ramp)
      for (int b = 0; b < 3; ++b)
        if (pal[3 * (64 * ramp + k) + b] != want[ramp][b]) return false;
  }
  return true;
}

}  // namespace vyntest

#endif
