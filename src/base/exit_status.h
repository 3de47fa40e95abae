// How every program of the system ends: the exit statuses it gives, and the error that ends a
// command before it is done with one of them. The module, the batch runner and the front end
// give the same status for the same kind of end.
#pragma once

#include <string>
#include <utility>

namespace vellumo {

inline constexpr int EXIT_DONE = 0;
// Not done: a file, a value, the index or the terminal is not right, or the run stopped.
inline constexpr int EXIT_FAILED = 1;
// A command line the program or its command does not take; nothing is changed.
inline constexpr int EXIT_BAD_ARGUMENTS = 2;

// The status of a program ended by signal `signal`, as a shell gives it.
constexpr int exitStatusOfSignal(int signal) { return 128 + signal; }

// A command that cannot be done: the one line for standard error that says why (none when
// empty) and the status the program then ends with. Thrown where the cause is found; the
// program's main gives the line and the status. Nothing is changed on disk by the time one is
// thrown unless its line says so.
struct CommandError {
  CommandError(std::string line, int status) : line(std::move(line)), status(status) {}
  virtual ~CommandError() = default;

  std::string line;
  int status;
};

}  // namespace vellumo
