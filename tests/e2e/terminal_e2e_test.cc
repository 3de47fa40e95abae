// The module in the terminals people have: the keys' sequences of the common terminal types,
// whatever TERM says; windows of 80 by 24, too small, and resized while a question waits; and
// the line the shell goes on from after every way the module ends.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"
#include "fakes/text_shapes.h"

namespace vellumo::e2e {
namespace {

const std::string FIRST_PROMPT = "SORT FIELD # 1:";
const std::string DIRECTION_PROMPT = "Ascending or Descending(A or D):_";

// What the pane's shell prints once the module has ended: it starts where the module left
// the cursor.
const std::string NEXT_LINE = "NEXT";

// The module under TERM=`term` (the pane's own when empty), writing its process number to
// side/pid; the shell then prints NEXT_LINE.
std::string moduleCommand(const RunDirectories& dirs, const std::string& term = "") {
  const std::string setTerm = term.empty() ? "" : "TERM='" + term + "' ";
  return setTerm + "sh -c 'echo $$ > \"$0/pid\"; exec \"$1\"' '" + dirs.side.string() + "' '" +
         sortModule() + "'; s=$?; echo " + NEXT_LINE + "; (exit $s)";
}

void signalModule(const RunDirectories& dirs, int sig) {
  const std::optional<std::string> pid = readFile(dirs.side / "pid");
  ASSERT_TRUE(pid.has_value());
  ASSERT_EQ(0, ::kill(std::atoi(pid->c_str()), sig));
}

std::string field(const std::string& answer, size_t length = 12) {
  return answer + std::string(length - answer.size(), '_');
}

// The screen of the first question over the people database: rows 1 to 25.
std::vector<std::string> firstQuestionScreen(const std::string& answer) {
  std::vector<std::string> rows(SCREEN_ROWS);
  rows[2] = "NAME";
  rows[3] = "CITY";
  rows[4] = "AGE#";
  rows[5] = "ZIP";
  rows[24] = FIRST_PROMPT + field(answer);
  return rows;
}

// Rows `first` to `last` (1-based) of a screen, then `rows` blank rows.
std::vector<std::string> rowsOf(const std::vector<std::string>& screen, int first, int last,
                                int blanks = 0) {
  std::vector<std::string> rows(screen.begin() + first - 1, screen.begin() + last);
  rows.resize(rows.size() + static_cast<size_t>(blanks));
  return rows;
}

// The history and the screen, without the blank rows at the end.
std::vector<std::string> allRows(const TmuxSession& session) {
  std::vector<std::string> rows = session.screenWithHistory();
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

// A key's sequence typed between "A" and "B" at the first question, and the answer it leaves.
const struct {
  const char* what;
  std::string bytes;
  const char* answer;
} KEYS[] = {
    {"left", "\x1b[D", "B"},
    {"left, application mode", "\x1bOD", "B"},
    {"up", "\x1b[A", "AB"},
    {"right, application mode", "\x1bOC", "AB"},
    {"home, xterm", "\x1b[H", "AB"},
    {"home, application mode", "\x1bOH", "AB"},
    {"home, vt220 screen tmux linux", "\x1b[1~", "AB"},
    {"home, rxvt", "\x1b[7~", "AB"},
    {"end, xterm", "\x1b[F", "AB"},
    {"end, application mode", "\x1bOF", "AB"},
    {"end, vt220 screen tmux linux", "\x1b[4~", "AB"},
    {"end, rxvt", "\x1b[8~", "AB"},
    {"insert", "\x1b[2~", "AB"},
    {"delete", "\x1b[3~", "AB"},
    {"page up", "\x1b[5~", "AB"},
    {"page down", "\x1b[6~", "AB"},
    {"F1, xterm vt100", "\x1bOP", "AB"},
    {"F1, linux", "\x1b[[A", "AB"},
    {"F5, linux", "\x1b[[E", "AB"},
    {"F1, rxvt", "\x1b[11~", "AB"},
    {"F5", "\x1b[15~", "AB"},
    {"F10", "\x1b[21~", "AB"},
    {"F12", "\x1b[24~", "AB"},
    {"ctrl left", "\x1b[1;5D", "AB"},
    {"shift F3", "\x1b[1;2R", "AB"},
    {"F13", "\x1b[25~", "AB"},
    {"a sequence no key sends", "\x1b[99z", "AB"},
    {"ctrl c", "\x03", "AB"},
    {"alt x", "\x1bx", "AB"},
    {"alt up, rxvt", "\x1b\x1b[A", "AB"},
    {"keypad minus", "\x1bOm", "A-B"},
    {"keypad plus", "\x1bOk", "A+B"},
    {"keypad times", "\x1bOj", "A*B"},
    {"keypad divide", "\x1bOo", "A/B"},
    {"keypad point", "\x1bOn", "A.B"},
    {"keypad 7", "\x1bOw", "A7B"},
};

// One terminal type a test: every refused key beeps, and a beep waits for the one before it to
// end, so each type takes some seconds.
class KeySequences : public ::testing::TestWithParam<const char*> {};

TEST_P(KeySequences, AreTheirKeysWhateverTermSays) {
  SKIP_WITHOUT_TMUX();
  const char* const term = GetParam();
  {
    RunDirectories dirs;
    const TestDatabase db = peopleDatabase(5);
    prepareRun(dirs, db, 12, 80);
    TmuxSession session(dirs.db, moduleCommand(dirs, term), dirs.side / "status");
    ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, FIRST_PROMPT + field("")))
        << shown(session.screen());
    size_t typed = 0;
    for (const auto& key : KEYS) {
      SCOPED_TRACE(key.what);
      session.sendBytes(std::string(typed, '\x7f') + "A");
      session.sendBytes(key.bytes);
      session.sendBytes("B");
      ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, FIRST_PROMPT + field(key.answer)))
          << shown(session.screen());
      typed = std::string(key.answer).size();
    }
    // Keypad Enter answers each question: as the application mode sends it, and as tmux
    // itself sends it from the numeric keypad that the module leaves as it found it.
    session.sendBytes(std::string(typed, '\x7f') + "CITY\x1bOM");
    ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, " 15:LENGTH?__")) << shown(session.screen());
    session.type("8");
    session.press("KPEnter");
    ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 2:" + field("")))
        << shown(session.screen());
    session.sendBytes("\x1bOM");
    ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, DIRECTION_PROMPT)) << shown(session.screen());
    session.sendBytes("D\x1bOM");
    EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());
    EXPECT_EQ("", firstDifference(db.expectedIndex({{1, 8}}, false, 12),
                                  readFile(dirs.db / "PEOPLE.INX")));
  }
}

