// Whole runs of the module from the hand-off file to the stand-in main module: the dialogue as
// the user sees and types it, the progress screen, and every byte of the files left behind.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"
#include "fakes/text_shapes.h"

namespace vellumo::e2e {
namespace {

const std::string FIRST_FIELD_PROMPT = "SORT FIELD # 1:____________";
const std::string DIRECTION_PROMPT = "Ascending or Descending(A or D):_";

std::string record(const std::string& name, const std::string& city, const std::string& age,
                   const std::string& zip) {
  // Pads with blanks on the right and cuts what is too long, so that the fields stay at fixed
  // offsets: 20 + 15 + 3 + 5 = 43 bytes a record, with age 7 stored as "7  ".
  auto cell = [](std::string text, size_t length) {
    text.resize(length, ' ');
    return text;
  };
  return cell(name, 20) + cell(city, 15) + cell(age, 3) + cell(zip, 5);
}

// Answers one sort-field question and its key-length question.
void chooseField(TmuxSession& session, int number, const std::string& name,
                 const std::string& lengthPrompt, const std::string& keyLength) {
  // Waiting for the prompt keeps the keys from being typed ahead of the question. A fatal failure
  // here returns from this function alone, so a caller wraps the call in ASSERT_NO_FATAL_FAILURE
  // to stop too.
  ASSERT_NO_FATAL_FAILURE(
      expectPrompt(session, "SORT FIELD # " + std::to_string(number) + ":____________"));
  session.type(name);
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, lengthPrompt + "__"));
  session.type(keyLength);
  session.press("Enter");
}

TEST(RunEndToEnd, DialogueChoosesFieldsAndTheIndexIsRewrittenDescending) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  TestDatabase db{"PEOPLE", {{"NAME", 20}, {"CITY", 15}, {"AGE#", 3}, {"ZIP", 5}}, {}};
  // Vera Kolm and Nell Quade share city and age, so the expected index also settles the order of
  // equal keys.
  db.records = {
      record("Vera Kolm", "Ostwick", "34", "11001"),
      record("Ansel Pry", "Brindle", "7", "11002"),
      record("Oda Merrin", "Ostwick", "101", "11003"),
      record("Tib Losk", "Brindle", "34", "11004"),
      record("Nell Quade", "Ostwick", "34", "11005"),
      record("Rook Aveny", "Brindle", "12", "11006"),
  };
  prepareRun(dirs, db, 12, 80);
  TmuxSession session(dirs.db, sortModule(), dirs.side / "status");

  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, FIRST_FIELD_PROMPT));
  // Element n holds row n + 1, and an element left empty stands for a blank row, so stray output
  // anywhere on the screen fails the comparison.
  std::vector<std::string> expected(SCREEN_ROWS);
  expected[2] = "NAME";
  expected[3] = "CITY";
  expected[4] = "AGE#";
  expected[5] = "ZIP";
  expected[24] = FIRST_FIELD_PROMPT;
  EXPECT_EQ(expected, session.screen()) << shown(session.screen());

  // Names match exactly: the lower-case name is not found.
  session.type("city");
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, "NOT FOUND. Press (ENTER):____________"));
  session.press("Enter");

  // The refused name uses up no number: the question is for field 1 again.
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, FIRST_FIELD_PROMPT));
  session.type("CITZ");
  session.press("BSpace");
  session.type("Y");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, "SORT FIELD # 1:CITY________"));
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, " 15:LENGTH?__"));
  EXPECT_EQ("CITY              \u25C4 1", session.screen()[3]) << shown(session.screen());
  // Left goes back to the first place, so the 1 replaces the 9 and the 2 follows; the key then
  // takes 12 of the field's 15 characters.
  session.type("9");
  session.press("Left");
  session.type("12");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, " 15:LENGTH?12"));
  session.press("Enter");

  ASSERT_NO_FATAL_FAILURE(chooseField(session, 2, "AGE#", " 3:LENGTH?", "3"));
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, "SORT FIELD # 3:____________"));
  expected[4] = "AGE#              \u25C4 2";
  expected[24] = "SORT FIELD # 3:____________";
  expected[3] = "CITY              \u25C4 1";
  EXPECT_EQ(expected, session.screen()) << shown(session.screen());
  // An empty answer ends the list of fields, and the question of direction follows.
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, DIRECTION_PROMPT));
  session.type("D");
  session.press("Enter");

  EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());
  const std::string returned = returnedHandoffBytes("PEOPLE", 43);
  EXPECT_EQ(returned, readFile(dirs.side / "chain_seen"));
  EXPECT_EQ(returned, readFile(dirs.db / "CHAIN.EZ"));
  // Fields are counted from 0 here: {1, 12} is 12 characters of CITY, {2, 3} the whole of AGE#,
  // and false means descending.
  EXPECT_EQ(db.expectedIndex({{1, 12}, {2, 3}}, false, 12), readFile(dirs.db / "PEOPLE.INX"));
  EXPECT_EQ(db.headerBytes(), readFile(dirs.db / "PEOPLE.HDR"));
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "PEOPLE.DTA"));
  EXPECT_FALSE(session.alternateOn());
}

