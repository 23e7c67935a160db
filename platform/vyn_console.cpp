// Text-mode keyboard: key bytes from standard input.  A terminal is switched
// to raw mode for the length of one read (no echo, no line editing, Ctrl-C
// arrives as a byte) and put back at once, so the program's own output is
// never printed on a raw terminal; the escape sequences a terminal sends for
// arrows, function and editing keys become extended keys.  Anything else on
// standard input (a file, a pipe) gives its bytes as they are.  End of input
// and read errors give Escape, so a key wait never hangs for lack of a
// terminal.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vyn_plat_internal.h"
#include "vyn_platform.h"

namespace vynplat {

namespace {

constexpr std::uint8_t kEsc = 27;

// Final byte of "ESC [ n ~" sequences: the number n to a scan code.
int TildeScan(int n) {
  switch (n) {
    case 1: case 7: return VYN_SCAN_HOME;
    case 2: return VYN_SCAN_INSERT;
    case 3: return VYN_SCAN_DELETE;
    case 4: case 8: return VYN_SCAN_END;
    case 5: return VYN_SCAN_PGUP;
    case 6: return VYN_SCAN_PGDN;
    case 11: case 12: case 13: case 14: case 15: return VYN_SCAN_F1 + (n - 11);
    case 17: case 18: case 19: case 20: case 21: return VYN_SCAN_F6 + (n - 17);
    case 23: return VYN_SCAN_F11;
    case 24: return VYN_SCAN_F12;
    default: return -1;
  }
}

// Final letter of "ESC [ X" or "ESC O X" to a scan code.
int LetterScan(std::uint8_t c) {
  switch (c) {
    case 'A': return VYN_SCAN_UP;
    case 'B': return VYN_SCAN_DOWN;
    case 'C': return VYN_SCAN_RIGHT;
    case 'D': return VYN_SCAN_LEFT;
    case 'H': return VYN_SCAN_HOME;
    case 'F': return VYN_SCAN_END;
    case 'P': return VYN_SCAN_F1;
    case 'Q': return VYN_SCAN_F2;
    case 'R': return VYN_SCAN_F3;
    case 'S': return VYN_SCAN_F4;
    default: return -1;
  }
}

void Plain(std::uint8_t c, std::vector<std::uint8_t> *out) {
  if (c == 3) c = kEsc;         // Ctrl-C ends like Escape
  else if (c == 127) c = 8;     // the Backspace key of most terminals
  out->push_back(c);
}

}  // namespace

std::size_t TerminalKey(const std::uint8_t *in, std::size_t n, bool at_end,
                        std::vector<std::uint8_t> *out) {
  if (n == 0) return 0;
  if (in[0] != kEsc) {
    Plain(in[0], out);
    return 1;
  }
  if (n == 1) {
    if (!at_end) return 0;
    out->push_back(kEsc);
    return 1;
  }
  if (in[1] == 'O') {  // SS3: one letter follows
    if (n == 2) {
      if (!at_end) return 0;
      out->push_back(kEsc);  // Escape, then the 'O' on its own
      return 1;
    }
    const int scan = LetterScan(in[2]);
    if (scan >= 0) {
      out->push_back(0);
      out->push_back(static_cast<std::uint8_t>(scan));
    }
    return 3;
  }
  if (in[1] != '[') {  // Escape typed before another key
    out->push_back(kEsc);
    return 1;
  }
  // CSI: parameter bytes 0x30..0x3F, intermediates 0x20..0x2F, a final 0x40..0x7E.
  std::size_t i = 2;
  int first = 0;  // the first numeric parameter; later ones (modifiers) are ignored
  bool in_first = true;
  while (i < n && in[i] >= 0x20 && in[i] <= 0x3F) {
    if (in[i] >= '0' && in[i] <= '9') {
      if (in_first && first < 1000) first = first * 10 + (in[i] - '0');
    } else {
      in_first = false;
    }
    ++i;
  }
  if (i >= n) {
    if (!at_end) return 0;
    return n;  // a cut-off sequence: dropped
  }
  const std::uint8_t fin = in[i];
  if (fin < 0x40 || fin > 0x7E) return i;  // malformed: drop what came before
  int scan = -1;
  if (fin == '~') scan = TildeScan(first);
  else scan = LetterScan(fin);
  if (scan >= 0) {
    out->push_back(0);
    out->push_back(static_cast<std::uint8_t>(scan));
  }
  return i + 1;
}

namespace {

// Waits up to ms milliseconds for input on fd; true when a read would not block.
bool Readable(int fd, int ms) {
  struct pollfd p;
  p.fd = fd;
  p.events = POLLIN;
  p.revents = 0;
  for (;;) {
    const int r = ::poll(&p, 1, ms);
    if (r < 0 && errno == EINTR) continue;
    return r != 0;  // errors count as readable: the read reports them
  }
}

// True when bytes hold whole keys only (no sequence cut off at the end).
bool WholeKeys(const std::vector<std::uint8_t> &bytes) {
  std::vector<std::uint8_t> tmp;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t used = TerminalKey(bytes.data() + pos, bytes.size() - pos, false, &tmp);
    if (used == 0) return false;
    pos += used;
  }
  return true;
}

// Reads what is there (at least one byte when block) from a terminal in raw
// mode.  Returns the bytes; empty with eof set at end of input.
std::vector<std::uint8_t> ReadTerminal(bool block, bool *eof) {
  std::vector<std::uint8_t> bytes;
  *eof = false;
  struct termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) {
    *eof = true;
    return bytes;
  }
  struct termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR | IGNCR));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  if (block || Readable(STDIN_FILENO, 0)) {
    std::uint8_t buf[64];
    ssize_t got;
    do got = ::read(STDIN_FILENO, buf, sizeof buf);
    while (got < 0 && errno == EINTR);
    if (got <= 0) {
      *eof = true;
    } else {
      bytes.assign(buf, buf + got);
      // The rest of an escape sequence follows within a few milliseconds.
      while (bytes.size() < 256 && !WholeKeys(bytes) && Readable(STDIN_FILENO, 30)) {
        do got = ::read(STDIN_FILENO, buf, sizeof buf);
        while (got < 0 && errno == EINTR);
        if (got <= 0) break;
        bytes.insert(bytes.end(), buf, buf + got);
      }
    }
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return bytes;
}

}  // namespace

bool ConsoleRead(bool block) {
  if (isatty(STDIN_FILENO)) {
    for (;;) {
      bool eof = false;
      const std::vector<std::uint8_t> bytes = ReadTerminal(block, &eof);
      if (eof) {
        PushKey(kEsc);
        return true;
      }
      std::vector<std::uint8_t> keys;
      std::size_t pos = 0;
      while (pos < bytes.size()) pos += TerminalKey(bytes.data() + pos, bytes.size() - pos, true, &keys);
      for (std::uint8_t k : keys) PushKey(k);
      if (!keys.empty() || !block) return !keys.empty();
      // Only sequences of keys we do not know: a blocking read waits on.
    }
  }
  if (!block && !Readable(STDIN_FILENO, 0)) return false;
  std::uint8_t b = 0;
  ssize_t got;
  do got = ::read(STDIN_FILENO, &b, 1);
  while (got < 0 && errno == EINTR);
  PushKey(got == 1 ? b : kEsc);
  return true;
}

}  // namespace vynplat
