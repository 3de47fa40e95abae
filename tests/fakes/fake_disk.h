// A disk in memory: file names to bytes, found case-insensitively like the real one. Counts
// every write and read so a test can make the n-th fail, and lists what was created and left
// aside.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vellumo::fakes {

class FakeDisk : public platform::Disk {
 public:
  // Files as they stand, under the names they have.
  std::map<std::string, std::string> files;
  std::vector<std::string> created;    // aside files
  int writes = 0;                      // writeAt calls so far
  int reads = 0;                       // readAt calls so far
  std::vector<std::string> readNames;  // the file of each readAt call, in order
  // Files opened for reading may be mapped (DiskFile::mapWhole): a mapping shows the bytes as
  // they were when it was made. Off, as a disk that cannot map: the files are read.
  bool maps = false;
  // Called once a file has been mapped: what another program does to it meanwhile.
  std::function<void()> afterMap;
  int commits = 0;  // commitAside calls so far

  // The n-th writeAt (1-based, counted from now on) fails with `result`, and so does every
  // later one.
  void failWriteNumber(int n, platform::DiskResult result = platform::DiskResult::diskFull);
  void failReadNumber(int n, platform::DiskResult result = platform::DiskResult::ioError);
  // The n-th commitAside fails with `result` before anything is renamed, as when the aside
  // file cannot be flushed; the aside file stays until it is discarded.
  void failCommitNumber(int n, platform::DiskResult result = platform::DiskResult::diskFull);
  // The n-th commitAsides of several files (1-based, counted with the other commits from now
  // on) renames its first `renamed` targets and then fails with `result`, as a rename refused
  // half way: the replacement stands cut short, the old files kept, until takeBackAsides or
  // completeAsides.
  void cutCommitShort(int n, int renamed,
                      platform::DiskResult result = platform::DiskResult::ioError);
  // What taking back and completing a replacement cut short meet: ok, or a failure that
  // leaves it as it stands. A replacement left so is completed by the next lockDirectory,
  // unless completing still fails.
  platform::DiskResult takeBackResult = platform::DiskResult::ok;
  platform::DiskResult completeResult = platform::DiskResult::ok;
  // A replacement of several files renames all it is given and then reports this, as a flush
  // of the directory after the renames that fails.
  platform::DiskResult flushAfterRenames = platform::DiskResult::ok;
  // Creating any new file fails.
  bool refuseCreate = false;
  // Files made read-only (mayWrite says false for them); writing them aside still works.
  std::set<std::string> readOnly;
  // The directory's lock as the run took and gave it up, and what the run did to files,
  // in order: "lock", "unlock", "exists NAME", "createAside NAME", "commitAside NAME",
  // "commitAsides NAME NAME ...", "takeBackAsides", "completeAsides", "discardAside NAME",
  // "removeDeadAsides NAME", "keepHoldAcrossExec".
  bool locked = false;
  std::vector<std::string> events;
  // Where the run broke the rule of the directory's hold, in order: a file changed (an aside
  // file created, committed or discarded, a replacement taken back or completed, dead asides
  // removed) while the directory was not held ("createAside P.INX while not held"), or the
  // directory given up with an aside file still there ("unlock with P.INX.tmp aside"; not
  // those of a replacement left to the next lock, which keeps them on purpose).
  std::vector<std::string> holdBreaches;
  // Called with the number of the lock (1 for the first) just before each lockDirectory takes
  // it: what another run did while this one waited for the directory.
  std::function<void(int)> beforeLock;

  // The bytes of the file found by `name`, or nothing.
  std::optional<std::string> contents(const std::string& name) const;
  // Puts `bytes` under `name` as another run's replacement does: files open on the old one
  // are no longer what the name leads to (see stillNamed).
  void replace(const std::string& name, const std::string& bytes);
  // Aside files not yet committed or discarded.
  std::vector<std::string> asideFiles() const;

  platform::DiskResult open(const std::string& name,
                            std::unique_ptr<platform::DiskFile>& file) override;
  bool exists(const std::string& name) override;
  std::string nameOnDisk(const std::string& name) override;
  bool mayWrite(const std::string& name) override;
  platform::DiskResult createAside(const std::string& target,
                                   std::unique_ptr<platform::DiskFile>& file) override;
  platform::DiskResult commitAside(const std::string& target) override;
  void discardAside(const std::string& target) override;
  // Counted as one commit: failCommitNumber renames nothing, cutCommitShort some.
  platform::Replacement commitAsides(const std::vector<std::string>& targets) override;
  platform::Replacement takeBackAsides() override;
  platform::Replacement completeAsides() override;
  bool stillNamed(const std::string& name, platform::DiskFile& file) override;
  // Another program's change of a file's bytes (through `files`) changes its identity.
  platform::DiskResult identityOf(const std::string& name, platform::FileIdentity& id) override;
  void lockDirectory() override;
  void unlockDirectory() override;
  void removeDeadAsides(const std::string& target) override;
  void keepHoldAcrossExec() override;

  // How often the file under `name` has been replaced or removed.
  int versionOf(const std::string& name) const;

  // Used by the fake's files.
  platform::DiskResult countWrite();
  platform::DiskResult countRead();

 private:
  std::string* find(const std::string& name);
  // Lists `event`, a change of files, and whether it broke the hold.
  void change(const std::string& event);
  std::string asideName(const std::string& target) const { return target + ".tmp"; }

  std::optional<int> failWriteAt_;
  platform::DiskResult failWriteResult_ = platform::DiskResult::ok;
  std::optional<int> failReadAt_;
  platform::DiskResult failReadResult_ = platform::DiskResult::ok;
  std::map<std::string, int> versions_;  // by the name folded to lower case
  int locks_ = 0;
  // Puts the aside file of `target` in its place.
  void renameAside(const std::string& target);
  std::vector<std::string> renamedTargets() const;

  std::optional<int> failCommitAt_;
  platform::DiskResult failCommitResult_ = platform::DiskResult::ok;
  std::optional<int> cutCommitAt_;
  int cutAfter_ = 0;
  platform::DiskResult cutResult_ = platform::DiskResult::ok;
  // The replacement cut short or left for the next lock: its targets, how many are in place,
  // and the old files of those (nothing for a target that had none).
  struct Cut {
    std::vector<std::string> targets;
    size_t renamed = 0;
    std::vector<std::optional<std::string>> old;
  };
  std::optional<Cut> cut_;
  bool leftForNextLock_ = false;
};

}  // namespace vellumo::fakes
