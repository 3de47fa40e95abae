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

// How a program run in a child process (PosixExec::runChild) ended.
struct ChildEnd {
  int startError = 0;       // errno of the exec when the program could not be started, else 0
  int status = 0;           // its exit status, or 128 + the number of the signal that ended it
  std::string errorOutput;  // what it wrote on standard error, its first 4 KiB
};

class PosixExec : public Exec {
 public:
  // argv: this process's command line, ended by a null pointer as main() receives it.
  explicit PosixExec(char** argv);
  std::vector<std::string> programDirectories() const override;
  ExecResult replaceWith(const std::string& path) override;
  // Starts the program file at `path` as replaceWith would, but in a child process, and waits
  // for it (and whatever it is replaced with in turn) to end. `inChild` runs in the child just
  // before the exec (to set its environment, to pass a hold on), `inParent` here at once after
  // the child is made (to give up what only the child is to keep). The child's standard error
  // goes to a pipe that is read here; its other descriptors are this process's.
  ChildEnd runChild(const std::string& path, const std::function<void()>& inChild,
                    const std::function<void()>& inParent);

 private:
  std::vector<std::string> arguments_;  // argv[1] onwards
};

// How a failed exec is reported, by errno.
ExecResult execResultOf(int error);

}  // namespace vellumo::platform
