// vellumo-browser, the half of the front end that draws: the browser on a database, the list
// of the databases here, and the start of the sort module's dialogue. `vellumo` starts it in
// its own place, with its own command line, for `vellumo NAME`, `vellumo browse NAME`,
// `vellumo sort NAME [--width 40|80]` and `vellumo` alone, so that its other commands load no
// terminal library; the process, the directory's hold passed on with control and the sort
// run's marker stay the same across that exec. It runs vellumo's command lines
// (frontend/command_line.h) and speaks as vellumo; this file gives them the terminal too.
#include <memory>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "browser/browser_screens.h"
#include "browser/module_in_child.h"
#include "frontend/command_line.h"
#include "platform/ncurses_terminal.h"
#include "platform/posix_disk.h"
#include "platform/posix_exec.h"
#include "platform/posix_process.h"
#include "platform/real_platform.h"

namespace {

using namespace vellumo;

// The terminal, taken (and the stop signals installed with it) only when a screen is shown.
class RealScreenTerminal : public browser::ScreenTerminal {
 public:
  std::string dialogueProblem() override { return platform::terminalProblem(); }
  std::string take() override {
    char program[] = "vellumo";
    char* argv[] = {program, nullptr};
    real_ = std::make_unique<platform::RealPlatform>(argv, cp437Glyphs());
    const std::string problem = real_->takeTerminal();
    if (!problem.empty()) return problem;
    real_->keyboardTakesCharacters();
    real_->keyboardDropsKeysTypedUnseen();
    real_->keyboardReportsSizeChanges();
    real_->keyboardTakesPastes();
    return "";
  }
  platform::Terminal& terminal() override { return real_->get().terminal; }
  platform::Keyboard& keyboard() override { return real_->get().keyboard; }

 private:
  std::unique_ptr<platform::RealPlatform> real_;
};

}  // namespace

int main(int argc, char** argv) {
  platform::PosixProcess process;
  platform::PosixDisk disk;
  platform::PosixExec self(argv);
  platform::PosixExec module;  // the module takes no arguments
  RealScreenTerminal terminal;
  browser::ModuleInChildProcess sorter(disk, process, module);
  browser::BrowserScreens screens(terminal, disk, sorter);
  frontend::CommandWorld world{disk, process, self, module, &screens};
  return frontend::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), world);
}
