// VYN_FILT: neighbourhood filters of 24-bit IMG pictures.
//
//   3x3 convolution   a 3x3 integer kernel and a divisor, applied to each byte
//                     of every inner pixel as a correlation (row 0 of the
//                     kernel is the line above, column 0 the pixel on the
//                     left); results are made positive and cut at 255.
//   rank filter       every inner pixel becomes the darkest, brightest or
//                     median pixel of its 3x3 neighbourhood, ranked by the
//                     sum of its bytes and copied whole.
//   Gaussian blur     2*sigma+1 taps down every column into the working file
//                     "tmpfile.img", then along every row into the output.
//
// The file-driving routines take the open input first, then the created
// output (whose isizex/isizey the caller has set to the input's), then their
// parameters; they close neither file and return a vyn_file_Error.  The line
// kernels below them do the arithmetic alone and touch no file.
//
// Filter file (a text file; LF or CRLF, a 0x1A byte ends it):
//   nine integers, row-major, then the divisor, separated by any white space;
//   the rest of the divisor's line is dropped (in chunks of at most 49
//   characters), and the next chunk of at most 49 characters is the title,
//   its line end kept when it fits.  Fewer than ten integers, or one that
//   does not fit 32 bits, make the file invalid.
#ifndef VYN_FILT_H
#define VYN_FILT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "vyn_img.h"

class vyn_work_File;

/// A 3x3 kernel with its divisor.  Owned by the caller.
struct vyn_proc_Filter {
  std::int32_t icoef[9];  ///< row-major; row 0 the line above, column 0 the left pixel
  std::int32_t idiv;      ///< divisor of the weighted sum; 0 and negative values allowed
};

/// Which pixel of the sorted neighbourhood the rank filter keeps.
typedef std::uint8_t vyn_proc_RankType;
constexpr vyn_proc_RankType VYN_PROC_RANK_MIN = 0;     ///< sorted element 0
constexpr vyn_proc_RankType VYN_PROC_RANK_MAX = 1;     ///< sorted element 8
constexpr vyn_proc_RankType VYN_PROC_RANK_MEDIAN = 2;  ///< sorted element 4

/// Largest sigma the Gaussian accepts (21 taps).
constexpr int VYN_PROC_MAX_SIGMA = 10;

/// The Gaussian's working file in the current directory.
constexpr const char *VYN_PROC_GAUSS_WORK_FILE = "tmpfile.img";

// ---- file-driving routines -------------------------------------------------

/// Reads the filter file cfilterfile (opened as typed) into *filter and prints
/// " Filter: ", the nine coefficients, the divisor and, when not empty, the
/// title.  VYN_FILE_ERROR_OPEN (nothing printed, *filter untouched) when the
/// file cannot be opened; VYN_FILE_ERROR_INVALID_FORMAT (*filter untouched)
/// for fewer than ten integers or one beyond 32 bits (nothing printed), or
/// for a file longer than a text file may hold (said on standard error).
vyn_file_Error vyn_proc_FileReadFilter(const char *cfilterfile, vyn_proc_Filter *filter);

/// Convolves every inner pixel of infile with *filter into outfile; the first
/// and last rows and columns are copied.  Prints a progress line every 20 rows.
/// A picture of width or height 0 (here and in the rank filter) is
/// VYN_FILE_ERROR_MEMORY: it has no line to hold.
vyn_file_Error vyn_proc_ApplyFilter(vyn_IMG_File *infile, vyn_IMG_File *outfile,
                                    const vyn_proc_Filter *filter);

/// Replaces every inner pixel of infile by the minimum, maximum or median of
/// its neighbourhood (itype 0, 1, 2) into outfile; borders are copied.  itype
/// above 2 prints " Illegal filter type" and returns VYN_FILE_ERROR_INVALID_REQUEST.
vyn_file_Error vyn_proc_RankFilter(vyn_IMG_File *infile, vyn_IMG_File *outfile,
                                   vyn_proc_RankType itype);

/// Byte sum of the pixel at a minus the byte sum of the pixel at b, for sorting.
int vyn_proc_PixelPtrCmp(const void *a, const void *b);

/// Gaussian blur of infile into outfile through the working file
/// "tmpfile.img" in the current directory, deleted at the end unless lkeep
/// and left on disk after a failure.  isigma above 10 is
/// VYN_FILE_ERROR_INVALID_REQUEST, below 0 VYN_FILE_ERROR_MEMORY, both before
/// anything is printed; a picture of width or height 0 is
/// VYN_FILE_ERROR_MEMORY.  work is the working file when the caller took it
/// before creating outfile (vyn_proc_GaussTakeWorkFile), else null and it is
/// taken here.  A working file that is not ours to use (see vyn_work.h) is
/// refused through " Error opening temporary file.".
vyn_file_Error vyn_proc_CrossConvGauss(vyn_IMG_File *infile, vyn_IMG_File *outfile, int isigma,
                                       vyn_Boolean lkeep, vyn_work_File *work = nullptr);

