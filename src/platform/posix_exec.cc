#include "platform/posix_exec.h"

#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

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

namespace {

// The directory part of a path; "." for a bare file name, which names a file of the current
// directory; "/" stays "/".
std::string directoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file itself, whatever symbolic link or relative path started it. A program file
// replaced since the start (an upgrade) reads with " (deleted)" after its name, which leaves
// the directory as it was.
std::string ownFile() {
  std::string target(PATH_MAX, '\0');
  const ssize_t got = ::readlink("/proc/self/exe", target.data(), target.size());
  if (got <= 0 || static_cast<size_t>(got) >= target.size()) return "";
  target.resize(static_cast<size_t>(got));
  return target;
}

}  // namespace

std::vector<std::string> PosixExec::programDirectories() const {
  std::vector<std::string> directories;
  // The path as given to execve, relative to the directory the program started in, which it
  // has not left: a link into another directory (bin/vellumo-sort -> ../pkg/vellumo-sort)
  // counts where it stands.
  const auto* started = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  if (started != nullptr && *started != '\0') directories.push_back(directoryOf(started));
  const std::string file = ownFile();
  if (!file.empty() && file.front() == '/') {
    const std::string own = directoryOf(file);
    if (directories.empty() || directories.front() != own) directories.push_back(own);
  }
  return directories;
}

ExecResult PosixExec::replaceWith(const std::string& path) {
  std::string program = path;
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& arg : arguments_) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // What stdio still holds would otherwise be lost with this process image.
  std::fflush(nullptr);
  ::execv(program.c_str(), argv.data());
  return execResultOf(errno);
}

}  // namespace vellumo::platform
