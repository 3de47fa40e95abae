/*
 * Plays the sort field dialogue with keys typed in advance and checks the returned SortSpec, the
 * questions shown, the final screen and the beeps. A test builds a DialogueRig, queues its
 * answers, and then passes the rig's Console to chooseSortFields or chooseDirection, which take
 * the keys as they run. Answers alternate between a field name and a key length; an empty name
 * ends the list once a field is chosen, and an empty answer also dismisses the NOT FOUND notice. A
 * field's start position is one plus the lengths before it.
 */
#include "screen/sort_dialogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_stop.h"
#include "fakes/counting_speaker.h"
#include "fakes/fixture_bytes.h"
#include "fakes/scripted_keyboard.h"
#include "screen/prompt_editor.h"

namespace vellumo {
namespace {

// Keys typed in advance; at every wait it notes the prompt line without its trailing blanks,
// so a test reads the questions as the user saw them.
class WatchingKeyboard : public fakes::ScriptedKeyboard {
 public:
  explicit WatchingKeyboard(const TextScreen& screen) : screen_(screen) {}
  platform::Key next() override {
    // The row is read before the key is handed over, so typing CITY and Enter records five lines,
    // from the empty question to the full word.
    std::string line = screen_.row(PROMPT_ROW);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased and an empty string is recorded.
    line.erase(line.find_last_not_of(' ') + 1);
    shown.push_back(line);
    return ScriptedKeyboard::next();
  }
  // Each text typed and ended with Enter.
  void answer(const std::vector<std::string>& answers) {
    for (const std::string& a : answers) type(a + "\r");
  }

  std::vector<std::string> shown;

 private:
  const TextScreen& screen_;
};

// The keyboard holds a reference to the screen member beside it, so a rig must stay where it was
// built: a copy's keyboard would still watch the first rig's screen.
struct DialogueRig {
  explicit DialogueRig(int width = 80) : screen(width), keyboard(screen) {}
  Console console() { return Console{screen, keyboard, speaker}; }

