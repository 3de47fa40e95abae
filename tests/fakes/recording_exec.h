#pragma once

#include <algorithm>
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
// the program would find as it starts. A path in `missing` answers notFound; any other
// throws ProgramStarted with `succeed`, as a real start never returns, and otherwise answers
// with `result`.
class RecordingExec : public platform::Exec {
 public:
  std::vector<std::string> programDirectories() const override { return directories; }
  platform::ExecResult replaceWith(const std::string& path) override {
    started.push_back(path);
    if (beforeStart) beforeStart();
    if (std::find(missing.begin(), missing.end(), path) != missing.end()) {
      return platform::ExecResult::notFound;
    }
    if (succeed) throw ProgramStarted{path};
    return result;
  }
  std::vector<std::string> directories = {"/usr/bin"};
  std::vector<std::string> missing;
  bool succeed = true;
  std::vector<std::string> started;
  std::function<void()> beforeStart;
  platform::ExecResult result = platform::ExecResult::notFound;
};

}  // namespace vellumo::fakes
