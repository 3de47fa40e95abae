// Files in the current directory, by plain name (never a path: names are checked by the caller).
// An existing file is found whatever the case of its name ("people.hdr" is PEOPLE.HDR); a file
// that is replaced keeps the name it had; a new file gets the name as given.
// Where several names differ only in case, one rule picks, for every file of a database alike:
// the name exactly as asked for, else the first of them in byte order ("CLUB.hdr" before
// "club.HDR"). Every program reads and writes the database files through a Disk, so they all
// pick the same files.
// Adapters never throw: every operation returns a DiskResult, which the caller turns into a stop.
// Only regular files are files here: a name that leads to a directory, a FIFO or a device
// opens as ioError, without waiting for anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::platform {

enum class DiskResult { ok, notFound, diskFull, ioError, cannotCreate };

// Where a replacement of several files stands after a step of it (see Disk::commitAsides).
struct Replacement {
  DiskResult result = DiskResult::ok;  // the first failure the step met, or ok
  // The targets, in the order given, whose names lead to their new files.
  std::vector<std::string> replaced;
};

// What tells one state of a file from another: the same values, the same file unchanged since.
// A replacement is another file (device and inode); every write, truncation or change of
// owner or mode moves the change time on, which no program can set back.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified = 0;  // the time of the last write, in nanoseconds since 1970
  int64_t changed = 0;   // the time of the last change of the file or its status, the same way
  bool operator==(const FileIdentity&) const = default;
};

class DiskFile {
 public:
  virtual ~DiskFile() = default;
  // Reads up to n bytes at offset; `got` is less than n only at the end of the file.
  virtual DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) = 0;
  // The same read without a copy, for a file that keeps what it reads in memory of its own:
  // returns true with `bytes` showing that memory (fewer than n bytes only at the end of the
  // file; valid until the next call on the file) and the result in `result`. A file that keeps
  // nothing returns false, reads nothing, and is read with readAt.
  virtual bool viewAt(uint64_t offset, size_t n, std::string_view& bytes, DiskResult& result) {
    (void)offset;
    (void)n;
    (void)bytes;
    (void)result;
    return false;
  }
  // The whole file as it stands, in memory that is the file's own pages mapped (each as it is
  // first looked at; `allPages`, all at once, for a caller that looks at every one), so that
  // nothing is copied: valid while the file is open, at most once per file. Where the file is
  // cut short by another program meanwhile, what it no longer holds reads as zero bytes (never
  // a fault); another program's write in place shows. False for a file that cannot be mapped:
  // nothing is mapped, and the caller reads it with readAt.
  virtual bool mapWhole(std::string_view& bytes, bool allPages) {
    (void)bytes;
    (void)allPages;
    return false;
  }
  // Only an aside file (see Disk::createAside) is written.
  virtual DiskResult writeAt(uint64_t offset, const char* data, size_t n) = 0;
  virtual DiskResult size(uint64_t& bytes) = 0;
  // The identity of the file as it stands now, whatever its name leads to meanwhile. A file
  // that cannot tell gives ioError.
  virtual DiskResult identity(FileIdentity& id) {
    (void)id;
    return DiskResult::ioError;
  }
};

class Disk {
 public:
  virtual ~Disk() = default;
  // Opens an existing file for reading; notFound when there is none. Files are never
  // written in place: every new file is written aside.
  virtual DiskResult open(const std::string& name, std::unique_ptr<DiskFile>& file) = 0;
  virtual bool exists(const std::string& name) = 0;
  // The name an existing file has on disk, found as above ("PEOPLE.HDR" for "people.HDR"), for
  // the messages that name it; empty when there is none. A disk that keeps no names of its own
  // gives `name` itself.
  virtual std::string nameOnDisk(const std::string& name) { return exists(name) ? name : ""; }
  // Whether the existing file `name` may be replaced as its permission bits stand: not when
  // they give this process no write permission, nor when they give nobody any (chmod a-w);
  // for root, which may write anything, not when its owner has none (0464). True for a name
  // with no file.
  virtual bool mayWrite(const std::string& name) = 0;

