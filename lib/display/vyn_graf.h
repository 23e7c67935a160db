// VYN_GRAF: the thin layer every display program draws through.
//
// It holds the shared screen state (size, centre, aspect factor, palette),
// picks one of the driver's five 256-colour modes from the size of what is to
// be shown, opens the screen, and offers bounded pixels, lines that are
// dropped when wholly off screen, the two palette fills, a key wait and the
// return to text mode.
//
//   mode 0  320 x 200    mode 1  640 x 400    mode 2  640 x 480
//   mode 3  800 x 600    mode 4  1024 x 768
//
// Palette bytes are handed to the platform unscaled: Init_Palette writes
// levels 0..252, a palette taken from a PCX file holds 0..63.  Screen
// integers are 16-bit; Line and its tests take 32-bit ints so that the 3D
// module can hand over far-off positions without wrapping.
#ifndef VYN_GRAF_H
#define VYN_GRAF_H

#include <cstdint>

/// 256 palette entries of three bytes, handed on as red, green, blue.
struct RGBPalette {
  std::uint8_t rgb[256][3];
};
static_assert(sizeof(RGBPalette) == 768, "a palette is 768 packed bytes");

extern int gdriver;            ///< driver number for opening; 0 asks for detection
extern int gmode;              ///< mode number the platform opened
extern std::int16_t errorcode; ///< platform result of the last open
extern std::uint8_t G_Mode;    ///< mode (0..4) asked for by the last Init_Graphics
extern std::int16_t XRes;      ///< screen width (the wanted width before opening)
extern std::int16_t YRes;      ///< screen height (the wanted height before opening)
extern std::int16_t CentreX;   ///< XRes / 2
extern std::int16_t CentreY;   ///< YRes / 2
extern float Asp;              ///< integer quotient XRes / YRes as a float (1.0 in every mode)
extern RGBPalette PalArray;    ///< the program's palette

/// Smallest mode that holds width x height (mode 4 for anything larger).
std::uint8_t vyn_graf_ModeFor(std::int16_t width, std::int16_t height);

/// Stores width and height in XRes, YRes and opens the screen in the mode that holds them.
void Set_Graphics_Mode(std::int16_t width, std::int16_t height);

/// Opens the screen in the given mode.  On failure prints
/// "Graphics error: %s\n", waits for one key and exits with status 1.
void Init_Graphics(std::uint8_t mode);

/// Detection callback of the driver: the mode asked for.
int Detect();

/// Back to text mode.
void Exit_Graphics();

/// One pixel; nothing unless 0 <= x < XRes and 0 <= y < YRes.
void Plot(std::int16_t x, std::int16_t y, std::uint8_t colour);

/// The pixel's index, or 0 off screen.
std::uint8_t Get_Pixel(std::int16_t x, std::int16_t y);

/// Plots colour (1..7) at intensity (0..35) of the Init_Palette_2 layout, that
/// is index (36 colour + intensity - 36) mod 256.  An intensity above 35 ends
/// the program with status 1.
void Put_Pixel(std::int16_t x, std::int16_t y, std::uint8_t colour, std::uint8_t intensity);

/// Segment in colour, unless both ends coincide or it lies wholly off screen;
/// a partly visible segment is cut by the platform.
void Line(int x1, int y1, int x2, int y2, std::uint8_t colour);

/// 1 when the segment lies wholly left, right, above or below the screen.
int Trivial_Reject(int *x1, int *y1, int *x2, int *y2);

/// 1 when Trivial_Reject gives 0; the coordinates are not changed.
int Clip_To_Screen(int *x1, int *y1, int *x2, int *y2);

int MinI(int a, int b);
int MaxI(int a, int b);
void Swap(std::int16_t *a, std::int16_t *b);

/// Point circle stretched horizontally by 120/100, with 16-bit arithmetic.
void Circle(std::int16_t xc, std::int16_t yc, std::int16_t r, std::uint8_t colour);

/// Four 64-entry ramps 0, 4, ..., 252: gray, red, green, blue.
void Init_Palette(RGBPalette *p);

/// Seven 36-entry ramps in entries 0..251 (blue, green, cyan, red, magenta,
/// yellow, gray); entries 252..255 are left alone.
void Init_Palette_2(RGBPalette *p);

/// Loads all 256 entries into the screen's palette.
void Set_Palette(const RGBPalette *p);

/// Rotates p down by one entry (entry 0 moves to 255) and loads it.
void Cycle_Palette(RGBPalette *p);

/// Waits for a key and returns its non-zero code; an extended key returns its scan code.
std::int16_t Wait_For_Key();

/// Text screen in yellow on blue, cleared.
void Title();

#endif
