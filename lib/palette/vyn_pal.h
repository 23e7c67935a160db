// VYN_PAL: reduces a 24-bit IMG picture to 256 colours.
//
// The colour tree
// ---------------
// Every colour is looked at with 6 bits per byte: (a, b, c) = (pixel byte 0,
// byte 1, byte 2) >> 2, each 0..63.  The tree holds one node per 6-bit colour
// seen, grouped in 64 x 64 lists ("slices") indexed [a][b], one node per
// distinct c.  A list's head always holds its smallest key: a key smaller than
// the head goes in front, any other new key is appended at the end, so
// keys arriving 30, 40, 20, 35, 10 are listed 10, 20, 30, 40, 35.  That list
// order is the scan order of the popularity method and breaks its ties.
// While the palette is built a node counts the pixels of its colour (capped
// at the count limit); once the palette is chosen it holds the colour's
// palette index, and during mapping colours met for the first time are added
// with their nearest index (the tree is the mapping cache).  Nodes are never
// removed.
//
// Use: vyn_pal_BuildPalette once, then one of the two pixel callbacks
// (vyn_pal_GetPixel, or vyn_pal_GetPixelFS for Floyd-Steinberg) once for every
// pixel in raster order.  The module keeps its state in statics and serves one
// picture per program run.
#ifndef VYN_PAL_H
#define VYN_PAL_H

#include <cstdint>
#include <vector>

#include "vyn_img.h"

/// One palette entry: the 8-bit values (0..255) paired with pixel bytes 0, 1, 2.
struct vyn_pal_PaletteValue {
  std::int32_t c0;  ///< value for pixel byte 0 (blue)
  std::int32_t c1;  ///< value for pixel byte 1 (green)
  std::int32_t c2;  ///< value for pixel byte 2 (red)
};

/// How the 256 colours are chosen.
enum vyn_pal_Method : std::uint8_t {
  VYN_PAL_POPULARITY = 0,        ///< the most frequent 6-bit colours after the 8 cube corners
  VYN_PAL_MEDIAN_CUT = 1,        ///< median cut, weights capped at 65535
  VYN_PAL_MEDIAN_CUT_LIMIT = 2,  ///< median cut with the caller's count limit
  VYN_PAL_FIXED_GRAY = 3,        ///< (i, i, i)
  VYN_PAL_FIXED_884 = 4,         ///< 8 levels on byte 0, 8 on byte 1, 4 on byte 2
  VYN_PAL_FIXED_676 = 5,         ///< 6 levels on byte 0, 7 on byte 1, 6 on byte 2
  VYN_PAL_FROM_FILE = 6          ///< read from a palette text file
};

/// Dithering of the mapping pass.
enum vyn_pal_Dither : std::uint8_t {
  VYN_PAL_DITHER_NONE = 0,
  VYN_PAL_DITHER_ORDERED = 1,
  VYN_PAL_DITHER_FS = 2  ///< Floyd-Steinberg: selects vyn_pal_GetPixelFS as the callback
};

/// One median-cut box: inclusive bounds in 6-bit units, count-weighted means
/// (truncated) and the capped pixel count inside (1 for a single colour, 0 empty).
struct vyn_pal_Box {
  std::int32_t lo0, hi0, lo1, hi1, lo2, hi2;
  std::int32_t mean0, mean1, mean2;
  std::int32_t weight;
};

/// Chooses the palette for the picture img (open for reading, at its first
/// line) and prepares the mapping pass.  palette: 256 zeroed entries that
/// receive the colours.  cpalname is read for VYN_PAL_FROM_FILE, ilimit (the
/// count limit) for VYN_PAL_MEDIAN_CUT_LIMIT.  Returns 0, 1 for a null img or
/// palette or a method above 6, 6 when the line buffer cannot be had (also for
/// a picture of width or height 0), or the code of a failed line read or
/// palette-file read.  The adaptive methods rewind img when they are done.
/// The tree lives in fixed tables, so counting never runs out of memory.
vyn_file_Error vyn_pal_BuildPalette(vyn_IMG_File *img, std::int32_t noise, vyn_pal_Dither dither,
                                    vyn_pal_Method method, vyn_pal_PaletteValue *palette,
                                    const char *cpalname = nullptr, std::int32_t ilimit = 65535);

/// Writes n entries as a palette text file, one "%3d %3d %3d\n" line each.
/// Returns 1 for a null name or palette or n < 1, 7 when the file cannot be
/// created, 5 when a write or the close fails (the regular file it left,
/// empty or partial, is removed, so that no later run reads it), else 0.
vyn_file_Error vyn_pal_WritePalette(const char *cname, const vyn_pal_PaletteValue *palette,
                                    int n);

/// Reads n entries from a palette text file, each as fscanf's "%3d %3d %3d"
/// would (fields of at most three characters, white space skipped); an entry
/// that cannot be read keeps its value, and values are not range-checked.
/// Returns 1 for a null name or palette or n < 1, 7 when the file cannot be
/// opened, 3 when it cannot be read (a directory), 2 when it is longer than
/// a text file may hold (said on standard error), else 0.
vyn_file_Error vyn_pal_ReadPalette(const char *cname, vyn_pal_PaletteValue *palette, int n);

