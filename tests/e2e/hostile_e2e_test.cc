// The real module on hostile hand-off and header files. Database names that would reach
// outside the directory or name no file in it are refused before any file is opened: a header
// waits under every name the path could resolve to, beside and below the directory, and none
// is read; nothing is created anywhere. Files of 1 MiB, random bytes, values past their
// limits and directories in place of files end in a stop line, status 1 and the terminal as
// the shell had it. Links out of the directory are replaced, never written through.
#include <gtest/gtest.h>
#include <strings.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"
#include "fakes/text_shapes.h"

namespace vellumo::e2e {
namespace {

// Every file under `root` with its bytes, but the harness's own in side/.
std::map<std::string, std::string> snapshot(const RunDirectories& dirs) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dirs.root.path())) {
    if (entry.path().parent_path() == dirs.side) continue;
    files[entry.path().string()] =
        entry.is_regular_file() ? readFile(entry.path()).value_or("") : "<directory>";
  }
  return files;
}

// The pane's shell waits for side/start (at most 5 s) before it starts the module, so the test
// can read the terminal's modes first.
std::string gatedModule(const RunDirectories& dirs) {
  const std::string start = "'" + (dirs.side / "start").string() + "'";
  return "i=0; while [ ! -e " + start + " ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; " +
         sortModule();
}

// Answers the dialogue: NAME with a key length of 4, no second field, ascending.
void answerNameFourAscending(TmuxSession& session) {
  answerSteps(session, {{"SORT FIELD # 1:____________", "NAME"},
                        {" 20:LENGTH?__", "4"},
                        {"SORT FIELD # 2:____________", ""},
                        {"Ascending or Descending(A or D):_", "A"}});
}

// Starts the module on `dirs` (answering the dialogue first when `answer` is set: NAME 4,
// ascending) and expects it to end with the stop line `line` on a line of its own, status 1
// and the terminal's modes as before. A stop before the dialogue stands on row 2 of a blank
// screen. An empty `line` accepts any stop line, for input that is random.
void expectStop(const RunDirectories& dirs, const std::string& line, bool answer = false) {
  TmuxSession session(dirs.db, gatedModule(dirs), dirs.side / "status");
  const std::string modes = session.terminalModes();
  writeFile(dirs.side / "start", "");
  if (answer) {
    ASSERT_NO_FATAL_FAILURE(answerNameFourAscending(session));
  }
  EXPECT_EQ(1, session.waitForExit());
  const std::vector<std::string> rows = session.screen();
  size_t at = rows.size();
  for (size_t row = 0; row < rows.size(); ++row)
    if (line.empty() ? fakes::isAnyStopLine(rows[row]) : rows[row] == line) at = row;
  EXPECT_NE(rows.size(), at) << shown(rows);
  if (!answer) {
    EXPECT_EQ(1u, at) << shown(rows);
    for (size_t row = 0; row < rows.size(); ++row) {
      if (row != 1) {
        EXPECT_EQ("", rows[row]) << "row " << row + 1 << "\n" << shown(rows);
      }
    }
  }
  EXPECT_EQ(modes, session.terminalModes());
}

TEST(HostileEndToEnd, NamesOutsideTheDirectoryAreRefusedAndNothingIsReadOrCreated) {
  SKIP_WITHOUT_TMUX();
  const std::string names[] = {"../x",   "/etc/x", "a/b",       "a\\b", "C:../x", "..",
                               "A\001B", "A\033B", "ABCDEFGHI", "A.B",  ""};
  for (const std::string& name : names) {
    SCOPED_TRACE("name '" + name + "'");
    RunDirectories dirs;
    const TestDatabase db = peopleDatabase(5);
    db.writeTo(dirs.db);
    writeStandInScript(dirs, false);
    writeFile(dirs.db / "CHAIN.EZ", handoffBytes(name, db.dataRecordLength(), 12, 80));
    // A header beside the directory, and one at the very place the name leads to when that is
    // inside the test's own directory.
    writeFile(dirs.root.path() / "x.HDR", db.headerBytes());
    const std::filesystem::path led = std::filesystem::path(dirs.db.string() + "/" + name + ".HDR");
    const std::string inside = std::filesystem::weakly_canonical(led).string();
    if (inside.starts_with(dirs.root.path().string() + "/")) {
      std::filesystem::create_directories(led.parent_path());
      writeFile(led, db.headerBytes());
    }
    const bool etcBefore = std::filesystem::exists("/etc/x.HDR") ||
                           std::filesystem::exists("/etc/x.INX") ||
                           std::filesystem::exists("/etc/x.DTA");
    const auto before = snapshot(dirs);

    ASSERT_NO_FATAL_FAILURE(expectStop(dirs, "Bad file number at address 0004:0005"));
    EXPECT_EQ(before, snapshot(dirs));
    if (!etcBefore) {
      EXPECT_FALSE(std::filesystem::exists("/etc/x.HDR") || std::filesystem::exists("/etc/x.INX") ||
                   std::filesystem::exists("/etc/x.DTA"));
    }
    EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
  }
}

