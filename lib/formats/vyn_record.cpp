// What the IMG, PCX and TGA records share (see vyn_record.h).
#include "vyn_record.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "vyn_util.h"

namespace {

/// One open record and what closes it at exit.
using OpenRecord = std::pair<void *, void (*)(void *)>;

/// The records open now, in the order they were opened.
std::vector<OpenRecord> &open_records() {
  static std::vector<OpenRecord> records;
  return records;
}

bool exit_cleanup_done = false;

// At exit: the records still open, the last opened first.
void close_open_records() {
  std::vector<OpenRecord> records;
  records.swap(open_records());
  exit_cleanup_done = true;
  for (auto it = records.rbegin(); it != records.rend(); ++it) it->second(it->first);
}

// The longest open mode a record accepts.  The toolkit's callers have always
// kept a mode in a 10-byte buffer, 9 characters and the terminator, and no
// standard mode comes near that; a longer word is refused as a file that
// cannot be opened instead of being handed to fopen, the same way in every
// format.
constexpr std::size_t kMaxModeLength = 9;

}  // namespace

void vyn_record_Remember(void *record, void (*close_at_exit)(void *record)) {
  std::vector<OpenRecord> &records = open_records();
  // The handler is registered after the list exists, so it runs before the
  // list is destroyed.
  static const bool registered = std::atexit(close_open_records) == 0;
  (void)registered;
  records.emplace_back(record, close_at_exit);
}

void vyn_record_Reserve() {
  std::vector<OpenRecord> &records = open_records();
  if (records.size() == records.capacity()) records.reserve(records.size() < 4 ? 4 : 2 * records.size());
}

bool vyn_record_Forget(void *record) {
  std::vector<OpenRecord> &records = open_records();
  for (auto it = records.begin(); it != records.end(); ++it)
    if (it->first == record) {
      records.erase(it);
      return true;
    }
  // Not open: released at exit already, or never opened here.
  return !exit_cleanup_done;
}

std::string vyn_record_FileName(const char *cfilename, const char *ext) {
  std::string name = cfilename;
  if (!vyn_ContainsNoCase(name, ext)) name += ext;
  return name;
}

void vyn_record_ReportOpenFailure(const char *name, std::FILE *report, const char *opener) {
  std::printf(" file:  %s\n", name);
  vyn_IMG_PrintError(report, opener, VYN_FILE_ERROR_OPEN);
}

vyn_file_Error vyn_record_UnexpectedEnd(const char *name) {
  std::fflush(stdout);
  std::fprintf(stderr, " Unexpected end of file %s\n", name);
  return VYN_FILE_ERROR_READ;
}

void vyn_record_CloseDescriptor(int fd) { close(fd); }

void vyn_record_ReportEmpty(const char *name, int width, int height) {
  if (width != 0 && height != 0) return;
  std::fflush(stdout);
  std::fprintf(stderr, " %s holds no pixels: width %d, height %d\n", name, width, height);
}

bool vyn_record_OpenStream(const char *name, const char *mode, std::FILE *report,
                           const char *opener, char **cfilename, std::FILE **fp, int fd) {
  const std::size_t len = std::strlen(name);
  char *copy = static_cast<char *>(std::malloc(len + 1));
  if (copy == nullptr) {
    if (fd >= 0) close(fd);
    vyn_IMG_PrintError(report, opener, VYN_FILE_ERROR_MEMORY);
    return false;
  }
  std::memcpy(copy, name, len + 1);
  std::FILE *stream = nullptr;
  if (std::strlen(mode) <= kMaxModeLength)
    stream = fd >= 0 ? fdopen(fd, mode) : std::fopen(copy, mode);
  if (stream == nullptr && fd >= 0) close(fd);
  if (stream == nullptr) {
    vyn_record_ReportOpenFailure(copy, report, opener);
    std::free(copy);
    return false;
  }
  std::setvbuf(stream, nullptr, _IONBF, 0);
  *cfilename = copy;
  *fp = stream;
  return true;
}
