// What the IMG, PCX and TGA records share.  The opening steps: the record,
// the file name completed with the format's extension and copied into it,
// the mode limit, the stream, and the two lines reported when the stream
// cannot be opened; each module then reads or writes its own header.  The
// list of records still open, flushed and released at exit.  And the
// reasons the readers give on standard error for a file cut short and for
// a picture without pixels.
#ifndef VYN_RECORD_H
#define VYN_RECORD_H

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "vyn_img.h"

/// Records still open when the program ends.  A program that stops on a
/// failure path returns without closing its files, and they stay as far as
/// they were written: each module registers every record it opens with a
/// function that, at exit, writes what the record's block buffer still
/// holds (headers untouched, nothing deleted), closes the stream and
/// releases the record.  vyn_record_Forget is the first step of every
/// close: false means the record was already released at exit (a close
/// from a static owner's destructor), and the close must not touch it.
void vyn_record_Remember(void *record, void (*close_at_exit)(void *record));
bool vyn_record_Forget(void *record);

/// Makes room in the list for one more record, so that the
/// vyn_record_Remember that ends a successful open never allocates.  Throws
/// std::bad_alloc when memory runs out (vyn_record_Open catches it).
void vyn_record_Reserve();

/// The name a format module uses for cfilename: as typed (case kept), with
/// ext appended unless the name contains ext anywhere, in any case
/// ("Pic.IMG" and "a.img.bak" stay as they are).
std::string vyn_record_FileName(const char *cfilename, const char *ext);

/// The two lines of a file that cannot be opened: " file:  <name>" on
/// standard output, then the error line for VYN_FILE_ERROR_OPEN under opener
/// on report (the module's own stream for failures).
void vyn_record_ReportOpenFailure(const char *name, std::FILE *report, const char *opener);

/// The reason a picture just opened for reading will take its program's
/// allocation-failure path: when width or height is 0, " <name> holds no
/// pixels: width <w>, height <h>" on standard error.  Nothing otherwise.
void vyn_record_ReportEmpty(const char *name, int width, int height);

/// Closes a descriptor handed to a record open that failed.
void vyn_record_CloseDescriptor(int fd);

/// The read failure of a file that ends before the bytes its header
/// promises (cut short, or shortened while it is read): " Unexpected end of
/// file <name>" on standard error, after what standard output holds.
/// Returns VYN_FILE_ERROR_READ.
vyn_file_Error vyn_record_UnexpectedEnd(const char *name);

/// Opens the stream of a new record under the completed name, with the
/// standard mode given; with fd 0 or above the stream is made on that open
/// descriptor instead (taken over, closed on failure) and the name is only
/// recorded.  On success *cfilename is a std::malloc'd copy of the name
/// (the record frees it with std::free) and *fp the stream, unbuffered: the
/// records buffer their bytes themselves.  Returns false, with nothing left
/// allocated, after the error line for VYN_FILE_ERROR_MEMORY (no room for
/// the name) or after vyn_record_ReportOpenFailure.
bool vyn_record_OpenStream(const char *name, const char *mode, std::FILE *report,
                           const char *opener, char **cfilename, std::FILE **fp, int fd = -1);

/// The record-open prologue: a zeroed Record whose cfilename and fp come
/// from vyn_record_OpenStream for cfilename completed with ext (on fd when
/// it is 0 or above).  prepare(record) runs first and allocates what the
/// record needs (its block buffer); std::bad_alloc thrown there, or while
/// the name is made, is caught.  Everything is allocated before the stream
/// is opened, so a run out of memory creates or truncates no file.  Null
/// after the failure has been reported on report under opener (no memory
/// for the record, its name or what prepare allocates is
/// VYN_FILE_ERROR_MEMORY, which also closes fd).
template <class Record, class Prepare>
std::unique_ptr<Record> vyn_record_Open(const char *cfilename, const char *ext, const char *mode,
                                        std::FILE *report, const char *opener, int fd,
                                        Prepare &&prepare) {
  std::unique_ptr<Record> f(new (std::nothrow) Record{});
  std::string name;
  bool ready = f != nullptr;
  if (ready) {
    try {
      name = vyn_record_FileName(cfilename, ext);
      prepare(f.get());
      vyn_record_Reserve();
    } catch (const std::bad_alloc &) {
      ready = false;
    }
  }
  if (!ready) {
    if (fd >= 0) vyn_record_CloseDescriptor(fd);
    vyn_IMG_PrintError(report, opener, VYN_FILE_ERROR_MEMORY);
    return nullptr;
  }
  if (!vyn_record_OpenStream(name.c_str(), mode, report, opener, &f->cfilename, &f->fp, fd))
    return nullptr;
  return f;
}

#endif
