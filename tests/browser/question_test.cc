#include "browser/question.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace vellumo::browser {
namespace {

using platform::Key;

const Key ENTER(1, '\r');
const Key ESCAPE(1, '\x1b');

// The two kinds of question the browser asks: y or anything else (a deletion), and Enter or
// Esc with every other key waiting (the sort's). A paste answers neither.
TEST(Question, AKeySaysYesNoOrLeavesItWaiting) {
  const Question remove("Delete record 3? (y/n)", {Key(1, 'y'), Key(1, 'Y')}, {}, true);
  const Question sort("Sort ...", {ENTER}, {ESCAPE}, false);
  const struct {
    const char* what;
    Key key;
    Answer remove;
    Answer sort;
  } cases[] = {
      {"y", Key(1, 'y'), Answer::yes, Answer::waiting},
      {"Y", Key(1, 'Y'), Answer::yes, Answer::waiting},
      {"n", Key(1, 'n'), Answer::no, Answer::waiting},
      {"Enter", ENTER, Answer::no, Answer::yes},
      {"Esc", ESCAPE, Answer::no, Answer::no},
      {"Down", platform::extendedKey(platform::SCAN_DOWN), Answer::no, Answer::waiting},
      {"a paste of y and a line break", platform::pasteKey("y\r"), Answer::waiting,
       Answer::waiting},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.remove, remove.press(c.key)) << c.what;
    EXPECT_EQ(c.sort, sort.press(c.key)) << c.what;
  }
  EXPECT_EQ("Delete record 3? (y/n)", remove.text());
}

}  // namespace
}  // namespace vellumo::browser
