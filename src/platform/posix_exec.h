// Exec by execv of the path as given: no search of PATH and no extension added. The new
// program gets this one's command line, with its own path first. The program's own
// directories are those of the path the kernel was asked to start (AT_EXECFN) and of the file
// /proc/self/exe leads to.
#pragma once

#include <string>
#include <vector>

#include "platform/exec.h"

namespace vellumo::platform {

class PosixExec : public Exec {
 public:
  // argv: this process's command line, ended by a null pointer as main() receives it.
  explicit PosixExec(char** argv);
  std::vector<std::string> programDirectories() const override;
  ExecResult replaceWith(const std::string& path) override;

 private:
  std::vector<std::string> arguments_;  // argv[1] onwards
};

// How a failed exec is reported, by errno.
ExecResult execResultOf(int error);

}  // namespace vellumo::platform