  // A new, empty file written beside `target` in the same directory. Nobody sees it under
  // target's name until commitAside: that flushes it, renames it over target in one step
  // (target keeps the name it has when it exists) and makes the rename durable. Until then
  // discardAside, or a SIGTERM/SIGHUP, removes it and target stays as it was.
  // At most one aside file per target. A replaced target's permission bits (and its owner
  // and group, where the process may set them) pass to the new file; a new target, or one
  // that is no regular file (a FIFO, a link to a device), gets the default ones.
  virtual DiskResult createAside(const std::string& target, std::unique_ptr<DiskFile>& file) = 0;
  virtual DiskResult commitAside(const std::string& target) = 0;
  virtual void discardAside(const std::string& target) = 0;
  // The aside files of all `targets` renamed over them as one replacement, with one of three
  // ends:
  // - done: every target replaced (all of them in `replaced`); `result` may still tell of a
  //   flush after the renames that failed, which no name shows;
  // - nothing renamed (`replaced` empty): a failure found before the first rename (an aside
  //   that cannot be flushed, a target that is a directory, no room for the record of the
  //   replacement); every aside file stays, for discardAside;
  // - cut short (some in `replaced`): a rename failed half way. The old files of the targets
  //   renamed are kept, and before anything else the caller puts them back (takeBackAsides)
  //   or completes the replacement (completeAsides).
  // From the first rename on, a kill (SIGKILL, a power cut) leaves the replacement to the
  // next lockDirectory in the directory, which completes it before anything else happens
  // there; the stop signals wait until it is done, taken back or left so.
  // Requires: the directory is held.
  virtual Replacement commitAsides(const std::vector<std::string>& targets) = 0;
  // Puts back the old files of the replacement that commitAsides left cut short, and its new
  // files aside again: on ok every aside file is as it was before commitAsides. Else it stays
  // cut short, with `replaced` as it now stands.
  virtual Replacement takeBackAsides() = 0;
  // Renames what is still aside of the replacement left cut short: on ok it is done. Else it
  // is left to the next lockDirectory (which completes it), with `replaced` as it stands.
  virtual Replacement completeAsides() = 0;
  // Whether `name` still leads to the very file `file` was opened as, unchanged in size and
  // time of change since: not replaced, removed or written meanwhile.
  virtual bool stillNamed(const std::string& name, DiskFile& file) = 0;
  // The identity of the file `name` leads to now (see FileIdentity), found as open finds it;
  // notFound when there is none. What tells a reader, without reading the file again, whether
  // it is still the file it read.
  virtual DiskResult identityOf(const std::string& name, FileIdentity& id) = 0;

  // Runs on one directory take turns: lockDirectory waits, silently and for as long as it
  // takes, until no other run holds the directory, and holds it until unlockDirectory or the
  // end of the process. Once it holds the directory it completes a replacement (see
  // commitAsides) that a killed or failed run left half done. Where the file system has no
  // such lock, the run goes on without it.
  virtual void lockDirectory() = 0;
  virtual void unlockDirectory() = 0;
  // The aside files of `target` that no live run owns (their run was killed outright), which
  // only a held directory may remove: no replacement is then half done.
  virtual void removeDeadAsides(const std::string& target) = 0;
  // The hold, while held, passes to the program that this process is replaced with next,
  // whose first lockDirectory takes it over without a moment in which another run could take
  // the directory. Until then it stays held here.
  virtual void keepHoldAcrossExec() = 0;

 private:
  friend class DirectoryHold;
  int holds_ = 0;  // the DirectoryHolds alive on this disk
};

// The directory held (see Disk::lockDirectory) from its making to its end: the way every
// program takes it, the module and the front end alike. Holds on one disk nest: the first
// takes the directory and the last to end gives it up, so that a step which holds it for
// itself (the batch phases) runs inside a caller's hold without ending it.
class DirectoryHold {
 public:
  explicit DirectoryHold(Disk& disk) : disk_(disk) {
    if (disk_.holds_++ == 0) disk_.lockDirectory();
  }
  ~DirectoryHold() {
    if (--disk_.holds_ == 0) disk_.unlockDirectory();
  }
  DirectoryHold(const DirectoryHold&) = delete;
  DirectoryHold& operator=(const DirectoryHold&) = delete;

 private:
  Disk& disk_;
};

}  // namespace vellumo::platform
