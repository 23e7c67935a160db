// The headless backend: what the test variants of the display programs (and
// the unit tests) use in place of a window.
//
// Input comes from a script in the environment variable VYN_HEADLESS_SCRIPT
// (the script itself, or "@path" to read it from a file), read at the first
// call into the layer.  It is the only input: key reads in text mode read it
// too.  Snapshots go into the directory named by VYN_HEADLESS_SNAPSHOTS
// (none are written when it is unset).  Only this backend reads these
// variables.
//
// Script: steps separated by blanks, newlines or ';'; '#' comments to the end
// of the line.  Steps happen in order, one step per input call (a key test,
// a direct console read, a mouse state read or a delay); a blocking key read
// runs through the steps up to the next key.  When the script is used up
// every key read gives Escape.
//   key N            the key byte N (0..255)
//   char C           the byte of the single character C
//   ext N            an extended key: 0, then scan code N
//   esc enter space tab backspace        27 13 32 9 8
//   up down left right home end pgup pgdn ins del f1 .. f12   extended keys
//   mouse X Y        pointer to screen pixel X, Y (clamped to the screen)
//   press B, release B   button B (left or right) goes down or up
//   wait N           N input calls that see nothing new
//   snap [NAME]      take a snapshot when the next input call comes (NAME:
//                    letters, digits, '_' and '-')
//   fail-open [CODE] a setting, not a step: every vyn_GfxOpen fails with
//                    CODE (default VYN_GFX_ERR_NO_DISPLAY)
// A step that cannot be read ends the program with a message and status 2.
//
// Snapshots are taken at every blocking key wait with the screen open (when no
// key byte is already waiting), at every snap step with the screen open, at
// vyn_GfxClose, and when the program exits with the screen still open.
// Snapshot k (1, 2, ...) writes, in the snapshot directory:
//   NNN-REASON.png   what a person would see: palette applied at the display
//                    scale, mouse cursor drawn over it when shown (RGB, 8-bit)
//   NNN-REASON.idx   the raw palette indices, width * height bytes, row-major
//   NNN-REASON.pal   the raw palette, 768 bytes
// with NNN = k in three digits and REASON "key", "close", "exit", or the snap
// NAME ("mark" without one), and appends the line "NNN-REASON WIDTH HEIGHT" to
// index.txt.  Every speaker call appends "TIME sound HZ" or "TIME nosound"
// to speaker.txt there, TIME being the virtual clock in milliseconds (it
// starts at 0 and only vyn_Delay advances it).
#ifndef VYN_HEADLESS_H
#define VYN_HEADLESS_H

#include <string>

/// Names of the environment variables the headless backend reads.
#define VYN_HEADLESS_SCRIPT_VAR "VYN_HEADLESS_SCRIPT"
#define VYN_HEADLESS_SNAPSHOTS_VAR "VYN_HEADLESS_SNAPSHOTS"

/// Test hook: closes the screen and replaces the script and snapshot
/// directory (empty: none) as if the environment had held them; resets the
/// virtual clock, the key buffer, the mouse and the snapshot count.
void vyn_HeadlessReset(const std::string &script, const std::string &snapshot_dir);

/// Virtual clock in milliseconds.
unsigned long long vyn_HeadlessClock();

/// Current speaker tone in hertz, 0 when silent.
unsigned vyn_HeadlessTone();

/// Number of snapshots taken since the start (or the last reset).
int vyn_HeadlessSnapshots();

#endif
