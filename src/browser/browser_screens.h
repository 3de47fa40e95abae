// The commands that draw, as vellumo-browser carries them out (frontend::Screens): the browser
// on a database, and the list of the databases here, each on the terminal that the program's
// main gives and takes when the first screen is shown; the browser's `s` runs the module
// through the SortModule given.
#pragma once

#include <string>
#include <vector>

#include "browser/sort_module.h"
#include "frontend/command_world.h"
#include "platform/disk.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"

namespace vellumo::browser {

// The terminal the browser's screens are drawn on, with its keyboard.
class ScreenTerminal {
 public:
  virtual ~ScreenTerminal() = default;
  // Why the sort module's dialogue cannot be shown on it; "" when it can. Takes nothing.
  virtual std::string dialogueProblem() = 0;
  // Takes it for the browser's screens: "" once taken, else the line that says why it cannot
  // be. Taken once; the screens give it back (release) when they are done.
  virtual std::string take() = 0;
  virtual platform::Terminal& terminal() = 0;
  virtual platform::Keyboard& keyboard() = 0;
};

class BrowserScreens : public frontend::Screens {
 public:
  BrowserScreens(ScreenTerminal& screen, platform::Disk& disk, SortModule& sorter)
      : screen_(screen), disk_(disk), sorter_(sorter) {}

  std::string dialogueProblem() override { return screen_.dialogueProblem(); }
  void browse(const std::string& name) override;
  void chooseAndBrowse(const std::vector<std::string>& names, const std::string& note) override;

 private:
  // Throws FrontEndError when the terminal cannot be taken.
  void takeTerminal();

  ScreenTerminal& screen_;
  platform::Disk& disk_;
  SortModule& sorter_;
};

}  // namespace vellumo::browser
