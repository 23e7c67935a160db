// VYN_GEOM: geometric transforms of 24-bit IMG pictures.
//
//   resampling   an axis-aligned box of the input onto a box of a new file
//                that starts at the origin, each axis scaled on its own; the
//                nearest source pixel (by truncation) or a bilinear blend
//   flips        left to right, or top to bottom
//   halving      width and/or height halved by averaging pairs (rounding down)
//   doubling     width and/or height doubled by repeating pixels and rows
//   translation  a shift right and down, black or wrapped around
//   cropping     a box cut out, black where it leaves the picture
//   rotation     about the centre into a square file that holds the picture
//                at any angle, optionally in a space of non-square pixels
//
// Boxes are (bx, by)-(ex, ey) with exclusive ending corners: columns bx to
// ex - 1, rows by to ey - 1.  Black is the pixel 0, 0, 0; the three bytes of
// a pixel are treated alike and independently.
//
// The file-driving routines take the open input first, then the created
// output, then their parameters; they close neither file, print their
// progress on standard output and return a vyn_file_Error:
//   VYN_FILE_ERROR_INVALID_REQUEST  a null handle or a refused parameter,
//                                   before anything is printed or written
//   VYN_FILE_ERROR_MEMORY           a line buffer could not be had, which
//                                   includes an input or output of width or
//                                   height 0
//   otherwise                       the IMG module's code, or the fixed read
//                                   or write code a routine documents
// Rows written before a failure stay in the output file.  The routines that
// size their output set its isizex and isizey and print
// " The new file's resolution will be <w> x <h>\n"; for the flips and the
// translation the caller sets the output's size (normally the input's).
//
// Resampling and rotation read rows by number through a cache: each row the
// file stores is decoded once.  Rows at or past the stored count go to the
// IMG module every time, so its "Entire file already read" message is printed
// for each request and the line keeps what it held before, as a plain
// reading would have it.  Rotation may hold the whole decoded input; every
// other routine holds a few lines.
//
// Arithmetic is pinned byte for byte:
//   scales        float32 quotients of the box sizes; a source offset is the
//                 destination offset divided by the float32 scale, in double
//                 (shrinking 9 columns into 3 takes columns 0, 2 and 5)
//   fractions     offset minus its truncation, rounded to float32
//   bilinear      T = a + (b - a) fx and U = c + (d - c) fx, each in double
//                 rounded to float32; V = T + (U - T) fy in double, truncated
//                 toward zero; the low 8 bits are stored (no clamping)
//   rotation      radians = degrees * 0.017453292522222223; the float32 sine
//                 and cosine snap to 0 strictly inside (-0.0001, 0.0001);
//                 every coordinate step is float32, X = fx0 c - a1 and
//                 Y = fx0 s + a2 each in double rounded once
#ifndef VYN_GEOM_H
#define VYN_GEOM_H

#include <cstddef>
#include <cstdint>

#include "vyn_img.h"

/// Largest width, height or line count an IMG header holds.
constexpr std::int64_t VYN_GEOM_MAX_SIZE = 65535;

// ---- file-driving routines -------------------------------------------------

/// Resamples the source box (isbx, isby)-(isex, isey) of infile into the
/// destination box (idbx, idby)-(idex, idey) of outfile, which becomes idex
/// by idey pixels with black outside the box; linterp chooses the bilinear
/// blend.  Prints the resolution, " scale = <sx> <sy>\n", a progress line
/// every 20 rows and the input's stored line count at the end.  Refused: a
/// source box of no width or height, an ending corner outside 0..65535.
/// Source columns outside the input give black; a source row outside it ends
/// the routine with VYN_FILE_ERROR_INVALID_LINE after the rows before it.
/// Destination columns before 0 are not written.  A box ending left of its
/// beginning mirrors the picture.
vyn_file_Error vyn_proc_Resample(vyn_IMG_File *infile, vyn_IMG_File *outfile, std::int32_t isbx,
                                 std::int32_t isby, std::int32_t isex, std::int32_t isey,
                                 std::int32_t idbx, std::int32_t idby, std::int32_t idex,
                                 std::int32_t idey, vyn_Boolean linterp);

/// Mirrors every row left to right, reading in order.  A progress line every
/// 50 rows, the input's height at the end; a failed read is
/// VYN_FILE_ERROR_READ, a failed write VYN_FILE_ERROR_WRITE.
vyn_file_Error vyn_proc_FlipHorizontal(vyn_IMG_File *infile, vyn_IMG_File *outfile);

/// Writes the stored rows last first, reading them by number.  Prints
/// " <n> Lines to go ...\r" for every source row n that is a multiple of 50
/// and the input's height at the end; a failed read is VYN_FILE_ERROR_READ,
/// a failed write VYN_FILE_ERROR_WRITE.
vyn_file_Error vyn_proc_FlipVertical(vyn_IMG_File *infile, vyn_IMG_File *outfile);

/// Halves the height (lrows: each output row the average of two input rows)
/// and/or the width (lcols: each pixel the average of two), each average
/// rounded down, rows first.  An odd last row or column is not used.  A
/// progress line every 50 output rows, the output's line count at the end.
vyn_file_Error vyn_proc_HalveSize(vyn_IMG_File *infile, vyn_IMG_File *outfile, vyn_Boolean lrows,
                                  vyn_Boolean lcols);

