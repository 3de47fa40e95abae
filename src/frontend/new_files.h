// Files the front end writes whole. Each is an AsideFile (see base/aside_file.h), renamed into
// place only when complete, as the module replaces the index and the hand-off file, so nobody
// sees a partly written file; a file that is replaced keeps the name it has on disk.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/aside_file.h"
#include "platform/disk.h"

namespace vellumo::frontend {

class NewFiles {
 public:
  explicit NewFiles(platform::Disk& disk) : disk_(disk) {}
  // Whatever was not committed is removed; the targets stay as they were.
  ~NewFiles();
  NewFiles(const NewFiles&) = delete;
  NewFiles& operator=(const NewFiles&) = delete;

  // Writes `bytes` aside for `name`. Throws FrontEndError when the disk refuses; nothing is
  // changed then.
  void add(const std::string& name, std::string_view bytes);
  // The same for a file given as its parts in order, written one after another.
  void add(const std::string& name, const std::vector<std::string_view>& parts);
  // Renames every file added into place as one replacement (see AsideFile::commitTogether):
  // a failure leaves all of them old, or, when the disk would not let it be undone, all new
  // (and the call returns); a kill leaves them all old, or all new once the next run holds
  // the directory. Throws FrontEndError saying which when it is not done: nothing changed,
  // or, where the disk refuses both ways, which files are new and which old until the next
  // command completes the replacement. Requires: the directory is held.
  void commitAll();

 private:
  std::string partReplaced(const std::vector<std::string>& targets, const CommitOutcome& outcome);

  platform::Disk& disk_;
  std::vector<std::unique_ptr<AsideFile>> pending_;  // in the order added
};

// One file written whole and renamed into place.
void replaceFile(platform::Disk& disk, const std::string& name, const std::string& bytes);

// What the disk said, for a message: "the disk is full", "it cannot be created", ...
std::string diskProblem(platform::DiskResult result);

}  // namespace vellumo::frontend
