// The headless backend: no window.  Input comes from a script, the screen is
// saved as snapshots, delays run on a virtual clock and speaker calls are
// logged.  The script format and the snapshot files are described in
// vyn_headless.h.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vyn_headless.h"
#include "vyn_plat_internal.h"
#include "vyn_platform.h"
#include "vyn_png.h"
#include "vyn_util.h"

namespace {

enum class StepType { Keys, Mouse, Press, Release, Wait, Snap };

struct Step {
  StepType type;
  std::vector<std::uint8_t> keys;  ///< Keys: the bytes the key sends
  int a = 0, b = 0;                ///< Mouse: x, y; Press/Release: button bit; Wait: count
  std::string name;                ///< Snap: the name ("mark" when none)
};

struct Headless {
  bool ready = false;
  std::vector<Step> steps;
  std::size_t next = 0;            ///< first step not yet taken
  int fail_code = VYN_GFX_OK;      ///< fail-open setting
  std::string snapdir;
  bool snapdir_made = false;
  bool warned = false;
  int snapshots = 0;
  unsigned long long clock = 0;
};

Headless &H() {
  static Headless h;
  return h;
}

[[noreturn]] void BadScript(const std::string &what) {
  std::fprintf(stderr, "headless script: %s\n", what.c_str());
  std::exit(2);
}

// Whole decimal number in a token, within [lo, hi].
int Number(const std::string &tok, long lo, long hi, const char *step) {
  char *end = nullptr;
  errno = 0;
  const long v = std::strtol(tok.c_str(), &end, 10);
  if (tok.empty() || *end != '\0' || errno != 0 || v < lo || v > hi)
    BadScript(std::string("bad number '") + tok + "' after " + step);
  return static_cast<int>(v);
}

// The bytes of a named key, or false when the name is not one.
bool NamedKey(const std::string &name, std::vector<std::uint8_t> *bytes) {
  static const struct {
    const char *name;
    int plain;  ///< byte of a plain key, or -1
    int scan;   ///< scan code of an extended key
  } kNames[] = {
      {"esc", 27, 0},           {"enter", 13, 0},          {"space", 32, 0},
      {"tab", 9, 0},            {"backspace", 8, 0},       {"up", -1, VYN_SCAN_UP},
      {"down", -1, VYN_SCAN_DOWN}, {"left", -1, VYN_SCAN_LEFT}, {"right", -1, VYN_SCAN_RIGHT},
      {"home", -1, VYN_SCAN_HOME}, {"end", -1, VYN_SCAN_END},   {"pgup", -1, VYN_SCAN_PGUP},
      {"pgdn", -1, VYN_SCAN_PGDN}, {"ins", -1, VYN_SCAN_INSERT}, {"del", -1, VYN_SCAN_DELETE},
      {"f11", -1, VYN_SCAN_F11},   {"f12", -1, VYN_SCAN_F12},
  };
  for (const auto &k : kNames) {
    if (name != k.name) continue;
    if (k.plain >= 0) *bytes = {static_cast<std::uint8_t>(k.plain)};
    else *bytes = {0, static_cast<std::uint8_t>(k.scan)};
    return true;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f') {
    const std::string digits = name.substr(1);
    if (digits.find_first_not_of("0123456789") == std::string::npos) {
      const int n = std::atoi(digits.c_str());
      if (n >= 1 && n <= 10) {
        *bytes = {0, static_cast<std::uint8_t>(VYN_SCAN_F1 + n - 1)};
        return true;
      }
    }
  }
  return false;
}

int Button(const std::string &tok) {
  if (tok == "left") return 1;
  if (tok == "right") return 2;
  BadScript("bad button '" + tok + "' (left or right)");
}

// Splits the script into tokens: blanks, newlines and ';' separate; '#' starts
// a comment to the end of the line.  Each token remembers whether a separator
// other than a blank followed it, so "snap" knows whether a name follows.
struct Token {
  std::string text;
  bool ends_step;  ///< followed by ';', a newline, a comment or the end
};

std::vector<Token> Tokens(const std::string &text) {
  std::vector<Token> out;
  std::string cur;
  auto flush = [&](bool ends) {
    if (!cur.empty()) out.push_back({cur, ends});
    else if (ends && !out.empty()) out.back().ends_step = true;
    cur.clear();
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '#') {
      flush(true);
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == ';' || c == '\n' || c == '\r') {
      flush(true);
    } else if (c == ' ' || c == '\t') {
      flush(false);
    } else {
      cur += c;
    }
  }
  flush(true);
  return out;
}

