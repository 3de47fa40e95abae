// A disk in memory: file names to bytes, found case-insensitively like the real one. Counts
// every write and read so a test can make the n-th fail, and lists what was created and left
// aside.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vellumo::fakes {

class FakeDisk : public platform::Disk {
 public:
  // Files as they stand, under the names they have.
  std::map<std::string, std::string> files;
  std::vector<std::string> created;  // aside files
  int writes = 0;  // writeAt calls so far
  int reads = 0;   // readAt calls so far
  int commits = 0;  // commitAside calls so far

  // The n-th writeAt (1-based, counted from now on) fails with `result`, and so does every
  // later one.
  void failWriteNumber(int n, platform::DiskResult result = platform::DiskResult::diskFull);
  void failReadNumber(int n, platform::DiskResult result = platform::DiskResult::ioError);
  // The n-th commitAside fails with `result` before anything is renamed, as when the aside
  // file cannot be flushed; the aside file stays until it is discarded.
  void failCommitNumber(int n, platform::DiskResult result = platform::DiskResult::diskFull);
  // Creating any new file fails.
  bool refuseCreate = false;
  // The directory's lock as the run took and gave it up, and what the run did to files,
  // in order: "lock", "unlock", "exists NAME", "createAside NAME", "commitAside NAME",
  // "discardAside NAME".
  bool locked = false;
  std::vector<std::string> events;

  // The bytes of the file found by `name`, or nothing.
  std::optional<std::string> contents(const std::string& name) const;
  // Aside files not yet committed or discarded.
  std::vector<std::string> asideFiles() const;

  platform::DiskResult open(const std::string& name,
                            std::unique_ptr<platform::DiskFile>& file) override;
  bool exists(const std::string& name) override;
  platform::DiskResult createAside(const std::string& target,
                                   std::unique_ptr<platform::DiskFile>& file) override;
  platform::DiskResult commitAside(const std::string& target) override;
  void discardAside(const std::string& target) override;
  void lockDirectory() override;
  void unlockDirectory() override;

  // Used by the fake's files.
  platform::DiskResult countWrite();
  platform::DiskResult countRead();

 private:
  std::string* find(const std::string& name);
  std::string asideName(const std::string& target) const { return target + ".tmp"; }

  std::optional<int> failWriteAt_;
  platform::DiskResult failWriteResult_ = platform::DiskResult::ok;
  std::optional<int> failReadAt_;
  platform::DiskResult failReadResult_ = platform::DiskResult::ok;
  std::optional<int> failCommitAt_;
  platform::DiskResult failCommitResult_ = platform::DiskResult::ok;
};

}  // namespace vellumo::fakes
