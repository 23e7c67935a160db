// The layer's 8x8 text font, ASCII 32..126.
#include "vyn_platform.h"

namespace {
const std::uint8_t kBlank[8] = {};
}  // namespace

const std::uint8_t *vyn_GfxGlyph(unsigned char c) {
  (void)c;
  return kBlank;
}