// True when tok starts a step (so it cannot be an optional argument).
bool IsStepWord(const std::string &tok) {
  static const char *const kWords[] = {"key",  "char",    "ext",  "mouse",    "press",
                                       "release", "wait", "snap", "fail-open"};
  for (const char *w : kWords)
    if (tok == w) return true;
  std::vector<std::uint8_t> bytes;
  return NamedKey(tok, &bytes);
}

void Parse(const std::string &text) {
  Headless &h = H();
  const std::vector<Token> toks = Tokens(text);
  auto arg = [&](std::size_t *i, const char *step) -> const std::string & {
    if (*i + 1 >= toks.size()) BadScript(std::string("missing argument after ") + step);
    return toks[++*i].text;
  };
  for (std::size_t i = 0; i < toks.size(); ++i) {
    const std::string &t = toks[i].text;
    Step s{StepType::Keys, {}, 0, 0, {}};
    if (t == "key") {
      s.keys = {static_cast<std::uint8_t>(Number(arg(&i, "key"), 0, 255, "key"))};
    } else if (t == "char") {
      const std::string &c = arg(&i, "char");
      if (c.size() != 1) BadScript("char takes one character, not '" + c + "'");
      s.keys = {static_cast<std::uint8_t>(c[0])};
    } else if (t == "ext") {
      s.keys = {0, static_cast<std::uint8_t>(Number(arg(&i, "ext"), 0, 255, "ext"))};
    } else if (t == "mouse") {
      s.type = StepType::Mouse;
      s.a = Number(arg(&i, "mouse"), -100000, 100000, "mouse");
      s.b = Number(arg(&i, "mouse"), -100000, 100000, "mouse");
    } else if (t == "press" || t == "release") {
      s.type = t == "press" ? StepType::Press : StepType::Release;
      s.a = Button(arg(&i, t.c_str()));
    } else if (t == "wait") {
      s.type = StepType::Wait;
      s.a = Number(arg(&i, "wait"), 1, 100000000, "wait");
    } else if (t == "snap") {
      s.type = StepType::Snap;
      s.name = "mark";
      if (!toks[i].ends_step && i + 1 < toks.size() && !IsStepWord(toks[i + 1].text)) {
        s.name = toks[++i].text;
        if (s.name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
            std::string::npos)
          BadScript("snapshot names use letters, digits, '_' and '-': '" + s.name + "'");
      }
    } else if (t == "fail-open") {
      h.fail_code = VYN_GFX_ERR_NO_DISPLAY;
      if (!toks[i].ends_step && i + 1 < toks.size() && !IsStepWord(toks[i + 1].text))
        h.fail_code = Number(toks[++i].text, -32768, -1, "fail-open");
      continue;
    } else if (!NamedKey(t, &s.keys)) {
      BadScript("unknown step '" + t + "'");
    }
    h.steps.push_back(std::move(s));
  }
}

void Snapshot(const std::string &reason);

void AtExit() {
  if (vyn_GfxIsOpen()) Snapshot("exit");
}

void Init() {
  Headless &h = H();
  if (h.ready) return;
  h.ready = true;
  vynplat::S();  // the screen state outlives the exit handler
  std::atexit(AtExit);
  if (const char *dir = std::getenv(VYN_HEADLESS_SNAPSHOTS_VAR)) h.snapdir = dir;
  const char *script = std::getenv(VYN_HEADLESS_SCRIPT_VAR);
  if (script == nullptr) return;
  std::string text = script;
  if (!text.empty() && text[0] == '@') {
    // A script file is a text file like any other, up to the same limit.
    const std::string name = text.substr(1);
    if (vyn_ReadTextFile(name.c_str(), &text) != VYN_TEXT_OK) BadScript("cannot read " + name);
  }
  Parse(text);
}

bool EnsureDir() {
  Headless &h = H();
  if (h.snapdir.empty()) return false;
  if (!h.snapdir_made) {
    if (::mkdir(h.snapdir.c_str(), 0777) != 0 && errno != EEXIST) {
      if (!h.warned) std::fprintf(stderr, "headless: cannot create %s\n", h.snapdir.c_str());
      h.warned = true;
      return false;
    }
    h.snapdir_made = true;
  }
  return true;
}

bool WriteFile(const std::string &path, const void *data, std::size_t n, const char *mode) {
  std::FILE *fp = std::fopen(path.c_str(), mode);
  if (fp == nullptr) return false;
  const bool ok = std::fwrite(data, 1, n, fp) == n;
  return std::fclose(fp) == 0 && ok;
}