  TextScreen screen;
  WatchingKeyboard keyboard;
  fakes::CountingSpeaker speaker;
};

using fakes::fieldTable;

// Fields F1 to Fn, each of length 10.
FieldTable numberedTable(int n) {
  std::vector<std::pair<std::string, int>> pairs;
  // Field k starts at 10 * (k - 1) + 1, so F3 starts at 21 and F21 at 201.
  for (int k = 1; k <= n; ++k) pairs.emplace_back("F" + std::to_string(k), 10);
  return fieldTable(pairs);
}

// Sort fields count from 1, so chosen[0] goes to slot 1 and slot 0 stays untouched. The list may
// hold at most MAX_SORT_FIELDS entries.
SortSpec makeSpec(const std::vector<SortField>& chosen) {
  SortSpec spec;
  for (size_t j = 0; j < chosen.size(); ++j) spec.fields[j + 1] = chosen[j];
  spec.count = static_cast<int16_t>(chosen.size());
  return spec;
}

// Every slot, the count and the flag: unused slots must stay zero.
void expectSameSpec(const SortSpec& expected, const SortSpec& actual, const std::string& name) {
  EXPECT_EQ(expected.count, actual.count) << name;
  EXPECT_EQ(expected.ascending, actual.ascending) << name;
  // The loop starts at slot 0 and runs past count, so a value left behind by a refused answer
  // would show.
  for (int j = 0; j <= MAX_SORT_FIELDS; ++j) {
    EXPECT_EQ(expected.fields[j].startPosition, actual.fields[j].startPosition)
        << name << " slot " << j;
    EXPECT_EQ(expected.fields[j].keyLength, actual.fields[j].keyLength) << name << " slot " << j;
  }
}

// The screen as rows of text placed at (row, column) on a blank 80-column screen.
struct Placed {
  int row;
  int column;
  std::string text;
};
// Each text must end within its row: replace would otherwise lengthen the string, and no screen
// row could match it.
std::vector<std::string> screenWith(const std::vector<Placed>& texts, int width = 80) {
  std::vector<std::string> rows(SCREEN_ROWS, std::string(static_cast<size_t>(width), ' '));
  for (const Placed& p : texts) rows[p.row - 1].replace(p.column - 1, p.text.size(), p.text);
  return rows;
}
std::vector<std::string> rowsOf(const TextScreen& screen) {
  std::vector<std::string> rows;
  for (int r = 1; r <= SCREEN_ROWS; ++r) rows.push_back(screen.row(r));
  return rows;
}

TEST(SortDialogue, FieldListFillsTwoColumnsOfTwentyTwoRows) {
  // 21 fields end the left column at row 23, 22 is the first count to need the right column, and
  // 42 reaches row 22 there. F1 goes to row 3 and F22 to row 2, column 41, so row 2 stays empty on
  // the left.
  for (int n : {21, 22, 42}) {
    DialogueRig rig;
    rig.keyboard.answer({"F1", "5", ""});
    Console console = rig.console();
    const SortSpec spec = chooseSortFields(numberedTable(n), console);
    std::vector<Placed> expected;
    for (int k = 1; k <= n; ++k)
      expected.push_back({k % 22 + 2, k / 22 * 40 + 1, "F" + std::to_string(k)});
    // The mark stands 18 columns right of the start of the name, 1 + 18 = 19, and its number has a
    // blank on both sides.
    expected.push_back({3, 19, "\x11 1 "});
    EXPECT_EQ(screenWith(expected), rowsOf(rig.screen)) << n << " fields";
    expectSameSpec(makeSpec({{1, 5}}), spec, std::to_string(n) + " fields");
  }
}

// Spells the rows out without the layout formula, so a mistake shared by formula and dialogue
// would show. Row 22 adds up to 40 + 18 + 4 + 18 = 80 columns.
TEST(SortDialogue, FieldListNamesExactlyAsPlaced) {
  DialogueRig rig;
  rig.keyboard.answer({"F42", "3", ""});
  Console console = rig.console();
  chooseSortFields(numberedTable(42), console);
  EXPECT_EQ(std::string(40, ' ') + "F22" + std::string(37, ' '), rig.screen.row(2));
  EXPECT_EQ("F21" + std::string(77, ' '), rig.screen.row(23));
  EXPECT_EQ("F20" + std::string(37, ' ') + "F42" + std::string(15, ' ') + "\x11 1 " +
                std::string(18, ' '),
            rig.screen.row(22));
}

TEST(SortDialogue, MarksShowTheSortFieldNumberAfterCodeSeventeen) {
  DialogueRig rig;
  // Field 3 first; fields 1, 2, 4 to 9 next; field 3 again as the tenth, so its mark shows 10.
  rig.keyboard.answer({"F3", "1", "F1", "1", "F2", "1", "F4", "1", "F5", "1", "F6", "1", "F7", "1",
                       "F8", "1", "F23", "1"});
  rig.keyboard.answer({"F3", "2"});
  Console console = rig.console();
  chooseSortFields(numberedTable(23), console);
  // Mark 10 has replaced the mark 1 that this row got first. It is five characters wide, which
  // leaves 57 blanks up to column 80.
  EXPECT_EQ("F3" + std::string(16, ' ') + "\x11 10 " + std::string(57, ' '), rig.screen.row(5));
  EXPECT_EQ("F1" + std::string(16, ' ') + "\x11 2 " + std::string(18, ' '),
            rig.screen.row(3).substr(0, 40));
  EXPECT_EQ("F21", rig.screen.row(23).substr(0, 3));
  // Field 23 in the right column: its mark at column 59.
  EXPECT_EQ(std::string("F23") + std::string(15, ' ') + "\x11 9 ",
            rig.screen.row(3).substr(40, 22));
}

TEST(SortDialogue, ChoosingFieldThreeMarksRowFive) {
  DialogueRig rig;
  rig.keyboard.answer({"CITY", "15", ""});
  Console console = rig.console();
  const SortSpec spec =
      chooseSortFields(fieldTable({{"NAME", 20}, {"STREET", 30}, {"CITY", 15}}), console);
  EXPECT_EQ("CITY" + std::string(14, ' ') + "\x11 1 " + std::string(58, ' '), rig.screen.row(5));
  expectSameSpec(makeSpec({{51, 15}}), spec, "CITY");
  // Underscores show the room left, twelve for a name and two for a length, and typed characters
  // replace them from the left. The last line is the question for field 2, answered by Enter
  // alone.
  EXPECT_EQ(
      (std::vector<std::string>{"SORT FIELD # 1:____________", "SORT FIELD # 1:C___________",
                                "SORT FIELD # 1:CI__________", "SORT FIELD # 1:CIT_________",
                                "SORT FIELD # 1:CITY________", " 15:LENGTH?__", " 15:LENGTH?1_",
                                " 15:LENGTH?15", "SORT FIELD # 2:____________"}),
      rig.keyboard.shown);
}

TEST(SortDialogue, AnswersMatchNamesExactly) {
  // The fields start at 1, 21, 26, 33 and 37. A key length of 7 would suit either NAME, so the
  // start position tells which one was taken.
  const FieldTable table =
      fieldTable({{"NAME", 20}, {"Zip", 5}, {"NAME", 7}, {"A B", 4}, {"  PAD", 6}});
  const struct {
    const char* name;
    std::vector<std::string> answers;  // ends with the empty answer
    SortSpec spec;
    int beeps;
  } cases[] = {
      {"first of two equal names wins", {"NAME", "7", ""}, makeSpec({{1, 7}}), 0},
      {"case differs", {"name", "", "Zip", "5", ""}, makeSpec({{21, 5}}), 1},
      {"upper case of a mixed name", {"ZIP", "", "Zip", "5", ""}, makeSpec({{21, 5}}), 1},
      {"trailing blank", {"NAME ", "", "A B", "4", ""}, makeSpec({{33, 4}}), 1},
      {"inner blank counts", {"A B", "3", "AB", "", ""}, makeSpec({{33, 3}}), 1},
      {"leading blanks count", {"  PAD", "6", ""}, makeSpec({{37, 6}}), 0},
      {"text after NOT FOUND. is not used", {"X", "NAME", "Zip", "1", ""}, makeSpec({{21, 1}}), 1},
  };
  for (const auto& c : cases) {
    DialogueRig rig;
    rig.keyboard.answer(c.answers);
    Console console = rig.console();
    expectSameSpec(c.spec, chooseSortFields(table, console), c.name);
    EXPECT_EQ(c.beeps, rig.speaker.beeps) << c.name;
    // Leftover keys would mean that the dialogue ended before it took the whole script.
    EXPECT_TRUE(rig.keyboard.keys.empty()) << c.name;
  }
}

TEST(SortDialogue, NotFoundBeepsShowsTheNoticeAndAsksTheSameFieldAgain) {
  DialogueRig rig;
  rig.keyboard.answer({"F1", "2", "F9", "", "F2", "3", ""});
  Console console = rig.console();
  const SortSpec spec = chooseSortFields(numberedTable(3), console);
  expectSameSpec(makeSpec({{1, 2}, {11, 3}}), spec, "not found");
  EXPECT_EQ(1, rig.speaker.beeps);
  // The notice is itself a prompt that waits for Enter. The refused F9 uses up no slot, so the
  // question after it still has number 2.
  const std::vector<std::string> expected = {"SORT FIELD # 1:____________",
                                             "SORT FIELD # 1:F___________",
                                             "SORT FIELD # 1:F1__________",
                                             " 10:LENGTH?__",
                                             " 10:LENGTH?2_",
                                             "SORT FIELD # 2:____________",
                                             "SORT FIELD # 2:F___________",
                                             "SORT FIELD # 2:F9__________",
                                             "NOT FOUND. Press (ENTER):____________",
                                             "SORT FIELD # 2:____________",
                                             "SORT FIELD # 2:F___________",
                                             "SORT FIELD # 2:F2__________",
                                             " 10:LENGTH?__",
                                             " 10:LENGTH?3_",
                                             "SORT FIELD # 3:____________"};
  EXPECT_EQ(expected, rig.keyboard.shown);
}

TEST(SortDialogue, KeyLengthOutOfRangeIsAskedAgainSilently) {
  const FieldTable table = fieldTable({{"NAME", 20}, {"NOTES", 120}, {"CODE#", 8}, {"ONE", 1}});
  // An accepted key length lies between 1 and the field's own length, and two digits of room cap
  // it at 99. For CODE#, 9 exceeds 8 and is asked again; then 5 is stored as -5. The fields start
  // at 1, 21, 141 and 149.
  const struct {
    const char* name;
    std::vector<std::string> answers;
    SortSpec spec;
    int lengthQuestions;
  } cases[] = {
      {"0 and 00 asked again, 05 gives 5", {"NAME", "0", "00", "05", ""}, makeSpec({{1, 5}}), 3},
      {"above the length asked again", {"NAME", "21", "99", "20", ""}, makeSpec({{1, 20}}), 3},
      {"99 is the largest for a field of 120", {"NOTES", "99", ""}, makeSpec({{21, 99}}), 1},
      {"name ending in # negates", {"CODE#", "9", "5", ""}, makeSpec({{141, -5}}), 2},
      {"length 1 takes only 1", {"ONE", "2", "01", ""}, makeSpec({{149, 1}}), 2},
  };
  for (const auto& c : cases) {
    DialogueRig rig;
    rig.keyboard.answer(c.answers);
    Console console = rig.console();
    expectSameSpec(c.spec, chooseSortFields(table, console), c.name);
    EXPECT_EQ(0, rig.speaker.beeps) << c.name;
    int asked = 0;
    // Two underscores mean nothing is typed yet, so one asking counts once however many digits
    // follow.
    for (const std::string& line : rig.keyboard.shown)
      if (line.find(":LENGTH?__") != std::string::npos) ++asked;
    EXPECT_EQ(c.lengthQuestions, asked) << c.name;
  }
}

TEST(SortDialogue, LengthQuestionShowsTheLengthAsNumberText) {
  const struct {
    const char* field;
    int16_t length;
    const char* question;
  } cases[] = {
      {"CODE#", 8, " 8:LENGTH?__"},
      {"NAME", 20, " 20:LENGTH?__"},
      {"NOTES", 120, " 120:LENGTH?__"},
  };
  for (const auto& c : cases) {
    DialogueRig rig;
    rig.keyboard.answer({c.field, "1", ""});
    Console console = rig.console();
    chooseSortFields(fieldTable({{c.field, c.length}}), console);
    // size() is unsigned, so with fewer than three lines the subtraction below would wrap to a
    // huge index.
    ASSERT_GE(rig.keyboard.shown.size(), 3u) << c.field;
    // The last three waits are the empty length question, the same question with 1 typed, and the
    // question for field 2.
    EXPECT_EQ(c.question, rig.keyboard.shown[rig.keyboard.shown.size() - 3]) << c.field;
  }
}

TEST(SortDialogue, EmptyFirstAnswerStartsAgainWithTheListUnchanged) {
  DialogueRig rig;
  rig.keyboard.answer({"", "", "F2", "4", ""});
  Console console = rig.console();
  // An empty answer ends the list only from field 2 on. Here the two bare Enters just repeat the
  // first question, which is why it is seen three times.
  const SortSpec spec = chooseSortFields(numberedTable(2), console);
  expectSameSpec(makeSpec({{11, 4}}), spec, "empty first");
  EXPECT_EQ(0, rig.speaker.beeps);
  const std::vector<std::string> firstThree(rig.keyboard.shown.begin(),
                                            rig.keyboard.shown.begin() + 3);
  EXPECT_EQ(std::vector<std::string>(3, "SORT FIELD # 1:____________"), firstThree);
  EXPECT_EQ(screenWith({{3, 1, "F1"}, {4, 1, "F2"}, {4, 19, "\x11 1 "}}), rowsOf(rig.screen));
}

TEST(SortDialogue, EmptyAnswerAtFourthFieldEndsWithThree) {
  DialogueRig rig;
  // Both the # and the Enter on the still empty length are refused, so the 1 after them still
  // answers the length of F1.
  rig.keyboard.answer({"F3", "10", "F1", "#", "1", "F2", "7", ""});
  Console console = rig.console();
  const SortSpec spec = chooseSortFields(numberedTable(3), console);
  expectSameSpec(makeSpec({{21, 10}, {1, 1}, {11, 7}}), spec, "three");
  EXPECT_EQ("SORT FIELD # 4:____________", rig.keyboard.shown.back());
  EXPECT_EQ(2, rig.speaker.beeps);  // '#' and then Enter on the empty length answer
}

TEST(SortDialogue, TenthFieldIsFollowedByTheDirectionAtOnce) {
  DialogueRig rig;
  std::vector<std::string> answers;
  std::vector<SortField> chosen;
  // Fields are taken backwards so that order and position differ: round 1 picks F10 at 91 with
  // length 1, round 10 picks F1 at 1 with length 10.
  for (int j = 1; j <= 10; ++j) {
    answers.push_back("F" + std::to_string(11 - j));
    answers.push_back(std::to_string(j));
    chosen.push_back({static_cast<int16_t>((10 - j) * 10 + 1), static_cast<int16_t>(j)});
  }
  answers.push_back("d");
  rig.keyboard.answer(answers);
  Console console = rig.console();
  SortSpec spec = chooseSortFields(numberedTable(12), console);
  spec.ascending = chooseDirection(console);
  SortSpec expected = makeSpec(chosen);
  expected.ascending = false;
  expectSameSpec(expected, spec, "ten");
  const auto& shown = rig.keyboard.shown;
  // This wait is for the Enter after the tenth length, so no question for an eleventh field came
  // before the direction.
  EXPECT_EQ(" 10:LENGTH?10", shown[shown.size() - 3]);
  EXPECT_EQ("Ascending or Descending(A or D):_", shown[shown.size() - 2]);
  EXPECT_EQ("Ascending or Descending(A or D):d", shown.back());
  EXPECT_EQ(rowsOf(TextScreen(80)), rowsOf(rig.screen));
  EXPECT_EQ(PROMPT_ROW, rig.screen.cursorRow());
  EXPECT_EQ(1, rig.screen.cursorColumn());
}

TEST(SortDialogue, DirectionIsDescendingOnlyForD) {
  // In the last case x is refused and takes no room, so the d after it is the answer.
  const struct {
    std::vector<std::string> keys;
    bool ascending;
    int beeps;
  } cases[] = {
      {{"A"}, true, 0},  {{"a"}, true, 0},       {{"D"}, false, 0},
      {{"d"}, false, 0}, {{"x", "d"}, false, 1},
  };
  for (const auto& c : cases) {
    DialogueRig rig;
    // Without some text here, the blank screen expected below would prove nothing.
    rig.screen.write("the field list");
    for (const std::string& k : c.keys) rig.keyboard.type(k);
    rig.keyboard.type("\r");
    Console console = rig.console();
    EXPECT_EQ(c.ascending, chooseDirection(console)) << c.keys.back();
    EXPECT_EQ(c.beeps, rig.speaker.beeps) << c.keys.back();
    EXPECT_EQ("Ascending or Descending(A or D):_", rig.keyboard.shown.front());
    EXPECT_EQ(rowsOf(TextScreen(80)), rowsOf(rig.screen)) << c.keys.back();
  }
}

TEST(SortDialogue, FieldOfLengthZeroCannotBeChosen) {
  DialogueRig rig;
  rig.keyboard.answer({"EMPTY", "NAME", "3", ""});
  Console console = rig.console();
  const SortSpec spec = chooseSortFields(fieldTable({{"EMPTY", 0}, {"NAME", 20}}), console);
  expectSameSpec(makeSpec({{1, 3}}), spec, "length 0");
  EXPECT_EQ(1, rig.speaker.beeps);
  EXPECT_EQ(screenWith({{3, 1, "EMPTY"}, {4, 1, "NAME"}, {4, 19, "\x11 1 "}}), rowsOf(rig.screen));
  // Entry 5 is the wait for Enter after the five letters, and entry 6 is the question again: a
  // field of length zero gets the beep but no NOT FOUND notice.
  EXPECT_EQ("SORT FIELD # 1:EMPTY_______", rig.keyboard.shown[5]);
  EXPECT_EQ("SORT FIELD # 1:____________", rig.keyboard.shown[6]);
}

TEST(SortDialogue, NegativeLengthOffersItsMagnitudeAndSignComesFromTheName) {
  DialogueRig rig;
  rig.keyboard.answer({"NEG", "9", "8", "NEG#", "5", ""});
  Console console = rig.console();
  const SortSpec spec = chooseSortFields(fieldTable({{"NEG", -8}, {"NEG#", -8}}), console);
  // Lengths are added with their sign, so NEG# starts at 1 - 8 = -7. Its key length is negative
  // because of the # in its name, while NEG with the same length gets a positive one.
  expectSameSpec(makeSpec({{1, 8}, {-7, -5}}), spec, "negative length");
  int asked = 0;
  for (const std::string& line : rig.keyboard.shown)
    if (line == " 8:LENGTH?__") ++asked;
  EXPECT_EQ(3, asked);
}

TEST(SortDialogue, FortyColumnsHoldTwentyOneFieldsButNotTwentyTwo) {
  {
    DialogueRig rig(40);
    rig.keyboard.answer({"F21", "2", ""});
    Console console = rig.console();
    expectSameSpec(makeSpec({{201, 2}}), chooseSortFields(numberedTable(21), console), "21");
    EXPECT_EQ("F21" + std::string(15, ' ') + "\x11 1 " + std::string(18, ' '), rig.screen.row(23));
  }
  {
    // Field 22 belongs at column 41, which a 40-column screen lacks, so placing it stops the
    // dialogue.
    DialogueRig rig(40);
    Console console = rig.console();
    try {
      chooseSortFields(numberedTable(22), console);
      ADD_FAILURE() << "no stop";
    } catch (const FatalStop& stop) {
      EXPECT_EQ(std::string("Illegal function call at address ") + "0008:0002", stop.line());
    }
    // The stop comes while the list is being drawn: no key was taken yet, and the names before
    // field 22 are already on the screen.
    EXPECT_EQ(0, rig.keyboard.taken);
    EXPECT_EQ("F21" + std::string(37, ' '), rig.screen.row(23));
  }
}

}  // namespace
}  // namespace vellumo
