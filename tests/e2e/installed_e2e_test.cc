// The programs as a user installs them: vellumo, its half that draws (vellumo-browser) and
// vellumo-sort side by side in a bin directory (the module there as a file, or as a link to a
// directory of its own), started in a database directory that holds only the database, or
// also a program of its own called vellumo, which must not run. And what each command of
// vellumo loads: only those that draw start vellumo-browser and the terminal library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

TEST(InstalledEndToEnd, ModuleHandsBackToTheMainModuleBesideItself) {
  SKIP_WITHOUT_TMUX();
  const struct {
    const char* what;
    bool decoy;           // the database directory holds a `vellumo` of its own
    const char* program;  // what the user starts, relative to the prefix
    bool moduleLinked;    // bin/vellumo-sort is a link to ../pkg/vellumo-sort, as stow makes
                          // it, and pkg holds no vellumo
  } cases[] = {
      {"database only", false, "bin/vellumo", false},
      {"a vellumo in the database directory", true, "bin/vellumo", false},
      {"started through a link elsewhere", true, "links/vellumo", false},
      {"the module a link into a directory without vellumo", true, "bin/vellumo", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir prefix;
    fs::create_directories(prefix.path() / "bin");
    if (c.moduleLinked) {
      fs::create_directories(prefix.path() / "pkg");
      fs::copy_file(programFile("vellumo-sort", VELLUMO_SORT_BINARY),
                    prefix.path() / "pkg" / "vellumo-sort");
      fs::create_symlink("../pkg/vellumo-sort", prefix.path() / "bin" / "vellumo-sort");
    } else {
      fs::copy_file(programFile("vellumo-sort", VELLUMO_SORT_BINARY),
                    prefix.path() / "bin" / "vellumo-sort");
    }
    fs::copy_file(mainModule(), prefix.path() / "bin" / "vellumo");
    fs::copy_file(browserProgram(), prefix.path() / "bin" / "vellumo-browser");
    fs::create_directories(prefix.path() / "links");
    fs::create_symlink(prefix.path() / "bin" / "vellumo", prefix.path() / "links" / "vellumo");

    RunDirectories dirs;
    const TestDatabase db = peopleDatabase(3);
    db.writeTo(dirs.db);
    if (c.decoy)
      writeScript(dirs.db / "vellumo", "touch '" + (dirs.side / "decoy").string() + "'\n");
    TmuxSession session(dirs.db, "'" + (prefix.path() / c.program).string() + "' sort PEOPLE",
                        dirs.side / "status");

    ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "CITY"},
                                                  {" 15:LENGTH?__", "15"},
                                                  {"SORT FIELD # 2:____________", ""},
                                                  {"Ascending or Descending(A or D):_", "D"}}));
    // The main module's browser: control came back to it, and it found the new index good.
    ASSERT_TRUE(session.waitForText("PEOPLE: 3 records, 3 in the index;"))
        << shown(session.screen());
    EXPECT_TRUE(session.waitForText("; index checks")) << shown(session.screen());
    session.type("q");
    ASSERT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
    EXPECT_FALSE(fs::exists(dirs.side / "decoy"));
    EXPECT_EQ(returnedHandoffBytes("PEOPLE", db.dataRecordLength()),
              readFile(dirs.db / "CHAIN.EZ"));
    EXPECT_EQ("", firstDifference(db.expectedIndex({{1, 15}}, false, 12),
                                  readFile(dirs.db / "PEOPLE.INX")));
  }
}

// Without its half that draws beside it, vellumo still carries out every command that draws
// nothing, and one that draws says which program is missing.
TEST(InstalledEndToEnd, WithoutTheBrowserProgramOnlyTheCommandsThatDrawFail) {
  TempDir bin;
  fs::copy_file(mainModule(), bin.path() / "vellumo");
  const std::string vellumo = (bin.path() / "vellumo").string();
  RunDirectories dirs;
  peopleDatabase(3).writeTo(dirs.db);
  const Outcome check = run(dirs.db, dirs.side, {vellumo, "check", "PEOPLE"});
  EXPECT_EQ(0, check.status) << check.err;
  EXPECT_EQ("PEOPLE: 3 records, index in order\n", check.out);
  const std::string missing =
      "vellumo: " + (fs::canonical(bin.path()) / "vellumo-browser").string() +
      " cannot be started: No such file or directory\n";
  for (const std::vector<std::string>& drawing :
       {std::vector<std::string>{"PEOPLE"}, {"browse", "PEOPLE"}, {"sort", "PEOPLE"}, {}}) {
    std::vector<std::string> argv = {vellumo};
    argv.insert(argv.end(), drawing.begin(), drawing.end());
    SCOPED_TRACE(commandLineOf(argv));
    const Outcome drawn = run(dirs.db, dirs.side, argv);
    EXPECT_EQ(1, drawn.status);
    EXPECT_EQ("", drawn.out);
    EXPECT_EQ(missing, drawn.err);
  }
}

