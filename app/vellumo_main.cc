// vellumo, the front end for the databases of the current directory: it makes a database from
// CSV, sorts it (handing it to the sort module's dialogue, or without a terminal in its own
// process), checks, lists and exports it, and shows it in the browser, which the module passes
// control back to. The commands and their table are src/frontend's (frontend/command_line.h);
// the commands that draw are vellumo-browser's (app/vellumo_browser.cc), which this program
// starts in its place, so that the others load no terminal library. This file gives them the
// command line, the standard streams, the disk and the programs this one starts.
// `vellumo --help` gives the commands and exit statuses.
#include <string>
#include <vector>

#include "frontend/command_line.h"
#include "platform/posix_disk.h"
#include "platform/posix_exec.h"
#include "platform/posix_process.h"

int main(int argc, char** argv) {
  using namespace vellumo;
  platform::PosixProcess process;
  platform::PosixDisk disk;
  platform::PosixExec self(argv);
  platform::PosixExec module;  // the module takes no arguments
  frontend::CommandWorld world{disk, process, self, module};
  return frontend::runCommandLine(std::vector<std::string>(argv + 1, argv + argc), world);
}
