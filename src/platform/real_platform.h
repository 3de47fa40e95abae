// The real adapters for one process: the terminal (ncursesw), keyboard, speaker, clock, disk
// of the current directory and exec. Constructing it takes the terminal; SIGTERM and SIGHUP
// from then on give the terminal back, remove aside files and end the process.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace vellumo::platform {

class RealPlatform {
 public:
  // argv is the command line that the chained program gets again.
  explicit RealPlatform(char** argv);
  ~RealPlatform();
  Platform& get() { return *platform_; }

 private:
  struct Adapters;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<Platform> platform_;
};

// Standard input and output are both a terminal.
bool haveTerminal();

// Why the module's screen cannot be shown here, as one line for the user: standard input or
// output is not a terminal, TERM names no terminal type this system describes, or the
// terminal cannot address the cursor. Empty when the screen can be used. Reads only the
// terminal description; changes no mode of the terminal.
std::string terminalProblem();

}  // namespace vellumo::platform
