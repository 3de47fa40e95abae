// vellumo-browser, the half of the front end that draws: the browser on a database, the list
// of the databases here, and the start of the sort module's dialogue. `vellumo` starts it in
// its own place, with its own command line, for `vellumo NAME`, `vellumo browse NAME`,
// `vellumo sort NAME [--width 40|80]` and `vellumo` alone, so that its other commands load no
// terminal library; the process, the directory's hold passed on with control and the sort
// run's marker stay the same across that exec. It speaks as vellumo.
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/front_end_main.h"
#include "base/code_page.h"
#include "base/file_layout.h"
#include "browser/browser.h"
#include "browser/database_list.h"
#include "dbfiles/handoff_file.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/sort_command.h"
#include "frontend/text_codes.h"
#include "platform/ncurses_terminal.h"
#include "platform/posix_disk.h"
#include "platform/posix_exec.h"
#include "platform/real_platform.h"

namespace {

using namespace vellumo;
using frontend::FrontEndError;

constexpr const char* SORT_MODULE = "vellumo-sort";

constexpr const char* HELP =
    "usage: vellumo-browser [NAME | browse NAME | sort NAME [--width 40|80]]\n"
    "       vellumo-browser --help | --version\n"
    "\n"
    "The screens of vellumo: the browser, the list of the databases here and the start of the\n"
    "sort module's dialogue. vellumo starts it in its own place, with the same command line,\n"
    "for the commands that draw (vellumo NAME, vellumo browse NAME, vellumo sort NAME and\n"
    "vellumo alone), so that the others load no terminal library. Started by hand with one\n"
    "of those command lines it does the same, and speaks as vellumo.\n"
    "\n"
    "Exit status: as vellumo's; vellumo --help gives them, with the browser's keys.\n";

// The module takes no arguments: it gets a command line of its own name alone.
platform::PosixExec moduleExec() {
  char* const ownName[] = {const_cast<char*>(SORT_MODULE), nullptr};
  return platform::PosixExec(const_cast<char**>(ownName));
}

// The interactive sort: CHAIN.EZ for NAME, then the module in this process.
int interactiveSort(const std::string& name, const std::vector<std::string>& options) {
  int width = 80;
  if (options.size() == 2 && options[0] == "--width" && (options[1] == "40" || options[1] == "80"))
    width = options[1] == "40" ? 40 : 80;
  else if (!options.empty())
    app::badArguments();
  const std::string problem = platform::terminalProblem();
  if (!problem.empty()) throw FrontEndError{"the sort dialogue needs a terminal: " + problem};
  platform::PosixExec exec = moduleExec();
  const std::string module = app::programBeside(exec, SORT_MODULE);
  app::catchStopSignals();
  platform::PosixDisk disk;
  // Held from the reading of the database until the module has read this CHAIN.EZ and the
  // header: the hold passes to it with control, so no other run's CHAIN.EZ comes between.
  const platform::DirectoryHold hold(disk);
  frontend::prepareHandoff(disk, name, width);
  setenv(app::SORT_RUN_VARIABLE, app::sortRunMarker("open", name).c_str(), 1);
  disk.keepHoldAcrossExec();
  exec.replaceWith(module);
  // Only a failed exec comes back, with errno saying why.
  const int error = errno;
  throw FrontEndError{module + " cannot be started: " + std::strerror(error) +
                      " (CHAIN.EZ is written)"};
}

// The browser's `s`: the module's dialogue in a child process, which the module's hand-back
// (the `vellumo` it passes control to, in that child) ends at once, or the module's own stop.
class ModuleInChildProcess : public browser::SortModule {
 public:
  browser::SortRun run(const std::string& name) override {
    browser::SortRun run;
    try {
      platform::PosixExec exec = moduleExec();
      const std::string module = app::programBeside(exec, SORT_MODULE);
      platform::PosixDisk disk;
      // As for vellumo sort NAME: held until the module has read this CHAIN.EZ, the hold
      // passed on to the child alone.
      std::optional<platform::DirectoryHold> hold(std::in_place, disk);
      frontend::prepareHandoff(disk, name, 80);
      const platform::ChildEnd end = exec.runChild(
          module,
          [&] {
            setenv(app::SORT_RUN_VARIABLE, app::sortRunMarker("wait", name).c_str(), 1);
            disk.keepHoldAcrossExec();
          },
          [&] { hold.reset(); });
      if (end.startError != 0) {
        run.line = module + " cannot be started: " + std::strerror(end.startError) +
                   "; the index is as it was";
        return run;
      }
      run.ended =
          end.status == 0 ? browser::SortRun::Ended::handedBack : browser::SortRun::Ended::stopped;
      run.status = end.status;
      run.line = frontend::visibleText(end.errorOutput.substr(0, end.errorOutput.find('\n')));
    } catch (const FrontEndError& error) {
      run.line = error.line;
    }
    return run;
  }
};

// The browser on NAME, or on the databases of `choices` (the one CHAIN.EZ names first) when
// NAME is empty: the list again after each, until q in the list or Ctrl-C anywhere.
int browseCommand(std::string name, const std::vector<std::string>& choices = {},
                  const std::string& note = {}) {
  // A database that cannot be read is said so whether or not there is a terminal; one that
  // can is read once, here, and shown as read.
  std::optional<browser::BrowsedDatabase> database;
  if (choices.empty()) {
    platform::PosixDisk disk;
    database = browser::loadDatabase(disk, name);
  }
  char program[] = "vellumo";
  char* argv[] = {program, nullptr};
  platform::RealPlatform real(argv, cp437Glyphs());
  const std::string problem = real.takeTerminal();
  if (!problem.empty()) throw FrontEndError{"the browser needs a terminal: " + problem};
  real.keyboardTakesCharacters();
  real.keyboardDropsKeysTypedUnseen();
  real.keyboardReportsSizeChanges();
  real.keyboardTakesPastes();
  platform::Platform& io = real.get();
  ModuleInChildProcess sorter;
  if (database) {
    browser::browse(io.terminal, io.keyboard, io.disk, sorter, std::move(*database));
    io.terminal.release();
    return 0;
  }
  std::string message = note;
  for (;;) {
    const std::optional<std::string> chosen = browser::chooseDatabase(
        io.terminal, io.keyboard, browser::listDatabases(io.disk, choices), message, name);
    if (!chosen) break;
    name = *chosen;
    message.clear();
    if (browser::browse(io.terminal, io.keyboard, io.disk, sorter, name).ctrlC) break;
  }
  browser::showBlank(io.terminal);
  io.terminal.release();
  return 0;
}

// `vellumo` alone. Control back from a run of the module that this process started: ends at
// once for a browser that waits for the run; else the browser on the database CHAIN.EZ names.
// Otherwise the databases of the current directory to choose from, the one CHAIN.EZ names
// first.
int returnCommand() {
  const std::optional<app::SortRunMarker> started = app::takeSortRunMarker();
  if (started && started->mode == "wait") return 0;
  platform::PosixDisk disk;
  std::optional<ReturnedHandoff> handoff;
  bool here = false;
  {
    // The module passes its hold on with control: the CHAIN.EZ it wrote is read before any
    // other run can replace it, and the hold is given up before the browser waits for keys.
    const platform::DirectoryHold hold(disk);
    handoff = readReturnedHandoff(disk);
    here = handoff && disk.exists(frontend::databaseFile(handoff->databaseName, HEADER_EXTENSION));
  }
  const bool handedBack = started && handoff && handoff->databaseName == started->name;
  if (handedBack && here) return browseCommand(handoff->databaseName);
  std::vector<std::string> names = browser::databaseNames(app::filesHere());
  const std::string gone = handedBack ? handoff->databaseName : "";
  if (names.empty() && gone.empty())
    throw FrontEndError{
        "no database here: vellumo import NAME FIELD:LENGTH... < rows.csv "
        "makes one"};
  if (names.empty())
    throw FrontEndError{"no database here: " + gone +
                        ", which CHAIN.EZ names, is gone; "
                        "vellumo import NAME FIELD:LENGTH... < rows.csv makes one"};
  if (handoff && here) {
    // Named as CHAIN.EZ has it, in whatever case the header's file is.
    const auto named = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
      return strcasecmp(name.c_str(), handoff->databaseName.c_str()) == 0;
    });
    if (named != names.end()) std::rotate(names.begin(), named, named + 1);
  }
  return browseCommand("", names,
                       gone.empty() ? "" : gone + ", which CHAIN.EZ names, is gone: choose one");
}

int run(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return returnCommand();
  const std::string& command = arguments[0];
  const std::vector<std::string> rest(arguments.begin() + 1, arguments.end());
  if (command == "--help") {
    app::writeOut(HELP);
    return 0;
  }
  if (command == "--version") {
    app::writeOut(std::string("vellumo-browser ") + VELLUMO_VERSION + "\n");
    return 0;
  }
  if (app::isOptionForName(command)) app::badArguments();
  if (command == "sort") {
    if (rest.empty() || app::isOptionForName(rest[0])) app::badArguments();
    return interactiveSort(rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()));
  }
  if (command == "browse") {
    if (rest.size() != 1 || app::isOptionForName(rest[0])) app::badArguments();
    return browseCommand(rest[0]);
  }
  if (!rest.empty()) app::badArguments();
  return browseCommand(command);
}

}  // namespace

int main(int argc, char** argv) { return vellumo::app::runFrontEnd(argc, argv, run); }
