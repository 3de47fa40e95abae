// Exec by execv of the path as given: no search of PATH and no extension added. The new
// program gets this one's command line, with its own path first. The program's own
// directories are those of the path the kernel was asked to start (AT_EXECFN) and of the file
// /proc/self/exe leads to.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/exec.h"

namespace vellumo::platform {

class PosixExec : public Exec {
 public:
  // argv: this process's command line, ended by a null pointer as main() receives it.
  explicit PosixExec(char** argv);
  // No arguments: a program started so gets its own path alone as its command line.
  PosixExec() = default;
  std::vector<std::string> programDirectories() const override;
  int cannotStart(const std::string& path) const override;
  ExecResult replaceWith(const std::string& path) override;
  // The child's standard error goes to a pipe that is read here; its other descriptors are
  // this process's.
  ChildEnd runChild(const std::string& path, const std::function<void()>& inChild,
                    const std::function<void()>& inParent) override;

 private:
  // The command line for the program at `path`: `path`, then this one's arguments; the
  // pointers lead into `program` and arguments_.
  std::vector<char*> commandLine(std::string& program);

  std::vector<std::string> arguments_;  // argv[1] onwards
};

// How a failed exec is reported, by errno.
ExecResult execResultOf(int error);

}  // namespace vellumo::platform
