// The commands that draw, as vellumo-browser carries them out, driven through the fakes: the
// terminal taken once and given back at the end, the browser on one database, the list of
// databases going back to the list after each browser.
#include "browser/browser_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/browser_screen.h"
#include "fakes/fake_disk.h"
#include "fakes/fake_sort_module.h"
#include "fakes/fake_terminal.h"
#include "fakes/fixture_bytes.h"
#include "fakes/scripted_keyboard.h"
#include "frontend/front_end_error.h"

namespace vellumo::browser {
namespace {

using fakes::textBlock;

class FakeScreenTerminal : public ScreenTerminal {
 public:
  std::string dialogueProblem() override { return "no dialogue here"; }
  std::string take() override {
    ++takes;
    return problem;
  }
  platform::Terminal& terminal() override { return fake; }
  platform::Keyboard& keyboard() override { return keys; }

  std::string problem;
  int takes = 0;
  fakes::FakeTerminal fake;
  fakes::ScriptedKeyboard keys{fake};
};

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// P: NAME 4, two records; CLUB: CITY 4, one record; neither sorted yet.
struct Screens {
  fakes::FakeDisk disk;
  FakeScreenTerminal terminal;
  fakes::FakeSortModule sorter{terminal.fake};
  BrowserScreens screens{terminal, disk, sorter};

  Screens() {
    disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n");
    disk.files["P.DTA"] = "ANN  BO   \\    ";
    disk.files["P.INX"] = "\\     ";
    disk.files["CLUB.HDR"] = textBlock("\"CITY\",4\r\n");
    disk.files["CLUB.DTA"] = "Oslo \\    ";
    disk.files["CLUB.INX"] = "\\     ";
  }
  // What stood on the screen's first row when each key was asked for.
  std::vector<std::string> statusRows() const {
    std::vector<std::string> rows;
    for (const platform::ScreenImage& screen : terminal.keys.screens)
      rows.push_back(trimmed(screen.rows[0]));
    return rows;
  }
};

TEST(BrowserScreens, TheBrowserTakesTheTerminalAndGivesItBack) {
  Screens s;
  s.terminal.keys.type("q");
  s.screens.browse("P");
  EXPECT_EQ(1, s.terminal.takes);
  EXPECT_EQ(
      (std::vector<std::string>{"P: 2 records, 0 in the index; record order; not sorted yet"}),
      s.statusRows());
  EXPECT_TRUE(s.terminal.fake.released);
  EXPECT_EQ("no dialogue here", s.screens.dialogueProblem());
}

// The lines that name the database name it as its header is named on disk, however it was
// typed: the status line, the form's title, the note of a database not sorted yet.
TEST(BrowserScreens, TheDatabaseIsNamedAsItsHeaderIsOnDisk) {
  for (const char* typed : {"p", "P"}) {
    SCOPED_TRACE(typed);
    Screens s;
    s.terminal.keys.type("\r\x1bq");
    s.screens.browse(typed);
    ASSERT_EQ(3u, s.terminal.keys.screens.size());
    EXPECT_EQ((std::vector<std::string>{
                  "P: 2 records, 0 in the index; record order; not sorted yet", "Record 1 of P",
                  "P: 2 records, 0 in the index; record order; not sorted yet"}),
              s.statusRows());
    EXPECT_EQ("P is not sorted yet: the records are in record order (s sorts)",
              trimmed(s.terminal.keys.screens[0].rows[22]));
  }
}

// Said whether or not there is a terminal: the database is read before it is taken.
TEST(BrowserScreens, ADatabaseThatCannotBeReadIsSaidSoFirst) {
  Screens s;
  s.disk.files.erase("P.DTA");
  s.terminal.problem = "TERM names no terminal type here";
  try {
    s.screens.browse("P");
    ADD_FAILURE() << "shown";
  } catch (const frontend::FrontEndError& error) {
    EXPECT_EQ("P.DTA not found", error.line);
  }
  EXPECT_EQ(0, s.terminal.takes);
  EXPECT_FALSE(s.disk.locked);
}

TEST(BrowserScreens, NoTerminalNoScreen) {
  for (const bool list : {false, true}) {
    Screens s;
    s.terminal.problem = "TERM names no terminal type here";
    try {
      if (list) {
        s.screens.chooseAndBrowse({"CLUB", "P"}, "");
      } else {
        s.screens.browse("P");
      }
      ADD_FAILURE() << "shown";
    } catch (const frontend::FrontEndError& error) {
      EXPECT_EQ("the browser needs a terminal: TERM names no terminal type here", error.line);
    }
    EXPECT_EQ(0, s.terminal.fake.paints);
  }
}

// The list, the first under the cursor; Enter browses, q there comes back to the list with the
// cursor on that database, q in the list leaves; Ctrl-C in a browser leaves at once.
TEST(BrowserScreens, TheListComesBackAfterEachBrowser) {
  const platform::Key enter(1, '\r');
  const platform::Key q(1, 'q');
  const platform::Key ctrlC(1, platform::CTRL_C);
  const platform::Key down = platform::extendedKey(platform::SCAN_DOWN);
  const std::string list = "The databases here: Enter opens the one under the cursor";
  const std::string club = "CLUB: 1 record, 0 in the index; record order; not sorted yet";
  const std::string people = "P: 2 records, 0 in the index; record order; not sorted yet";
  const struct {
    const char* what;
    std::vector<platform::Key> keys;
    std::vector<std::string> statusRows;  // when each key was asked for
    int cursorRow;  // in the list at its last showing (0-based), -1: it was not shown last
  } cases[] = {
      {"q at once", {q}, {list}, 2},
      {"one browser", {enter, q, q}, {list, club, list}, 2},
      {"back on the one browsed", {down, enter, q, q}, {list, list, people, list}, 3},
      {"a second browser",
       {enter, q, down, enter, q, q},
       {list, club, list, list, people, list},
       3},
      {"Ctrl-C in the list", {enter, q, ctrlC}, {list, club, list}, 2},
      {"Ctrl-C in a browser", {enter, ctrlC}, {list, club}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screens s;
    s.terminal.keys.press(c.keys);
    s.screens.chooseAndBrowse({"CLUB", "P"}, "");
    EXPECT_EQ(c.statusRows, s.statusRows());
    EXPECT_TRUE(s.terminal.keys.keys.empty());
    if (c.cursorRow >= 0) {
      const platform::ScreenImage& last = s.terminal.keys.screens.back();
      EXPECT_EQ(static_cast<char>(CURSOR_MARK), last.rows[static_cast<size_t>(c.cursorRow)][0]);
    }
    EXPECT_EQ(1, s.terminal.takes);
    EXPECT_TRUE(s.terminal.fake.released);
    // Left blank: the list and the browser are gone from the window.
    for (const std::string& row : s.terminal.fake.last.rows) EXPECT_EQ("", trimmed(row));
  }
}

TEST(BrowserScreens, TheNoteStandsOnTheListUntilTheFirstKey) {
  Screens s;
  s.terminal.keys.type("xq");
  s.screens.chooseAndBrowse({"CLUB", "P"}, "Q, which CHAIN.EZ names, is gone: choose one");
  ASSERT_EQ(2u, s.terminal.keys.screens.size());
  EXPECT_EQ("Q, which CHAIN.EZ names, is gone: choose one",
            trimmed(s.terminal.keys.screens[0].rows[22]));
  EXPECT_EQ("Enter opens a database, q leaves", trimmed(s.terminal.keys.screens[1].rows[22]));
}

}  // namespace
}  // namespace vellumo::browser
