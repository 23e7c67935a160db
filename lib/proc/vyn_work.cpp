// VYN_WORK: working files (see vyn_work.h).
#include "vyn_work.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "vyn_util.h"

namespace {

bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The identity of an open record's file; null when it has none.
const struct stat *stat_of(const vyn_IMG_File *f, struct stat *st) {
  return f != nullptr && f->fp != nullptr && fstat(fileno(f->fp), st) == 0 ? st : nullptr;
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

// True when some other open file description holds name's lock.
bool locked_elsewhere(const char *name) {
  const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // releases the lock just taken, if it was
  return held;
}

void print_reason(const char *name, const char *why) {
  std::fflush(stdout);
  std::fprintf(stderr, " %s %s\n", name, why);
}

}  // namespace

vyn_work_File::~vyn_work_File() {
  // A run that did not finish keeps what it wrote, closed.
  vyn_IMG_FileClose(img_);
  if (fd_ >= 0) close(fd_);
}

const char *vyn_work_File::refuse(const char *why) {
  print_reason(name_, why);
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  return why;
}

bool vyn_work_File::still_ours() const {
  struct stat st {};
  return lstat(name_, &st) == 0 && same_file(st, st_);
}

const char *vyn_work_File::Create(const vyn_IMG_File *in, const vyn_IMG_File *out) {
  struct stat ist {}, ost {};
  const struct stat *pin = stat_of(in, &ist), *pout = stat_of(out, &ost);
  if (const char *why = name_conflict(name_, pin, pout)) return refuse(why);
  fd_ = open(name_, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd_ < 0) return refuse(errno == ELOOP ? "is a symbolic link" : "cannot be opened");
  if (fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode)) return refuse("is not a regular file");
  if ((pin != nullptr && same_file(st_, *pin)) || (pout != nullptr && same_file(st_, *pout)))
    return refuse("is the input or the output file");
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0) return refuse("is in use by another run");
  // Only now, with the lock held, is anything of the file replaced.
  if (ftruncate(fd_, 0) != 0) return refuse("cannot be opened");
  const int dup = fcntl(fd_, F_DUPFD_CLOEXEC, 3);
  img_ = dup < 0 ? nullptr : vyn_IMG_FileOpenDescriptor(name_, dup, "wb");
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
  if (dup >= 0) img_ = vyn_IMG_FileOpenDescriptor(name_, dup, "rb");
  return img_ != nullptr;
}

void vyn_work_File::Finish() {
  if (img_ != nullptr) {
    // The name is deleted only while it is still the file this run locked.
    if (!keep_ && still_ours()) img_->ltemporary = TRUE;
    vyn_IMG_FileClose(img_);
    img_ = nullptr;
  }
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

const char *vyn_work_Check(const char *name, const char *inname, const char *outname) {
  struct stat ist {}, ost {};
  const std::string in = vyn_IMG_FileName(inname), out = vyn_IMG_FileName(outname);
  const char *why = name_conflict(name, stat(in.c_str(), &ist) == 0 ? &ist : nullptr,
                                  stat(out.c_str(), &ost) == 0 ? &ost : nullptr);
  if (why == nullptr) {
    const std::string resolved = vyn_ResolvedName(out);
    if (!resolved.empty() && resolved == vyn_ResolvedName(name)) why = "is the output file";
  }
  if (why == nullptr && locked_elsewhere(name)) why = "is in use by another run";
  if (why != nullptr) print_reason(name, why);
  return why;
}
