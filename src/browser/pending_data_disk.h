// A disk on which a database's new data file waits aside until its index is rebuilt: the
// batch phases read the new records from memory, and the index's commit renames the data
// file and the index into place as one replacement (see Disk::commitAsides). A kill or a
// failure anywhere in the rebuild leaves the old data file with the old index, or, once the
// record of the replacement is written, the new pair after the next run's lock.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk.h"

namespace vellumo::browser {

class PendingDataDisk : public platform::Disk {
 public:
  // `bytes` are the new data file, already written aside for `dataName` on `inner`.
  PendingDataDisk(platform::Disk& inner, std::string dataName, std::string indexName,
                  const std::string& bytes);

  platform::DiskResult open(const std::string& name,
                            std::unique_ptr<platform::DiskFile>& file) override;
  bool exists(const std::string& name) override;
  bool mayWrite(const std::string& name) override { return inner_.mayWrite(name); }
  platform::DiskResult createAside(const std::string& target,
                                   std::unique_ptr<platform::DiskFile>& file) override {
    return inner_.createAside(target, file);
  }
  // The index's commit takes the waiting data file with it, once the records it was built
  // from were the new ones.
  platform::DiskResult commitAside(const std::string& target) override;
  void discardAside(const std::string& target) override { inner_.discardAside(target); }
  platform::DiskResult commitAsides(const std::vector<std::string>& targets) override;
  bool stillNamed(const std::string& name, platform::DiskFile& file) override;
  // The hold nests in the one on `inner`, whose holder keeps it.
  void lockDirectory() override { hold_.emplace(inner_); }
  void unlockDirectory() override { hold_.reset(); }
  void removeDeadAsides(const std::string& target) override { inner_.removeDeadAsides(target); }
  void keepHoldAcrossExec() override { inner_.keepHoldAcrossExec(); }

  // Whether the data file and the index are in place.
  bool committed() const { return committed_; }

 private:
  bool isData(const std::string& name) const;

  platform::Disk& inner_;
  std::string dataName_;
  std::string indexName_;
  const std::string& bytes_;
  bool dataRead_ = false;
  bool committed_ = false;
  std::optional<platform::DirectoryHold> hold_;
};

}  // namespace vellumo::browser