/// Doubles the height (lrows: every row written twice) and/or the width
/// (lcols: every pixel twice).  Refused when a doubled size exceeds 65535.
/// A progress line every 50 input rows, the input's line count at the end.
vyn_file_Error vyn_proc_DoubleSize(vyn_IMG_File *infile, vyn_IMG_File *outfile, vyn_Boolean lrows,
                                   vyn_Boolean lcols);

/// Shifts the picture idx right and idy down: output (x, y) is input
/// (x - idx, y - idy), black outside or, with lwrap, taken around modulo the
/// width and height (any shift).  Reads rows by number.  A progress line
/// every 50 rows, the input's height at the end; a failed read is
/// VYN_FILE_ERROR_READ, a failed write VYN_FILE_ERROR_WRITE.
vyn_file_Error vyn_proc_Translate(vyn_IMG_File *infile, vyn_IMG_File *outfile, std::int32_t idx,
                                  std::int32_t idy, vyn_Boolean lwrap);

/// Cuts the box (ibx, iby)-(iex, iey) out of infile into outfile, which
/// becomes iex - ibx by iey - iby pixels, black wherever the box leaves the
/// picture.  Refused: an empty or inverted box, a size above 65535.  A
/// progress line for every written input row that is a multiple of 50, the
/// output's line count at the end.
vyn_file_Error vyn_proc_Crop(vyn_IMG_File *infile, vyn_IMG_File *outfile, std::int32_t ibx,
                             std::int32_t iby, std::int32_t iex, std::int32_t iey);

/// Rotates infile by fangle degrees (counter-clockwise for positive angles)
/// about its centre into a square outfile whose side is the diagonal,
/// truncated and raised to a multiple of 10; black outside the picture;
/// linterp blends bilinearly.  With laspect the rotation is true on a screen
/// of 10.4 by 7.8 inches holding ixpixels by iypixels pixels (and
/// " in/px = ... px/in = ...\n" is printed first).  A progress line every 10
/// rows, the input's stored line count at the end; a failed read of a
/// sample's row prints " Failure reading line = <row>\n".  Refused: an angle
/// that is not finite or too large for 360 to be taken off it, a pixel count
/// of 0 or less with laspect, a side above 65535.
vyn_file_Error vyn_proc_Rotate(vyn_IMG_File *infile, vyn_IMG_File *outfile, float fangle,
                               vyn_Boolean linterp, vyn_Boolean laspect, std::int32_t ixpixels,
                               std::int32_t iypixels);

// ---- kernels (no I/O) ------------------------------------------------------

/// A scale factor of resampling: destination size over source size, as float32.
float vyn_geom_Scale(std::int64_t dsize, std::int64_t ssize);

/// Where destination offset j falls in the source, for a float32 scale:
/// *offset is the truncated quotient j / scale (false when it does not fit
/// 62 bits, which lies outside any picture) and *frac what is left, float32.
bool vyn_geom_SourceOffset(std::int64_t j, float scale, std::int64_t *offset, float *frac);

/// One byte of the bilinear blend of a, b (upper pair) and c, d (lower pair).
vyn_Byte vyn_geom_BlendByte(int a, int b, int c, int d, float fx, float fy);

/// The normalised rotation angle: fangle with 360 taken off while it is at
/// least 360.  False for an angle that is not finite or that taking 360 off
/// no longer changes.
bool vyn_geom_NormaliseAngle(float fangle, float *out);

/// The float32 cosine and sine of an angle in degrees, each snapped to 0 when
/// strictly inside (-0.0001, 0.0001).
void vyn_geom_CosSin(float fangle, float *c, float *s);

/// The side of the square a w by h picture is rotated into: the diagonal
/// truncated, raised to a multiple of 10.
std::int64_t vyn_geom_RotatedSide(std::int64_t w, std::int64_t h);

/// out[j] = in[width - 1 - j] for j < width.
void vyn_geom_FlipLine(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width);

/// One halved row from the width input pixels of row a and, when b is not
/// null, of row b (bytes (a + b) >> 1 first); with lcols the pixels are then
/// averaged in pairs into width / 2 output pixels, else width are written.
void vyn_geom_HalveLine(const vyn_IMG_PixelValue *a, const vyn_IMG_PixelValue *b,
                        vyn_IMG_PixelValue *out, std::size_t width, bool lcols);

/// out[2n] = out[2n + 1] = in[n] for n < width.
void vyn_geom_DoubleLine(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width);

/// out[x] = in[x - dx] for x < width: black where that leaves the line, or
/// with wrap taken modulo width.
void vyn_geom_ShiftLine(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                        std::int64_t dx, bool wrap);

/// out[k] = in[bx + k] for k < count, black where bx + k leaves 0..width - 1.
void vyn_geom_CropLine(const vyn_IMG_PixelValue *in, std::size_t width, std::int64_t bx,
                       vyn_IMG_PixelValue *out, std::size_t count);

/// Sets the most bytes rotation's row cache may hold (tests use a few rows
/// to check that a partial cache gives the same picture); returns the limit
/// before.  The cache always holds at least three rows.
std::size_t vyn_geom_SetCacheLimit(std::size_t bytes);

#endif
