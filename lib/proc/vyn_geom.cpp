// VYN_GEOM: flips, halving, doubling, translation and cropping, and their
// line kernels (see vyn_geom.h).  Resampling and rotation live in
// vyn_geom_sample.cpp.
//
// Every routine reads into lines of its own and builds the output in another,
// so a row the input does not store (the IMG module leaves the line as it
// was) gives the previous row's result again rather than that result
// transformed a second time.
#include "vyn_geom.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "vyn_geom_frame.h"

using vyn_geom_frame::AllocLines;
using vyn_geom_frame::Line;
using vyn_geom_frame::LineNumber;
using vyn_geom_frame::LineWidth;
using vyn_geom_frame::NoPixels;
using vyn_geom_frame::PrintResolution;

namespace {

constexpr vyn_IMG_PixelValue kBlack{{0, 0, 0}};

// x modulo m, in 0..m-1 for any sign of x (m > 0).
std::int64_t modulo(std::int64_t x, std::int64_t m) {
  // The C++ remainder takes the sign of x, so a negative one is lifted by m: -3 modulo 10 gives r
  // = -3 and returns 7, while -10 gives 0 and stays 0.
  const std::int64_t r = x % m;
  return r < 0 ? r + m : r;
}

// The carriage return lets each progress line overwrite the last one; the newline in closing()
// ends the sequence.
void progress(int row) { std::printf(" %d Lines Completed ...\r", row); }

void closing(int count) { std::printf(" %d Lines Completed ...\n", count); }

}  // namespace

// ---- line kernels ----------------------------------------------------------

void vyn_geom_FlipLine(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width) {
  // reverse_copy requires that in and out do not overlap, so a line cannot be flipped in place
  // here.
  std::reverse_copy(in, in + width, out);
}

void vyn_geom_HalveLine(const vyn_IMG_PixelValue *a, const vyn_IMG_PixelValue *b,
                        vyn_IMG_PixelValue *out, std::size_t width, bool lcols) {
  const vyn_Byte *pa = vyn_IMG_LineBytes(a);
  // A null b means the rows are not averaged; the row lambda below then passes the bytes of a
  // through unchanged.
  const vyn_Byte *pb = b != nullptr ? vyn_IMG_LineBytes(b) : nullptr;
  vyn_Byte *po = vyn_IMG_LineBytes(out);
  // Byte i of the row after the rows are averaged.
  auto row = [pa, pb](std::size_t i) {
    // The two bytes are added as int, so 255 + 255 = 510 is halved to 255 without wrapping at 8
    // bits.
    return pb != nullptr ? static_cast<unsigned>(pa[i] + pb[i]) >> 1 : static_cast<unsigned>(pa[i]);
  };
  if (!lcols) {
    for (std::size_t i = 0; i < 3 * width; ++i) po[i] = static_cast<vyn_Byte>(row(i));
    return;
  }
  // Output pixel j blends input pixels 2j and 2j + 1, whose bytes start at 6j and 6j + 3; an odd
  // last pixel is never reached. Rounding down happens twice when both directions are halved:
  // columns 0, 1 and 1, 2 become 0 and 1, then 0, although the exact mean of the four is 1.
  for (std::size_t j = 0; j < width / 2; ++j)
    for (std::size_t c = 0; c < 3; ++c)
      po[3 * j + c] = static_cast<vyn_Byte>((row(6 * j + c) + row(6 * j + 3 + c)) >> 1);
}

void vyn_geom_DoubleLine(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width) {
  // The caller must provide room for 2 * width pixels in out.
  for (std::size_t n = 0; n < width; ++n) {
    out[2 * n] = in[n];
    out[2 * n + 1] = in[n];
  }
}

