// The order a change in the browser keeps, with the real programs in a real terminal of 80 by
// 24: the one `vellumo sort NAME FIELD:LEN... A|D` was given, also for a single record; after
// the module's dialogue, the one confirmed when the first change asks. The indexes expected
// are the fixture's own, worked out from the records by a stable sort.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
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

constexpr int ROWS = 24;
constexpr int STATUS = 1;
constexpr int FIRST_RECORD = 3;
const char* const QUESTION = "Order to keep (as vellumo sort takes it): ";

// GRP 1 and NAME 4, as `vellumo import T GRP:1 NAME:4` makes it from these rows.
TestDatabase groups(const std::vector<std::string>& records) {
  return {"T", {{"GRP", 1}, {"NAME", 4}}, records};
}

// Imports T from CSV rows and, when `order` is given, sorts it so without a terminal.
void importAndSort(const RunDirectories& dirs, const std::string& rows, const std::string& fields,
                   const std::string& order) {
  writeFile(dirs.side / "rows.csv", rows);
  std::vector<std::string> screen;
  ASSERT_EQ(0, runCommand(dirs,
                          vellumoLine("import T " + fields + " < '") +
                              (dirs.side / "rows.csv").string() + "'",
                          &screen))
      << shown(screen);
  if (order.empty()) return;
  ASSERT_EQ(0, runCommand(dirs, vellumoLine("sort T " + order), &screen)) << shown(screen);
}

// The index that `vellumo sort T <order...>` writes now on a copy of T's files, for comparing
// with the browser's.
std::optional<std::string> sortedAgain(const RunDirectories& dirs,
                                       const std::vector<std::string>& order) {
  const fs::path copy = dirs.side / "again";
  fs::create_directories(copy);
  for (const char* name : {"T.HDR", "T.DTA", "T.INX"}) fs::copy_file(dirs.db / name, copy / name);
  std::vector<std::string> argv = {mainModule(), "sort", "T"};
  argv.insert(argv.end(), order.begin(), order.end());
  if (run(copy, dirs.side, argv).status != 0) return std::nullopt;
  return readFile(copy / "T.INX");
}

// A row of T's list: GRP in a column as wide as its name, then NAME.
std::string listRow(bool cursor, int record, const std::string& text) {
  std::string number = std::to_string(record);
  number.insert(0, 4 - number.size(), ' ');
  std::string row =
      (cursor ? "\u25BA" : " ") + number + "  " + text.substr(0, 1) + "   " + text.substr(1);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The case: a group the same for every record, sorted GRP:1 NAME:4 A; Carl's group
// made "a" in the browser puts him first, as sorting again does.
TEST(OrderEndToEnd, AChangeKeepsTheOrderTheBatchSortWasGiven) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  ASSERT_NO_FATAL_FAILURE(
      importAndSort(dirs, "b,Anna\r\nb,Bob\r\nb,Carl\r\n", "GRP:1 NAME:4", "GRP:1 NAME:4 A"));
  TmuxSession session(dirs.db, vellumoLine("T"), dirs.side / "status", 80, ROWS);
  ASSERT_TRUE(session.waitForRow(
      STATUS, "T: 3 records, 3 in the index; GRP:1, NAME:4 ascending; index checks"))
      << shown(session.screen());
  session.press("Down");
  session.press("Down");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(STATUS, "Record 3 of T")) << shown(session.screen());
  session.press("BSpace");
  session.type("a");
  session.press("Enter");
  session.press("Enter");
  ASSERT_TRUE(session.waitForText("record 3 saved; index rebuilt")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD, listRow(true, 3, "aCarl")))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(
      STATUS, "T: 3 records, 3 in the index; GRP:1, NAME:4 ascending; index checks"))
      << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  const TestDatabase changed = groups({"bAnna", "bBob ", "aCarl"});
  EXPECT_EQ("", firstDifference(changed.expectedIndex({{0, 1}, {1, 4}}, true, 8),
                                readFile(dirs.db / "T.INX")));
  EXPECT_EQ(sortedAgain(dirs, {"GRP:1", "NAME:4", "A"}), readFile(dirs.db / "T.INX"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  EXPECT_FALSE(fs::exists(dirs.db / "CHAIN.EZ"));
}

// One record sorted by NAME:10 A: an added Amy goes before Zoe.
TEST(OrderEndToEnd, ASingleRecordKeepsItsOrderForTheNextOne) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  ASSERT_NO_FATAL_FAILURE(importAndSort(dirs, "Zoe\r\n", "NAME:10", "NAME:10 A"));
  TmuxSession session(dirs.db, vellumoLine("T"), dirs.side / "status", 80, ROWS);
  ASSERT_TRUE(
      session.waitForRow(STATUS, "T: 1 record, 1 in the index; NAME:10 ascending; index checks"))
      << shown(session.screen());
  session.type("aAmy");
  session.press("Enter");
  ASSERT_TRUE(session.waitForText("record 2 added; index rebuilt")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD, "\u25BA   2  Amy")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD + 1, "    1  Zoe")) << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  const TestDatabase db{"T", {{"NAME", 10}}, {"Zoe       ", "Amy       "}};
  EXPECT_EQ("", firstDifference(db.expectedIndex({{0, 10}}, true, 6), readFile(dirs.db / "T.INX")));
}