// Names too long for their place: the 255-character name of field 21 wraps off row 23, and each
// wrap into row 25 and the line end after it scroll rows 1 to 24 up, so the list moves up by
// three rows; the 45-character name of field 23 does not fit after column 41 and goes to
// column 1 of the next row. Every later name and every mark goes to its own row and column
// all the same, whatever stands there now.
TEST(RunEndToEnd, NamesThatOverrunTheirRowWrapScrollAndMoveToTheNextRow) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  TestDatabase db{"LONG", {}, {}};
  // Each 80-column piece has its own letter so that the wrapped rows can be told apart. Field 21
  // starts on row 23; the three scrolls leave its a, b, c and d on rows 20 to 23.
  const std::string longest =
      std::string(80, 'a') + std::string(80, 'b') + std::string(80, 'c') + std::string(15, 'd');
  const std::string wide = std::string(44, 'X') + "Y";
  for (int k = 1; k <= 42; ++k)
    db.fields.push_back({k == 21 ? longest : k == 23 ? wide : "F" + std::to_string(k), 1});
  db.records = {std::string(42, 'q'), std::string(42, 'p')};
  prepareRun(dirs, db, 88, 80);
  TmuxSession session(dirs.db, sortModule(), dirs.side / "status");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, FIRST_FIELD_PROMPT));

  const std::string gap(37, ' ');
  std::vector<std::string> expected(SCREEN_ROWS);
  // Field k up to 21 is written on row k + 2, a later one on row k - 20 from column 41. The
  // scrolls come between the two halves, so F2 has moved from row 4 to row 1, while F22 stands on
  // row 2 as written.
  expected[0] = "F2";
  expected[1] = "F3" + std::string(38, ' ') + "F22";
  expected[2] = "F4";
  // Field 23 belongs to row 3, but 45 characters from column 41 would pass column 80, so it starts
  // row 4 and covers F5; F24 then overwrites its columns 41 to 43, leaving an X and the Y after
  // it.
  expected[3] = std::string(40, 'X') + "F24XY";
  for (int row = 5; row <= 19; ++row)
    expected[row - 1] = "F" + std::to_string(row + 1) + std::string(row + 1 < 10 ? 38 : 37, ' ') +
                        "F" + std::to_string(row + 20);
  expected[19] = std::string(40, 'a') + "F40" + std::string(37, 'a');
  expected[20] = std::string(40, 'b') + "F41" + std::string(37, 'b');
  expected[21] = std::string(40, 'c') + "F42" + std::string(37, 'c');
  expected[22] = std::string(15, 'd');
  expected[24] = FIRST_FIELD_PROMPT;
  EXPECT_EQ(expected, session.screen()) << shown(session.screen());

  // F30 belongs to row 10 and F1, scrolled off, to row 3: the marks go there.
  ASSERT_NO_FATAL_FAILURE(chooseField(session, 1, "F30", " 1:LENGTH?", "1"));
  ASSERT_NO_FATAL_FAILURE(chooseField(session, 2, "F1", " 1:LENGTH?", "1"));
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, "SORT FIELD # 3:____________"));
  // A mark stands 18 columns after the start of its name's column: 3 + 37 + 3 + 15 = 58 here and 2
  // + 16 = 18 below, so columns 59 and 19.
  expected[9] = "F11" + gap + "F30" + std::string(15, ' ') + "\u25C4 1";
  expected[2] = "F4" + std::string(16, ' ') + "\u25C4 2";
  expected[24] = "SORT FIELD # 3:____________";
  EXPECT_EQ(expected, session.screen()) << shown(session.screen());
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(expectPrompt(session, DIRECTION_PROMPT));
  session.type("A");
  session.press("Enter");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());
  // F30 is element 29. It holds q in record 1 and p in record 2, so ascending order must reverse
  // the records; an index left in file order fails.
  EXPECT_EQ("", firstDifference(db.expectedIndex({{29, 1}, {0, 1}}, true, 88),
                                readFile(dirs.db / "LONG.INX")));
}

