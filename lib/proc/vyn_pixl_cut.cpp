// VYN_PIXL: the threshold's file driver and its working file "cutofftmp.img"
// (see vyn_pixl.h).
//
// The working file is opened through its name by the IMG module, which
// follows symbolic links and truncates what it creates.  So before that the
// name is checked (absent, or a regular file that is neither the input nor
// the output), opened once more without following a link, and that
// descriptor takes an exclusive flock, kept until the run ends: a second run
// in the same directory finds the lock and is refused before it truncates
// anything.  Each time the IMG module opens the name, its stream must be the
// locked file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "vyn_pixl.h"
#include "vyn_pixl_internal.h"

namespace {

const char *const kWork = VYN_PIXL_WORK_FILE;

bool same_file(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The identity of an open record's file; null when it has none.
const struct stat *stat_of(const vyn_IMG_File *f, struct stat *st) {
  return f != nullptr && f->fp != nullptr && fstat(fileno(f->fp), st) == 0 ? st : nullptr;
}

// Why the working file's name may not be used now, or null.  in and out are
// the identities of the run's pictures (null when unknown).
const char *name_conflict(const struct stat *in, const struct stat *out) {
  struct stat w {};
  if (lstat(kWork, &w) != 0) return nullptr;  // absent: it will be created
  if (S_ISLNK(w.st_mode)) return "is a symbolic link";
  if (!S_ISREG(w.st_mode)) return "is not a regular file";
  if (in != nullptr && same_file(w, *in)) return "is the input file";
  if (out != nullptr && same_file(w, *out)) return "is the output file";
  return nullptr;
}

// True when path, resolved, is the working file of the current directory;
// the file need not exist.
bool names_work_file(const std::string &path) {
  const std::size_t slash = path.rfind('/');
  if (path.compare(slash == std::string::npos ? 0 : slash + 1, std::string::npos, kWork) != 0)
    return false;
  const std::string dir =
      slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::unique_ptr<char, decltype(&std::free)> a(realpath(dir.c_str(), nullptr), &std::free);
  const std::unique_ptr<char, decltype(&std::free)> b(realpath(".", nullptr), &std::free);
  return a && b && std::strcmp(a.get(), b.get()) == 0;
}

// True when some other open file description holds the working file's lock.
bool locked_elsewhere() {
  const int fd = open(kWork, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // releases the lock just taken, if it was
  return held;
}

// The refusal: why on stderr, the opening failure on stdout.
vyn_file_Error refuse(const char *why) {
  std::fflush(stdout);
  std::fprintf(stderr, " %s %s\n", kWork, why);
  std::printf(" Error opening temporary file %s\n", kWork);
  return VYN_FILE_ERROR_OPEN;
}

// The working file while a run uses it: the locked descriptor and the IMG
// record opened through the name.  However the run ends, the record is
// closed and, unless the file is kept, the file deleted; then the lock goes.
class WorkFile {
 public:
  explicit WorkFile(bool keep) : keep_(keep) {}
  ~WorkFile() { finish(); }
  WorkFile(const WorkFile &) = delete;
  WorkFile &operator=(const WorkFile &) = delete;

  vyn_IMG_File *img() const { return img_; }

  // Takes the lock and creates the file for writing (" Temporary file:  "
  // has been printed).  VYN_FILE_ERROR_OPEN after the refusal lines.
  vyn_file_Error create(const vyn_IMG_File *in, const vyn_IMG_File *out) {
    struct stat ist {}, ost {};
    const struct stat *pin = stat_of(in, &ist), *pout = stat_of(out, &ost);
    const char *why = name_conflict(pin, pout);
    if (why == nullptr) {
      fd_ = open(kWork, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
      if (fd_ < 0) {
        why = errno == ELOOP ? "is a symbolic link" : "cannot be opened";
      } else if (fstat(fd_, &st_) != 0 || !S_ISREG(st_.st_mode)) {
        why = "is not a regular file";
      } else if ((pin != nullptr && same_file(st_, *pin)) || (pout != nullptr && same_file(st_, *pout))) {
        why = "is the input or the output file";
      } else if (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        why = "is in use by another run";
      }
    }
    if (why != nullptr) {
      std::printf("%s\n", kWork);
      return refuse(why);
    }
    owned_ = true;
    return open_img("wb");
  }

  // Closes the written file (its header brought up to date) and opens it for reading.
  vyn_file_Error reopen() {
    vyn_IMG_FileClose(img_);
    img_ = nullptr;
    return open_img("rb");
  }

  // Closes the file, deletes it unless kept, and releases the lock.
  void finish() {
    if (img_ != nullptr) {
      if (!keep_) img_->ltemporary = TRUE;
      vyn_IMG_FileClose(img_);
      img_ = nullptr;
    } else if (owned_ && !keep_ && is_locked_name()) {
      std::printf(" Deleting temporary file %s\n", kWork);
      std::remove(kWork);
    }
    owned_ = false;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  vyn_file_Error open_img(const char *mode) {
    img_ = vyn_IMG_FileOpen(kWork, mode);
    if (img_ == nullptr) {
      std::printf(" Error opening temporary file %s\n", kWork);
      return VYN_FILE_ERROR_OPEN;
    }
    struct stat st {};
    if (fstat(fileno(img_->fp), &st) == 0 && same_file(st, st_)) return VYN_FILE_ERROR_SUCCESS;
    // Another file took the name in between: leave it, and its header, alone.
    img_->lis_new = FALSE;
    vyn_IMG_FileClose(img_);
    img_ = nullptr;
    owned_ = false;
    return refuse("was replaced while in use");
  }

  bool is_locked_name() const {
    struct stat st {};
    return lstat(kWork, &st) == 0 && same_file(st, st_);
  }

  bool keep_;
  bool owned_ = false;  // the file at the name is ours to write and delete
  int fd_ = -1;         // holds the lock
  struct stat st_ {};   // identity of the locked file
  vyn_IMG_File *img_ = nullptr;
};

}  // namespace

vyn_file_Error vyn_proc_ThresholdCheckWorkFile(const char *inname, const char *outname) {
  struct stat ist {}, ost {};
  const std::string in = vyn_IMG_FileName(inname), out = vyn_IMG_FileName(outname);
  const char *why = name_conflict(stat(in.c_str(), &ist) == 0 ? &ist : nullptr,
                                  stat(out.c_str(), &ost) == 0 ? &ost : nullptr);
  if (why == nullptr && names_work_file(out)) why = "is the output file";
  if (why == nullptr && locked_elsewhere()) why = "is in use by another run";
  return why != nullptr ? refuse(why) : VYN_FILE_ERROR_SUCCESS;
}

vyn_file_Error vyn_proc_Threshold(vyn_IMG_File *in, vyn_IMG_File *out, vyn_Byte upper,
                                  vyn_Boolean uclamp, vyn_Byte lower, vyn_Boolean lclamp,
                                  vyn_Boolean uwhite, vyn_Boolean lstretch, vyn_Boolean lkeep) {
  if (in == nullptr || out == nullptr) return VYN_FILE_ERROR_INVALID_REQUEST;
  const std::size_t width = in->isizex;
  const int height = in->isizey;
  std::vector<vyn_IMG_PixelValue> line, done;
  if (width == 0 || height == 0 || !vyn_pixl_AllocLines(width, &line, &done))
    return VYN_FILE_ERROR_MEMORY;
  vyn_Byte by_sum[VYN_PIXL_SUMS];
  vyn_pixl_CutTable(vyn_pixl_MakeCut(upper, uclamp, lower, lclamp, uwhite), by_sum);
  out->isizex = in->isizex;
  out->isizey = in->isizey;
  if (!lstretch)
    return vyn_pixl_Pass(in, out, height, 50, "Lines", line, done,
                         [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *d) {
                           vyn_pixl_MapGray(l, d, width, by_sum, nullptr);
                         });

  std::printf(" Temporary file:  ");
  WorkFile work(lkeep);
  vyn_file_Error err = work.create(in, out);
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  work.img()->isizex = in->isizex;
  work.img()->isizey = in->isizey;
  // The levels written are those of the byte sums met.
  std::uint64_t sums[VYN_PIXL_SUMS] = {};
  err = vyn_pixl_Pass(in, work.img(), height, 50, "Lines", line, done,
                      [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *d) {
                        vyn_pixl_MapGray(l, d, width, by_sum, sums);
                      });
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  vyn_Byte smallest = 255, largest = 0;
  for (std::size_t s = 0; s < VYN_PIXL_SUMS; ++s) {
    if (sums[s] == 0) continue;
    if (by_sum[s] < smallest) smallest = by_sum[s];
    if (by_sum[s] > largest) largest = by_sum[s];
  }

  std::printf(" Stretching results ...\n");
  std::printf(" Original image min = %d  max = %d\n", smallest, largest);
  const vyn_Byte factor = vyn_pixl_StretchFactor(largest);
  std::printf(" Re-opening temporary file.\n");
  err = work.reopen();
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  // Lines of another width would not fit the buffers.
  if (work.img()->isizex != in->isizex) return VYN_FILE_ERROR_READ;
  vyn_Byte table[256];
  vyn_pixl_StretchTable(smallest, factor, table);
  err = vyn_pixl_Pass(work.img(), out, height, 50, "Lines", line, done,
                      [&](const vyn_IMG_PixelValue *l, vyn_IMG_PixelValue *d) {
                        vyn_pixl_MapFirstByte(l, d, width, table);
                      });
  if (err != VYN_FILE_ERROR_SUCCESS) return err;
  work.finish();
  return VYN_FILE_ERROR_SUCCESS;
}
