// BARSCOPE's histogram files: a reader that takes the records exactly as the
// scan format "  %3d  %ld" would, without the C library's undefined overflow,
// and the bar arithmetic.
#include "barhist.h"

#include <cstdio>

#include "vyn_util.h"

namespace {

/// A read position in the text.
struct Cursor {
  const std::string &text;
  std::size_t pos = 0;
  bool at_end() const { return pos >= text.size(); }
  char peek() const { return text[pos]; }
};

/// The blanks a scan format skips (the C locale's white space).
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void skip_space(Cursor *c) {
  while (!c->at_end() && is_space(c->peek())) ++c->pos;
}

/// One "%d"-style field after its white space: an optional sign and decimal
/// digits, at most width characters (0: no limit).  The value saturates at
/// +-2^40, well beyond 32 bits.  False when no digit is there.
bool read_number(Cursor *c, std::size_t width, long long *value) {
  constexpr long long kCap = 1LL << 40;
  skip_space(c);
  std::size_t used = 0;
  auto room = [&] { return width == 0 || used < width; };
  bool negative = false;
  if (!c->at_end() && room() && (c->peek() == '+' || c->peek() == '-')) {
    negative = c->peek() == '-';
    ++c->pos;
    ++used;
  }
  long long v = 0;
  std::size_t digits = 0;
  while (!c->at_end() && room() && is_digit(c->peek())) {
    v = v * 10 + (c->peek() - '0');
    if (v > kCap) v = kCap;
    ++c->pos;
    ++used;
    ++digits;
  }
  if (digits == 0) return false;
  *value = negative ? -v : v;
  return true;
}

/// One line read of at most 19 characters: up to and including the next
/// line end, or 19 characters, whichever comes first.
void skip_header_line(Cursor *c) {
  for (int n = 0; n < 19 && !c->at_end(); ++n)
    if (c->text[c->pos++] == '\n') return;
}

std::int32_t saturate32(long long v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<std::int32_t>(v);
}

}  // namespace

void bar_ParseHistogram(const std::string &text, std::int32_t counts[BAR_RECORDS]) {
  Cursor c{text};
  skip_header_line(&c);
  skip_header_line(&c);
  bool readable = true;
  for (int k = 0; k < BAR_RECORDS; ++k) {
    long long level = 0, count = 0;
    readable = readable && read_number(&c, 3, &level) && read_number(&c, 0, &count);
    counts[k] = readable ? saturate32(count) : 0;
  }
}

bool bar_ReadHistogram(const char *path, std::int32_t counts[BAR_RECORDS]) {
  std::string text;
  if (vyn_ReadTextFile(path, &text) != VYN_TEXT_OK) return false;
  bar_ParseHistogram(text, counts);
  return true;
}

std::int32_t bar_Largest(const std::int32_t counts[BAR_RECORDS]) {
  std::int32_t max = 0;
  for (int k = 0; k < BAR_RECORDS; ++k)
    if (counts[k] > max) max = counts[k];
  return max;
}

int bar_Height(std::int32_t count, std::int16_t scale, std::int32_t max) {
  if (max <= 0) return 0;
  // |count * scale * 480| < 2^31 * 2^15 * 2^9 = 2^55: exact in 64 bits.
  const long long q = static_cast<long long>(count) * scale * BAR_FULL_HEIGHT / max;
  if (q < 0) return 0;
  return q > BAR_FULL_HEIGHT ? BAR_FULL_HEIGHT : static_cast<int>(q);
}
