// The sort-and-index module: started by the main module with CHAIN.EZ in the current
// directory, it ends by passing control back to it, or with a fatal stop (exit status 1).
#include <cstdio>
#include <memory>

#include "platform/real_platform.h"
#include "run/driver.h"
#include "screen/text_screen.h"

int main(int, char** argv) {
  using namespace vellumo;
  if (!platform::haveTerminal()) {
    std::fprintf(stderr, "vellumo-sort: standard input and output must be a terminal\n");
    return 1;
  }
  platform::RealPlatform real(argv);
  platform::Platform& io = real.get();
  TextScreen screen(io.terminal.startWidth());
  screen.attach(&io.terminal, &io.speaker);
  // Outlives the run, so files are still open while a stop is shown and closed after.
  auto run = std::make_unique<RunState>();
  // Only a stop, or a main module that could not be loaded, comes back here.
  return runToExit(*run, io, screen);
}