std::string termName(const ::testing::TestParamInfo<const char*>& info) {
  std::string name = info.param;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(TerminalEndToEnd, KeySequences,
                         ::testing::Values("xterm", "xterm-256color", "screen", "tmux-256color",
                                           "linux", "vt100", "vt220", "rxvt"),
                         termName);

TEST(TerminalEndToEnd, WindowOf24RowsShowsRows2To25AndRunsTheDialogue) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(5);
  prepareRun(dirs, db, 12, 80);
  TmuxSession session(dirs.db, moduleCommand(dirs), dirs.side / "status", 80, 24);
  EXPECT_TRUE(session.waitForScreen(rowsOf(firstQuestionScreen(""), 2, 25)))
      << shown(session.screen());
  session.type("CITY");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(24, " 15:LENGTH?__")) << shown(session.screen());
  session.type("8");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(24, "SORT FIELD # 2:" + field(""))) << shown(session.screen());
  // The mark of the chosen field on its row, which the window shows one row higher.
  EXPECT_EQ("CITY              \u25c4 1", session.screen()[2]) << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(24, DIRECTION_PROMPT)) << shown(session.screen());
  session.type("A");
  session.press("Enter");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());
  EXPECT_EQ(
      "", firstDifference(db.expectedIndex({{1, 8}}, true, 12), readFile(dirs.db / "PEOPLE.INX")));
}

