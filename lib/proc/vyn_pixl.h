// VYN_PIXL: point operations on 24-bit IMG pictures.
//
//   histogram equalisation  the gray level (b0 + b1 + b2) / 3 of every pixel
//                     is counted in a first pass; the levels 16..254 are then
//                     spread evenly over 16..254 by the cumulative count (the
//                     levels 0..15 and 255 map to themselves), and a second
//                     pass writes the gray picture through that table.
//   gamma correction  every byte b becomes 10 * b^(1/gamma), cut at 255.
//   combination       two pictures over their common size: the pixel with
//                     the smaller (MIN) or larger (MAX) byte sum, ties going
//                     to the second picture, or per byte sqrt(a^2 + b^2) cut
//                     at 255 (RSS).
//   threshold         the gray level of every pixel, with the levels at or
//                     above `upper` and at or below `lower` replaced; with
//                     stretch the result goes through the working file
//                     "cutofftmp.img" and is shifted to start at 0 and
//                     multiplied by 255 / (largest level).
//
// The file-driving routines take the open input (or inputs) first, then the
// created output, then their parameters; they set the output's isizex and
// isizey themselves, close neither file and return a vyn_file_Error.  A
// width or height of 0 is VYN_FILE_ERROR_MEMORY.  Lines are read into one
// buffer and transformed into another, so a picture with fewer stored lines
// than its height repeats the transform of its last stored line.  The line
// kernels below them do the arithmetic alone and touch no file.
//
// Histogram text file ("hist_old.txt", "hist_eq.txt", "hist_new.txt", LF
// line ends, 258 lines):
//   " Gray   Count"
//   "------ -------"
//   "  %3d  %lld"   one line per level 0..255: the level, the value
#ifndef VYN_PIXL_H
#define VYN_PIXL_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "vyn_img.h"
#include "vyn_work.h"

/// How vyn_proc_DuoMerge combines two pixels.
typedef std::uint8_t vyn_proc_MergeType;
constexpr vyn_proc_MergeType VYN_PROC_MERGE_MIN = 0;  ///< whole pixel of the smaller byte sum
constexpr vyn_proc_MergeType VYN_PROC_MERGE_MAX = 1;  ///< whole pixel of the larger byte sum
constexpr vyn_proc_MergeType VYN_PROC_MERGE_RSS = 2;  ///< per byte sqrt(a^2 + b^2), cut at 255

/// Number of distinct byte sums of a pixel (0..765).
constexpr std::size_t VYN_PIXL_SUMS = 766;

/// The working file of the stretch, in the current directory.
constexpr const char *VYN_PIXL_WORK_FILE = "cutofftmp.img";

/// The histogram text files of the equalisation, in the current directory,
/// in the order they are written.
struct vyn_proc_HistogramFiles {
  vyn_work_File old_hist{"hist_old.txt"};  ///< the input's gray histogram
  vyn_work_File table{"hist_eq.txt"};      ///< the level table
  vyn_work_File new_hist{"hist_new.txt"};  ///< the output's gray histogram
};

// ---- file-driving routines -------------------------------------------------

/// Equalises the gray histogram of in into out (a gray picture).  With save,
/// writes "hist_old.txt" (input histogram), "hist_eq.txt" (level table) and
/// "hist_new.txt" (output histogram) in the current directory, through
/// *files when the caller took them before creating out
/// (vyn_proc_HistogramTakeFiles), else each taken as it is written (see
/// vyn_work.h).  Progress every 50 rows of each pass.  VYN_FILE_ERROR_OPEN
/// when a text file is refused (its reason on standard error),
/// VYN_FILE_ERROR_WRITE when it cannot be written, VYN_FILE_ERROR_SEEK when
/// in cannot be rewound.
vyn_file_Error vyn_proc_HistogramEqual(vyn_IMG_File *in, vyn_IMG_File *out, vyn_Boolean save,
                                       vyn_proc_HistogramFiles *files = nullptr);