/// Takes the Gaussian's working file into *work (named
/// VYN_PROC_GAUSS_WORK_FILE) for a blur of isigma on the IMG file inname, as
/// typed, before the output is created, so that a refusal leaves every file
/// as it was.  Nothing is taken for an isigma the blur refuses before it
/// comes to its working file.  The output is not checked here: the
/// program's frame refuses an output that is the working file.
/// VYN_FILE_ERROR_SUCCESS, or VYN_FILE_ERROR_OPEN after the reason on
/// standard error and " Error opening temporary file.".
vyn_file_Error vyn_proc_GaussTakeWorkFile(vyn_work_File *work, const char *inname, int isigma);

// ---- line kernels (no I/O) -------------------------------------------------

/// Parses the text of a filter file (line ends already LF, cut at 0x1A).
/// Fills *filter and *title only on success; VYN_FILE_ERROR_INVALID_FORMAT otherwise.
vyn_file_Error vyn_filt_ParseFilter(const std::string &text, vyn_proc_Filter *filter,
                                    std::string *title);

/// One filtered byte from the three exact row sums of a neighbourhood: the
/// float32 accumulator takes each row sum in turn, the total is divided by
/// idiv, made positive and cut at 255.  idiv 0 gives 255 for a non-zero
/// total and 0 for a zero one.
vyn_Byte vyn_filt_ConvolveByte(std::int64_t row0, std::int64_t row1, std::int64_t row2,
                               std::int32_t idiv);

/// Filters pixels 1 .. width-2 of one line from the lines above, own and below
/// into out; pixels 0 and width-1 are copied from cur.  Nothing for width 0.
void vyn_filt_ConvolveLine(const vyn_IMG_PixelValue *above, const vyn_IMG_PixelValue *cur,
                           const vyn_IMG_PixelValue *below, vyn_IMG_PixelValue *out,
                           std::size_t width, const vyn_proc_Filter &filter);

/// Rank-filters pixels 1 .. width-2 of one line (itype 0..2) into out; pixels
/// 0 and width-1 are copied.  Ties keep neighbourhood order (line above left
/// to right, own line, line below): the sort is stable.
void vyn_filt_RankLine(const vyn_IMG_PixelValue *above, const vyn_IMG_PixelValue *cur,
                       const vyn_IMG_PixelValue *below, vyn_IMG_PixelValue *out,
                       std::size_t width, vyn_proc_RankType itype);

/// The nine pixels of a neighbourhood in neighbourhood order, rank-picked:
/// what vyn_proc_RankFilter stores for one pixel.
vyn_IMG_PixelValue vyn_filt_RankPick(const vyn_IMG_PixelValue nine[9], vyn_proc_RankType itype);

/// Gaussian weights of 2*isigma+1 taps (isigma 0..10) into weights[] and the
/// normalisation factor into *factor.
void vyn_filt_GaussWeights(int isigma, float *weights, float *factor);

/// Lanes the Gaussian taps run in; all give the same bytes.
constexpr int VYN_FILT_LANES_SCALAR = 0;   ///< one byte at a time, in double
constexpr int VYN_FILT_LANES_DOUBLE4 = 1;  ///< four double lanes (AVX2)
/// Eight float lanes with a fused multiply-add (AVX2, FMA), exact only for
/// weights in [0.5, 1]: taps with other weights run in the double lanes.
constexpr int VYN_FILT_LANES_FLOAT8 = 2;

/// Makes the Gaussian taps use the given lanes when the processor has them
/// (otherwise nothing changes) and returns the lanes used before.  The best
/// lanes are used from the start; tests choose others to compare them.
int vyn_filt_GaussSetLanes(int lanes);

/// Column pass: byte j of out from byte j of the ntaps lines rows[0..ntaps-1],
/// taps in that order, for j < nbytes.
void vyn_filt_GaussColumn(const vyn_Byte *const *rows, const float *weights, int ntaps,
                          float factor, vyn_Byte *out, std::size_t nbytes);

/// Row pass over one line of width pixels: pixels whose window leaves the
/// line (x < isigma or x > width-1-isigma) are copied, the others filtered.
void vyn_filt_GaussRow(const vyn_IMG_PixelValue *in, vyn_IMG_PixelValue *out, std::size_t width,
                       const float *weights, int isigma, float factor);

#endif
