// A process in memory: what the command wrote on standard output and standard error, its
// standard input given as text (or closed, or a terminal), its environment and the names of
// its directory's files. Standard output can be made to fail from a chosen write on.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace vellumo::fakes {

class FakeProcess : public platform::Process {
 public:
  int writeOut(std::string_view text) override {
    if (outputError != 0 && ++writes >= failWriteNumber) return outputError;
    out.append(text);
    return 0;
  }
  int flushOut() override {
    return outputError != 0 && writes >= failWriteNumber ? outputError : 0;
  }
  void writeError(std::string_view text) override { err.append(text); }
  platform::InputKind inputKind() override { return input; }
  int readInput(char* buffer, size_t n, size_t& got) override {
    if (inputError != 0) return inputError;
    got = std::min(n, std::min(inputBlock, stdinText.size() - inputTaken));
    std::memcpy(buffer, stdinText.data() + inputTaken, got);
    inputTaken += got;
    return 0;
  }
  void catchStopSignals() override { signalsCaught = true; }
  std::vector<std::string> fileNames() override { return names; }
  int processId() const override { return id; }
  std::optional<std::string> variable(const std::string& name) const override {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  }
  void setVariable(const std::string& name, const std::string& value) override {
    environment[name] = value;
  }
  void removeVariable(const std::string& name) override { environment.erase(name); }

  std::string out;
  std::string err;
  // Standard output fails with `outputError` (an errno value; 0: never) from its write number
  // `failWriteNumber` (1 for the first) on.
  int outputError = 0;
  int failWriteNumber = 1;
  int writes = 0;
  platform::InputKind input = platform::InputKind::other;
  std::string stdinText;
  size_t inputBlock = 64 * 1024;  // the most one read gives
  size_t inputTaken = 0;
  int inputError = 0;  // every read fails so (an errno value; 0: none)
  bool signalsCaught = false;
  std::vector<std::string> names;
  int id = 4242;
  std::map<std::string, std::string> environment;
};

}  // namespace vellumo::fakes
