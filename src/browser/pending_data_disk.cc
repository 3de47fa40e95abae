/*
 * Stands in front of the real disk and answers for one database's data file from memory until that
 * file and its index are committed. Opening the data file sets a mark, and the index's commit
 * requires it before asking `inner_` to replace both files together. Once that succeeds, the data
 * file is opened from the real disk like other names.
 */
#include "browser/pending_data_disk.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vellumo::browser {

namespace {

// The new data file as the batch phases read it.
class BytesFile : public platform::DiskFile {
 public:
  explicit BytesFile(const std::string& bytes) : bytes_(bytes) {}
  platform::DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
    // A read at or past the end succeeds with `got` 0, and one across it gives the bytes left: 10
    // asked for at offset 95 of 100 yield 5.
    got = offset >= bytes_.size() ? 0 : std::min<uint64_t>(n, bytes_.size() - offset);
    if (got > 0) std::memcpy(buffer, bytes_.data() + offset, got);
    return platform::DiskResult::ok;
  }
  platform::DiskResult writeAt(uint64_t, const char*, size_t) override {
    return platform::DiskResult::ioError;
  }
  platform::DiskResult size(uint64_t& bytes) override {
    bytes = bytes_.size();
    return platform::DiskResult::ok;
  }

 private:
  // Held by reference: the string must outlive the file opened on it.
  const std::string& bytes_;
};

}  // namespace

PendingDataDisk::PendingDataDisk(platform::Disk& inner, std::string dataName,
                                 std::string indexName, const std::string& bytes)
    : inner_(inner), dataName_(std::move(dataName)), indexName_(std::move(indexName)),
      bytes_(bytes) {}

// The batch phases name the files as the browser does, from the database's name.
bool PendingDataDisk::isData(const std::string& name) const { return name == dataName_; }

platform::DiskResult PendingDataDisk::open(const std::string& name,
                                           std::unique_ptr<platform::DiskFile>& file) {
  if (!isData(name) || committed_) return inner_.open(name, file);
  file = std::make_unique<BytesFile>(bytes_);
  dataRead_ = true;
  return platform::DiskResult::ok;
}

bool PendingDataDisk::exists(const std::string& name) {
  return (isData(name) && !committed_) || inner_.exists(name);
}

platform::DiskResult PendingDataDisk::commitAside(const std::string& target) {
  // The index committed alone would stand beside the old data file, so it takes the path that adds
  // the waiting one.
  if (target != indexName_ || committed_) return inner_.commitAside(target);
  return commitAsides({target});
}

platform::DiskResult PendingDataDisk::commitAsides(const std::vector<std::string>& targets) {
  const bool withIndex = std::any_of(targets.begin(), targets.end(), [&](const std::string& t) { return t == indexName_; });
  if (!withIndex || committed_) return inner_.commitAsides(targets);
  // An index built from the records on the disk would not describe the new ones.
  if (!dataRead_) return platform::DiskResult::ioError;
  std::vector<std::string> all = {dataName_};
  all.insert(all.end(), targets.begin(), targets.end());
  const platform::DiskResult result = inner_.commitAsides(all);
  // After a failure this stays false, so the data file is still read from memory.
  committed_ = result == platform::DiskResult::ok;
  return result;
}

bool PendingDataDisk::stillNamed(const std::string& name, platform::DiskFile& file) {
  // A file in memory is not one the inner disk opened, so it is answered for here: current until
  // the commit puts the file on disk in its place.
  if (dynamic_cast<BytesFile*>(&file) != nullptr) return !committed_;
  return inner_.stillNamed(name, file);
}

}  // namespace vellumo::browser
