#include "browser/prompt_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/key_presses.h"
#include "platform/keyboard.h"

namespace vellumo::browser {
namespace {

using fakes::typed;
using platform::extendedKey;
using fakes::operator+;
using platform::Key;

const Key LEFT = extendedKey(platform::SCAN_LEFT);
const Key RIGHT = extendedKey(platform::SCAN_RIGHT);
const Key HOME = extendedKey(platform::SCAN_HOME);
const Key END = extendedKey(platform::SCAN_END);
const Key DEL = extendedKey(platform::SCAN_DELETE);
const Key UP = extendedKey(platform::SCAN_UP);
const Key F1 = extendedKey(platform::SCAN_F1);
const Key ENTER(1, '\r');
const Key ESCAPE(1, '\x1b');
const Key BACKSPACE(1, '\b');
const Key CTRL_C(1, '\x03');
const Key TAB(1, '\t');

// Each row: the text it starts with, the keys (none of them Enter, Esc or Ctrl-C), the text
// and caret after them.
TEST(PromptLine, KeysEditTheTextAtTheCaret) {
  const struct {
    const char* what;
    const char* start;
    std::vector<Key> keys;
    const char* text;
    size_t caret;
  } cases[] = {
      {"typing appends", "", typed("Bo"), "Bo", 2},
      {"filled in, the caret at its end", "GRP:1 A", {}, "GRP:1 A", 7},
      {"backspace at the end", "GRP:1 A", {BACKSPACE}, "GRP:1 ", 6},
      {"backspace at the start does nothing", "AB", {HOME, BACKSPACE}, "AB", 0},
      {"typing at the caret inserts", "GRP:1 A", std::vector<Key>{LEFT} + typed("NAME:4 "),
       "GRP:1 NAME:4 A", 13},
      {"left stops at the start", "AB", {LEFT, LEFT, LEFT}, "AB", 0},
      {"right stops at the end", "AB", {HOME, RIGHT, RIGHT, RIGHT}, "AB", 2},
      {"home then typing puts it in front", "B", std::vector<Key>{HOME} + typed("A"), "AB", 1},
      {"end after home", "AB", std::vector<Key>{HOME, END} + typed("C"), "ABC", 3},
      {"delete at the caret", "ABC", {HOME, DEL}, "BC", 0},
      {"delete at the end does nothing", "ABC", {DEL}, "ABC", 3},
      {"backspace in the middle", "ABC", {LEFT, BACKSPACE}, "AC", 1},
      {"keys that edit nothing", "AB", {UP, F1, TAB, Key(1, '\x01')}, "AB", 2},
      {"a character outside ASCII by its code page 437 byte", "", {Key("\xC3\xA9")}, "\x82", 1},
  };
  for (const auto& c : cases) {
    PromptLine line("Find: ", c.start, 40);
    for (const Key& key : c.keys) EXPECT_EQ(PromptResult::editing, line.press(key)) << c.what;
    EXPECT_EQ(c.text, line.text()) << c.what;
    EXPECT_EQ(c.caret, line.caret()) << c.what;
    EXPECT_EQ("", line.refusal()) << c.what;
  }
}

TEST(PromptLine, EnterTakesEscapeCancelsCtrlCQuits) {
  const struct {
    Key key;
    PromptResult result;
  } cases[] = {
      {ENTER, PromptResult::take}, {ESCAPE, PromptResult::cancel}, {CTRL_C, PromptResult::quit}};
  for (const auto& c : cases) {
    PromptLine line("Go to record: ", "1", 40);
    line.press(Key(1, '2'));
    EXPECT_EQ(c.result, line.press(c.key));
    EXPECT_EQ("12", line.text());
  }
}

TEST(PromptLine, SaysWhyAKeyWasNotTakenUntilTheNextKey) {
  PromptLine line("Find: ", std::string(39, 'z'), 40);
  line.press(Key(1, 'y'));
  EXPECT_EQ("", line.refusal());
  line.press(Key(1, 'x'));
  EXPECT_EQ("at most 40 characters", line.refusal());
  EXPECT_EQ(std::string(39, 'z') + "y", line.text());
  line.press(Key("\xE2\x82\xAC"));  // the euro sign, in UTF-8
  EXPECT_EQ("the character U+20AC has no code in code page 437", line.refusal());
  line.press(BACKSPACE);
  EXPECT_EQ("", line.refusal());
  EXPECT_EQ(std::string(39, 'z'), line.text());
}

TEST(PromptLine, ShowsThePromptTheTextAndTheRefusalWithTheCursorAtTheCaret) {
  PromptLine line("Find: ", "Bo", 40);
  EXPECT_EQ("Find: Bo", line.shown(80).line);
  EXPECT_EQ(9, line.shown(80).cursorColumn);
  line.press(HOME);
  EXPECT_EQ(7, line.shown(80).cursorColumn);
  line.press(Key("\xE2\x82\xAC"));
  EXPECT_EQ("Find: Bo   (the character U+20AC has no code in code page 437)", line.shown(80).line);
}

// A paste goes in at the caret as text: its line breaks neither take nor cancel the answer,
// and a run of them between two words is one blank; what does not fit is said.
TEST(PromptLine, APasteGoesInAsText) {
  PromptLine line("Find: ", "Bo", 12);
  line.press(HOME);
  EXPECT_EQ(PromptResult::editing, line.press(platform::pasteKey("New\r\nYork\x1b\r")));
  EXPECT_EQ("New YorkBo", line.text());
  EXPECT_EQ(8u, line.caret());
  EXPECT_EQ("", line.refusal());
  EXPECT_EQ(PromptResult::editing, line.press(platform::pasteKey("\xE2\x82\xACxyz")));
  EXPECT_EQ("New YorkxyBo", line.text());
  EXPECT_EQ("the character U+20AC has no code in code page 437", line.refusal());
  EXPECT_EQ(PromptResult::take, line.press(ENTER));
}

// A text wider than the line is shown from as far on as keeps the caret on the line; the
// prompt stays.
TEST(PromptLine, ALongTextIsShownAroundTheCaret) {
  const std::string text = "ABCDEFGHIJKLMNOPQRST";  // 20 characters
  PromptLine line("Order: ", text, 200);
  // 7 columns of prompt in 20: 12 characters of text before the caret's column.
  EXPECT_EQ("Order: IJKLMNOPQRST", line.shown(20).line);
  EXPECT_EQ(20, line.shown(20).cursorColumn);
  line.press(HOME);
  EXPECT_EQ("Order: " + text, line.shown(20).line);
  EXPECT_EQ(8, line.shown(20).cursorColumn);
  for (int i = 0; i < 14; ++i) line.press(RIGHT);
  EXPECT_EQ("Order: CDEFGHIJKLMNOPQRST", line.shown(20).line);
  EXPECT_EQ(20, line.shown(20).cursorColumn);
}

}  // namespace
}  // namespace vellumo::browser
