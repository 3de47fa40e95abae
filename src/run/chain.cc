#include "run/chain.h"

#include <cassert>

#include "base/fatal_stop.h"

namespace vellumo {

void chainToMain(int startWidth, OpenFiles& files, TextScreen& screen,
                 platform::Terminal& terminal, platform::Exec& exec) {
  assert(files.empty());
  // Only a build without asserts gets here with a file open.
  files.closeAll();
  if (screen.width() != startWidth) screen.setWidth(startWidth);
  screen.present();
  terminal.release();
  switch (exec.replaceWith(MAIN_MODULE)) {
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