TEST(TerminalEndToEnd, SmallWindowsShowTheSizeNeededAndKeysWaitUntilResized) {
  SKIP_WITHOUT_TMUX();
  const struct {
    int columns;
    int rows;
    int screenWidth;
    std::vector<std::string> notice;
    int largerColumns;
    int largerRows;
  } cases[] = {
      {60,
       20,
       80,
       {"This window is 60x20; vellumo-sort needs 80x24 or more. Make",
        "the window larger to go on."},
       80,
       25},
      {100,
       23,
       80,
       {"This window is 100x23; vellumo-sort needs 80x24 or more. Make the window larger to go "
        "on."},
       100,
       24},
      {79,
       40,
       80,
       {"This window is 79x40; vellumo-sort needs 80x24 or more. Make the window larger",
        "to go on."},
       80,
       40},
      {39,
       25,
       40,
       {"This window is 39x25; vellumo-sort", "needs 40x24 or more. Make the window",
        "larger to go on."},
       40,
       24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(5), 12, c.screenWidth);
    TmuxSession session(dirs.db, moduleCommand(dirs), dirs.side / "status", c.columns, c.rows);
    std::vector<std::string> notice = c.notice;
    notice.resize(static_cast<size_t>(c.rows));
    ASSERT_TRUE(session.waitForScreen(notice)) << shown(session.screen());
    // Typed while the notice shows: the keys wait in the terminal, unread, and nothing of the
    // screen appears.
    session.type("CITY");
    const pid_t pid = std::atoi(readFile(dirs.side / "pid").value_or("0").c_str());
    EXPECT_TRUE(waitUntil([&] { return typedAhead(pid) == 4; }))
        << typedAhead(pid) << " bytes typed ahead";
    EXPECT_EQ(notice, session.screen()) << shown(session.screen());

    session.resize(c.largerColumns, c.largerRows);
    const std::vector<std::string> image = firstQuestionScreen("CITY");
    const std::vector<std::string> expected =
        c.largerRows >= SCREEN_ROWS ? rowsOf(image, 1, SCREEN_ROWS, c.largerRows - SCREEN_ROWS)
                                    : rowsOf(image, 2, SCREEN_ROWS);
    EXPECT_TRUE(session.waitForScreen(expected)) << shown(session.screen());
  }
}

TEST(TerminalEndToEnd, ResizingWhileAQuestionWaitsRepaintsAtOnce) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(5);
  prepareRun(dirs, db, 12, 80);
  TmuxSession session(dirs.db, moduleCommand(dirs), dirs.side / "status");
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, FIRST_PROMPT + field(""))) << shown(session.screen());
  session.type("CI");
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, FIRST_PROMPT + field("CI")));

  session.resize(80, 24);
  EXPECT_TRUE(session.waitForScreen(rowsOf(firstQuestionScreen("CI"), 2, 25)))
      << shown(session.screen());
  session.resize(70, 30);
  std::vector<std::string> notice = {
      "This window is 70x30; vellumo-sort needs 80x24 or more. Make the",
      "window larger to go on."};
  notice.resize(30);
  EXPECT_TRUE(session.waitForScreen(notice)) << shown(session.screen());
  session.type("TY");
  // The keys typed wait; the notice still follows the window.
  session.resize(60, 20);
  notice = {"This window is 60x20; vellumo-sort needs 80x24 or more. Make",
            "the window larger to go on."};
  notice.resize(20);
  EXPECT_TRUE(session.waitForScreen(notice)) << shown(session.screen());
  session.resize(100, 30);
  EXPECT_TRUE(session.waitForScreen(rowsOf(firstQuestionScreen("CITY"), 1, 25, 5)))
      << shown(session.screen());
  session.press("Enter");
  EXPECT_TRUE(session.waitForRow(SCREEN_ROWS, " 15:LENGTH?__")) << shown(session.screen());
}

// Answers the dialogue: CITY with a key length of 8, no second field, ascending.
void answerCityAscending(TmuxSession& session) {
  answerSteps(session, {{FIRST_PROMPT + field(""), "CITY"},
                        {" 15:LENGTH?__", "8"},
                        {"SORT FIELD # 2:" + field(""), ""},
                        {DIRECTION_PROMPT, "A"}});
}

