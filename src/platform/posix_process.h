// The Process of this program: stdio's standard output, file descriptor 0 and 2, the C
// environment, the stop signals of stop_signals.h and the current directory's entries. Made
// once, at the start of main: from then on a write past the file-size limit fails with EFBIG
// instead of ending the process.
#pragma once

#include "platform/process.h"

namespace vellumo::platform {

class PosixProcess : public Process {
 public:
  PosixProcess();

  int writeOut(std::string_view text) override;
  int flushOut() override;
  void writeError(std::string_view text) override;
  InputKind inputKind() override;
  int readInput(char* buffer, size_t n, size_t& got) override;
  void catchStopSignals() override;
  std::vector<std::string> fileNames() override;
  int processId() const override;
  std::optional<std::string> variable(const std::string& name) const override;
  void setVariable(const std::string& name, const std::string& value) override;
  void removeVariable(const std::string& name) override;
};

}  // namespace vellumo::platform
