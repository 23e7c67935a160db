// Fuzz target for the terminal key reader's translation: the bytes a terminal
// sends are cut into keys, with and without a pause after them.  Every call
// must use at most the bytes it was given, and with a pause at least one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "vyn_plat_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  for (bool at_end : {false, true}) {
    std::vector<std::uint8_t> keys;
    std::size_t pos = 0;
    while (pos < size) {
      const std::size_t used = vynplat::TerminalKey(data + pos, size - pos, at_end, &keys);
      if (used > size - pos) std::abort();
      if (used == 0) {
        if (at_end) std::abort();
        break;
      }
      pos += used;
    }
    if (keys.size() > 2 * size) std::abort();
  }
  return 0;
}