TEST(HostileEndToEnd, OddFilesAndValuesEndInAStopLine) {
  SKIP_WITHOUT_TMUX();
  std::mt19937 random(5);
  std::string noise(1 << 20, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  const TestDatabase db = peopleDatabase(5);
  const struct {
    const char* what;
    std::string handoff;
    std::string header;          // empty: the database's own
    const char* line;            // "" for any stop line
    bool answers = false;        // the value is used only once the dialogue has been answered
    const char* directory = "";  // a name that is a directory in place of a file
  } cases[] = {
      {"a header of 1 MiB of one letter", handoffBytes("PEOPLE", 43, 12, 80),
       std::string(1 << 20, 'A'), "Subscript out of range at address 0004:0004"},
      {"a hand-off file of 1 MiB of random bytes", noise, "", ""},  // any stop
      {"a hand-off file of a 255-character name", handoffBytes(std::string(255, 'P'), 43, 12, 80),
       "", "Bad file number at address 0004:0005"},
      {"data record length -1", handoffBytes("PEOPLE", -1, 12, 80), "",
       "Illegal function call at address 0005:0004", true},
      {"index record length -5", handoffBytes("PEOPLE", 43, -5, 80), "",
       "Illegal function call at address 0005:0004", true},
      {"screen width 32767", handoffBytes("PEOPLE", 43, 12, 32767), "",
       "Illegal function call at address 0002:0004"},
      {"screen width -40", handoffBytes("PEOPLE", 43, 12, -40), "",
       "Illegal function call at address 0002:0004"},
      {"a directory for CHAIN.EZ", "", "", "Device I/O Error at address 0002:0001", false,
       "CHAIN.EZ"},
      {"a directory for the header", handoffBytes("PEOPLE", 43, 12, 80), "",
       "Device I/O Error at address 0004:0001", false, "people.hdr"},
      {"a directory for the data file", handoffBytes("PEOPLE", 43, 12, 80), "",
       "Device I/O Error at address 0005:0008", true, "PEOPLE.DTA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories dirs;
    db.writeTo(dirs.db);
    writeStandInScript(dirs, false);
    writeFile(dirs.db / "CHAIN.EZ", c.handoff);
    if (!c.header.empty()) writeFile(dirs.db / "PEOPLE.HDR", c.header);
    if (*c.directory != '\0') {
      // The file it stands for goes, whatever the case of the directory's name.
      for (const char* name : {"CHAIN.EZ", "PEOPLE.HDR", "PEOPLE.DTA"})
        if (strcasecmp(c.directory, name) == 0) std::filesystem::remove(dirs.db / name);
      std::filesystem::create_directory(dirs.db / c.directory);
      writeFile(dirs.db / c.directory / "inside", "");
    }
    const auto before = snapshot(dirs);
    ASSERT_NO_FATAL_FAILURE(expectStop(dirs, c.line, c.answers));
    EXPECT_EQ(before, snapshot(dirs));
    EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
  }
}

// A main module that is missing or cannot be started in the module's own directory: the index
// and CHAIN.EZ are already rewritten; the run ends with its line, status 1 and the terminal's
// modes as before.
TEST(HostileEndToEnd, MainModuleThatCannotBeStartedEndsTheRunWithItsLine) {
  SKIP_WITHOUT_TMUX();
  const TestDatabase db = peopleDatabase(5);
  const struct {
    const char* what;
    const char* line;
    void (*make)(const std::filesystem::path& program);
  } cases[] = {
      {"missing", "File not found at address 0002:0008", [](const std::filesystem::path&) {}},
      {"random bytes", "Error in EXE file",
       [](const std::filesystem::path& program) {
         std::mt19937 random(3);
         std::string bytes(4096, '\0');
         for (char& c : bytes) c = static_cast<char>(random());
         writeFile(program, bytes);
         std::filesystem::permissions(program, std::filesystem::perms::owner_all);
       }},
      {"not executable", "Error in EXE file",
       [](const std::filesystem::path& program) { writeFile(program, "#!/bin/sh\n"); }},
      {"a directory", "Error in EXE file",
       [](const std::filesystem::path& program) { std::filesystem::create_directory(program); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("main module ") + c.what);
    RunDirectories dirs;
    db.writeTo(dirs.db);
    writeFile(dirs.db / "CHAIN.EZ", handoffBytes("PEOPLE", db.dataRecordLength(), 12, 80));
    const std::filesystem::path own = dirs.root.path() / "bin";
    std::filesystem::create_directory(own);
    const std::string module = sortModuleIn(own);
    c.make(own / "vellumo");
    // A vellumo in the database directory is never started in its place.
    writeScript(dirs.db / "vellumo", "touch '" + (dirs.side / "decoy").string() + "'\n");
    const std::string start = "'" + (dirs.side / "start").string() + "'";
    TmuxSession session(dirs.db,
                        "i=0; while [ ! -e " + start +
                            " ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; " + module,
                        dirs.side / "status");
    const std::string modes = session.terminalModes();
    writeFile(dirs.side / "start", "");
    ASSERT_NO_FATAL_FAILURE(answerNameFourAscending(session));
    EXPECT_EQ(1, session.waitForExit()) << shown(session.screen());
    EXPECT_TRUE(session.waitForText(c.line)) << shown(session.screen());
    EXPECT_EQ(modes, session.terminalModes());
    EXPECT_EQ(db.expectedIndex({{0, 4}}, true, 12), readFile(dirs.db / "PEOPLE.INX"));
    EXPECT_EQ(returnedHandoffBytes("PEOPLE", db.dataRecordLength()),
              readFile(dirs.db / "CHAIN.EZ"));
    EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
    EXPECT_FALSE(std::filesystem::exists(dirs.side / "decoy"));
  }
}

// Links that lead out of the directory, where the module writes: the index replaced, and the
// aside files a killed run might have left, are links to files beside the directory. The run
// replaces the links; what they lead to stays as it was.
TEST(HostileEndToEnd, LinksOutOfTheDirectoryAreReplacedNotWrittenThrough) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(5);
  prepareRun(dirs, db, 12, 80);
  const std::filesystem::path outside = dirs.root.path();
  writeFile(outside / "index", readFile(dirs.db / "PEOPLE.INX").value_or(""));
  writeFile(outside / "index aside", "left beside the directory");
  writeFile(outside / "hand-off aside", "left beside the directory too");
  std::filesystem::remove(dirs.db / "PEOPLE.INX");
  std::filesystem::create_symlink(outside / "index", dirs.db / "PEOPLE.INX");
  std::filesystem::create_symlink(outside / "index aside", dirs.db / "PEOPLE.INX.tmp");
  std::filesystem::create_symlink(outside / "hand-off aside", dirs.db / "CHAIN.EZ.tmp");
  const auto before = snapshot(dirs);

  TmuxSession session(dirs.db, sortModule(), dirs.side / "status");
  ASSERT_NO_FATAL_FAILURE(answerNameFourAscending(session));
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());

  for (const char* name : {"index", "index aside", "hand-off aside"})
    EXPECT_EQ(before.at((outside / name).string()), readFile(outside / name)) << name;
  EXPECT_FALSE(std::filesystem::is_symlink(dirs.db / "PEOPLE.INX"));
  EXPECT_EQ(db.expectedIndex({{0, 4}}, true, 12), readFile(dirs.db / "PEOPLE.INX"));
  EXPECT_EQ(returnedHandoffBytes("PEOPLE", db.dataRecordLength()), readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_FALSE(std::filesystem::is_symlink(dirs.db / "PEOPLE.INX.tmp") ||
               std::filesystem::exists(dirs.db / "PEOPLE.INX.tmp"));
  EXPECT_FALSE(std::filesystem::is_symlink(dirs.db / "CHAIN.EZ.tmp") ||
               std::filesystem::exists(dirs.db / "CHAIN.EZ.tmp"));
}

}  // namespace
}  // namespace vellumo::e2e
