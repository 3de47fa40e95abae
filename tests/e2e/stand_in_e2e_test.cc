// The front end's check of an index and its list of the records in index order: the demo and
// the hand-by-hand tries rely on them to tell a good index from a damaged one.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

TEST(StandInEndToEnd, IndexCheckNamesTheFirstFault) {
  SKIP_WITHOUT_TMUX();
  // Five records of 12-byte index records: record n begins at byte 12 (n - 1).
  const struct {
    const char* what;
    size_t offset;
    std::string bytes;
    int status;
    const char* summary;
  } cases[] = {
      {"index as left", 0, "", 0, "PEOPLE: 5 records, index in order"},
      {"record named twice", 12 + 8, "0001", 1,
       "PEOPLE: 5 records, index record 2 names record 1 a second time"},
      {"record beyond the data", 24 + 8, "0006", 1,
       "PEOPLE: 5 records, index record 3 names no data record"},
      {"not a number", 0 + 8, "00x1", 1, "PEOPLE: 5 records, index record 1 names no data record"},
      {"a pair that is not the record's", 36 + 2, "Zz", 1,
       "PEOPLE: 5 records, index record 4 does not match data record 4"},
      {"end marker missing", 60, "/", 1, "PEOPLE: 5 records, no end marker at index record 6"},
      {"end marker before the last record", 36, "\\           ", 1,
       "PEOPLE: 5 records, the index ends after 3 of the 5 records"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories dirs;
    const TestDatabase db = peopleDatabase(5);
    db.writeTo(dirs.db);
    std::string index = readFile(dirs.db / "PEOPLE.INX").value_or("");
    index.replace(c.offset, c.bytes.size(), c.bytes);
    writeFile(dirs.db / "PEOPLE.INX", index);
    TmuxSession session(dirs.db, mainModule() + " check PEOPLE", dirs.side / "status");

    EXPECT_EQ(c.status, session.waitForExit());
    const std::vector<std::string> rows = session.screen();
    EXPECT_EQ(c.summary, rows[0]) << shown(rows);
    EXPECT_EQ("", rows[1]) << shown(rows);

    // The list shows the records in index order under the field names, or refuses.
    TmuxSession list(dirs.db, mainModule() + " list PEOPLE", dirs.side / "list-status");
    EXPECT_EQ(c.status, list.waitForExit());
    const std::vector<std::string> listed = list.screen();
    if (c.status == 0) {
      // AGE# is right-justified under its four-letter name; the ages are stored left-aligned.
      EXPECT_EQ("NAME                 CITY            AGE# ZIP", listed[0]) << shown(listed);
      for (size_t r = 0; r < db.records.size(); ++r) {
        const std::string& text = db.records[r];
        std::string line = text.substr(0, 20) + " " + text.substr(20, 15) + "  " +
                           text.substr(35, 3) + " " + text.substr(38, 5);
        line.erase(line.find_last_not_of(' ') + 1);
        EXPECT_EQ(line, listed[r + 1]) << shown(listed);
      }
    } else {
      // One line, wrapped at the window's 80 columns.
      EXPECT_EQ(std::string("vellumo: PEOPLE: ") + (c.summary + 19) +
                    "; vellumo sort PEOPLE rebuilds the index",
                listed[0] + listed[1])
          << shown(listed);
    }
  }
}

TEST(StandInEndToEnd, CommandLinesOfNeitherFormGetTheUsage) {
  SKIP_WITHOUT_TMUX();
  // `vellumo` alone lists the databases here (see browser_e2e_test.cc); the browser takes no
  // option, the dialogue's width being `vellumo sort NAME`'s.
  const char* const commands[] = {" PEOPLE --width 132", " PEOPLE --width", " --width 40",
                                  " PEOPLE --width 40"};
  for (const char* arguments : commands) {
    SCOPED_TRACE(arguments);
    RunDirectories dirs;
    peopleDatabase(3).writeTo(dirs.db);
    TmuxSession session(dirs.db, mainModule() + arguments, dirs.side / "status");
    EXPECT_EQ(2, session.waitForExit());
    const std::vector<std::string> rows = session.screen();
    EXPECT_EQ("usage: vellumo import NAME [FIELD:LENGTH...] [--header] [--replace] < rows.csv",
              rows[0])
        << shown(rows);
    EXPECT_FALSE(std::filesystem::exists(dirs.db / "CHAIN.EZ"));
  }
}

}  // namespace
}  // namespace vellumo::e2e
