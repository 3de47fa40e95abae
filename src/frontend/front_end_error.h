// How the front end ends a command that cannot be done: one line for standard error, and the
// exit status (base/exit_status.h). Nothing is changed on disk by the time one is thrown unless
// its line says so.
#pragma once

#include <csignal>
#include <string>
#include <utility>

#include "base/exit_status.h"

namespace vellumo::frontend {

struct FrontEndError : CommandError {
  explicit FrontEndError(std::string line, int status = EXIT_FAILED)
      : CommandError(std::move(line), status) {}
};

// The reader of standard output has gone (a closed pipe): the command ends without a word, as a
// filter does, with the status a filter ends with.
struct ReaderGone : CommandError {
  ReaderGone() : CommandError("", exitStatusOfSignal(SIGPIPE)) {}
};

}  // namespace vellumo::frontend
