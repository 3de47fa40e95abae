// How the front end ends a command that cannot be done: one line for standard error, and the
// exit status (base/exit_status.h). Nothing is changed on disk by the time one is thrown unless
// its line says so.
#pragma once

#include <csignal>
#include <string>
#include <utility>

#include "base/exit_status.h"
#include "base/fatal_stop.h"

namespace vellumo::frontend {

struct FrontEndError : CommandError {
  explicit FrontEndError(std::string line, int status = EXIT_FAILED)
      : CommandError(std::move(line), status) {}
};

// A command line that the command does not take: its line, when it has one, then the usage;
// status 2.
struct BadArguments : FrontEndError {
  explicit BadArguments(std::string line = "")
      : FrontEndError(std::move(line), EXIT_BAD_ARGUMENTS) {}
};

// The reader of standard output has gone (a closed pipe): the command ends without a word, as a
// filter does, with the status a filter ends with.
struct ReaderGone : CommandError {
  ReaderGone() : CommandError("", exitStatusOfSignal(SIGPIPE)) {}
};

// The front end's line for a fatal stop of the module's own code that it ran (a header read,
// an index build): the stop's line, after what was being done and ": " when that is given
// ("PEOPLE.DTA cannot be read: Input past end at address 0005:0003").
inline FrontEndError stopError(const FatalStop& stop, const std::string& doing = "") {
  return FrontEndError{doing.empty() ? stop.line() : doing + ": " + stop.line()};
}

}  // namespace vellumo::frontend
