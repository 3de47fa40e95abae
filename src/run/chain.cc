#include "run/chain.h"

#include <cassert>
#include <string>
#include <vector>

#include "base/fatal_stop.h"

namespace vellumo {

void chainToMain(int startWidth, OpenFiles& files, TextScreen& screen, platform::Terminal& terminal,
                 platform::Exec& exec) {
  assert(files.empty());
  // Only a build without asserts gets here with a file open.
  files.closeAll();
  if (screen.width() != startWidth) screen.setWidth(startWidth);
  screen.present();
  terminal.release();
  // Only a missing file sends the search on: a main module that stands in the first of the
  // directories but cannot be loaded is reported, never passed over for another.
  platform::ExecResult result = platform::ExecResult::notFound;
  for (const std::string& path : platform::programPaths(exec.programDirectories(), MAIN_MODULE)) {
    result = exec.replaceWith(path);
    if (result != platform::ExecResult::notFound) break;
  }
  switch (result) {
    case platform::ExecResult::notFound:
      fatalStop(StopMessage::fileNotFound, site::CHAIN_NOT_FOUND);
    case platform::ExecResult::noMemory:
      fatalStop(StopMessage::outOfMemory, site::CHAIN_NO_MEMORY);
    case platform::ExecResult::notLoadable:
      break;
  }
  // The loader's line stands on a row of its own, below the row the cursor was on.
  screen.lineEnd();
  screen.write("Error in EXE file");
  screen.eraseRestOfRow();
  screen.lineEnd();
  screen.present();
  terminal.release();
}

}  // namespace vellumo
