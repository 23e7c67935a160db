// An allocator that runs out of memory on request, for the program tests:
// loaded with LD_PRELOAD, it answers every C library allocation (malloc,
// calloc, realloc and the aligned ones; operator new comes through malloc)
// as usual, except that a request of more than VYN_FAIL_ALLOC_ABOVE bytes
// fails once VYN_FAIL_ALLOC_AFTER such requests (0 when unset) have been
// granted.  Without VYN_FAIL_ALLOC_ABOVE nothing fails.  Counting the large
// requests lets a test fail each of them in turn: the first, then the
// second, and so on, whatever the order a program makes them in.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" {
void *__libc_malloc(std::size_t size);
void *__libc_calloc(std::size_t n, std::size_t size);
void *__libc_realloc(void *p, std::size_t size);
void *__libc_memalign(std::size_t alignment, std::size_t size);
extern char **environ;
}

namespace {

bool configured = false;
std::size_t limit = SIZE_MAX;  // requests above this many bytes may fail
unsigned long grants = 0;      // large requests still granted before they fail

// Reads the two variables once the environment is there (the loader may
// allocate before it is).
void configure() {
  if (configured || environ == nullptr) return;
  configured = true;
  const char *above = std::getenv("VYN_FAIL_ALLOC_ABOVE");
  if (above == nullptr || *above == '\0') return;
  limit = std::strtoull(above, nullptr, 10);
  const char *after = std::getenv("VYN_FAIL_ALLOC_AFTER");
  if (after != nullptr) grants = std::strtoul(after, nullptr, 10);
}

// True when a request of size bytes is to fail.
bool refuse(std::size_t size) {
  configure();
  if (size <= limit) return false;
  if (grants > 0) {
    --grants;
    return false;
  }
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void *malloc(std::size_t size) { return refuse(size) ? nullptr : __libc_malloc(size); }

void *calloc(std::size_t n, std::size_t size) {
  const std::size_t total = size != 0 && n > SIZE_MAX / size ? SIZE_MAX : n * size;
  return refuse(total) ? nullptr : __libc_calloc(n, size);
}

void *realloc(void *p, std::size_t size) { return refuse(size) ? nullptr : __libc_realloc(p, size); }

void *memalign(std::size_t alignment, std::size_t size) {
  return refuse(size) ? nullptr : __libc_memalign(alignment, size);
}

void *aligned_alloc(std::size_t alignment, std::size_t size) {
  return refuse(size) ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void **out, std::size_t alignment, std::size_t size) {
  if (refuse(size)) return ENOMEM;
  void *p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
