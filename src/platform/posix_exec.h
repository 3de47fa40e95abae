// Exec by execv of "./<program>": the current directory only, no search of PATH and no
// extension added. The new program gets this one's command line, with its own path first.
#pragma once

#include <string>
#include <vector>

#include "platform/exec.h"

namespace vellumo::platform {

class PosixExec : public Exec {
 public:
  // argv: this process's command line, ended by a null pointer as main() receives it.
  explicit PosixExec(char** argv);
  ExecResult replaceWith(const std::string& program) override;

 private:
  std::vector<std::string> arguments_;  // argv[1] onwards
};

// How a failed exec is reported, by errno.
ExecResult execResultOf(int error);

}  // namespace vellumo::platform
