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

CommitOutcome AsideFile::commitTogether(const std::vector<AsideFile*>& files) {
  if (files.empty()) return {};
  std::vector<std::string> targets;
  for (const AsideFile* file : files) {
    assert(file->pending_ && &file->disk_ == &files.front()->disk_);
    targets.push_back(file->target_);
  }
  const CommitOutcome outcome = replaceTogether(files.front()->disk_, targets);
  if (outcome.files == CommitOutcome::Files::allOld) return outcome;
  // Renamed, or the record's to complete: nothing of them is this run's to discard.
  for (AsideFile* file : files) {
    file->pending_ = false;
    file->file_.reset();
  }
  return outcome;
}

CommitOutcome replaceTogether(platform::Disk& disk, const std::vector<std::string>& targets) {
  using Files = CommitOutcome::Files;
  const platform::Replacement made = disk.commitAsides(targets);
  if (made.replaced.size() == targets.size()) return {Files::allNew, made.result, {}};
  if (made.replaced.empty()) return {Files::allOld, made.result, {}};
  // Cut short: the old files back where they can go, else the rest renamed.
  if (disk.takeBackAsides().result == platform::DiskResult::ok)
    return {Files::allOld, made.result, {}};
  const platform::Replacement rest = disk.completeAsides();
  if (rest.result == platform::DiskResult::ok) return {Files::allNew, made.result, {}};
  return {Files::mixed, made.result, rest.replaced};
}

void AsideFile::discard() {
  // Closed before it is removed: nothing is written to it any more.
  file_.reset();
  if (pending_) disk_.discardAside(target_);
  pending_ = false;
}

}  // namespace vellumo