// The dialogue writes back nothing of what was answered: back in the browser the order shown
// is worked out, the first change asks, starting from it; the answer, GRP:1 put in front, is
// taken and kept, so the next change asks nothing.
TEST(OrderEndToEnd, AfterTheDialogueTheFirstChangeAsksAndKeepsTheAnswer) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  ASSERT_NO_FATAL_FAILURE(importAndSort(dirs, "b,Anna\r\nb,Bob\r\nb,Carl\r\n", "GRP:1 NAME:4", ""));
  // 25 rows: the module's whole screen, its questions on row 25.
  TmuxSession session(dirs.db, vellumoLine("sort T"), dirs.side / "status");
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "GRP"},
                                                {" 1:LENGTH?__", "1"},
                                                {"SORT FIELD # 2:____________", "NAME"},
                                                {" 4:LENGTH?__", "4"},
                                                {"SORT FIELD # 3:____________", ""},
                                                {"Ascending or Descending(A or D):_", "A"}}));
  ASSERT_TRUE(session.waitForRow(
      STATUS, "T: 3 records, 3 in the index; worked out: NAME:4 ascending; index checks"))
      << shown(session.screen());
  session.press("Down");
  session.press("Down");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(STATUS, "Record 3 of T")) << shown(session.screen());
  session.press("BSpace");
  session.type("a");
  session.press("Enter");
  session.press("Enter");
  ASSERT_TRUE(session.waitForText(std::string(QUESTION) + "NAME:4 A")) << shown(session.screen());
  session.press("Home");
  session.type("GRP:1 ");
  ASSERT_TRUE(session.waitForText(std::string(QUESTION) + "GRP:1 NAME:4 A"))
      << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForText("record 3 saved; index rebuilt")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(
      STATUS, "T: 3 records, 3 in the index; GRP:1, NAME:4 ascending; index checks"))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD, listRow(true, 3, "aCarl")))
      << shown(session.screen());
  // The next change keeps GRP:1 NAME:4 A without a question: bAmy after aCarl.
  session.type("ab");
  session.press("Tab");
  session.type("Amy");
  session.press("Enter");
  ASSERT_TRUE(session.waitForText("record 4 added; index rebuilt")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD + 1, listRow(true, 4, "bAmy ")))
      << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  const TestDatabase changed = groups({"bAnna", "bBob ", "aCarl", "bAmy "});
  EXPECT_EQ("", firstDifference(changed.expectedIndex({{0, 1}, {1, 4}}, true, 8),
                                readFile(dirs.db / "T.INX")));
  EXPECT_EQ(fakes::modelOrderFile("GRP:1 NAME:4 A", readFile(dirs.db / "T.INX").value_or("")),
            readFile(dirs.db / "T.ORD"));
}

// What a run killed outright left aside, CHAIN.EZ's and the order file's among it, is gone
// after the next command on the database, whichever it is.
TEST(OrderEndToEnd, EveryCommandRemovesWhatKilledRunsLeftAside) {
  SKIP_WITHOUT_TMUX();
  const std::vector<std::vector<std::string>> commands = {
      {"check", "T"}, {"list", "T"}, {"export", "T"}, {"sort", "T", "NAME:4", "A"}};
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[0]);
    RunDirectories dirs;
    ASSERT_NO_FATAL_FAILURE(importAndSort(dirs, "b,Anna\r\n", "GRP:1 NAME:4", "NAME:4 A"));
    // Named as earlier builds named their aside files: no live run has such a file.
    for (const char* name : {"CHAIN.EZ.tmp", "T.ORD.tmp", "T.INX.tmp"})
      writeFile(dirs.db / name, "left by a run killed outright");
    std::vector<std::string> argv = {mainModule()};
    argv.insert(argv.end(), command.begin(), command.end());
    const Outcome outcome = run(dirs.db, dirs.side, argv);
    EXPECT_EQ(0, outcome.status) << outcome.err;
    EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  }
  // The browser's opening, too.
  RunDirectories dirs;
  ASSERT_NO_FATAL_FAILURE(importAndSort(dirs, "b,Anna\r\n", "GRP:1 NAME:4", "NAME:4 A"));
  for (const char* name : {"CHAIN.EZ.tmp", "T.ORD.tmp"}) writeFile(dirs.db / name, "left");
  TmuxSession session(dirs.db, vellumoLine("T"), dirs.side / "status", 80, ROWS);
  ASSERT_TRUE(session.waitForText("T: 1 record")) << shown(session.screen());
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

}  // namespace
}  // namespace vellumo::e2e
