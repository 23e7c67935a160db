// The window backend where the build found no window system: the screen never
// opens ("no display available"), and the console works as usual.
#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace vynplat {

int BackendOpen(int, int) { return VYN_GFX_ERR_NO_DISPLAY; }
void BackendClose() {}
void BackendPoll(Poll kind) {
  if (kind == Poll::KeyTest || kind == Poll::Direct) ConsoleRead(false);
}
void BackendWaitKey() { ConsoleRead(true); }
void BackendDelay(unsigned ms) { (void)ms; }
void BackendSound(unsigned) {}
void BackendDrew() {}
void BackendCursorChanged() {}
void BackendBeforeClose() {}

}  // namespace vynplat
