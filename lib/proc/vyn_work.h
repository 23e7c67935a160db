// VYN_WORK: the files a run keeps under fixed names in the current
// directory, names that a careless or hostile directory may already hold as
// anything: the working files of the two-pass routines ("tmpfile.img" of the
// Gaussian blur, "cutofftmp.img" of the threshold's stretch) and the
// histogram text files of the equalisation ("hist_old.txt", "hist_eq.txt",
// "hist_new.txt").
//
// Such a file is used only when its name is absent or a regular file that is
// neither the run's input nor its output; it is opened without following a
// symbolic link and without waiting (a FIFO never blocks the run), and it
// holds an exclusive advisory lock (flock) from the moment it is taken until
// the run is done with it, so a second run in the same directory is refused
// instead of writing into the first one's file.  A program takes its files
// before it creates its output, so that a refused run leaves every existing
// file as it was; nothing of a taken file is replaced until the routine
// writes it, and a file that taking it created and nothing wrote is removed
// again.  The IMG records of a working file are made on the locked
// descriptor, never by reopening the name.  Every refusal prints one line on
// standard error, " <name> <why>" (with the system's reason when the file
// cannot be opened), and the routine then takes its own failure path.
#ifndef VYN_WORK_H
#define VYN_WORK_H

#include <sys/stat.h>

#include <string>

#include "vyn_img.h"

/// A file of fixed name while a run uses it.  A working file is taken,
/// created for writing, reopened for reading, and at the end of a
/// successful run closed and deleted unless kept; a run that fails leaves it
/// closed on disk with the lines written so far.  A text file is taken and
/// replaced whole.  The lock goes with the object.
class vyn_work_File {
 public:
  explicit vyn_work_File(const char *name) : name_(name) {}
  ~vyn_work_File();
  vyn_work_File(const vyn_work_File &) = delete;
  vyn_work_File &operator=(const vyn_work_File &) = delete;

  /// The fixed name, as opened in the current directory.
  const char *name() const { return name_; }

  /// The open record (for writing after Create, for reading after Reopen).
  vyn_IMG_File *img() const { return img_; }

  /// Takes the name before the run opens its pictures: inname and outname
  /// are IMG names as typed (the IMG module completes them); outname is null
  /// when the program's frame refuses an output that is this file itself.
  /// Refused when the name is a link or not a regular file, is the input or
  /// the output (one inode, or for the output one resolved name), or another
  /// run holds it.  Null on success, else the reason, printed.
  const char *Take(const char *inname, const char *outname);

  /// Takes the name by the run's open pictures in and out (either may be
  /// null) or, when it is taken already, checks it against them.  Null on
  /// success, else the reason, printed.
  const char *Take(const vyn_IMG_File *in, const vyn_IMG_File *out);

  /// Takes the name as Take(in, out) does, empties the file and creates its
  /// record for writing through the IMG module (" Creating file <name>"),
  /// with in's size.  Null on success, else the reason, printed.
  const char *Create(const vyn_IMG_File *in, const vyn_IMG_File *out);

  /// Closes the written file (its header brought up to date) and opens it
  /// for reading.  False when it cannot be opened again (said why).
  bool Reopen();

  /// The end of a successful run: the file is closed and, unless keep,
  /// deleted (" Deleting temporary file <name>"); the lock is released.
  void Finish(bool keep);

  /// The end of a failed run: the record is closed (its header brought up
  /// to date) and the file stays on disk with what was written; the lock is
  /// held until the object goes.  Nothing after Finish.
  void Close();

  /// Replaces the whole content of the taken file by text and lets it go.
  /// False when it cannot be written or closed (or was not taken).
  bool Replace(const std::string &text);

 private:
  const char *take(const struct stat *in, const struct stat *out);
  const char *refuse(std::string why);
  bool release();
  bool still_ours() const;
  void remove_if_unwritten() const;
  static void remove_unwritten_at_exit();

  const char *name_;
  int fd_ = -1;            // the locked descriptor
  struct stat st_ {};      // the identity of the locked file
  bool created_ = false;   // taking it created the file
  bool replaced_ = false;  // something of it has been replaced since
  bool locked_ = false;    // the lock is held here
  std::string why_;        // the last refusal
  vyn_IMG_File *img_ = nullptr;
  vyn_work_File *next_created_ = nullptr;  // the list of files taking created
};

#endif
