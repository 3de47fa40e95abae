/*
 * Runs chainToMain once per table row against a fake exec, terminal and speaker, and checks where
 * the search for the main module ends. Each row sets up the fake exec, and the ending is reduced
 * to one outcome string, whether it came as a ProgramStarted exception, a FatalStop or a normal
 * return. The paths tried and the release of the terminal are checked after each of these endings.
 */
#include "run/chain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_stop.h"
#include "fakes/counting_speaker.h"
#include "fakes/fake_terminal.h"
#include "fakes/recording_exec.h"

namespace vellumo {
namespace {

using platform::ExecResult;

// How the search for the main module ends: which paths were tried, and the program started
// or the stop line or the loader's line.
TEST(ChainToMain, StartsTheFirstMainModuleThatStands) {
  const struct {
    const char* what;
    std::vector<std::string> directories;
    // Full paths, not directories: with "/opt/bin/vellumo" listed here, the search is expected to
    // go on to "/opt/pkg/vellumo".
    std::vector<std::string> missing;
    bool loadable;
    ExecResult failure;
    // Compared as a whole, so order counts, and an empty list demands that no path was tried.
    std::vector<std::string> tried;
    std::string outcome;
  } cases[] = {
      {"installed pair",
       {"/usr/bin"},
       {},
       true,
       ExecResult::notFound,
       {"/usr/bin/vellumo"},
       "started /usr/bin/vellumo"},
      {"none where started, one beside the file",
       {"/opt/bin", "/opt/pkg"},
       {"/opt/bin/vellumo"},
       true,
       ExecResult::notFound,
       {"/opt/bin/vellumo", "/opt/pkg/vellumo"},
       "started /opt/pkg/vellumo"},
      // The current directory's vellumo is never looked for: "./vellumo" would be started.
      {"none in its own directories",
       {"/opt/x/bin"},
       {"/opt/x/bin/vellumo"},
       true,
       ExecResult::notFound,
       {"/opt/x/bin/vellumo"},
       "File not found at address 0002:0008"},
      {"own directories unknown",
       {},
       {},
       true,
       ExecResult::notFound,
       {},
       "File not found at address 0002:0008"},
      // A broken main module beside the program is reported, not passed over for another.
      {"unloadable beside",
       {"/usr/bin"},
       {},
       false,
       ExecResult::notLoadable,
       {"/usr/bin/vellumo"},
       "Error in EXE file"},
      {"too large beside",
       {"/usr/bin"},
       {},
       false,
       ExecResult::noMemory,
       {"/usr/bin/vellumo"},
       "Out of memory at address 0002:0009"},
      {"unloadable in the second",
       {"/opt/bin", "/opt/pkg"},
       {"/opt/bin/vellumo"},
       false,
       ExecResult::notLoadable,
       {"/opt/bin/vellumo", "/opt/pkg/vellumo"},
       "Error in EXE file"},
  };
  for (const auto& c : cases) {
    // Fresh fakes for each row keep recorded paths and the released flag from carrying over.
    fakes::RecordingExec exec;
    exec.directories = c.directories;
    exec.missing = c.missing;
    exec.succeed = c.loadable;
    exec.result = c.failure;
    fakes::FakeTerminal terminal;
    fakes::CountingSpeaker speaker;
    TextScreen screen(80);
    screen.attach(&terminal, &speaker);
    OpenFiles files;
    std::string outcome;
    try {
      chainToMain(80, files, screen, terminal, exec);
      // 17 characters of text and 63 blanks fill the 80-column row, so nothing else may stand on
      // it.
      const std::string loaderLine = "Error in EXE file" + std::string(63, ' ');
      // Reached only when chainToMain returns normally; if no row matches, outcome stays empty and
      // the comparison below fails.
      for (int r = 1; r <= 25; ++r) {
        if (screen.row(r) == loaderLine) outcome = "Error in EXE file";
      }
    } catch (const fakes::ProgramStarted& started) {
      outcome = "started " + started.program;
    } catch (const FatalStop& stop) {
      outcome = stop.line();
    }
    // Holds failed attempts too: the "too large beside" row expects its path here although no
    // program starts.
    EXPECT_EQ(c.tried, exec.started) << c.what;
    EXPECT_EQ(c.outcome, outcome) << c.what;
    EXPECT_TRUE(terminal.released) << c.what;
  }
}

}  // namespace
}  // namespace vellumo
