// The module's run without a user, for timing and for scripts. Started in a database directory,
// it reads CHAIN.EZ and the header as the module does, types the answers given as arguments
// into the module's own dialogue and runs the module's batch phases: the keys, the sort, the
// index and the new CHAIN.EZ, byte for byte what a run with the same answers leaves. It does
// not pass control to the main module, and its screen is drawn nowhere.
//
//   vellumo-batch NAME:KEYLENGTH... A|D
//
// The sort fields in order (1 to 10), each a field name as the dialogue takes it and a key
// length of 1 up to the field's length (at most 99), then the direction. Exit status: 0 when
// the index and CHAIN.EZ are written, 1 after a fatal stop (its line on standard error; memory
// that runs out is the stop "Out of memory"), 2 for arguments that the dialogue would not
// accept (a line on standard error, no file changed). Whether or not the line can be written,
// no aside file is left. --help and --version answer on standard output and touch no file
// (status 1 when standard output cannot be written).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "base/exit_status.h"
#include "platform/posix_disk.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"
#include "run/batch_answers.h"
#include "run/driver.h"
#include "screen/text_screen.h"

namespace {

using namespace vellumo;

constexpr const char* USAGE =
    "usage: vellumo-batch NAME:KEYLENGTH... A|D   (in the database directory)\n"
    "       vellumo-batch --help | --version\n";

constexpr const char* HELP =
    "\n"
    "Does what the sort module does, without a terminal, for scripts and timing. Started in a\n"
    "database directory, it reads CHAIN.EZ and the header of the database it names, takes\n"
    "the answers to the module's questions from its arguments and rewrites NAME.INX and\n"
    "CHAIN.EZ byte for byte as a run with the same answers would. It does not start vellumo.\n"
    "\n"
    "  NAME:KEYLENGTH  a sort field, most significant first, 1 to 10 of them: a field name\n"
    "                  exactly as in the header (case and blanks count) and a key length from\n"
    "                  1 to the field's length, at most 99\n"
    "  A|D             ascending or descending order\n"
    "\n"
    "Example: vellumo-batch CITY:10 AGE#:3 A\n"
    "\n"
    "Exit status:\n"
    "  0  NAME.INX and CHAIN.EZ are written\n"
    "  1  a fatal stop (its line on standard error)\n"
    "  2  arguments the questions would not take, or an unknown option (a line on standard\n"
    "     error); no file is changed\n";

int refused(const BatchRefusal& refusal) {
  std::fprintf(stderr, "vellumo-batch: %s\n", refusal.line.c_str());
  return refusal.status;
}

// --help and --version wherever they stand; any other argument that begins with "-" and has
// no colon is an unknown option, since no sort field or direction can be written so.
void answerOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (const std::optional<int> status =
            platform::answerHelpOrVersion("vellumo-batch", argv[i], std::string(USAGE) + HELP))
      std::exit(*status);
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-' && argv[i][1] != '\0' && std::strchr(argv[i], ':') == nullptr) {
      std::fprintf(stderr, "vellumo-batch: unknown option \"%s\"\n", argv[i]);
      std::fputs(USAGE, stderr);
      std::exit(EXIT_BAD_ARGUMENTS);
    }
  }
}

// The batch phases after the dialogue; `run` stays the caller's, so a stop is reported while
// the files are still open.
void runBatch(const BatchAnswers& answers, platform::Disk& disk, RunState& run) {
  UnseenClock clock;
  TextScreen screen(80);
  readRunFiles(run, disk, screen);
  // The dialogue itself, on the screen that nobody sees, fills the SortSpec as in a run.
  run.sortSpec = answerDialogue(answers, run.fields, screen);
  runBatchPhases(run, disk, clock, screen);
  run.files.closeAll();
}

}  // namespace

int main(int argc, char** argv) {
  answerOptions(argc, argv);
  // A SIGTERM or SIGHUP removes the aside files, as in the module; a closed standard error
  // loses the stop line but not the clean-up.
  platform::installStopSignals();
  // Made while there is memory: the line must be written when there is none.
  const FatalStop& outOfMemory = outOfMemoryStop();
  // Both outlive the handlers below: the files are still open while a stop is reported, and
  // the disk outlives the files that are closed on it.
  platform::PosixDisk disk;
  std::unique_ptr<RunState> run;
  try {
    const BatchAnswers answers = parseBatchAnswers(
        std::vector<std::string>(argv + 1, argv + argc),
        "usage: vellumo-batch NAME:KEYLENGTH... A|D (1 to 10 sort fields, then A or D)");
    run = std::make_unique<RunState>();
    try {
      runBatch(answers, disk, *run);
    } catch (const FatalStop& stop) {
      std::fprintf(stderr, "%s\n", stop.line().c_str());
      run->files.closeAll();
      return EXIT_FAILED;
    }
  } catch (const BatchRefusal& refusal) {
    return refused(refusal);
  } catch (const std::bad_alloc&) {
    // The memory outside the text store (the index image above all) ran out. The files are
    // closed first, as in the module: that gives back the index image and its aside file.
    if (run) run->files.closeAll();
    std::fprintf(stderr, "%s\n", outOfMemory.line().c_str());
    return EXIT_FAILED;
  }
  return 0;
}
