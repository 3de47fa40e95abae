#include "base/aside_file.h"

#include <cassert>
#include <utility>

namespace vellumo {

AsideFile::AsideFile(platform::Disk& disk, std::string target)
    : disk_(disk), target_(std::move(target)) {}

AsideFile::~AsideFile() { discard(); }

platform::DiskResult AsideFile::create() {
  assert(!pending_);
  const platform::DiskResult result = disk_.createAside(target_, file_);
  pending_ = result == platform::DiskResult::ok;
  return result;
}

platform::DiskResult AsideFile::writeAt(uint64_t offset, const char* data, size_t n) {
  assert(pending_ && file_);
  return file_->writeAt(offset, data, n);
}

platform::DiskResult AsideFile::commit() {
  assert(pending_);
  // The disk flushes the file through a handle of its own, so this one stays open until the
  // rename is done.
  const platform::DiskResult result = disk_.commitAside(target_);
  if (result != platform::DiskResult::ok) return result;
  pending_ = false;
  file_.reset();
  return result;
}

platform::DiskResult AsideFile::commitTogether(const std::vector<AsideFile*>& files) {
  if (files.empty()) return platform::DiskResult::ok;
  std::vector<std::string> targets;
  for (const AsideFile* file : files) {
    assert(file->pending_ && &file->disk_ == &files.front()->disk_);
    targets.push_back(file->target_);
  }
  const platform::DiskResult result = files.front()->disk_.commitAsides(targets);
  if (result != platform::DiskResult::ok) return result;
  for (AsideFile* file : files) {
    file->pending_ = false;
    file->file_.reset();
  }
  return result;
}

void AsideFile::discard() {
  // Closed before it is removed: nothing is written to it any more.
  file_.reset();
  if (pending_) disk_.discardAside(target_);
  pending_ = false;
}

}  // namespace vellumo
