// Shared helpers: saturating parsers, checked conversion, same-file test, text reading.
#include "vyn_util.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Leading integer of s with atoi's grammar, saturated to [lo, hi].
long long parse_saturated(const char *s, long long lo, long long hi) {
  // A null string counts as 0, the same result as text without digits.
  if (s == nullptr) return 0;
  while (std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool neg = false;
  if (*s == '+' || *s == '-') {
    neg = (*s == '-');
    ++s;
  }
  long long v = 0;
  // Digits accumulate as a positive magnitude, so a negative number is bounded by -lo: 2147483648
  // for the int range, one more than the positive bound.
  const long long limit = neg ? -lo : hi;
  for (; *s >= '0' && *s <= '9'; ++s) {
    // Tested before multiplying, so v * 10 + digit cannot exceed limit. With limit 2147483647 and
    // v 214748364, a 7 passes (2147483640 / 10 is 214748364), while an 8 saturates (2147483639 /
    // 10 is 214748363).
    if (v > (limit - (*s - '0')) / 10) {
      v = limit;
      while (*s >= '0' && *s <= '9') ++s;
      break;
    }
    v = v * 10 + (*s - '0');
  }
  return neg ? -v : v;
}

}  // namespace

int vyn_atoi(const char *s) { return static_cast<int>(parse_saturated(s, INT_MIN, INT_MAX)); }

std::int32_t vyn_atol(const char *s) {
  return static_cast<std::int32_t>(parse_saturated(s, INT32_MIN, INT32_MAX));
}

double vyn_atof(const char *s) {
  if (s == nullptr) return 0.0;
  return std::strtod(s, nullptr);
}

bool vyn_DoubleToInt(double x, long long lo, long long hi, long long *out) {
  if (!std::isfinite(x)) return false;
  // Truncating before the range test lets 255.9 pass for [0, 255] as 255, and -0.9 as 0.
  const double t = std::trunc(x);
  if (t < static_cast<double>(lo) || t > static_cast<double>(hi)) return false;
  const long long v = static_cast<long long>(t);
  if (v < lo || v > hi) return false;  // hi near 2^63 rounds up as a double
  *out = v;
  return true;
}

long long vyn_DoubleToIntSat(double x, long long lo, long long hi) {
  if (std::isnan(x)) return lo;
  long long v = 0;
  if (vyn_DoubleToInt(x, lo, hi, &v)) return v;
  // Infinities arrive here too, and the sign picks the bound: for [0, 255], 300.7 gives 255 and
  // minus infinity gives 0.
  return x < 0 ? lo : hi;
}

std::size_t vyn_FindNoCase(const std::string &haystack, const char *needle) {
  const std::size_t n = std::char_traits<char>::length(needle);
  if (n > haystack.size()) return std::string::npos;
  // An empty needle matches at 0, even in an empty haystack, so vyn_CutAtNoCase then returns an
  // empty string.
  for (std::size_t i = 0; i + n <= haystack.size(); ++i) {
    std::size_t k = 0;
    // tolower is undefined for negative values other than EOF, hence the casts for bytes above
    // 127.
    while (k < n && std::tolower(static_cast<unsigned char>(haystack[i + k])) ==
                        std::tolower(static_cast<unsigned char>(needle[k])))
      ++k;
    if (k == n) return i;
  }
  return std::string::npos;
}

std::string vyn_CutAtNoCase(const std::string &name, const char *needle) {
  const std::size_t at = vyn_FindNoCase(name, needle);
  return at == std::string::npos ? name : name.substr(0, at);
}

bool vyn_ContainsNoCase(const std::string &haystack, const char *needle) {
  return vyn_FindNoCase(haystack, needle) != std::string::npos;
}

