// The programs' command lines: --help and --version answer on standard output with status 0,
// without a terminal and without touching the database directory they are started in; any
// other argument to the module, and an unknown option to the batch runner, gets the usage on
// standard error and status 2. A terminal the module cannot draw on is refused with one line
// before any file is read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

// Runs `program` in dirs.db with standard input on /dev/null and both outputs on files in
// dirs.side: no terminal anywhere.
Outcome runProgram(const RunDirectories& dirs, const std::string& program,
                   std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program);
  return run(dirs.db, dirs.side, arguments);
}

// Every entry of a directory with its bytes and modification time.
std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> entriesOf(
    const std::filesystem::path& directory) {
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    entries[entry.path().filename().string()] = {readFile(entry.path()).value_or(""),
                                                 entry.last_write_time()};
  return entries;
}

const std::string SORT_USAGE =
    "usage: vellumo-sort            (started by vellumo, in the database directory)\n"
    "       vellumo-sort --help | --version\n";
const std::string BATCH_USAGE =
    "usage: vellumo-batch NAME:KEYLENGTH... A|D   (in the database directory)\n"
    "       vellumo-batch --help | --version\n";
const std::string BROWSER_USAGE =
    "usage: vellumo-browser [NAME | browse NAME | sort NAME [--width 40|80]]\n"
    "       vellumo-browser --help | --version\n";

TEST(CommandLineEndToEnd, HelpAndVersionAnswerWithoutATerminalOrAFile) {
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    std::string outStart;
  } cases[] = {
      {sortModule(), {"--help"}, SORT_USAGE + "\n"},
      {sortModule(), {"--version"}, std::string("vellumo-sort ") + VELLUMO_VERSION + "\n"},
      {batchRunner(), {"--help"}, BATCH_USAGE + "\n"},
      {batchRunner(), {"--version"}, std::string("vellumo-batch ") + VELLUMO_VERSION + "\n"},
      // Wherever it stands among answers that would otherwise run the batch phases.
      {batchRunner(), {"NAME:4", "--help", "A"}, BATCH_USAGE + "\n"},
      {batchRunner(),
       {"NAME:4", "A", "--version"},
       std::string("vellumo-batch ") + VELLUMO_VERSION + "\n"},
      {browserProgram(), {"--help"}, BROWSER_USAGE + "\n"},
      {browserProgram(), {"--version"}, std::string("vellumo-browser ") + VELLUMO_VERSION + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::filesystem::path(c.program).filename().string() + " " + c.arguments[0] +
                 " ...");
    // A run laid out as the main module leaves it: the module would read it and pass control
    // to the stand-in, the batch runner would rewrite the index.
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(5), 12, 80);
    const auto before = entriesOf(dirs.db);

    const Outcome result = runProgram(dirs, c.program, c.arguments);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    EXPECT_TRUE(result.out.starts_with(c.outStart)) << result.out;
    if (std::find(c.arguments.begin(), c.arguments.end(), "--help") != c.arguments.end()) {
      EXPECT_NE(std::string::npos, result.out.find("\nExit status")) << result.out;
    } else {
      EXPECT_EQ(c.outStart, result.out);
    }
    EXPECT_EQ(before, entriesOf(dirs.db));
    EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
  }
}

// Every program's --help and --version to a standard output that takes nothing: status 1 and
// the one line on standard error, never 0 with the answer lost, nor death by SIGXFSZ.
TEST(CommandLineEndToEnd, HelpAndVersionThatCannotBeWrittenFail) {
  const struct {
    std::string program;
    const char* name;  // as the program speaks: the main module's half that draws as vellumo
  } programs[] = {{sortModule(), "vellumo-sort"},
                  {batchRunner(), "vellumo-batch"},
                  {mainModule(), "vellumo"},
                  {browserProgram(), "vellumo"}};
  const struct {
    const char* output;  // what the shell makes standard output
    const char* cause;
  } outputs[] = {{"> /dev/full", "No space left on device"},
                 {"> answer", "File too large"}};  // under ulimit -f 0
  for (const auto& p : programs) {
    for (const char* option : {"--help", "--version"}) {
      for (const auto& o : outputs) {
        SCOPED_TRACE(p.program + " " + option + " " + o.output);
        RunDirectories dirs;
        // Standard error goes through a pipe, which the file-size limit does not reach.
        const Outcome outcome = run(dirs.side, dirs.side,
                                    {"bash", "-c",
                                     "(ulimit -f 0; exec '" + p.program + "' " + option + " " +
                                         o.output + ") 2>&1 | cat >&2; exit ${PIPESTATUS[0]}"});
        EXPECT_EQ(1, outcome.status);
        EXPECT_EQ(std::string(p.name) + ": standard output cannot be written: " + o.cause + "\n",
                  outcome.err);
      }
    }
  }
}

