// VYN_WORK: the working files of the two-pass routines ("tmpfile.img" of
// the Gaussian blur, "cutofftmp.img" of the threshold's stretch), fixed
// names in the current directory that a careless or hostile directory may
// already hold as anything.
//
// A working file is used only when its name is absent or a regular file
// that is neither the run's input nor its output; it is opened without
// following a symbolic link and without waiting (a FIFO never blocks the
// run), and it holds an exclusive advisory lock (flock) from before its
// first byte is truncated until the run is done with it, so a second run in
// the same directory is refused instead of writing into the first one's
// file.  The IMG records of the file are made on that descriptor, never by
// reopening the name.  Every refusal prints one line on standard error,
// " <name> <why>", and the routine then takes its own failure path.
#ifndef VYN_WORK_H
#define VYN_WORK_H

#include <sys/stat.h>

#include "vyn_img.h"

/// A working file while a run uses it: created for writing, reopened for
/// reading, and at the end of a successful run closed and deleted unless
/// kept.  A run that fails leaves it closed on disk with the lines written
/// so far.  The lock goes with the object.
class vyn_work_File {
 public:
  vyn_work_File(const char *name, bool keep) : name_(name), keep_(keep) {}
  ~vyn_work_File();
  vyn_work_File(const vyn_work_File &) = delete;
  vyn_work_File &operator=(const vyn_work_File &) = delete;

  /// The open record (for writing after Create, for reading after Reopen).
  vyn_IMG_File *img() const { return img_; }

  /// Takes the name and creates the file for writing through the IMG module
  /// (" Creating file <name>"), with in's size.  in and out are the run's
  /// pictures (may be null).  Null on success, else the reason, printed.
  const char *Create(const vyn_IMG_File *in, const vyn_IMG_File *out);

  /// Closes the written file (its header brought up to date) and opens it
  /// for reading.  False when it cannot be opened again (the IMG module has
  /// said why).
  bool Reopen();

  /// The end of a successful run: the file is closed and, unless kept,
  /// deleted (" Deleting temporary file <name>"); the lock is released.
  void Finish();

 private:
  const char *refuse(const char *why);
  bool still_ours() const;

  const char *name_;
  bool keep_;
  int fd_ = -1;          // the locked descriptor
  struct stat st_ {};    // the identity of the locked file
  vyn_IMG_File *img_ = nullptr;
};

/// The check a program makes before it creates its output: why the working
/// file name may not be used now (a link, not a regular file, the input,
/// the output named by inname and outname as the IMG module completes them,
/// or held by another run), printed; null when it may.
const char *vyn_work_Check(const char *name, const char *inname, const char *outname);

#endif