/// Takes the three histogram files into *files, in their order, for a run
/// on the IMG files inname and outname (as typed) before the output is
/// created, so that a refusal leaves every file as it was.
/// VYN_FILE_ERROR_SUCCESS, or VYN_FILE_ERROR_OPEN after the refused file's
/// reason on standard error (the files taken before it are let go with
/// *files).
vyn_file_Error vyn_proc_HistogramTakeFiles(vyn_proc_HistogramFiles *files, const char *inname,
                                           const char *outname);

/// Maps every byte of in through vyn_pixl_GammaByte into out; progress every
/// 20 rows.  gamma 0, -0, NaN is VYN_FILE_ERROR_INVALID_REQUEST.
vyn_file_Error vyn_proc_GammaCorrect(vyn_IMG_File *in, vyn_IMG_File *out, float gamma);

/// Combines the first H lines and leftmost W pixels of in1 and in2 (W, H the
/// smaller width and height) into out; progress every 50 rows.  A type other
/// than MIN, MAX, RSS prints " Illegal operation.\n" and is
/// VYN_FILE_ERROR_INVALID_REQUEST before anything is read.
vyn_file_Error vyn_proc_DuoMerge(vyn_IMG_File *in1, vyn_IMG_File *in2, vyn_IMG_File *out,
                                 vyn_proc_MergeType type);

/// Writes the thresholded gray picture of in to out (see vyn_pixl_Cut for the
/// replacement rules; uclamp wins over uwhite).  With lstretch the picture
/// goes first to VYN_PIXL_WORK_FILE, whose smallest and largest levels are
/// measured, and is then written as (v - smallest) * (255 / largest); the
/// working file is deleted at the end unless lkeep; a failed pass leaves it
/// closed on disk with the lines written.  work is the working file when the
/// caller took it before creating out (vyn_proc_ThresholdTakeWorkFile), else
/// null and it is taken here.  The working file is refused
/// (VYN_FILE_ERROR_OPEN, after " Error opening temporary file
/// cutofftmp.img\n" and one line on stderr saying why) when it is not a
/// regular file, is in or out, or another run holds it; it is never followed
/// through a symlink and is locked while used.
vyn_file_Error vyn_proc_Threshold(vyn_IMG_File *in, vyn_IMG_File *out, vyn_Byte upper,
                                  vyn_Boolean uclamp, vyn_Byte lower, vyn_Boolean lclamp,
                                  vyn_Boolean uwhite, vyn_Boolean lstretch, vyn_Boolean lkeep,
                                  vyn_work_File *work = nullptr);

/// Takes the stretch's working file into *work (named VYN_PIXL_WORK_FILE)
/// for a run on inname and outname, IMG names as typed (".img" added when
/// missing), before the output is created, with the refusals of
/// vyn_proc_Threshold made from the names; an output whose resolved name is
/// the working file is refused too.  VYN_FILE_ERROR_SUCCESS or, with the
/// same lines as vyn_proc_Threshold, VYN_FILE_ERROR_OPEN.
vyn_file_Error vyn_proc_ThresholdTakeWorkFile(vyn_work_File *work, const char *inname,
                                              const char *outname);

// ---- line kernels (no I/O) -------------------------------------------------

/// out[x] = (g, g, g) with g = byte sum of in[x] / 3, truncated, for x <
/// width (MONOTONE's gray); out may be in.  Runs in the widest lanes the
/// processor has; all give the same bytes.
void vyn_pixl_GrayMean(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width);

constexpr int VYN_PIXL_LANES_PLAIN = 0;   ///< one pixel at a time
constexpr int VYN_PIXL_LANES_SSSE3 = 1;   ///< sixteen pixels in 16-byte registers
constexpr int VYN_PIXL_LANES_AVX512 = 2;  ///< twenty-one pixels in 64-byte registers (AVX-512 VBMI)

/// Makes vyn_pixl_GrayMean use the given lanes when the processor has them
/// (otherwise nothing changes) and returns the lanes used before; tests
/// choose lanes to compare them.
int vyn_pixl_SetGrayLanes(int lanes);

/// The widest lanes the processor has: the ones used from the start.
int vyn_pixl_BestGrayLanes();

