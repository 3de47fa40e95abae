// Runs that end in a fatal stop: the stop line stands on its own on the screen, the process
// ends with status 1 on the normal screen, and no file is changed.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

// The screen a stop leaves when nothing else was on it: the line end before the message puts
// it on row 2, and every other row is blank.
void expectOnlyStopLine(const std::vector<std::string>& rows, const std::string& line) {
  EXPECT_EQ(line, rows[1]) << shown(rows);
  for (size_t row = 0; row < rows.size(); ++row) {
    if (row != 1) {
      EXPECT_EQ("", rows[row]) << "row " << row + 1 << "\n" << shown(rows);
    }
  }
}

TEST(StopEndToEnd, MissingHandoffFileStopsOnABlankScreen) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(5);
  db.writeTo(dirs.db);
  writeStandInScript(dirs, false);
  TmuxSession session(dirs.db, sortModule(), dirs.side / "status");

  EXPECT_EQ(1, session.waitForExit());
  expectOnlyStopLine(session.screen(), "File not found at address 0002:0001");
  EXPECT_FALSE(session.alternateOn());
  EXPECT_FALSE(std::filesystem::exists(dirs.db / "CHAIN.EZ"));
  EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
}

TEST(StopEndToEnd, ScreenWidthOf25StopsBeforeTheFieldList) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(5);
  const std::string handoff = prepareRun(dirs, db, 12, 25);
  const std::optional<std::string> index = readFile(dirs.db / "PEOPLE.INX");
  TmuxSession session(dirs.db, sortModule(), dirs.side / "status");

  EXPECT_EQ(1, session.waitForExit());
  expectOnlyStopLine(session.screen(), "Illegal function call at address 0002:0004");
  EXPECT_FALSE(session.alternateOn());
  EXPECT_EQ(handoff, readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(index, readFile(dirs.db / "PEOPLE.INX"));
  EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
}

}  // namespace
}  // namespace vellumo::e2e