TEST(CommandLineEndToEnd, OtherArgumentsGetTheUsageOnStandardError) {
  const struct {
    std::string program;
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {sortModule(), {"PEOPLE"}, SORT_USAGE},
      {sortModule(), {"-h"}, SORT_USAGE},
      {sortModule(), {"--help", "PEOPLE"}, SORT_USAGE},
      {sortModule(), {"--version", "--help"}, SORT_USAGE},
      {sortModule(), {""}, SORT_USAGE},
      {batchRunner(),
       {"--width", "NAME:4", "A"},
       "vellumo-batch: unknown option \"--width\"\n" + BATCH_USAGE},
      {batchRunner(), {"NAME:4", "-D"}, "vellumo-batch: unknown option \"-D\"\n" + BATCH_USAGE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::filesystem::path(c.program).filename().string() + " '" + c.arguments[0] +
                 "' ...");
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(5), 12, 80);
    const auto before = entriesOf(dirs.db);

    const Outcome result = runProgram(dirs, c.program, c.arguments);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ("", result.out);
    EXPECT_EQ(c.errors, result.err);
    EXPECT_EQ(before, entriesOf(dirs.db));
    EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
  }
}

// The pane's shell marks where its next output goes once the module has ended.
constexpr const char* NEXT_LINE = "NEXT";

TEST(CommandLineEndToEnd, TerminalsThatCannotShowTheScreenAreRefusedBeforeAnyFile) {
  SKIP_WITHOUT_TMUX();
  const struct {
    const char* term;
    const char* line;
  } cases[] = {
      {"dumb",
       "vellumo-sort: cannot use the terminal type \"dumb\": it cannot move the cursor; set TERM "
       "to your terminal's type (for example xterm)"},
      {"no-such-terminal",
       "vellumo-sort: cannot use the terminal type \"no-such-terminal\": no description of it is "
       "installed; set TERM to your terminal's type (for example xterm)"},
      {"", "vellumo-sort: TERM is not set; set it to your terminal's type (for example xterm)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("TERM=") + c.term);
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(5), 12, 80);
    const auto before = entriesOf(dirs.db);
    // No file is read before the refusal: an unreadable hand-off file would be a stop.
    std::filesystem::permissions(dirs.db / "CHAIN.EZ", std::filesystem::perms::none);
    // The tty's modes before and after: a refusal leaves them as it found them.
    const std::string modes = "stty -g > '" + (dirs.side / "modes_").string();
    TmuxSession session(dirs.db,
                        modes + "before'; TERM='" + c.term + "' " + sortModule() + "; s=$?; " +
                            modes + "after'; echo " + NEXT_LINE + "; (exit $s)",
                        dirs.side / "status");
    EXPECT_EQ(1, session.waitForExit());
    // A line wider than the pane wraps onto the next row; the shell goes on below it.
    const std::string line = c.line;
    std::vector<std::string> expected(SCREEN_ROWS);
    size_t row = 0;
    for (size_t at = 0; at < line.size(); at += SCREEN_COLUMNS)
      expected[row++] = line.substr(at, SCREEN_COLUMNS);
    expected[row] = NEXT_LINE;
    EXPECT_EQ(expected, session.screen()) << shown(session.screen());
    std::filesystem::permissions(dirs.db / "CHAIN.EZ", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::owner_write);
    EXPECT_EQ(before, entriesOf(dirs.db));
    EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
    const std::optional<std::string> modesBefore = readFile(dirs.side / "modes_before");
    ASSERT_TRUE(modesBefore && !modesBefore->empty());
    EXPECT_EQ(modesBefore, readFile(dirs.side / "modes_after"));
  }
}

}  // namespace
}  // namespace vellumo::e2e