// What a run of `argv` under strace opened and started: the paths of its open and openat
// calls and of its execve calls that succeeded, in the order made, by every process of it.
struct Loaded {
  std::vector<std::string> opened;
  std::vector<std::string> started;
};
Loaded loadedBy(const RunDirectories& dirs, const std::vector<std::string>& argv,
                const std::optional<fs::path>& in = std::nullopt) {
  const fs::path log = dirs.side / "loaded.log";
  run(dirs.db, dirs.side,
      tracedBy({"-qq", "-o", log.string(), "-e", "trace=open,openat,execve", "-e", "signal=none"},
               argv),
      in);
  Loaded loaded;
  std::istringstream lines(readFile(log).value_or(""));
  for (std::string line; std::getline(lines, line);) {
    const size_t quote = line.find('"');
    if (quote == std::string::npos) continue;
    const std::string path = line.substr(quote + 1, line.find('"', quote + 1) - quote - 1);
    if (line.find(" execve(") != std::string::npos && line.ends_with(" = 0"))
      loaded.started.push_back(path);
    else if (line.find(" open") != std::string::npos)
      loaded.opened.push_back(path);
  }
  return loaded;
}

// The terminal library (ncursesw, tinfo) and the terminal descriptions it reads.
bool ofTheTerminalLibrary(const std::string& path) {
  return path.find("libncurses") != std::string::npos ||
         path.find("libtinfo") != std::string::npos || path.find("terminfo") != std::string::npos;
}

// A command that draws nothing runs in vellumo alone, which opens neither the terminal library
// nor a terminal description (in a build that links it shared, the dynamic loader would open
// it at the start of every command); one that draws starts vellumo-browser in its place.
TEST(InstalledEndToEnd, OnlyTheCommandsThatDrawStartTheBrowserAndTheTerminalLibrary) {
  SKIP_WITHOUT_STRACE();
  RunDirectories dirs;
  peopleDatabase(3).writeTo(dirs.db);
  writeFile(dirs.side / "rows.csv", "Ann,Oslo\nBob,Rome\n");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    bool draws;
  } cases[] = {
      {"import", {"import", "NEW", "NAME:10", "CITY:8"}, false},
      {"sort with answers", {"sort", "PEOPLE", "CITY:8", "A"}, false},
      {"check", {"check", "PEOPLE"}, false},
      {"list", {"list", "PEOPLE"}, false},
      {"export", {"export", "PEOPLE"}, false},
      {"help", {"--help"}, false},
      {"a word that is no command", {"lsit", "PEOPLE"}, false},
      {"the browser", {"PEOPLE"}, true},
      {"browse", {"browse", "PEOPLE"}, true},
      {"the sort with the dialogue", {"sort", "PEOPLE"}, true},
      {"the list of the databases", {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> argv = {mainModule()};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const Loaded loaded = loadedBy(dirs, argv, dirs.side / "rows.csv");
    std::vector<std::string> expected = {mainModule()};
    if (c.draws) expected.push_back(browserProgram());
    EXPECT_EQ(expected, loaded.started);
    if (!c.draws) {
      for (const std::string& path : loaded.opened)
        EXPECT_FALSE(ofTheTerminalLibrary(path)) << path;
    }
  }
  // Control back from a run of the module that the browser's s started, in its child: that
  // vellumo ends at once, with nothing loaded for the terminal.
  const Loaded back = loadedBy(
      dirs, {"/bin/sh", "-c", "VELLUMO_SORT_RUN=$$:wait:PEOPLE exec \"$0\"", mainModule()});
  EXPECT_EQ((std::vector<std::string>{"/bin/sh", mainModule()}), back.started);
  for (const std::string& path : back.opened) EXPECT_FALSE(ofTheTerminalLibrary(path)) << path;
}

}  // namespace
}  // namespace vellumo::e2e
