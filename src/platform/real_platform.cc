#include "platform/real_platform.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/bell_speaker.h"
#include "platform/ncurses_terminal.h"
#include "platform/posix_disk.h"
#include "platform/posix_exec.h"
#include "platform/stop_signals.h"
#include "platform/system_clock.h"
#include "platform/terminal_keyboard.h"

namespace vellumo::platform {

struct RealPlatform::Adapters {
  explicit Adapters(char** argv) : keyboard(terminal), exec(argv) {}
  NcursesTerminal terminal;
  TerminalKeyboard keyboard;
  BellSpeaker speaker;
  SystemClock clock;
  PosixDisk disk;
  PosixExec exec;
};

// The handler is installed before ncurses starts: the tty modes it saves are the user's, and
// ncurses leaves alone the stop signals, which then already have a handler.
RealPlatform::RealPlatform(char** argv) {
  installStopSignals();
  adapters_ = std::make_unique<Adapters>(argv);
  Adapters& a = *adapters_;
  platform_ = std::make_unique<Platform>(
      Platform{a.terminal, a.keyboard, a.speaker, a.clock, a.disk, a.exec});
}

RealPlatform::~RealPlatform() = default;

bool haveTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::string terminalProblem() {
  if (!haveTerminal()) return "standard input and output must be a terminal";
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0')
    return "TERM is not set; set it to your terminal's type (for example xterm)";
  const std::string quoted = std::string("\"") + type + "\"";
  const std::string whatToDo = "; set TERM to your terminal's type (for example xterm)";
  int status = 0;
  // The description is only looked at: the screen itself is taken later by ncurses, which
  // reads it again.
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    return "cannot use the terminal type " + quoted + ": no description of it is installed" +
           whatToDo;
  }
  const char* address = tigetstr("cup");
  const bool canAddress = address != nullptr && address != reinterpret_cast<char*>(-1);
  const bool hardCopy = tigetflag("hc") > 0;
  del_curterm(cur_term);
  if (!canAddress || hardCopy) {
    return "cannot use the terminal type " + quoted + ": it cannot move the cursor" + whatToDo;
  }
  return {};
}

}  // namespace vellumo::platform