/// Adds every pixel's byte sum to sums[VYN_PIXL_SUMS].
void vyn_pixl_CountSums(const vyn_IMG_PixelValue *line, std::size_t width, std::uint64_t *sums);

/// Gray-level histogram hist[256] (overwritten) from byte-sum counts: level
/// sum / 3, truncated.
void vyn_pixl_SumsToLevels(const std::uint64_t *sums, std::uint64_t hist[256]);

/// Equalisation table from a gray histogram of a width x height picture.
/// Levels 0..15 and 255 map to themselves; for k = 16..254, with the float32
/// running sum s of the counts of 16..k and scale = float32(238 / (width *
/// height - excluded count)): v = float32(s * scale + 16), cut to 0..255,
/// entry float(v) + 0.5 truncated.  Without any pixel in 16..254 the table
/// is the identity.
void vyn_pixl_EqualizeTable(const std::uint64_t hist[256], std::uint32_t width,
                            std::uint32_t height, std::int32_t table[256]);

/// out[x] = (g, g, g) with g = by_sum[byte sum of in[x]], for x < width.
/// When sums is not null every input pixel's byte sum is counted there too.
void vyn_pixl_MapGray(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                      const vyn_Byte *by_sum, std::uint64_t *sums);

/// out[x] = (v, v, v) with v = table[in[x].b[0]], for x < width.
void vyn_pixl_MapFirstByte(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out,
                           std::size_t width, const vyn_Byte table[256]);

/// out[x].b[k] = table[in[x].b[k]] for x < width, k = 0..2.
void vyn_pixl_MapBytes(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                       const vyn_Byte table[256]);

/// One gamma-corrected byte: 0 stays 0; otherwise p = 10 * e^(ln(b) / gamma)
/// in double, rounded to float32, truncated and cut at 255.
vyn_Byte vyn_pixl_GammaByte(vyn_Byte b, float gamma);

/// table[b] = vyn_pixl_GammaByte(b, gamma) for every byte.
void vyn_pixl_GammaTable(float gamma, vyn_Byte table[256]);

/// sqrt(a^2 + b^2) truncated and cut at 255.
vyn_Byte vyn_pixl_RssByte(vyn_Byte a, vyn_Byte b);

/// Combines width pixels of a and b into out by type (MIN, MAX or RSS; any
/// other type leaves out alone).
void vyn_pixl_MergeLine(const vyn_IMG_PixelValue *a, const vyn_IMG_PixelValue *b,
                        vyn_IMG_PixelValue *out, std::size_t width, vyn_proc_MergeType type);

/// The threshold rule for one gray level g: g >= upper gives upper_value,
/// else g <= lower gives lower_value, else g stays.
struct vyn_pixl_Cut {
  vyn_Byte upper;        ///< upper threshold (inclusive)
  vyn_Byte upper_value;  ///< upper when clamped, 255 when white, else 0
  vyn_Byte lower;        ///< lower threshold (inclusive)
  vyn_Byte lower_value;  ///< lower when clamped, else 0
};

/// The rule of vyn_proc_Threshold's flags (uclamp wins over uwhite).
vyn_pixl_Cut vyn_pixl_MakeCut(vyn_Byte upper, vyn_Boolean uclamp, vyn_Byte lower,
                              vyn_Boolean lclamp, vyn_Boolean uwhite);

/// The thresholded level of gray level g.
vyn_Byte vyn_pixl_CutLevel(const vyn_pixl_Cut &cut, vyn_Byte g);

/// by_sum[s] = vyn_pixl_CutLevel(cut, s / 3) for every byte sum s.
void vyn_pixl_CutTable(const vyn_pixl_Cut &cut, vyn_Byte by_sum[VYN_PIXL_SUMS]);

/// 255 / largest in integer division; 1 when largest is 0.
vyn_Byte vyn_pixl_StretchFactor(vyn_Byte largest);

/// table[v] = the low 8 bits of (v - smallest) * factor.
void vyn_pixl_StretchTable(vyn_Byte smallest, vyn_Byte factor, vyn_Byte table[256]);

/// The text of a histogram file for values[0..255] (see the layout above).
std::string vyn_pixl_HistogramText(const std::int64_t values[256]);

#endif
