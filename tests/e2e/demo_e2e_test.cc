// The demo path: the front end's browser on a copy of the sample database passes control to
// the module, the user answers, and control comes back to the browser, which shows the records
// in the new order under the counts, the order and the index checked, the cursor where it was.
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

TEST(DemoEndToEnd, StandInChainsToTheModuleAndFindsTheIndexInOrder) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  for (const char* name : {"PEOPLE.HDR", "PEOPLE.DTA", "PEOPLE.INX"}) {
    std::filesystem::copy_file(std::filesystem::path(VELLUMO_EXAMPLES_DIR) / name, dirs.db / name);
  }
  const TestDatabase db = sampleDatabase(dirs.db);
  ASSERT_EQ(40u, db.records.size());
  ASSERT_EQ(db.dataBytes(), readFile(dirs.db / "PEOPLE.DTA"));
  // The main module and the module find each other beside their own program files: the
  // database directory holds only the database.
  TmuxSession session(dirs.db, "'" + mainModule() + "' PEOPLE", dirs.side / "status");
  ASSERT_TRUE(session.waitForRow(1,
                                 "PEOPLE: 40 records, 40 in the index; worked out: record "
                                 "order; index checks"))
      << shown(session.screen());
  // The cursor on record 6, then the sort.
  for (int i = 0; i < 5; ++i) session.press("Down");
  session.type("s");
  ASSERT_TRUE(session.waitForText("Enter starts it, Esc goes back")) << shown(session.screen());
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "NAME"},
                                                {" 20:LENGTH?__", "20"},
                                                {"SORT FIELD # 2:____________", ""},
                                                {"Ascending or Descending(A or D):_", "A"}}));
  ASSERT_TRUE(session.waitForRow(1,
                                 "PEOPLE: 40 records, 40 in the index; worked out: NAME:20 "
                                 "ascending; index checks"))
      << shown(session.screen());

  // The 40 records sorted by name as far as the window of 25 rows holds them (21), each as its
  // number and its four field texts in columns under the names (AGE# is right-justified under
  // its name); the cursor on record 6 where it was.
  std::vector<std::string> expected = {
      "PEOPLE: 40 records, 40 in the index; worked out: NAME:20 ascending; index checks",
      "       NAME                 CITY            AGE# ZIP"};
  std::vector<int> byName;
  for (int r = 1; r <= 40; ++r) byName.push_back(r);
  std::stable_sort(byName.begin(), byName.end(), [&](int a, int b) {
    return db.records[static_cast<size_t>(a - 1)].substr(0, 20) <
           db.records[static_cast<size_t>(b - 1)].substr(0, 20);
  });
  for (size_t k = 0; k < 21; ++k) {
    const int record = byName[k];
    const std::string& text = db.records[static_cast<size_t>(record - 1)];
    std::string number = std::to_string(record);
    number.insert(0, 4 - number.size(), ' ');
    std::string line = (record == 6 ? "\u25BA" : " ") + number + "  " + text.substr(0, 20) + " " +
                       text.substr(20, 15) + "  " + text.substr(35, 3) + " " + text.substr(38, 5);
    line.erase(line.find_last_not_of(' ') + 1);
    expected.push_back(line);
  }
  expected.push_back("the sort rebuilt the index: the records are in its new order");
  expected.push_back(
      "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit");
  ASSERT_LT(std::find(byName.begin(), byName.end(), 6) - byName.begin(), 21)
      << "record 6 is on the first window";
  EXPECT_TRUE(session.waitForScreen(expected)) << shown(session.screenWithHistory());
  EXPECT_FALSE(session.alternateOn());
  session.type("q");
  ASSERT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_FALSE(session.alternateOn());

  EXPECT_EQ(returnedHandoffBytes("PEOPLE", 43), readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(
      "", firstDifference(db.expectedIndex({{0, 20}}, true, 12), readFile(dirs.db / "PEOPLE.INX")));
}

// The demo script measures the window before it builds or installs anything.
TEST(DemoEndToEnd, WindowBelow80By24IsRefusedBeforeAnythingIsBuilt) {
  SKIP_WITHOUT_TMUX();
  const std::string demo =
      (std::filesystem::path(VELLUMO_EXAMPLES_DIR).parent_path() / "scripts" / "demo.sh").string();
  const struct {
    int columns;
    int rows;
  } cases[] = {{79, 24}, {80, 23}, {40, 25}};
  for (const auto& c : cases) {
    RunDirectories dirs;
    const std::string size = std::to_string(c.columns) + " columns by " + std::to_string(c.rows);
    TmuxSession session(dirs.db,
                        "stty cols " + std::to_string(c.columns) + " rows " +
                            std::to_string(c.rows) + "; '" + demo + "'",
                        dirs.side / "status");
    EXPECT_EQ(1, session.waitForExit()) << size << "\n" << shown(session.screen());
    const std::vector<std::string> rows = session.screen();
    EXPECT_EQ("This window is " + size + " rows; the demo needs at least 80 by 24.", rows[0])
        << shown(rows);
    EXPECT_EQ("Make the window larger and run scripts/demo.sh again.", rows[1]) << shown(rows);
  }
}

}  // namespace
}  // namespace vellumo::e2e