void vyn_geom_ShiftLine(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                        std::int64_t dx, bool wrap) {
  const std::int64_t w = static_cast<std::int64_t>(width);
  // An empty line has to leave here, because modulo() below would divide by zero.
  if (w == 0) return;
  if (wrap) {
    // out[d .. w-1] = in[0 .. w-1-d] and out[0 .. d-1] = in[w-d .. w-1].
    const std::size_t d = static_cast<std::size_t>(modulo(dx, w));
    // With width 10 and dx = -3, d is 7: in[0..2] lands in out[7..9], and the next copy puts
    // in[3..9] into out[0..6]. Both copies need out to be a different line from in.
    std::copy(in, in + (width - d), out + d);
    std::copy(in + (width - d), in + width, out);
    return;
  }
  // Everything is blackened first, so the copies below need only place the pixels that stay on the
  // line.
  std::fill(out, out + width, kBlack);
  // Shifts of a full width or more leave the line black. Returning here also keeps width - d
  // positive below, where it is unsigned and could otherwise wrap to a huge count.
  if (dx >= w || dx <= -w) return;
  if (dx >= 0) {
    const std::size_t d = static_cast<std::size_t>(dx);
    std::copy(in, in + (width - d), out + d);
  } else {
    const std::size_t d = static_cast<std::size_t>(-dx);
    std::copy(in + d, in + width, out);
  }
}

void vyn_geom_CropLine(const vyn_IMG_PixelValue *in, std::size_t width, std::int64_t bx,
                       vyn_IMG_PixelValue *out, std::size_t count) {
  // The count is made signed because it is compared with offsets that may be negative.
  const std::int64_t n = static_cast<std::int64_t>(count);
  // Output pixels k with 0 <= bx + k < width come from the input.
  const std::int64_t lo = std::clamp<std::int64_t>(-bx, 0, n);
  // Using lo as the lower bound keeps lo <= hi, so a box wholly off the line copies nothing. With
  // width 10 and count 5, bx = -2 gives lo = 2 and hi = 5, so out[2..4] takes in[0..2]; bx = 8
  // gives lo = 0 and hi = 2, so out[0..1] takes in[8..9] and the rest is black.
  const std::int64_t hi = std::clamp<std::int64_t>(static_cast<std::int64_t>(width) - bx, lo, n);
  std::fill(out, out + lo, kBlack);
  std::copy(in + (bx + lo), in + (bx + hi), out + lo);
  std::fill(out + hi, out + n, kBlack);
}

// ---- file-driving routines -------------------------------------------------

