// The Disk over a directory of the file system (the current one for the module). Names are
// plain file names; an existing file is found whatever the case of its name. An aside file is
// named after its target and the process that writes it ("PEOPLE.INX.4711.tmp"), so no two
// runs ever share one; it is registered with the stop-signal handler while it exists, so a
// SIGTERM or SIGHUP removes it. The directory's lock is flock on the directory itself, which
// adds no file to it; it passes across an exec on descriptor HELD_DIRECTORY_FD, and the
// environment variable HELD_BY_VARIABLE names the process it passes in: a descriptor 63 that a
// program inherits from anyone else, even one holding the lock, is never taken as its hold.
//
// A replacement of several files (commitAsides) first writes and flushes a record of it
// (beside its name, then renamed there), "<first target>.<process id>.set": the line
// "vellumo replacement record 1", one line "<aside file name> TAB <target name>" per file,
// then the line "end". Only a record under its name is a decided replacement; the one that
// takes the lock next renames what is still aside and removes the record. While the
// replacement runs, each old file keeps a second name, "<target>.<process id>.old" (a hard
// link), so that a replacement cut short by a failed rename can be taken back exactly; the
// record's recovery removes those names. A file of a record's name that is not a record of
// this program's (another first line, a link, no regular file, files other than its
// database's own) is left as it stands, and so is everything it names.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vellumo::platform {

class PosixDisk : public Disk {
 public:
  explicit PosixDisk(std::string directory = ".");
  ~PosixDisk() override;

  DiskResult open(const std::string& name, std::unique_ptr<DiskFile>& file) override;
  bool exists(const std::string& name) override;
  std::string nameOnDisk(const std::string& name) override { return existingName(name); }
  bool mayWrite(const std::string& name) override;
  DiskResult createAside(const std::string& target, std::unique_ptr<DiskFile>& file) override;
  DiskResult commitAside(const std::string& target) override;
  void discardAside(const std::string& target) override;
  Replacement commitAsides(const std::vector<std::string>& targets) override;
  Replacement takeBackAsides() override;
  Replacement completeAsides() override;
  bool stillNamed(const std::string& name, DiskFile& file) override;
  DiskResult identityOf(const std::string& name, FileIdentity& id) override;
  void lockDirectory() override;
  void unlockDirectory() override;
  void removeDeadAsides(const std::string& target) override;
  void keepHoldAcrossExec() override;

 protected:
  // Every rename and link of a replacement goes through these, so that a test can fail one.
  // Each returns 0, or -1 with errno set.
  virtual int renameFile(const std::string& from, const std::string& to) const;
  virtual int linkFile(const std::string& from, const std::string& to) const;

 private:
  struct Aside {
    std::string path;
    std::string target;  // as named to createAside: a new target gets this name
    int slot;            // in the stop-signal handler's list
    int fd;              // the file as created, kept to flush it: its name is never reopened
  };

  std::string pathOf(const std::string& name) const { return directory_ + "/" + name; }
  // The name the file has on disk: `name` itself when that exists, else the first entry of the
  // directory (in byte order) that equals it ignoring case; empty when there is none.
  std::string existingName(const std::string& name) const;
  static std::string folded(const std::string& name);
  // Removes what a run killed outright left aside for `target`: its name followed by ".tmp",
  // or by a point, the id of a process that no longer runs, and ".tmp". Requires: the
  // directory's lock is held.
  void removeStaleAsides(const std::string& target) const;
  // Completes the replacements that records of them say were decided, and removes the
  // records. Requires: the directory's lock is held.
  void completeReplacements() const;
  // Flushes the aside file and checks that its name still leads to it.
  DiskResult readyToRename(const Aside& aside) const;
  DiskResult syncDirectory() const;
  // Puts `record` under `path` whole and flushed, or leaves nothing there.
  DiskResult writeRecord(const std::string& path, const std::string& record) const;
  void close(Aside& aside);

  // A replacement of several files from its record on, while it may still be taken back.
  struct CutShort {
    struct File {
      std::string name;   // the target as named to commitAsides
      std::string aside;  // paths
      std::string target;
      bool existed;      // the target had a file of its own to put back
      std::string kept;  // a second name of that file, or empty when none could be made
    };
    std::vector<File> files;
    std::string record;  // its path
    size_t renamed = 0;  // the first `renamed` files are in place
    std::vector<std::string> replacedNames() const;
  };
  // The replacement done: made durable, its record and kept files gone.
  Replacement finishReplacement();
  // Lets go of the aside files of `cut` without removing them: renamed into place, or the
  // record's to complete.
  void keepAsidesFor(const CutShort& cut);
  // Removes the record of `cut` and the old files it kept.
  void dropRecord(const CutShort& cut) const;

  std::string directory_;
  std::map<std::string, Aside> asides_;  // by the folded target name
  std::optional<CutShort> cutShort_;     // between a failed rename and takeBack or complete
  int lockFd_ = -1;                      // the directory, while its lock is held
};

// The descriptor on which a held directory passes across an exec (see keepHoldAcrossExec).
inline constexpr int HELD_DIRECTORY_FD = 63;
inline constexpr const char* HELD_BY_VARIABLE = "VELLUMO_HELD_BY";

// How a failed call is reported, by errno. `creating`: the call would have made a new file,
// so a refusal means that the file cannot be created.
DiskResult diskResultOf(int error, bool creating);

}  // namespace vellumo::platform