/// The reading rule of vyn_pal_ReadPalette applied to text already in memory.
void vyn_pal_ParsePalette(const char *text, std::size_t len, vyn_pal_PaletteValue *palette,
                          int n);

/// Pixel callbacks (the GIF encoder's signature): the palette index of pixel
/// (x, y).  Call one of them once per pixel in raster order after a successful
/// vyn_pal_BuildPalette.  vyn_pal_GetPixel takes the next pixel of the picture
/// on every call (x, y only place the ordered-dither offset) and applies noise
/// and ordered dithering; vyn_pal_GetPixelFS maps a whole row with serpentine
/// Floyd-Steinberg diffusion at the first call naming it.  A failed line read
/// ends the program with status 1.
int vyn_pal_GetPixel(int x, int y);
int vyn_pal_GetPixelFS(int x, int y);

/// out[x] = vyn_pal_GetPixel(x, y) for every x of the row, 0 first (the
/// picture's width of them): the same indices, console lines and noise
/// draws, one call per row.
void vyn_pal_GetPixelRow(int y, vyn_Byte *out);

/// Seeds the noise generator (the programs use 1965).  The state starts at 1.
void vyn_pal_SeedNoise(std::uint32_t seed);

/// One draw of the noise generator: state = state * 1103515245 + 12345
/// (mod 2^32), result (state >> 16) & 0x7FFF.
int vyn_pal_NoiseDraw();

// ---------------------------------------------------------------------------
// The steps of the module, public so that the unit tests can drive them.

/// Adds n pixels to colour (a, b, c): n is first lowered to the count limit;
/// the count saturates at the limit.  A new colour gets a node (n may be 0).
void vyn_pal_TreeAdd(int a, int b, int c, std::int32_t n);

/// Finds or makes the node of (a, b, c) and stores value in it, uncapped.
void vyn_pal_TreeSet(int a, int b, int c, std::int32_t value);

/// True when (a, b, c) has a node; then *value is its count or index.
bool vyn_pal_TreeFind(int a, int b, int c, std::int32_t *value);

/// The keys of slice (a, b) in list order.
std::vector<int> vyn_pal_TreeKeys(int a, int b);

/// Number of nodes made so far (the colour figure of the progress lines).
std::int32_t vyn_pal_TreeColors();

/// Sets the cap of counts and box weights (65535 at start).
void vyn_pal_SetCountLimit(std::int32_t limit);

/// Sets entry k of the 6-bit palette that nearest-colour searches measure against.
void vyn_pal_SetPal6(int k, std::int32_t p0, std::int32_t p1, std::int32_t p2);

/// Entry k of the 6-bit palette, as three values.
void vyn_pal_GetPal6(int k, std::int32_t out[3]);

/// The index of the nearest 6-bit palette entry to (a, b, c) (0..63 each) by
/// squared distance; the lowest index wins ties.
int vyn_pal_NearestColor(int a, int b, int c);

/// The palette index of 6-bit colour (a, b, c) for the current method: by
/// formula for the fixed tables, else through the tree, caching new colours.
int vyn_pal_ColorToIndex(int a, int b, int c);

/// The popularity choice: entries 0..7 the cube corners, 8..255 the most
/// frequent colours of the tree in descending count, ties in scan order.
void vyn_pal_ChoosePopular();

/// The median-cut choice over the counted tree (fills the 6-bit palette).
void vyn_pal_MedianCut();

/// Makes box k the single point (a, b, c) with the given weight; means unchanged.
void vyn_pal_BoxInit(int a, int b, int c, int k, std::int32_t weight);

/// Shrinks box k to the colours with non-zero count inside its bounds and
/// recomputes its means and weight.
void vyn_pal_BoxShrink(int k);

/// Splits box k (a copy goes to box n first) along its widest axis and
/// shrinks both: box n keeps one part, box k the other.
void vyn_pal_BoxSplit(int k, int n);

/// Box k (0..255), for reading and for setting up tests.
vyn_pal_Box *vyn_pal_GetBox(int k);

/// Gives every node of the tree its nearest palette index.
void vyn_pal_RemapTree();

/// Fills the 6-bit palette with the 8x8x4 (method 4) or 6x7x6 (method 5) table.
void vyn_pal_SetFixedPalette(vyn_pal_Method method);

/// The kernel sets for the colour ids of a row: plain code, or 16-byte
/// SSSE3 registers (four pixels at a time).  All give the same ids.
enum { VYN_PAL_LANES_PLAIN = 0, VYN_PAL_LANES_SSSE3 = 1 };

/// Makes the counting and mapping loops use the given set when the
/// processor has it (otherwise nothing changes); returns the set used
/// before.  The widest set is used from the start; tests compare the others.
int vyn_pal_SetIdLanes(int lanes);

/// The widest set the processor has.
int vyn_pal_BestIdLanes();

/// Returns the module to its program-start state (empty tree, zero tables,
/// limit 65535, noise state 1).  For tests, which run many pictures in one process.
void vyn_pal_Reset();

#endif