vyn_file_Error vyn_proc_FlipHorizontal(vyn_IMG_File *infile, vyn_IMG_File *outfile) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  Line in, out;
  if (NoPixels(infile, outfile) || !AllocLines(LineWidth(infile, outfile), {&in, &out}))
    return VYN_FILE_ERROR_MEMORY;
  const int height = infile->isizey;
  for (int y = 0; y < height; ++y) {
    if (vyn_IMG_FileReadNextLine(infile, in.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_READ;
    vyn_geom_FlipLine(in.data(), out.data(), infile->isizex);
    if (vyn_IMG_FileWriteNextLine(outfile, out.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_WRITE;
    if (y % 50 == 0) progress(y);
  }
  closing(height);
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_FlipVertical(vyn_IMG_File *infile, vyn_IMG_File *outfile) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  Line line;
  if (NoPixels(infile, outfile) || !AllocLines(LineWidth(infile, outfile), {&line}))
    return VYN_FILE_ERROR_MEMORY;
  // The loop runs over iscan_final, not isizey, so a picture with 95 stored rows out of 100 gets
  // 95 output rows, starting from row 94.
  for (int n = infile->iscan_final - 1; n >= 0; --n) {
    if (vyn_IMG_FileReadLine(infile, line.data(), n) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_READ;
    if (vyn_IMG_FileWriteNextLine(outfile, line.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_WRITE;
    if (n % 50 == 0) std::printf(" %d Lines to go ...\r", n);
  }
  closing(infile->isizey);
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_HalveSize(vyn_IMG_File *infile, vyn_IMG_File *outfile, vyn_Boolean lrows,
                                  vyn_Boolean lcols) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  // The output size must be set before the calls below that inspect outfile. A width of 1 halves
  // to 0, which then ends in the memory error after the resolution has been printed.
  outfile->isizex = static_cast<std::uint16_t>(infile->isizex / (lcols ? 2 : 1));
  outfile->isizey = static_cast<std::uint16_t>(infile->isizey / (lrows ? 2 : 1));
  PrintResolution(outfile);
  Line first, second, out;
  if (NoPixels(infile, outfile) || !AllocLines(LineWidth(infile, outfile), {&first, &second, &out}))
    return VYN_FILE_ERROR_MEMORY;
  // Counting output rows bounds the reads: 7 input rows halve to 3, which consume 6, and the last
  // one is never read.
  const int height = outfile->isizey;
  for (int j = 0; j < height; ++j) {
    // Errors of the IMG module are returned as they are here, whereas the flips replace them with
    // fixed read and write codes.
    vyn_file_Error err = vyn_IMG_FileReadNextLine(infile, first.data());
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
    if (lrows) {
      err = vyn_IMG_FileReadNextLine(infile, second.data());
      if (err != VYN_FILE_ERROR_SUCCESS) return err;
    }
    // The width passed is the input's; the kernel halves it itself when lcols is set.
    vyn_geom_HalveLine(first.data(), lrows ? second.data() : nullptr, out.data(), infile->isizex,
                       lcols);
    err = vyn_IMG_FileWriteNextLine(outfile, out.data());
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
    if (j % 50 == 0) progress(j);
  }
  closing(outfile->iscan_final);
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_DoubleSize(vyn_IMG_File *infile, vyn_IMG_File *outfile, vyn_Boolean lrows,
                                   vyn_Boolean lcols) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  // The sizes are computed in 64 bits and checked before the casts to 16 bits, where a doubled
  // 40000 would otherwise become 14464.
  const std::int64_t w = std::int64_t{infile->isizex} * (lcols ? 2 : 1);
  const std::int64_t h = std::int64_t{infile->isizey} * (lrows ? 2 : 1);
  if (w > VYN_GEOM_MAX_SIZE || h > VYN_GEOM_MAX_SIZE) return VYN_FILE_ERROR_INVALID_REQUEST;
  outfile->isizex = static_cast<std::uint16_t>(w);
  outfile->isizey = static_cast<std::uint16_t>(h);
  PrintResolution(outfile);
  Line in, out;
  if (NoPixels(infile, outfile) || !AllocLines(LineWidth(infile, outfile), {&in, &out}))
    return VYN_FILE_ERROR_MEMORY;
  const int height = infile->isizey;
  for (int i = 0; i < height; ++i) {
    vyn_file_Error err = vyn_IMG_FileReadNextLine(infile, in.data());
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
    // Without lcols the input line is written directly and out stays unused.
    const vyn_IMG_PixelValue *row = in.data();
    if (lcols) {
      vyn_geom_DoubleLine(in.data(), out.data(), infile->isizex);
      row = out.data();
    }
    for (int k = 0; k < (lrows ? 2 : 1); ++k) {
      err = vyn_IMG_FileWriteNextLine(outfile, row);
      if (err != VYN_FILE_ERROR_SUCCESS) return err;
    }
    if (i % 50 == 0) progress(i);
  }
  closing(infile->iscan_final);
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_Translate(vyn_IMG_File *infile, vyn_IMG_File *outfile, std::int32_t idx,
                                  std::int32_t idy, vyn_Boolean lwrap) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  Line in, out;
  if (NoPixels(infile, outfile) || !AllocLines(LineWidth(infile, outfile), {&in, &out}))
    return VYN_FILE_ERROR_MEMORY;
  const int height = infile->isizey;
  for (int y = 0; y < height; ++y) {
    // The subtraction is done in 64 bits because idy may be any 32-bit value. With idy = 3, output
    // row 0 asks for row -3.
    const std::int64_t r = std::int64_t{y} - idy;
    vyn_file_Error err = vyn_IMG_FileReadLine(infile, in.data(), LineNumber(r));
    // This code is how a row outside the picture is recognised. With lwrap the row is read again
    // at its wrapped number, so -3 in a picture of 100 rows becomes 97.
    if (err == VYN_FILE_ERROR_INVALID_LINE) {
      if (lwrap)
        err = vyn_IMG_FileReadLine(infile, in.data(), static_cast<int>(modulo(r, height)));
      else
        std::fill(in.begin(), in.end(), kBlack);
    }
    // The black fill leaves err at VYN_FILE_ERROR_INVALID_LINE, so that code has to be let
    // through.
    if (err != VYN_FILE_ERROR_SUCCESS && err != VYN_FILE_ERROR_INVALID_LINE)
      return VYN_FILE_ERROR_READ;
    vyn_geom_ShiftLine(in.data(), out.data(), infile->isizex, idx, lwrap);
    if (vyn_IMG_FileWriteNextLine(outfile, out.data()) != VYN_FILE_ERROR_SUCCESS)
      return VYN_FILE_ERROR_WRITE;
    if (y % 50 == 0) progress(y);
  }
  closing(height);
  return VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_Crop(vyn_IMG_File *infile, vyn_IMG_File *outfile, std::int32_t ibx,
                             std::int32_t iby, std::int32_t iex, std::int32_t iey) {
  if (infile == nullptr || outfile == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  // Widening first keeps corners of opposite sign from overflowing 32 bits.
  const std::int64_t w = std::int64_t{iex} - ibx, h = std::int64_t{iey} - iby;
  if (w <= 0 || h <= 0 || w > VYN_GEOM_MAX_SIZE || h > VYN_GEOM_MAX_SIZE)
    return VYN_FILE_ERROR_INVALID_REQUEST;
  outfile->isizex = static_cast<std::uint16_t>(w);
  outfile->isizey = static_cast<std::uint16_t>(h);
  PrintResolution(outfile);
  // Nothing below writes to black, so its pixels must already be zero when AllocLines returns.
  Line in, out, black;
  if (NoPixels(infile, outfile) || !AllocLines(LineWidth(infile, outfile), {&in, &out, &black}))
    return VYN_FILE_ERROR_MEMORY;
  const int height = infile->isizey;
  // Rows of the input before the box are read and dropped.
  for (int i = 0; i < std::min(iby, height); ++i) {
    // Reading is sequential, so these rows must be consumed to bring the file to row iby. A
    // negative iby skips none; one past the picture consumes every row.
    const vyn_file_Error err = vyn_IMG_FileReadNextLine(infile, in.data());
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
  }
  for (std::int64_t i = iby; i < iey; ++i) {
    const vyn_IMG_PixelValue *row = black.data();  // above or below the picture
    // Rows are read only while i lies in the picture, which keeps the sequential position equal to
    // i. For iby = -2 and iey = 3, two black rows are followed by input rows 0, 1 and 2.
    if (i >= 0 && i < height) {
      const vyn_file_Error err = vyn_IMG_FileReadNextLine(infile, in.data());
      if (err != VYN_FILE_ERROR_SUCCESS) return err;
      vyn_geom_CropLine(in.data(), infile->isizex, ibx, out.data(), static_cast<std::size_t>(w));
      row = out.data();
    }
    const vyn_file_Error err = vyn_IMG_FileWriteNextLine(outfile, row);
    if (err != VYN_FILE_ERROR_SUCCESS) return err;
    // The test for i >= 0 is needed because -50 % 50 is also 0 and would print a negative row.
    if (i >= 0 && i % 50 == 0) progress(static_cast<int>(i));
  }
  closing(outfile->iscan_final);
  return VYN_FILE_ERROR_SUCCESS;
}
