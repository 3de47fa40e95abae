// The one way every program here replaces a file: written aside, flushed and renamed over its
// target in one step, so that the target holds either its old bytes or all the new ones.
// Through the disk (see Disk::createAside), the aside file is created exclusively under a name
// private to this run, takes the replaced file's mode and owner, and once renamed is made
// durable by a flush of the directory. An AsideFile that is destroyed or discarded before its
// commit removes what it wrote and leaves the target as it was.
// Raises no stop itself: each step returns the disk's result, for the caller's own stop site
// or message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vellumo {

// How a replacement of several files ended (see AsideFile::commitTogether).
struct CommitOutcome {
  // Every target holds its new file; or every one its old file, as before; or, where the disk
  // refused both to complete the replacement and to take it back, some the new and the others
  // the old, until the next run to take the directory completes it.
  enum class Files { allNew, allOld, mixed };
  Files files = Files::allNew;
  // The failure that stopped the replacement on its way, or ok: with allNew, one that it was
  // completed after (or a flush after the renames that failed).
  platform::DiskResult result = platform::DiskResult::ok;
  std::vector<std::string> newTargets;  // with mixed: the targets that hold their new files
};

// Renames the aside files of `targets` into place as one replacement (Disk::commitAsides).
// One cut short by a failed rename is taken back, or where that fails completed, so that the
// targets end all old or all new wherever the disk allows either.
// Requires: the directory held.
CommitOutcome replaceTogether(platform::Disk& disk, const std::vector<std::string>& targets);

class AsideFile {
 public:
  // Nothing is created until create(). `target` is a name the caller has checked.
  AsideFile(platform::Disk& disk, std::string target);
  ~AsideFile();
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  // Creates the empty aside file. Requires: nothing is pending.
  platform::DiskResult create();
  // Requires: pending().
  platform::DiskResult writeAt(uint64_t offset, const char* data, size_t n);
  // Puts the aside file in place of the target. On a failure the file stays pending, for
  // discard() or the destructor.
  platform::DiskResult commit();
  // Closes and removes the aside file when one is pending; the target stays as it was.
  void discard();
  // Puts the aside files of all `files` in place of their targets as one replacement (see
  // replaceTogether). They stay pending when the targets are all old; after a kill the
  // targets are all old, or all new once the next run has taken the directory.
  // Requires: every file pending, all on one disk; the directory held.
  static CommitOutcome commitTogether(const std::vector<AsideFile*>& files);

  // Created and neither committed nor discarded.
  bool pending() const { return pending_; }
  const std::string& target() const { return target_; }

 private:
  platform::Disk& disk_;
  std::string target_;
  std::unique_ptr<platform::DiskFile> file_;
  bool pending_ = false;
};

}  // namespace vellumo
