/*
 * Checks the editing of an answer on the prompt line by feeding scripted keys and comparing the
 * answer, the beeps and the rows shown. EditorRig joins a screen, a fake terminal, a scripted
 * keyboard and a beep counter into the Console that the edit functions take. The keyboard keeps an
 * image of the terminal for each key asked for, which lets a test see the field during the edit,
 * although editLine has blanked the line when it returns. The request carries prompt, ranges and
 * mode in, and editLine puts the answer in place of the prompt.
 */
#include "screen/prompt_editor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/counting_speaker.h"
#include "fakes/fake_terminal.h"
#include "fakes/scripted_keyboard.h"

namespace vellumo {
namespace {

using platform::Key;

const Key ENTER = "\r";
const Key BACKSPACE = "\b";
const Key ESCAPE = "\x1b";
const Key TAB = "\t";
const Key CTRL_C = "\x03";
const Key LEFT = platform::extendedKey(platform::SCAN_LEFT);

struct EditorRig {
  explicit EditorRig(int width = 80) : screen(width), keyboard(terminal) {
    // The screen keeps the address of this rig's own terminal, so a rig must not be copied or
    // moved.
    screen.attach(&terminal, nullptr);
  }
  // The console works on the rig's own parts, which the tests read after the edit, so the rig must
  // outlive it.
  Console console() { return Console{screen, keyboard, speaker}; }
  // What the terminal showed on the prompt line, and the cursor's column, when each key was
  // asked for: the screen as the user saw it before each key.
  std::vector<std::string> shown() const {
    // One row for each key asked for, so the last is the line as it stood while the final key was
    // awaited.
    std::vector<std::string> rows;
    for (const platform::ScreenImage& image : keyboard.screens)
      rows.push_back(image.rows[PROMPT_ROW - 1]);
    return rows;
  }
  std::vector<int> cursorColumns() const {
    std::vector<int> columns;
    for (const platform::ScreenImage& image : keyboard.screens)
      columns.push_back(image.cursorColumn);
    return columns;
  }

