#include "run/driver.h"

#include <new>

#include "base/exit_status.h"
#include "dbfiles/database_files.h"
#include "dbfiles/handoff_file.h"
#include "dbfiles/header_file.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/key_extraction.h"
#include "run/chain.h"
#include "run/handoff.h"
#include "screen/console.h"
#include "screen/progress_lines.h"
#include "screen/sort_dialogue.h"
#include "sort/shell_sort.h"

namespace vellumo {

void readRunFiles(RunState& run, platform::Disk& disk, TextScreen& screen) {
  run.files.closeAll();
  run.handoff = readHandoff(disk);
  run.fields = readHeader(run.handoff, disk, run.store);
  applyScreenWidth(run.handoff, screen);
}

void runBatchPhases(RunState& run, platform::Disk& disk, platform::Clock& clock,
                    TextScreen& screen) {
  // A data file that cannot be opened stops the run before the extraction line is shown.
  run.files.data = openDataFile(run.handoff, disk, run.store);
  showExtractionLine(screen);
  run.recordCount = extractKeys(run.sortSpec, *run.files.data, run.store, run.keys);
  showSortingLine(run.recordCount, screen, clock);
  PassNumberLine passes(screen);
  shellSort(run.keys, run.recordCount, passes);
  showBuildingLine(run.recordCount, screen, clock);
  // Runs on one directory take turns from the check of the old index to the new CHAIN.EZ:
  // a run that ends well has its own index and CHAIN.EZ in place, the last ones written.
  // After a stop the hold goes when the files are closed, once the aside files are gone.
  run.files.hold.emplace(disk);
  // The header and the data were read without the hold (the dialogue may have waited for
  // hours meanwhile): the index is built only for the files in place.
  confirmFilesUnchanged(run.handoff, run.fields, *run.files.data, disk);
  buildIndex(run.handoff, run.fields, run.sortSpec.ascending, run.recordCount, run.keys, run.store,
             disk, run.files, passes);
  writeHandoff(run.handoff, disk);
}

void runModule(RunState& run, platform::Platform& io, TextScreen& screen) {
  const int startWidth = screen.width();
  screen.clear();
  screen.present();
  // No existing file is changed before the batch phases. CHAIN.EZ and the header are read
  // while the directory is held, by the hold the main module passed on with control when it
  // wrote CHAIN.EZ: no other run's CHAIN.EZ can come between. The dialogue then waits
  // without the hold.
  {
    const platform::DirectoryHold hold(io.disk);
    readRunFiles(run, io.disk, screen);
    removeDeadAsidesOf(io.disk, run.handoff.databaseName);
  }
  Console console{screen, io.keyboard, io.speaker};
  run.sortSpec = chooseSortFields(run.fields, console);
  run.sortSpec.ascending = chooseDirection(console);
  runBatchPhases(run, io.disk, io.clock, screen);
  // The main module reads the new CHAIN.EZ and the files under the same hold: it outlives the
  // files' own, passes on with control, and ends here only when the main module does not
  // start.
  const platform::DirectoryHold handedOn(io.disk);
  run.files.closeAll();
  io.disk.keepHoldAcrossExec();
  chainToMain(startWidth, run.files, screen, io.terminal, io.exec);
}

void showStop(const FatalStop& stop, TextScreen& screen) {
  screen.lineEnd();
  screen.write(stop.line());
  screen.lineEnd();
  screen.lineEnd();
  screen.present();
}

const FatalStop& outOfMemoryStop() {
  static const FatalStop stop(StopMessage::outOfMemory, site::RUN_OUT_OF_MEMORY);
  return stop;
}

int runToExit(RunState& run, platform::Platform& io, TextScreen& screen) {
  try {
    runModule(run, io, screen);
  } catch (const FatalStop& stop) {
    showStop(stop, screen);
    run.files.closeAll();
    io.terminal.release();
  } catch (const std::bad_alloc&) {
    // The memory the text store does not account for (the index image above all) ran out.
    // The files are closed first: that gives back the index image, and showing the stop
    // needs a little memory again.
    run.files.closeAll();
    showStop(outOfMemoryStop(), screen);
    io.terminal.release();
  }
  return EXIT_FAILED;
}

}  // namespace vellumo
