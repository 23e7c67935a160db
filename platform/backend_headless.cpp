// The headless backend: script input, snapshots, a virtual clock.
#include "vyn_headless.h"
#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace {
unsigned long long g_clock = 0;
int g_snapshots = 0;
}  // namespace

namespace vynplat {

int BackendOpen(int, int) { return VYN_GFX_OK; }
void BackendClose() {}
void BackendPoll(Poll) {}
void BackendWaitKey() { PushKey(27); }
void BackendDelay(unsigned ms) { g_clock += ms; }
void BackendSound(unsigned) {}
void BackendDrew() {}
void BackendCursorChanged() {}
void BackendBeforeClose() {}

}  // namespace vynplat

void vyn_HeadlessReset(const std::string &, const std::string &) {
  vyn_GfxClose();
  g_clock = 0;
  g_snapshots = 0;
  vynplat::S().keys.clear();
}
unsigned long long vyn_HeadlessClock() { return g_clock; }
unsigned vyn_HeadlessTone() { return vynplat::S().tone; }
int vyn_HeadlessSnapshots() { return g_snapshots; }
