// The programs as a user installs them: vellumo and vellumo-sort side by side in a bin
// directory (the module there as a file, or as a link to a directory of its own), started in
// a database directory that holds only the database, or also a program of its own called
// vellumo, which must not run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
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
    fs::copy_file(programFile("vellumo", VELLUMO_MAIN_BINARY), prefix.path() / "bin" / "vellumo");
    fs::create_directories(prefix.path() / "links");
    fs::create_symlink(prefix.path() / "bin" / "vellumo", prefix.path() / "links" / "vellumo");

    RunDirectories dirs;
    const TestDatabase db = peopleDatabase(3);
    db.writeTo(dirs.db);
    if (c.decoy) writeScript(dirs.db / "vellumo", "touch '" + (dirs.side / "decoy").string() + "'\n");
    TmuxSession session(dirs.db, "'" + (prefix.path() / c.program).string() + "' sort PEOPLE",
                        dirs.side / "status");

    ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "CITY"},
                                                  {" 15:LENGTH?__", "15"},
                                                  {"SORT FIELD # 2:____________", ""},
                                                  {"Ascending or Descending(A or D):_", "D"}}));
    // The main module's browser: control came back to it, and it found the new index good.
    ASSERT_TRUE(session.waitForText("PEOPLE: 3 records, 3 in the index;")) << shown(session.screen());
    EXPECT_TRUE(session.waitForText("; index checks")) << shown(session.screen());
    session.type("q");
    ASSERT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
    EXPECT_FALSE(fs::exists(dirs.side / "decoy"));
    EXPECT_EQ(returnedHandoffBytes("PEOPLE", db.dataRecordLength()), readFile(dirs.db / "CHAIN.EZ"));
    EXPECT_EQ("", firstDifference(db.expectedIndex({{1, 15}}, false, 12),
                                  readFile(dirs.db / "PEOPLE.INX")));
  }
}

}  // namespace
}  // namespace vellumo::e2e
