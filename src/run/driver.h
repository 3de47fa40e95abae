// One run of the module, from the hand-off file to passing control back: setup (hand-off,
// header, screen width, dialogue, keys), the sort, the index build, the new hand-off file.
#pragma once

#include <cstdint>

#include "base/fatal_stop.h"
#include "base/run_tables.h"
#include "base/text_store.h"
#include "dbfiles/open_files.h"
#include "platform/platform.h"
#include "screen/text_screen.h"

namespace vellumo {

// What one run builds up, in the order the phases fill it. Nothing is reset: a process runs
// once.
struct RunState {
  HandoffRecord handoff;
  FieldTable fields;
  SortSpec sortSpec;
  KeyArray keys;  // slot 0 stays empty, see shellSort
  int16_t recordCount = 0;
  TextStore store;
  OpenFiles files;  // data file from openDataFile to buildIndex; index file in buildIndex
};

// The start of a run: the hand-off file and the header read, the screen width applied.
void readRunFiles(RunState& run, platform::Disk& disk, TextScreen& screen);

// What follows the dialogue, given run.sortSpec: the keys, the sort, the index and the new
// hand-off file, with their progress lines. Holds the directory's lock from the index build to
// the new hand-off file (another run's batch phases are waited for), and there stops with
// "Database changed" before anything is written when the header or the data file is no longer
// the one read. Leaves every file closed and the directory still held in run.files, for the
// caller to give up (run.files.closeAll) or pass on with control.
void runBatchPhases(RunState& run, platform::Disk& disk, platform::Clock& clock,
                    TextScreen& screen);

// Runs every phase and chains to the main module. Returns only when the main module's program
// file could not be loaded (the process must then end with a failure status); every other
// failure is a FatalStop.
void runModule(RunState& run, platform::Platform& io, TextScreen& screen);

// The stop "Out of memory" for memory that runs out outside the text store. Made at the first
// call: a main calls it when it starts, so that the stop can be shown when no memory is left.
const FatalStop& outOfMemoryStop();

// Shows a stop as the user sees it: a line end, the stop line, two line ends.
void showStop(const FatalStop& stop, TextScreen& screen);

// The module's whole life as its main runs it: runModule, and on a fatal stop the stop shown,
// every file closed (an unfinished index discarded) and the terminal given back. Memory that
// runs out outside the text store is the stop "Out of memory". Returns the
// process's exit status, EXIT_FAILED: it returns only after a stop or when the main module could
// not be loaded. `run` stays the caller's, so the files are still open while the stop is shown.
int runToExit(RunState& run, platform::Platform& io, TextScreen& screen);

}  // namespace vellumo
