#include "platform/posix_exec.h"

#include <fcntl.h>
#include <sys/auxv.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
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

namespace {

constexpr size_t KEPT_ERROR_OUTPUT = 4096;

// Reads `fd` to its end, keeping at most `most` bytes.
std::string readToEnd(int fd, size_t most) {
  std::string kept;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return kept;
    kept.append(buffer, std::min(static_cast<size_t>(got), most - kept.size()));
  }
}

}  // namespace

ChildEnd PosixExec::runChild(const std::string& path, const std::function<void()>& inChild,
                             const std::function<void()>& inParent) {
  ChildEnd end;
  int errors[2];
  int failedExec[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    end.startError = errno;
    return end;
  }
  if (::pipe2(failedExec, O_CLOEXEC) != 0) {
    end.startError = errno;
    ::close(errors[0]);
    ::close(errors[1]);
    return end;
  }
  std::string program = path;
  std::vector<char*> argv = commandLine(program);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    // Standard error to the pipe; the exec closes the pipes' other ends, and the one that says
    // why an exec failed goes with it.
    ::dup2(errors[1], STDERR_FILENO);
    inChild();
    ::execv(program.c_str(), argv.data());
    const int error = errno;
    if (::write(failedExec[1], &error, sizeof error) < 0) {
    }
    ::_exit(127);
  }
  ::close(errors[1]);
  ::close(failedExec[1]);
  if (child < 0) {
    end.startError = errno;
    ::close(errors[0]);
    ::close(failedExec[0]);
    return end;
  }
  inParent();
  // Read to its end, which comes when the child and every program it became have ended (or
  // closed it), so that a child writing more than the pipe holds never waits for this one.
  end.errorOutput = readToEnd(errors[0], KEPT_ERROR_OUTPUT);
  ::close(errors[0]);
  const std::string failed = readToEnd(failedExec[0], sizeof(int));
  ::close(failedExec[0]);
  int waited = 0;
  while (::waitpid(child, &waited, 0) < 0 && errno == EINTR) {
  }
  if (failed.size() == sizeof(int)) {
    std::memcpy(&end.startError, failed.data(), sizeof(int));
    return end;
  }
  end.status = WIFEXITED(waited) ? WEXITSTATUS(waited) : 128 + WTERMSIG(waited);
  return end;
}

std::vector<char*> PosixExec::commandLine(std::string& program) {
  std::vector<char*> argv;
  argv.push_back(program.data());
  for (std::string& arg : arguments_) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

int PosixExec::cannotStart(const std::string& path) const {
  if (::access(path.c_str(), F_OK) != 0 || ::access(path.c_str(), X_OK) != 0) return errno;
  return 0;
}

ExecResult PosixExec::replaceWith(const std::string& path) {
  std::string program = path;
  std::vector<char*> argv = commandLine(program);
  // What stdio still holds would otherwise be lost with this process image.
  std::fflush(nullptr);
  ::execv(program.c_str(), argv.data());
  return execResultOf(errno);
}

}  // namespace vellumo::platform