// Every way out leaves the shell's cursor at the start of a line of its own below what the
// module showed: the shell's NEXT follows the module's last row, or the line below its cursor.
TEST(TerminalEndToEnd, TheShellGoesOnBelowWhatTheModuleShowedOnEveryWayOut) {
  SKIP_WITHOUT_TMUX();
  {
    SCOPED_TRACE("the end of a run, passing control to the main module");
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(5), 12, 80);
    TmuxSession session(dirs.db, moduleCommand(dirs), dirs.side / "status");
    ASSERT_NO_FATAL_FAILURE(answerCityAscending(session));
    EXPECT_EQ(0, session.waitForExit());
    const std::vector<std::string> rows = allRows(session);
    ASSERT_GE(rows.size(), 2u) << shown(rows);
    EXPECT_EQ(NEXT_LINE, rows.back()) << shown(rows);
    EXPECT_TRUE(rows[rows.size() - 2].starts_with("         Started at ")) << shown(rows);
    EXPECT_TRUE(fakes::isTimeOfDay(rows[rows.size() - 2].substr(20))) << shown(rows);
    EXPECT_EQ("            BUILDING INDEX", rows[rows.size() - 5]) << shown(rows);
  }
  {
    SCOPED_TRACE("a fatal stop");
    RunDirectories dirs;
    peopleDatabase(5).writeTo(dirs.db);
    TmuxSession session(dirs.db, moduleCommand(dirs), dirs.side / "status");
    EXPECT_EQ(1, session.waitForExit());
    const std::vector<std::string> rows = allRows(session);
    ASSERT_EQ(4u, rows.size()) << shown(rows);
    EXPECT_EQ("", rows[0]);
    EXPECT_EQ("File not found at address 0002:0001", rows[1]) << shown(rows);
    EXPECT_EQ("", rows[2]);
    EXPECT_EQ(NEXT_LINE, rows[3]);
  }
  {
    SCOPED_TRACE("a fatal stop while the window is too small");
    RunDirectories dirs;
    peopleDatabase(5).writeTo(dirs.db);
    TmuxSession session(dirs.db, moduleCommand(dirs), dirs.side / "status", 60, 20);
    EXPECT_EQ(1, session.waitForExit());
    const std::vector<std::string> rows = session.screen();
    EXPECT_EQ("File not found at address 0002:0001", rows[0]) << shown(rows);
    EXPECT_EQ(NEXT_LINE, rows[1]) << shown(rows);
    EXPECT_EQ(std::vector<std::string>(18), rowsOf(rows, 3, 20)) << shown(rows);
  }
  const struct {
    const char* what;
    int sig;
    int columns;
    int rows;
  } signals[] = {
      {"SIGTERM at a question", SIGTERM, 80, 25},
      {"SIGHUP at a question", SIGHUP, 80, 25},
      {"SIGTERM at a question in a window of 24 rows", SIGTERM, 80, 24},
      {"SIGTERM at a question in a window of 40 rows", SIGTERM, 80, 40},
      {"SIGTERM while the window is too small", SIGTERM, 60, 20},
  };
  for (const auto& c : signals) {
    SCOPED_TRACE(c.what);
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(5), 12, 80);
    TmuxSession session(dirs.db, moduleCommand(dirs), dirs.side / "status", c.columns, c.rows);
    const bool fits = c.columns >= 80 && c.rows >= 24;
    if (fits) {
      ASSERT_TRUE(
          session.waitForRow(c.rows >= SCREEN_ROWS ? SCREEN_ROWS : 24, FIRST_PROMPT + field("")))
          << shown(session.screen());
      session.type("CI");
      ASSERT_TRUE(
          session.waitForRow(c.rows >= SCREEN_ROWS ? SCREEN_ROWS : 24, FIRST_PROMPT + field("CI")));
    } else {
      ASSERT_TRUE(session.waitForText("larger to go on.")) << shown(session.screen());
    }
    ASSERT_NO_FATAL_FAILURE(signalModule(dirs, c.sig));
    EXPECT_EQ(128 + c.sig, session.waitForExit());
    if (!fits) {
      // The notice asks for what nobody can give any more: the screen is cleared.
      std::vector<std::string> expected(static_cast<size_t>(c.rows));
      expected[0] = NEXT_LINE;
      EXPECT_EQ(expected, session.screen()) << shown(session.screen());
    } else {
      std::vector<std::string> expected =
          rowsOf(firstQuestionScreen("CI"), c.rows >= SCREEN_ROWS ? 1 : 2, SCREEN_ROWS);
      expected.push_back(NEXT_LINE);
      EXPECT_EQ(expected, allRows(session)) << shown(allRows(session));
    }
  }
}

}  // namespace
}  // namespace vellumo::e2e
