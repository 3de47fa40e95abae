// The sort module as the browser starts it for `s`: its dialogue runs on the terminal while the
// browser waits, and whether it hands control back (the index rebuilt) or stops, the browser
// then goes on and reads the files again. The main program provides it (a child process that
// the module's hand-back ends); the tests provide a fake.
#pragma once

#include <string>

namespace vellumo::browser {

struct SortRun {
  enum class Ended { handedBack, stopped, notStarted };
  Ended ended = Ended::notStarted;
  int status = 0;    // how the module's run ended: its exit status, or 128 + a signal
  std::string line;  // what it said on standard error, or why it could not be started
};

class SortModule {
 public:
  virtual ~SortModule() = default;
  // Writes the hand-off file for database `name` and runs the module's dialogue on it with the
  // terminal, which the caller has released, until the module ends. Never throws.
  virtual SortRun run(const std::string& name) = 0;
};

}  // namespace vellumo::browser
