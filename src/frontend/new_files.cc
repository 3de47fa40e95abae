/*
 * Each name and its bytes become an aside file that waits in pending_ until one commit renames the
 * whole list. add fills the list, commitAll empties it when the disk accepts, and the destructor
 * discards what is left, so an exception before the commit leaves the targets alone. What the disk
 * refuses is thrown as a FrontEndError.
 */
#include "frontend/new_files.h"

#include <memory>
#include <utility>

#include "frontend/front_end_error.h"

namespace vellumo::frontend {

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
      break;
  }
  return "the disk reports an error";
}

NewFiles::~NewFiles() {
  for (const std::unique_ptr<AsideFile>& file : pending_) file->discard();
}

void NewFiles::add(const std::string& name, const std::string& bytes) {
  auto file = std::make_unique<AsideFile>(disk_, name);
  platform::DiskResult result = file->create();
  if (result == platform::DiskResult::ok) {
    result = file->writeAt(0, bytes.data(), bytes.size());
    // Queued even when the write failed, so that the destructor discards the partly filled aside
    // file after the throw below.
    pending_.push_back(std::move(file));
  }
  if (result != platform::DiskResult::ok)
    throw FrontEndError{name + " cannot be written: " + diskProblem(result)};
}

void NewFiles::commitAll() {
  std::vector<AsideFile*> files;
  std::string names;
  for (const std::unique_ptr<AsideFile>& file : pending_) {
    files.push_back(file.get());
    names += (names.empty() ? "" : ", ") + file->target();
  }
  const platform::DiskResult result = AsideFile::commitTogether(files);
  if (result == platform::DiskResult::ok) {
    // An empty list leaves the destructor nothing to discard.
    pending_.clear();
    return;
  }
  // A directory, a FIFO or a device in a target's place is found before anything is renamed.
  for (const std::unique_ptr<AsideFile>& file : pending_) {
    std::unique_ptr<platform::DiskFile> existing;
    if (disk_.exists(file->target()) &&
        disk_.open(file->target(), existing) == platform::DiskResult::ioError)
      throw FrontEndError{file->target() +
                          " cannot be replaced: it is no file (a directory, a FIFO or a "
                          "device); nothing is written"};
  }
  // With no such target to name, the message lists them all: A and B on a full disk give "A, B
  // cannot be written: the disk is full".
  throw FrontEndError{names + " cannot be written: " + diskProblem(result)};
}

void replaceFile(platform::Disk& disk, const std::string& name, const std::string& bytes) {
  NewFiles files(disk);
  files.add(name, bytes);
  files.commitAll();
}

}  // namespace vellumo::frontend
