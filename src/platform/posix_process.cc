/*
 * Output goes through stdio's buffer, so text that writeOut accepts may fail only in flushOut, and
 * a caller knows it is written once flushOut returns 0. Input bypasses stdio and is read straight
 * from descriptor 0.
 */
#include "platform/posix_process.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/stop_signals.h"

namespace vellumo::platform {

PosixProcess::PosixProcess() { std::signal(SIGXFSZ, SIG_IGN); }

int PosixProcess::writeOut(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size()) return 0;
  // stdio leaves errno as the failing write set it.
  return errno != 0 ? errno : EIO;
}

int PosixProcess::flushOut() {
  errno = 0;
  // The stream's error flag stays set, so a write that failed earlier makes this fail even when
  // the flush itself succeeds; EIO stands in when errno is still 0.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  return errno != 0 ? errno : EIO;
}

void PosixProcess::writeError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
}

InputKind PosixProcess::inputKind() {
  // F_GETFD fails on a descriptor that is not open, which isatty alone would not tell from a file
  // or pipe.
  if (::fcntl(STDIN_FILENO, F_GETFD) == -1) return InputKind::closed;
  return ::isatty(STDIN_FILENO) ? InputKind::terminal : InputKind::other;
}

int PosixProcess::readInput(char* buffer, size_t n, size_t& got) {
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, buffer, n);
    if (read >= 0) {
      got = static_cast<size_t>(read);
      return 0;
    }
    // On a failure `got` keeps the caller's value.
    if (errno != EINTR) return errno;
  }
}

void PosixProcess::catchStopSignals() { installStopSignals(); }

std::vector<std::string> PosixProcess::fileNames() {
  std::vector<std::string> names;
  // A directory that cannot be opened gives an empty list; entries are not filtered, so "." and
  // subdirectories come too.
  if (DIR* dir = ::opendir(".")) {
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

int PosixProcess::processId() const { return static_cast<int>(::getpid()); }

std::optional<std::string> PosixProcess::variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void PosixProcess::setVariable(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

void PosixProcess::removeVariable(const std::string& name) { ::unsetenv(name.c_str()); }

}  // namespace vellumo::platform
