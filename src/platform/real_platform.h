// The real adapters for one process: the terminal (ncursesw), keyboard, speaker, clock, disk
// of the current directory and exec. Constructing it installs the stop signals (SIGTERM,
// SIGHUP, SIGINT, SIGQUIT), which from then on give the terminal back, remove aside files and
// end the process; takeTerminal() takes the terminal.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace vellumo::platform {

class RealPlatform {
 public:
  // argv is the command line that the chained program gets again; the terminal paints with
  // `glyphs`, which outlives the platform.
  RealPlatform(char** argv, const GlyphTable& glyphs);
  ~RealPlatform();
  RealPlatform(const RealPlatform&) = delete;
  RealPlatform& operator=(const RealPlatform&) = delete;
  // Takes the terminal (see NcursesTerminal::start). Returns "" once taken, else the line that
  // says why it cannot be, with the tty and the stop signals as they were before this
  // platform was made: the caller reports it and ends, and nothing else of the platform is
  // used.
  std::string takeTerminal();
  // The keyboard hands characters outside ASCII over as text (see KeyDecoder::takeCharacters),
  // for a screen that edits text.
  void keyboardTakesCharacters();
  // What is typed while the window is too small for the screen is dropped, but for a Ctrl-C
  // (see TerminalKeyboard::dropKeysTypedUnseen), for a screen whose keys change data.
  void keyboardDropsKeysTypedUnseen();
  // The screen is laid out for the window: a change of its size is handed over as a key (see
  // TerminalKeyboard::reportSizeChanges).
  void keyboardReportsSizeChanges();
  // The terminal is asked to mark pastes, and the keyboard hands a marked paste over as one
  // key (see NcursesTerminal::askForPastes, KeyDecoder::takePastes), for a screen that takes
  // text.
  void keyboardTakesPastes();
  Platform& get() { return *platform_; }

 private:
  struct Adapters;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<Platform> platform_;
};

}  // namespace vellumo::platform