void Snapshot(const std::string &reason) {
  Headless &h = H();
  const vynplat::State &s = vynplat::S();
  if (!s.open) return;
  ++h.snapshots;
  if (!EnsureDir()) return;
  char num[16];
  std::snprintf(num, sizeof num, "%03d", h.snapshots);
  const std::string stem = std::string(num) + "-" + reason;
  const std::string base = h.snapdir + "/" + stem;
  std::vector<std::uint8_t> rgb;
  vynplat::Compose(&rgb);
  bool ok = vyn_WritePng(base + ".png", s.width, s.height, rgb.data());
  ok = WriteFile(base + ".idx", s.screen.data(), s.screen.size(), "wb") && ok;
  ok = WriteFile(base + ".pal", s.palette, sizeof s.palette, "wb") && ok;
  const std::string line = stem + " " + std::to_string(s.width) + " " + std::to_string(s.height) + "\n";
  ok = WriteFile(h.snapdir + "/index.txt", line.data(), line.size(), "ab") && ok;
  if (!ok && !h.warned) {
    std::fprintf(stderr, "headless: cannot write snapshot %s\n", base.c_str());
    h.warned = true;
  }
}

// Takes the snapshots whose marks are at the head of the script.
void TakeMarks() {
  Headless &h = H();
  while (h.next < h.steps.size() && h.steps[h.next].type == StepType::Snap) {
    Snapshot(h.steps[h.next].name);
    ++h.next;
  }
}

// Applies a pointer step; true when the step was one.
bool ApplyPointer(const Step &s) {
  vynplat::Mouse &m = vynplat::S().mouse;
  switch (s.type) {
    case StepType::Mouse: vynplat::MouseToPixel(s.a, s.b); return true;
    case StepType::Press: m.buttons |= s.a; return true;
    case StepType::Release: m.buttons &= ~s.a; return true;
    default: return false;
  }
}

void PushKeys(const Step &s) {
  for (std::uint8_t b : s.keys) vynplat::PushKey(b);
}

void Log(const std::string &line) {
  if (!EnsureDir()) return;
  const std::string path = H().snapdir + "/speaker.txt";
  if (!WriteFile(path, line.data(), line.size(), "ab") && !H().warned) {
    std::fprintf(stderr, "headless: cannot write %s\n", path.c_str());
    H().warned = true;
  }
}

}  // namespace

namespace vynplat {

int BackendOpen(int, int) {
  Init();
  return H().fail_code;
}

void BackendClose() {}

void BackendBeforeClose() {
  Init();
  Snapshot("close");
}

void BackendPoll(Poll kind) {
  Init();
  Headless &h = H();
  TakeMarks();
  const bool reads_keys = kind == Poll::KeyTest || kind == Poll::Direct;
  if (h.next >= h.steps.size()) {
    if (reads_keys && S().keys.empty()) PushKey(27);  // used up: Escape
    return;
  }
  Step &s = h.steps[h.next];
  if (s.type == StepType::Keys) {
    if (reads_keys && S().keys.empty()) {
      PushKeys(s);
      ++h.next;
    }
  } else if (s.type == StepType::Wait) {
    if (--s.a <= 0) ++h.next;
  } else if (ApplyPointer(s)) {
    ++h.next;
  }
}

void BackendWaitKey() {
  Init();
  Headless &h = H();
  TakeMarks();
  Snapshot("key");
  while (h.next < h.steps.size()) {
    Step &s = h.steps[h.next++];
    if (s.type == StepType::Keys) {
      PushKeys(s);
      return;
    }
    if (s.type == StepType::Snap) Snapshot(s.name);
    else ApplyPointer(s);
  }
  PushKey(27);
}

void BackendDelay(unsigned ms) {
  Init();
  H().clock += ms;
}

void BackendSound(unsigned hz) {
  Init();
  const std::string t = std::to_string(H().clock);
  Log(hz != 0 ? t + " sound " + std::to_string(hz) + "\n" : t + " nosound\n");
}

void BackendDrew() {}
void BackendCursorChanged() {}

}  // namespace vynplat

void vyn_HeadlessReset(const std::string &script, const std::string &snapshot_dir) {
  Init();
  Headless &h = H();
  h.snapdir.clear();  // closing must not leave a snapshot in the old directory
  vyn_GfxClose();
  h.steps.clear();
  h.next = 0;
  h.fail_code = VYN_GFX_OK;
  h.snapdir = snapshot_dir;
  h.snapdir_made = false;
  h.warned = false;
  h.snapshots = 0;
  h.clock = 0;
  vynplat::State &s = vynplat::S();
  s.keys.clear();
  s.tone = 0;
  s.mouse.buttons = 0;
  vynplat::MouseReset();
  Parse(script);
}

unsigned long long vyn_HeadlessClock() { return H().clock; }
unsigned vyn_HeadlessTone() { return vynplat::S().tone; }
int vyn_HeadlessSnapshots() { return H().snapshots; }
