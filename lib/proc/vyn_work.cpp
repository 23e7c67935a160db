// VYN_WORK: files of fixed name (see vyn_work.h).
#include "vyn_work.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "vyn_util.h"

namespace {

bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when st is the file in or out (either may be null).
bool is_in_or_out(const struct stat &st, const struct stat *in, const struct stat *out) {
  return (in != nullptr && same_file(st, *in)) || (out != nullptr && same_file(st, *out));
}

// The identity of an open record's file; null when it has none.
const struct stat *stat_of(const vyn_IMG_File *f, struct stat *st) {
  return f != nullptr && f->fp != nullptr && fstat(fileno(f->fp), st) == 0 ? st : nullptr;
}

// The identity of the file an IMG name as typed opens; null when there is none.
const struct stat *stat_of(const char *imgname, struct stat *st) {
  return imgname != nullptr && stat(vyn_IMG_FileName(imgname).c_str(), st) == 0 ? st : nullptr;
}

// Why name may not be used as it is on disk now, or null (also when absent).
const char *name_conflict(const char *name, const struct stat *in, const struct stat *out) {
  struct stat w {};
  if (lstat(name, &w) != 0) return nullptr;
  if (S_ISLNK(w.st_mode)) return "is a symbolic link";
  if (!S_ISREG(w.st_mode)) return "is not a regular file";
  if (in != nullptr && same_file(w, *in)) return "is the input file";
  if (out != nullptr && same_file(w, *out)) return "is the output file";
  return nullptr;
}

// The refusal of a failed open or descriptor call with error e.
std::string open_failure(int e) {
  if (e == ELOOP) return "is a symbolic link";
  if (e == EISDIR || e == ENXIO) return "is not a regular file";
  return std::string("cannot be opened: ") + std::strerror(e);
}

void print_reason(const char *name, const std::string &why) {
  std::fflush(stdout);
  std::fprintf(stderr, " %s %s\n", name, why.c_str());
}

// The taken files that taking created, linked through the objects, so that
// a program ending through exit() (the disk-full path) before it lets them
// go still removes those nothing wrote.  exit() unwinds no stack: the
// objects are still there when its handlers run.
vyn_work_File *g_created = nullptr;

}  // namespace

void vyn_work_File::remove_unwritten_at_exit() {
  for (const vyn_work_File *f = g_created; f != nullptr; f = f->next_created_) f->remove_if_unwritten();
}

void vyn_work_File::remove_if_unwritten() const {
  // Removed only while the name is still the file locked here.
  // A file another run locked first is that run's, made here or not.
  if (created_ && locked_ && !replaced_ && still_ours()) unlink(name_);
}

vyn_work_File::~vyn_work_File() {
  Close();
  release();
}

void vyn_work_File::Close() {
  vyn_IMG_FileClose(img_);
  img_ = nullptr;
}

bool vyn_work_File::release() {
  if (fd_ < 0) return true;
  // A file this run made and never wrote leaves no trace.
  remove_if_unwritten();
  if (created_) {
    vyn_work_File **at = &g_created;
    while (*at != nullptr && *at != this) at = &(*at)->next_created_;
    if (*at == this) *at = next_created_;
    next_created_ = nullptr;
  }
  const bool closed = close(fd_) == 0;
  fd_ = -1;
  created_ = false;
  locked_ = false;
  return closed;
}

const char *vyn_work_File::refuse(std::string why) {
  why_ = std::move(why);
  print_reason(name_, why_);
  release();
  return why_.c_str();
}

bool vyn_work_File::still_ours() const {
  struct stat st {};
  return lstat(name_, &st) == 0 && same_file(st, st_);
}

const char *vyn_work_File::take(const struct stat *in, const struct stat *out) {
  // Created here, the file is known to be new; otherwise the existing one
  // is opened as it is, nothing of it replaced.
  replaced_ = false;
  fd_ = open(name_, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  created_ = fd_ >= 0;
  if (created_) {
    static const bool registered = std::atexit(remove_unwritten_at_exit) == 0;
    (void)registered;
    next_created_ = g_created;
    g_created = this;
  } else if (errno == EEXIST) {
    fd_ = open(name_, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  }
  if (fd_ < 0) return refuse(open_failure(errno));
  if (fstat(fd_, &st_) != 0) return refuse(open_failure(errno));
  if (!S_ISREG(st_.st_mode)) return refuse("is not a regular file");
  if (is_in_or_out(st_, in, out)) return refuse("is the input or the output file");
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    return refuse(errno == EWOULDBLOCK ? "is in use by another run" : open_failure(errno));
  locked_ = true;
  // A run that let the file go removed its name while this one was opening
  // it: the name is no longer the file locked here.
  if (!still_ours()) return refuse("is in use by another run");
  return nullptr;
}

const char *vyn_work_File::Take(const char *inname, const char *outname) {
  if (fd_ >= 0) return nullptr;
  struct stat ist {}, ost {};
  const struct stat *pin = stat_of(inname, &ist), *pout = stat_of(outname, &ost);
  if (const char *why = name_conflict(name_, pin, pout)) return refuse(why);
  if (outname != nullptr) {
    const std::string resolved = vyn_ResolvedName(vyn_IMG_FileName(outname));
    if (!resolved.empty() && resolved == vyn_ResolvedName(name_)) return refuse("is the output file");
  }
  return take(pin, pout);
}

const char *vyn_work_File::Take(const vyn_IMG_File *in, const vyn_IMG_File *out) {
  struct stat ist {}, ost {};
  const struct stat *pin = stat_of(in, &ist), *pout = stat_of(out, &ost);
  if (fd_ < 0) {
    if (const char *why = name_conflict(name_, pin, pout)) return refuse(why);
    return take(pin, pout);
  }
  if (is_in_or_out(st_, pin, pout)) return refuse("is the input or the output file");
  return nullptr;
}

const char *vyn_work_File::Create(const vyn_IMG_File *in, const vyn_IMG_File *out) {
  if (const char *why = Take(in, out)) return why;
  // Only now, with the lock held, is anything of the file replaced.
  if (ftruncate(fd_, 0) != 0) return refuse(open_failure(errno));
  replaced_ = true;
  const int dup = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
  if (dup < 0) return refuse(open_failure(errno));
  img_ = vyn_IMG_FileOpenDescriptor(name_, dup, "wb");
  if (img_ == nullptr) return refuse("cannot be opened");
  if (in != nullptr) {
    img_->isizex = in->isizex;
    img_->isizey = in->isizey;
  }
  return nullptr;
}

bool vyn_work_File::Reopen() {
  vyn_IMG_FileClose(img_);
  img_ = nullptr;
  const int dup = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
  if (dup < 0) {
    print_reason(name_, "cannot be opened again: " + std::string(std::strerror(errno)));
    return false;
  }
  img_ = vyn_IMG_FileOpenDescriptor(name_, dup, "rb");
  return img_ != nullptr;
}

void vyn_work_File::Finish(bool keep) {
  if (img_ != nullptr) {
    // The name is deleted only while it is still the file this run locked.
    if (!keep && still_ours()) img_->ltemporary = TRUE;
    vyn_IMG_FileClose(img_);
    img_ = nullptr;
  }
  release();
}

bool vyn_work_File::Replace(const std::string &text) {
  if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
  replaced_ = true;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = pwrite(fd_, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  // Written whole: the file is let go, and its close is checked as well.
  return release();
}
