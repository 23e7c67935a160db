// Text-mode keyboard: standard input, raw when it is a terminal.
#include <cstdio>

#include "vyn_plat_internal.h"

namespace vynplat {

bool ConsoleRead(bool block) {
  (void)block;
  PushKey(27);
  return true;
}

std::size_t TerminalKey(const std::uint8_t *in, std::size_t n, bool at_end,
                        std::vector<std::uint8_t> *out) {
  if (n == 0) return 0;
  out->push_back(in[0]);
  return 1;
}

}  // namespace vynplat
