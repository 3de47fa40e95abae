#include "frontend/new_files.h"

#include <memory>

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
  for (const std::string& name : pending_) disk_.discardAside(name);
}

void NewFiles::add(const std::string& name, const std::string& bytes) {
  std::unique_ptr<platform::DiskFile> file;
  platform::DiskResult result = disk_.createAside(name, file);
  if (result == platform::DiskResult::ok) {
    pending_.push_back(name);
    result = file->writeAt(0, bytes.data(), bytes.size());
  }
  if (result != platform::DiskResult::ok)
    throw FrontEndError{name + " cannot be written: " + diskProblem(result)};
}

void NewFiles::commitAll() {
  while (!pending_.empty()) {
    const std::string name = pending_.front();
    const platform::DiskResult result = disk_.commitAside(name);
    if (result != platform::DiskResult::ok) {
      std::string line = name + " cannot be written: " + diskProblem(result);
      if (!committed_.empty()) {
        line += " (already in place:";
        for (const std::string& done : committed_) line += " " + done;
        line += ")";
      }
      throw FrontEndError{line};
    }
    pending_.erase(pending_.begin());
    committed_.push_back(name);
  }
}

void replaceFile(platform::Disk& disk, const std::string& name, const std::string& bytes) {
  NewFiles files(disk);
  files.add(name, bytes);
  files.commitAll();
}

}  // namespace vellumo::frontend