bool vyn_SameFile(std::FILE *open_stream, const char *path) {
  if (open_stream == nullptr || path == nullptr) return false;
  struct stat a {}, b {};
  if (fstat(fileno(open_stream), &a) != 0) return false;
  if (stat(path, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool vyn_SamePath(const char *path_a, const char *path_b) {
  struct stat a {}, b {};
  if (stat(path_a, &a) != 0 || stat(path_b, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string vyn_ResolvedName(const std::string &path) {
  std::string p = path;
  // A chain of dangling links ends after as many steps as the system allows.
  for (int step = 0; step < 40 && !p.empty(); ++step) {
    // Succeeds only when the whole path exists; the rest of the loop handles a dangling link or a
    // name still to be created.
    if (char *r = realpath(p.c_str(), nullptr)) {
      std::string s = r;
      std::free(r);
      return s;
    }
    const std::size_t slash = p.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : p.substr(0, slash);
    const std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    char target[4096];
    // readlink writes no terminator, so one byte of target is kept back for it.
    const ssize_t n = readlink(p.c_str(), target, sizeof target - 1);
    if (n > 0) {
      target[n] = '\0';
      // A relative link target counts from the directory holding the link, not from the current
      // one. The next pass may find another link.
      p = target[0] == '/' ? std::string(target) : dir + "/" + target;
      continue;
    }
    // Without a real last name, as in "new/", there is no file to append to the directory.
    if (base.empty() || base == "." || base == "..") return "";
    char *d = realpath(dir.c_str(), nullptr);
    if (d == nullptr) return "";
    std::string s = d;
    std::free(d);
    // The root already ends in a slash; without this case "/x" would come out as "//x".
    return s == "/" ? "/" + base : s + "/" + base;
  }
  return "";
}

namespace {

vyn_TextStatus read_text(std::FILE *fp, std::string *text, std::size_t max_bytes) {
  char block[65536];
  // Lives outside the block loop, so a CRLF split between two reads still becomes one LF.
  bool pending_cr = false;
  std::size_t left = max_bytes;
  bool at_end = false;
  while (left > 0 && !at_end) {
    const std::size_t want = left < sizeof block ? left : sizeof block;
    const std::size_t n = std::fread(block, 1, want, fp);
    left -= n;
    for (std::size_t i = 0; i < n; ++i) {
      const char c = block[i];
      if (c == '\x1a') {
        if (pending_cr) text->push_back('\r');
        return VYN_TEXT_OK;
      }
      if (pending_cr) {
        pending_cr = false;
        // The held CR was a lone one unless LF follows. CR CR LF gives CR LF: the second CR
        // releases the first and is then itself dropped.
        if (c != '\n') text->push_back('\r');
      }
      if (c == '\r') {
        pending_cr = true;
        continue;
      }
      text->push_back(c);
    }
    // A short read means end of file or an error; ferror below tells them apart.
    at_end = n < want;
  }
  if (pending_cr) text->push_back('\r');
  if (std::ferror(fp)) return VYN_TEXT_READ_ERROR;
  if (at_end) return VYN_TEXT_OK;
  // The limit is reached: the text is whole only when nothing but its end
  // (or the 0x1A that ends it) follows.
  const int next = std::fgetc(fp);
  if (next == EOF) return std::ferror(fp) ? VYN_TEXT_READ_ERROR : VYN_TEXT_OK;
  return next == 0x1A ? VYN_TEXT_OK : VYN_TEXT_TOO_LONG;
}

}  // namespace

vyn_TextStatus vyn_ReadText(std::FILE *fp, std::string *text, std::size_t max_bytes) {
  text->clear();
  try {
    return read_text(fp, text, max_bytes);
  } catch (const std::bad_alloc &) {
    // Swapping with an empty string gives the buffer back, whereas clear may keep its capacity.
    std::string().swap(*text);
    return VYN_TEXT_NO_MEMORY;
  }
}

vyn_TextStatus vyn_ReadTextFile(const char *name, std::string *text) {
  text->clear();
  std::FILE *fp = std::fopen(name, "r");
  if (fp == nullptr) return VYN_TEXT_NOT_OPENED;
  const vyn_TextStatus status = vyn_ReadText(fp, text);
  std::fclose(fp);
  if (status == VYN_TEXT_TOO_LONG) {
    // Flushing first keeps earlier standard output ahead of this message when both go to one
    // place.
    std::fflush(stdout);
    std::fprintf(stderr, " %s is longer than the %zu bytes a text file may hold\n", name,
                 VYN_TEXT_LIMIT);
  }
  return status;
}

void vyn_OpenStdDescriptors() {
  // Ascending order matters: once the lower descriptors are filled, fd is the lowest one free.
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open returns the lowest free descriptor, which is this one.
    const int got = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (got != fd && got >= 0) close(got);
  }
}
