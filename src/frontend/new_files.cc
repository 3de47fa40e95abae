/*
 * Replaces a set of files together. Each add writes the new content to an AsideFile and keeps it
 * in pending_; commitAll then hands all of them to commitTogether and either returns or throws a
 * FrontEndError that says what state the files are in. Whatever is still pending when the object
 * goes is discarded, so giving up at any point before the commit needs no cleanup by the caller.
 */
#include "frontend/new_files.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "frontend/database.h"
#include "frontend/front_end_error.h"

namespace vellumo::frontend {

namespace {

// What a line about files that are all as they were ends in.
constexpr const char* NOTHING_CHANGED = "; nothing was changed";

}  // namespace

std::string diskProblem(platform::DiskResult result) {
  switch (result) {
    case platform::DiskResult::ok:
      return "no problem";
    case platform::DiskResult::notFound:
      return "it is not there";
    case platform::DiskResult::diskFull:
      return "the disk is full";
    case platform::DiskResult::cannotCreate:
      return "it cannot be created here";
    case platform::DiskResult::ioError:
      // Shares the general answer after the switch, which also gives every path a return value.
      break;
  }
  return "the disk reports an error";
}

NewFiles::~NewFiles() {
  for (const std::unique_ptr<AsideFile>& file : pending_) file->discard();
}

void NewFiles::add(const std::string& name, std::string_view bytes) {
  add(name, std::vector<std::string_view>{bytes});
}

void NewFiles::add(const std::string& name, const std::vector<std::string_view>& parts) {
  auto file = std::make_unique<AsideFile>(disk_, name);
  platform::DiskResult result = file->create();
  if (result == platform::DiskResult::ok) {
    uint64_t at = 0;
    for (const std::string_view part : parts) {
      if (result != platform::DiskResult::ok) break;
      // Parts go end to end: after one of 3 bytes the next is written at 3. An empty part writes
      // nothing and leaves the offset as it is.
      if (!part.empty()) result = file->writeAt(at, part.data(), part.size());
      at += part.size();
    }
    // Kept even when a write failed, so that the destructor discards the partly written file. One
    // that could not be created is not kept.
    pending_.push_back(std::move(file));
  }
  if (result != platform::DiskResult::ok)
    throw FrontEndError{shownName(disk_, name) + " cannot be written: " + diskProblem(result) +
                        NOTHING_CHANGED};
}

void NewFiles::commitAll() {
  std::vector<AsideFile*> files;
  for (const std::unique_ptr<AsideFile>& file : pending_) files.push_back(file.get());
  const CommitOutcome outcome = AsideFile::commitTogether(files);
  if (outcome.files != CommitOutcome::Files::allOld) {
    // Nothing is left to discard: the files are in place, or the next run's to complete.
    std::vector<std::string> targets;
    // The names are copied first, because clearing pending_ destroys the files and partReplaced
    // still needs them.
    for (const std::unique_ptr<AsideFile>& file : pending_) targets.push_back(file->target());
    pending_.clear();
    if (outcome.files == CommitOutcome::Files::allNew) return;
    throw FrontEndError{partReplaced(targets, outcome)};
  }
  // A directory, a FIFO or a device in a target's place is found before anything is renamed.
  std::string names;
  // All targets are old here. Each existing one is opened only to see whether an ioError explains
  // the failure better than the commit's own result; pending_ stays filled, so the destructor
  // discards the new content when this throws.
  for (const std::unique_ptr<AsideFile>& file : pending_) {
    std::unique_ptr<platform::DiskFile> existing;
    if (disk_.exists(file->target()) &&
        disk_.open(file->target(), existing) == platform::DiskResult::ioError)
      throw FrontEndError{shownName(disk_, file->target()) +
                          " cannot be replaced: it is no file (a directory, a FIFO or a "
                          "device); nothing is written"};
    names += (names.empty() ? "" : ", ") + shownName(disk_, file->target());
  }
  throw FrontEndError{names + " cannot be written: " + diskProblem(outcome.result) +
                      NOTHING_CHANGED};
}

std::string NewFiles::partReplaced(const std::vector<std::string>& targets,
                                   const CommitOutcome& outcome) {
  std::string all;
  std::string made;
  std::string old;
  for (const std::string& target : targets) {
    const std::string name = shownName(disk_, target);
    // newTargets decides the side: with targets A and B and only A in it, the message says A is
    // new and B is old.
    const bool isNew = std::find(outcome.newTargets.begin(), outcome.newTargets.end(), target) !=
                       outcome.newTargets.end();
    std::string& list = isNew ? made : old;
    list += (list.empty() ? "" : ", ") + name;
    all += (all.empty() ? "" : ", ") + name;
  }
  const auto verb = [](const std::string& list) {
    return list.find(", ") == std::string::npos ? " is" : " are";
  };
  return all + " could be neither replaced nor put back: " + diskProblem(outcome.result) +
         "; now " + made + verb(made) + " new and " + old + verb(old) +
         " old, and the next vellumo command here completes the replacement";
}

void replaceFile(platform::Disk& disk, const std::string& name, const std::string& bytes) {
  // Lives only for this call, so if add or commitAll throws, its destructor discards what is still
  // pending.
  NewFiles files(disk);
  files.add(name, bytes);
  files.commitAll();
}

}  // namespace vellumo::frontend
