#include "platform/real_platform.h"

#include "platform/bell_speaker.h"
#include "platform/ncurses_terminal.h"
#include "platform/posix_disk.h"
#include "platform/posix_exec.h"
#include "platform/stop_signals.h"
#include "platform/system_clock.h"
#include "platform/terminal_keyboard.h"

namespace vellumo::platform {

namespace {

// The program's own name, as the size notice gives it: argv[0] without its directory.
std::string programName(char** argv) {
  const std::string path = argv != nullptr && argv[0] != nullptr ? argv[0] : "";
  const std::string name = path.substr(path.rfind('/') + 1);
  return name.empty() ? "vellumo-sort" : name;
}

}  // namespace

struct RealPlatform::Adapters {
  Adapters(char** argv, const GlyphTable& glyphs)
      : terminal(glyphs, programName(argv)), keyboard(terminal), exec(argv) {}
  NcursesTerminal terminal;
  TerminalKeyboard keyboard;
  BellSpeaker speaker;
  SystemClock clock;
  PosixDisk disk;
  PosixExec exec;
};

// The handler is installed before ncurses starts: the tty modes it saves are the user's, and
// ncurses leaves alone the stop signals, which then already have a handler.
RealPlatform::RealPlatform(char** argv, const GlyphTable& glyphs) {
  installStopSignals();
  adapters_ = std::make_unique<Adapters>(argv, glyphs);
  Adapters& a = *adapters_;
  platform_ = std::make_unique<Platform>(
      Platform{a.terminal, a.keyboard, a.speaker, a.clock, a.disk, a.exec});
}

RealPlatform::~RealPlatform() = default;

void RealPlatform::keyboardTakesCharacters() { adapters_->keyboard.takeCharacters(true); }

void RealPlatform::keyboardDropsKeysTypedUnseen() { adapters_->keyboard.dropKeysTypedUnseen(true); }

void RealPlatform::keyboardReportsSizeChanges() { adapters_->keyboard.reportSizeChanges(true); }

void RealPlatform::keyboardTakesPastes() {
  adapters_->terminal.askForPastes();
  adapters_->keyboard.takePastes(true);
}

std::string RealPlatform::takeTerminal() {
  std::string problem = adapters_->terminal.start();
  if (!problem.empty()) restoreStopSignals();
  return problem;
}

}  // namespace vellumo::platform
