// The sort-and-index module: started by the main module with CHAIN.EZ in the current
// directory, it ends by passing control back to it, or with a fatal stop (exit status 1).
#include <cstdio>
#include <memory>
#include <new>

#include "base/fatal_stop.h"
#include "platform/real_platform.h"
#include "run/driver.h"
#include "screen/text_screen.h"

int main(int, char** argv) {
  using namespace vellumo;
  if (!platform::haveTerminal()) {
    std::fprintf(stderr, "vellumo-sort: standard input and output must be a terminal\n");
    return 1;
  }
  // Made while there is memory: the line must be written when there is none.
  const FatalStop& outOfMemory = outOfMemoryStop();
  try {
    platform::RealPlatform real(argv);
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
    return 1;
  }
}
