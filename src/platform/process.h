// The process a command of the front end runs in, beyond its disk, its terminal and the
// programs it starts: its standard streams, its environment, its stop signals and the names of
// the files in its directory. Adapters never throw: a failure comes back as an errno value.
#pragma once

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::platform {

// The line for standard output that cannot be written: "standard output cannot be written: "
// and the cause that `error` (an errno value) names.
inline std::string standardOutputProblem(int error) {
  return std::string("standard output cannot be written: ") + std::strerror(error);
}

// What standard input is, as a command that reads it first asks.
enum class InputKind { closed, terminal, other };

class Process {
 public:
  virtual ~Process() = default;
  // Writes `text` to standard output through a buffer. 0, or the errno of a failure (EPIPE:
  // its reader has gone; EFBIG: past the file-size limit, which never ends the process).
  virtual int writeOut(std::string_view text) = 0;
  // Writes out what the buffer holds; 0 or the errno of a failure.
  virtual int flushOut() = 0;
  // Writes `text` to standard error at once. What cannot be written there is lost: there is
  // nowhere else to say it.
  virtual void writeError(std::string_view text) = 0;

  virtual InputKind inputKind() = 0;
  // Reads up to `n` bytes of standard input into `buffer`; `got` is 0 only at its end. 0, or
  // the errno of a failure (an interrupted read is tried again).
  virtual int readInput(char* buffer, size_t n, size_t& got) = 0;

  // From here on a SIGTERM, SIGHUP, SIGINT or SIGQUIT removes the aside files and ends the
  // process (see stop_signals.h), and a write to a closed pipe fails instead of ending it: for
  // a command that writes files. Until then the signals keep their defaults.
  virtual void catchStopSignals() = 0;

  // The names of the files of the current directory, in no order.
  virtual std::vector<std::string> fileNames() = 0;

  virtual int processId() const = 0;
  // The environment variable `name`, or nothing when it is not set.
  virtual std::optional<std::string> variable(const std::string& name) const = 0;
  virtual void setVariable(const std::string& name, const std::string& value) = 0;
  virtual void removeVariable(const std::string& name) = 0;
};

}  // namespace vellumo::platform