TEST(RunEndToEnd, LargeDatabasesAreIndexedByteForByteUpTo2000Records) {
  SKIP_WITHOUT_TMUX();
  const struct {
    int records;
    bool ascending;
    int indexRecordLength;
  } cases[] = {{2000, true, 14}, {2300, false, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.records) + " records");
    RunDirectories dirs;
    const TestDatabase db = peopleDatabase(c.records);
    prepareRun(dirs, db, c.indexRecordLength, 80, true);
    TmuxSession session(dirs.db, sortModule(), dirs.side / "status");

    ASSERT_NO_FATAL_FAILURE(chooseField(session, 1, "CITY", " 15:LENGTH?", "8"));
    ASSERT_NO_FATAL_FAILURE(chooseField(session, 2, "AGE#", " 3:LENGTH?", "3"));
    ASSERT_NO_FATAL_FAILURE(expectPrompt(session, "SORT FIELD # 3:____________"));
    session.press("Enter");
    ASSERT_NO_FATAL_FAILURE(expectPrompt(session, DIRECTION_PROMPT));
    // Lower case is accepted here, unlike in field names.
    session.type(c.ascending ? "a" : "d");
    session.press("Enter");

    // The stand-in holds until told to go on: the building screen is what it finds.
    ASSERT_TRUE(waitForFile(dirs.side / "chain_seen", std::chrono::seconds(20)))
        << shown(session.screen());
    const std::vector<std::string> rows = session.screen();
    writeFile(dirs.side / "go", "");
    for (size_t row = 0; row < rows.size(); ++row) {
      switch (row + 1) {
        case 10:
          EXPECT_EQ("            BUILDING INDEX", rows[row]);
          break;
        case 12:
          EXPECT_EQ("         Estimate 154 Seconds.", rows[row]);
          break;
        case 13:
          // The time varies, so its form alone is checked. The prefix is 9 + 11 = 20 characters,
          // and testing it first keeps substr(20) from throwing on a shorter row.
          EXPECT_TRUE(rows[row].starts_with("         Started at ") &&
                      fakes::isTimeOfDay(std::string_view(rows[row]).substr(20)))
              << rows[row];
          break;
        default:
          EXPECT_EQ("", rows[row]) << "row " << row + 1;
      }
    }
    EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());
    const std::string returned = returnedHandoffBytes("PEOPLE", db.dataRecordLength());
    EXPECT_EQ(returned, readFile(dirs.side / "chain_seen"));
    EXPECT_EQ(returned, readFile(dirs.db / "CHAIN.EZ"));
    EXPECT_EQ("",
              firstDifference(db.expectedIndex({{1, 8}, {2, 3}}, c.ascending, c.indexRecordLength),
                              readFile(dirs.db / "PEOPLE.INX")));
    EXPECT_EQ("", firstDifference(db.dataBytes(), readFile(dirs.db / "PEOPLE.DTA")));
  }
}

}  // namespace
}  // namespace vellumo::e2e
