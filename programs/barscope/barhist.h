// BARSCOPE's histogram files: reading the counts and the height of a bar.
//
// A histogram file (FLATSPAN writes them) is text: two header lines, then 256
// records of a gray level and a count.
//
//    Gray   Count
//   ------ -------
//     0  1234
//     1  0
//   ...
//   255  17
//
// The records are read as the scan format "  %3d  %ld" reads them one after
// another: blanks and line ends (any amount, none included) between fields, a
// level of at most three characters (sign included), a count of any length.
// The levels are not checked; the records are taken in file order as bars
// 0..255.  CRLF line ends read as LF and a 0x1A byte ends the text.  Once a
// record cannot be read, it and every later record count 0.  Counts beyond
// 32 bits saturate.
#ifndef BARHIST_H
#define BARHIST_H

#include <cstdint>
#include <string>

/// Bars of one histogram file.
constexpr int BAR_RECORDS = 256;

/// Screen rows the largest count of a chart reaches at scale 1.
constexpr int BAR_FULL_HEIGHT = 480;

/// Reads the 256 counts of a histogram text: the two header lines are
/// skipped as reads of at most 19 characters each (a longer line is consumed
/// in pieces), then the records are read.  text holds LF line ends, already
/// cut at any 0x1A byte.
void bar_ParseHistogram(const std::string &text, std::int32_t counts[BAR_RECORDS]);

/// Reads the histogram file at path into counts.  False when the file cannot
/// be opened or read, or is longer than a text file may hold (said on
/// standard error).
bool bar_ReadHistogram(const char *path, std::int32_t counts[BAR_RECORDS]);

/// The largest of the counts, or 0 when none is above 0.
std::int32_t bar_Largest(const std::int32_t counts[BAR_RECORDS]);

/// Rows of a bar: count * scale * 480 / max truncated toward zero, in 64
/// bits, clamped to 0..480; 0 when max is 0 or less.
int bar_Height(std::int32_t count, std::int16_t scale, std::int32_t max);

#endif
