#pragma once

#include <string>
#include <vector>

#include "platform/exec.h"

namespace vellumo::fakes {

// Thrown by RecordingExec when a program "starts": control would never come back.
struct ProgramStarted {
  std::string program;
};

// Records the programs it was asked to start. With `succeed` it throws ProgramStarted, as a
// real start never returns; otherwise it answers with `result`.
class RecordingExec : public platform::Exec {
 public:
  platform::ExecResult replaceWith(const std::string& program) override {
    started.push_back(program);
    if (succeed) throw ProgramStarted{program};
    return result;
  }
  bool succeed = true;
  std::vector<std::string> started;
  platform::ExecResult result = platform::ExecResult::notFound;
};

}  // namespace vellumo::fakes
