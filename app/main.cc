// The sort-and-index module: started by the main module with CHAIN.EZ in the current
// directory, it ends by passing control back to it, or with a fatal stop (exit status 1).
// It takes no arguments; --help and --version answer on standard output without a terminal
// and without touching a file (status 1 when standard output cannot be written).
#include <cstdio>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/code_page.h"
#include "base/exit_status.h"
#include "base/fatal_stop.h"
#include "platform/real_platform.h"
#include "platform/standard_output.h"
#include "run/driver.h"
#include "screen/text_screen.h"

namespace {

constexpr const char* USAGE =
    "usage: vellumo-sort            (started by vellumo, in the database directory)\n"
    "       vellumo-sort --help | --version\n";

constexpr const char* HELP =
    "\n"
    "The sort-and-index module of the vellumo database. The main module, vellumo, writes\n"
    "CHAIN.EZ in the database directory and starts it there with no arguments. It lists the\n"
    "fields of the database that CHAIN.EZ names, asks on the bottom line for up to ten sort\n"
    "fields, a key length for each and the order, rewrites NAME.INX in that order, rewrites\n"
    "CHAIN.EZ and passes control back to vellumo.\n"
    "\n"
    "It needs a terminal that can move the cursor, at least 80 columns by 24 rows (40 by 24\n"
    "when CHAIN.EZ asks for a 40-column screen). The questions cannot be cancelled; closing\n"
    "the window, or SIGTERM, while they are asked ends the run and leaves every file as it\n"
    "was.\n"
    "\n"
    "Exit status, when it does not pass control to vellumo:\n"
    "  1      a fatal stop (its line stays on the screen), or a terminal it cannot use\n"
    "  2      an argument other than --help or --version\n"
    "  128+N  ended by signal N (SIGTERM, SIGHUP, SIGINT or SIGQUIT)\n";

// The answer to a command line with arguments: the module itself is never started with any.
int answerArguments(int argc, char** argv) {
  if (argc == 2)
    if (const std::optional<int> status = vellumo::platform::answerHelpOrVersion(
            "vellumo-sort", argv[1], std::string(USAGE) + HELP))
      return *status;
  std::fputs(USAGE, stderr);
  return vellumo::EXIT_BAD_ARGUMENTS;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vellumo;
  if (argc > 1) return answerArguments(argc, argv);
  // Made while there is memory: the line must be written when there is none.
  const FatalStop& outOfMemory = outOfMemoryStop();
  try {
    platform::RealPlatform real(argv, cp437Glyphs());
    // Before any file is read: a terminal that cannot show the screen would leave the user
    // answering questions that cannot be seen.
    const std::string problem = real.takeTerminal();
    if (!problem.empty()) {
      std::fprintf(stderr, "vellumo-sort: %s\n", problem.c_str());
      return EXIT_FAILED;
    }
    platform::Platform& io = real.get();
    TextScreen screen(io.terminal.startWidth());
    screen.attach(&io.terminal, &io.speaker);
    // Outlives the run, so files are still open while a stop is shown and closed after.
    auto run = std::make_unique<RunState>();
    // Only a stop, or a main module that could not be loaded, comes back here.
    return runToExit(*run, io, screen);
  } catch (const std::bad_alloc&) {
    // Memory ran out before the run began or while its stop was shown. Leaving the try closed
    // the files and gave the terminal back, so the line goes below the last one shown.
    std::fprintf(stderr, "%s\n", outOfMemory.line().c_str());
    return EXIT_FAILED;
  }
}
