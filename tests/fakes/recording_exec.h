#pragma once

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/exec.h"

namespace vellumo::fakes {

// Thrown by RecordingExec when a program "starts": control would never come back.
struct ProgramStarted {
  std::string program;
};

// Records the paths it was asked to start, and calls `beforeStart` (when set) at each: what
// the program would find as it starts. A path in `missing` answers notFound (errno ENOENT);
// any other throws ProgramStarted with `succeed`, as a real start never returns, and otherwise
// answers with `result` (errno `error`). A program run in a child runs `inChild` and
// `inParent` (in that order) and ends as `childEnd` says, or with startError ENOENT when its
// path is missing.
class RecordingExec : public platform::Exec {
 public:
  std::vector<std::string> programDirectories() const override { return directories; }
  int cannotStart(const std::string& path) const override {
    if (isMissing(path)) return ENOENT;
    return path == unstartable ? error : 0;
  }
  platform::ExecResult replaceWith(const std::string& path) override {
    started.push_back(path);
    if (beforeStart) beforeStart();
    if (isMissing(path)) {
      errno = ENOENT;
      return platform::ExecResult::notFound;
    }
    if (succeed) throw ProgramStarted{path};
    errno = error;
    return result;
  }
  platform::ChildEnd runChild(const std::string& path, const std::function<void()>& inChild,
                              const std::function<void()>& inParent) override {
    children.push_back(path);
    if (isMissing(path)) return platform::ChildEnd{ENOENT, 0, ""};
    inChild();
    inParent();
    if (beforeStart) beforeStart();
    return childEnd;
  }

  std::vector<std::string> directories = {"/usr/bin"};
  std::vector<std::string> missing;
  std::string unstartable;  // a program file there that cannot be started (errno `error`)
  bool succeed = true;
  std::vector<std::string> started;   // replaceWith
  std::vector<std::string> children;  // runChild
  std::function<void()> beforeStart;
  platform::ExecResult result = platform::ExecResult::notFound;
  int error = EACCES;
  platform::ChildEnd childEnd;

 private:
  bool isMissing(const std::string& path) const {
    return std::find(missing.begin(), missing.end(), path) != missing.end();
  }
};

}  // namespace vellumo::fakes