  TextScreen screen;
  // Declared before the keyboard, whose constructor takes it, because members are built in the
  // order of their declaration.
  fakes::FakeTerminal terminal;
  fakes::ScriptedKeyboard keyboard;
  fakes::CountingSpeaker speaker;
};

std::string padded(std::string text, int width = 80) {
  // This also cuts a text longer than the width, so an expected text must fit or its end goes
  // unchecked.
  text.resize(static_cast<size_t>(width), ' ');
  return text;
}

TEST(PromptEditor, KeySequencesAgainstRangesAndModes) {
  const struct {
    const char* name;
    // Pairs of lowest and highest character taken: " z" is one range from blank to z, while
    // "AAaaDDdd" is four ranges of one letter each.
    std::string ranges;
    // Minimum length times 100 plus maximum length: 12 allows 0 to 12 characters, 102 asks for 1
    // or 2, and 305 for 3 to 5.
    int16_t mode;
    std::vector<Key> keys;
    std::string answer;
    // One beep for each key refused, be it a character out of range, one too many, an Enter below
    // the minimum or a backspace on an empty field.
    int beeps;
    std::string shownAtEnter;  // prompt line as painted while the last key was awaited
  } cases[] = {
      {"text: Enter on empty field", " z", 12, {ENTER}, "", 0, "Q:____________"},
      {"text: twelve taken, thirteenth beeps",
       " z",
       12,
       {"A", "b", "C", " ", "1", "2", "3", "4", "5", "6", "7", "z", "8", ENTER},
       "AbC 1234567z",
       1,
       "Q:AbC 1234567z"},
      {"text: codes 123 to 126 beep",
       " z",
       12,
       {"{", "|", "}", "~", "\x7f", "\x1f", "a", ENTER},
       "a",
       6,
       "Q:a___________"},
      {"text: bytes above 127 beep",
       " z",
       12,
       {"\x80", "\xff", "x", ENTER},
       "x",
       2,
       "Q:x___________"},
      {"digits: Enter on empty field beeps", "09", 102, {ENTER, "7", ENTER}, "7", 1, "Q:7_"},
      {"digits: 0 and 5 give 05, a third beeps",
       "09",
       102,
       {"0", "5", "3", ENTER},
       "05",
       1,
       "Q:05"},
      {"digits: a letter beeps", "09", 102, {"a", "/", ":", "5", ENTER}, "5", 3, "Q:5_"},
      {"direction: b beeps, second letter beeps",
       "AAaaDDdd",
       101,
       {"b", "a", "D", ENTER},
       "a",
       2,
       "Q:a"},
      {"direction: each letter taken", "AAaaDDdd", 101, {"d", ENTER}, "d", 0, "Q:d"},
      {"direction: B, C, c, e and Enter on empty beep",
       "AAaaDDdd",
       101,
       {"B", "C", "c", "e", ENTER, "A", ENTER},
       "A",
       5,
       "Q:A"},
      {"direction: backspace then D replaces",
       "AAaaDDdd",
       101,
       {"A", BACKSPACE, "D", ENTER},
       "D",
       0,
       "Q:D"},
      {"backspace on three leaves two, next char in freed column",
       " z",
       12,
       {"a", "b", "c", BACKSPACE, "X", ENTER},
       "abX",
       0,
       "Q:abX_________"},
      {"left arrow on three leaves two",
       " z",
       12,
       {"a", "b", "c", LEFT, ENTER},
       "ab",
       0,
       "Q:ab__________"},
      {"backspace and left arrow down to empty, then both beep",
       " z",
       12,
       {"a", "b", BACKSPACE, LEFT, BACKSPACE, LEFT, ENTER},
       "",
       2,
       "Q:____________"},
      {"other extended keys beep and change nothing",
       " z",
       12,
       {"a", platform::extendedKey(platform::SCAN_RIGHT), platform::extendedKey(platform::SCAN_UP),
        platform::extendedKey(platform::SCAN_DOWN), platform::extendedKey(platform::SCAN_HOME),
        platform::extendedKey(platform::SCAN_END), platform::extendedKey(platform::SCAN_DELETE),
        platform::extendedKey(platform::SCAN_F1), platform::extendedKey(68), ENTER},
       "a",
       8,
       "Q:a___________"},
      // The left arrow's scan code is the letter K, the up arrow's the letter H: inside " z",
      // yet an extended key sorts below the blank and is never taken as a character.
      {"extended key whose scan code is in range is no character",
       " z",
       12,
       {platform::extendedKey('H'), "K", ENTER},
       "K",
       1,
       "Q:K___________"},
      {"Escape, Tab and Ctrl-C beep",
       " z",
       12,
       {"x", ESCAPE, TAB, CTRL_C, ENTER},
       "x",
       3,
       "Q:x___________"},
      {"odd-length ranges ignore the last character",
       "az0",
       5,
       {"0", "m", ENTER},
       "m",
       1,
       "Q:m____"},
      {"minimum above one: Enter beeps until reached",
       " z",
       305,
       {"a", "b", ENTER, "c", ENTER},
       "abc",
       1,
       "Q:abc__"},
      // Inside a range a known code is a character: backspace here is typed, not obeyed.
      {"range holding backspace takes it as a character",
       std::string("\b\b az"),
       4,
       {"a", BACKSPACE, ENTER},
       "a\b",
       0,
       "Q:a\b__"},
      {"mode 0: only Enter on the empty answer", " z", 0, {"a", ENTER}, "", 1, "Q:"},
  };
  for (const auto& c : cases) {
    EditorRig rig;
    rig.keyboard.press(c.keys);
    EditRequest request{"Q:", c.ranges, c.mode};
    Console console = rig.console();
    editLine(request, console);
    EXPECT_EQ(c.answer, request.prompt) << c.name;
    // The minimum is gone after the edit: 305 comes back as 5 and 102 as 2. A request used again
    // without setting its mode therefore accepts Enter on an empty field.
    EXPECT_EQ(c.mode % 100, request.mode) << c.name;
    EXPECT_EQ(c.ranges, request.ranges) << c.name;
    EXPECT_EQ(c.beeps, rig.speaker.beeps) << c.name;
    // Keys left over would mean that the edit ended at an earlier Enter, one that should have
    // beeped.
    EXPECT_TRUE(rig.keyboard.keys.empty()) << c.name;
    // Ends the test here if no key was asked for, since back() below needs at least one element.
    ASSERT_FALSE(rig.shown().empty()) << c.name;
    EXPECT_EQ(padded(c.shownAtEnter), rig.shown().back()) << c.name;
    // "Q:" takes columns 1 and 2, so the cursor stands in column 3 plus the answer's length: after
    // "abX" in column 6, on the next underscore, and after a full answer just past the field.
    EXPECT_EQ(static_cast<int>(3 + c.answer.size()), rig.cursorColumns().back()) << c.name;
    EXPECT_EQ(padded(""), rig.screen.row(PROMPT_ROW)) << c.name;
    EXPECT_EQ(PROMPT_ROW, rig.screen.cursorRow()) << c.name;
    EXPECT_EQ(1, rig.screen.cursorColumn()) << c.name;
  }
}

TEST(PromptEditor, BackspaceShowsUnderscoreAgainAndCursorStepsBack) {
  EditorRig rig;
  rig.keyboard.press({"a", "b", "c", BACKSPACE, LEFT, "Z", ENTER});
  EditRequest request{"SORT FIELD # 1:", " z", 12};
  Console console = rig.console();
  editLine(request, console);
  // Seven keys give seven rows, each showing the line before its key, so what a key did is seen in
  // the row after it.
  const std::vector<std::string> shown = {
      padded("SORT FIELD # 1:____________"), padded("SORT FIELD # 1:a___________"),
      padded("SORT FIELD # 1:ab__________"), padded("SORT FIELD # 1:abc_________"),
      padded("SORT FIELD # 1:ab__________"), padded("SORT FIELD # 1:a___________"),
      padded("SORT FIELD # 1:aZ__________")};
  EXPECT_EQ(shown, rig.shown());
  // The prompt has 15 characters, so the field starts in column 16. Three letters bring the cursor
  // to 19, the two deletions back to 17, and Z to 18.
  EXPECT_EQ((std::vector<int>{16, 17, 18, 19, 18, 17, 18}), rig.cursorColumns());
  EXPECT_EQ("aZ", request.prompt);
}

TEST(PromptEditor, UsesOnlyColumnsOneToThirtyNineOfThePromptLine) {
  for (int width : {40, 80}) {
    EditorRig rig(width);
    // Filling row 25 wraps and scrolls rows 1 to 24, so row 24 is written afterwards.
    rig.screen.moveTo(PROMPT_ROW, 1);
    rig.screen.write(std::string(static_cast<size_t>(width), '#'));
    rig.screen.moveTo(24, 1);
    rig.screen.write("row 24 stays");
    rig.keyboard.press({"7", ENTER});
    EditRequest request{"Ascending or Descending(A or D):", "09", 102};
    Console console = rig.console();
    editLine(request, console);
    // Output on the bottom row could scroll the screen; row 24 in its place shows that the edit
    // did not.
    EXPECT_EQ(padded("row 24 stays", width), rig.screen.row(24)) << width;
    // Marks from column 40 on must stay: one at width 40, 41 at width 80.
    const std::string beyond(static_cast<size_t>(width - 39), '#');
    // The prompt's 32 characters and the field of two end in column 34, so blanks in 35 to 39 show
    // that the old marks were cleared before the prompt was drawn.
    EXPECT_EQ(padded("Ascending or Descending(A or D):7_", 39) + beyond, rig.shown().back())
        << width;
    EXPECT_EQ(std::string(39, ' ') + beyond, rig.screen.row(PROMPT_ROW)) << width;
    EXPECT_EQ(PROMPT_ROW, rig.screen.cursorRow()) << width;
    EXPECT_EQ(1, rig.screen.cursorColumn()) << width;
  }
}

TEST(PromptEditor, ClearPromptLineBlanksThirtyNineColumnsAndHomesTheCursor) {
  TextScreen screen(80);
  screen.moveTo(PROMPT_ROW, 1);
  screen.write(std::string(80, 'x'));
  screen.moveTo(3, 7);
  clearPromptLine(screen);
  EXPECT_EQ(std::string(39, ' ') + std::string(41, 'x'), screen.row(PROMPT_ROW));
  EXPECT_EQ(PROMPT_ROW, screen.cursorRow());
  EXPECT_EQ(1, screen.cursorColumn());
}

TEST(PromptEditor, NoticeAfterAnEditKeepsRangesAndMaximumWithNoMinimum) {
  EditorRig rig;
  // The first Enter ends the edit, the second answers the notice.
  rig.keyboard.press({"N", "O", "P", "E", ENTER, ENTER});
  EditRequest request{"SORT FIELD # 1:", " z", 12};
  Console console = rig.console();
  editLine(request, console);
  ASSERT_EQ("NOPE", request.prompt);
  // editLine left the answer in prompt, so the notice text must be set before the next call.
  request.prompt = "NOT FOUND.";
  editLineWithNotice(request, console);
  EXPECT_EQ(padded("NOT FOUND. Press (ENTER):____________"), rig.shown().back());
  // The notice and its added request to press Enter take 25 columns, so the field begins in column
  // 26.
  EXPECT_EQ(26, rig.cursorColumns().back());
  EXPECT_EQ("", request.prompt);
  EXPECT_EQ(12, request.mode);
  EXPECT_EQ(0, rig.speaker.beeps);
  EXPECT_EQ(padded(""), rig.screen.row(PROMPT_ROW));
}

TEST(PromptEditor, NoticeAnswerBecomesThePromptText) {
  EditorRig rig;
  rig.keyboard.press({"x", "{", ENTER});
  EditRequest request{"NOT FOUND.", " z", 12};
  Console console = rig.console();
  editLineWithNotice(request, console);
  EXPECT_EQ(padded("NOT FOUND. Press (ENTER):x___________"), rig.shown().back());
  // The notice field takes text like any other edit, so a caller finds in prompt what was typed
  // there, not the notice.
  EXPECT_EQ("x", request.prompt);
  EXPECT_EQ(1, rig.speaker.beeps);
}

TEST(PromptEditor, ReadAnswerStartsTheFieldAtTheCursor) {
  EditorRig rig;
  // From column 10 the two digits fill columns 10 and 11, which leaves the cursor in 12.
  rig.screen.moveTo(PROMPT_ROW, 10);
  rig.keyboard.press({"4", "2", ENTER});
  EditRequest request{"unused", "09", 102};
  Console console = rig.console();
  EXPECT_EQ("42", readAnswer(request, console));
  EXPECT_EQ(2, request.mode);
  EXPECT_EQ("unused", request.prompt);
  // Unlike editLine, readAnswer returns the answer, leaves prompt alone and does not blank the
  // line, so clearing it is up to the caller.
  EXPECT_EQ(padded("         42"), rig.screen.row(PROMPT_ROW));
  EXPECT_EQ(12, rig.screen.cursorColumn());
}

}  // namespace
}  // namespace vellumo
