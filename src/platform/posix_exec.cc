#include "platform/posix_exec.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vellumo::platform {

PosixExec::PosixExec(char** argv) {
  if (argv == nullptr || argv[0] == nullptr) return;
  for (char** arg = argv + 1; *arg != nullptr; ++arg) arguments_.emplace_back(*arg);
}

ExecResult execResultOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return ExecResult::notFound;
    case ENOMEM:
    case E2BIG:
      return ExecResult::noMemory;
    default:
      return ExecResult::notLoadable;
  }
}

ExecResult PosixExec::replaceWith(const std::string& program) {
  std::string path = "./" + program;
  std::vector<char*> argv;
  argv.push_back(path.data());
  for (std::string& arg : arguments_) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // What stdio still holds would otherwise be lost with this process image.
  std::fflush(nullptr);
  ::execv(path.c_str(), argv.data());
  return execResultOf(errno);
}

}  // namespace vellumo::platform
