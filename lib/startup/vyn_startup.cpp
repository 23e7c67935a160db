// What every executable of the toolkit does around main, linked into each
// one by the build (an object file, which is always linked, unlike a member
// of a static library nobody calls):
//   - before main: descriptors 0, 1 and 2 are made open (on /dev/null when
//     closed), so that no file a program opens takes the place of standard
//     input, output or error and receives its console lines;
//   - at exit: standard output is flushed and checked, so that console text
//     that could not be written (a full disk, a closed pipe end) is reported
//     on standard error instead of passing for success.  A run that would
//     have ended with status 0 ends with status 1 then; a failing run keeps
//     its own status;
//   - a std::bad_alloc that no module caught: the line buffers, tables and
//     file blocks have failure paths of their own, so only a small request
//     (a name, a console line) can get here.  It says so on standard error
//     and ends the run with status 1 through exit, which writes what the
//     open records hold, instead of the abort (and status 134) the run-time
//     library would give.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "vyn_util.h"

namespace {

void check_standard_output(int status, void *) {
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  const int err = errno;
  if (flushed && !std::ferror(stdout)) return;
  if (!flushed && err != 0)
    std::fprintf(stderr, " Error writing to standard output: %s\n", std::strerror(err));
  else
    std::fprintf(stderr, " Error writing to standard output\n");
  std::fflush(stderr);
  // Exit handlers run in the reverse order of their registration: this one,
  // registered before main, runs after every handler a program or module
  // registers later (the file records flush theirs), so only the status is
  // left to change.
  if (status == 0) _exit(1);
}

std::terminate_handler previous_terminate = nullptr;

// Ends a run that lets a std::bad_alloc escape; anything else goes to the
// handler that was there before.
[[noreturn]] void out_of_memory_at_last() {
  if (const std::exception_ptr e = std::current_exception()) {
    try {
      std::rethrow_exception(e);
    } catch (const std::bad_alloc &) {
      std::fflush(stdout);
      std::fputs(" Out of memory: the run is stopped.\n", stderr);
      std::exit(1);
    } catch (...) {
    }
  }
  previous_terminate();
  std::abort();
}

struct Startup {
  Startup() {
    vyn_OpenStdDescriptors();
    on_exit(check_standard_output, nullptr);
    previous_terminate = std::set_terminate(out_of_memory_at_last);
  }
};

const Startup startup;

}  // namespace
