// The batch runner against the module: the same answers, given once as keys in a real terminal
// and once as arguments, must leave the same files byte for byte; arguments that the dialogue
// would not take are refused with status 2 and change nothing; a fatal stop is the module's.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

const std::string DIRECTION_PROMPT = "Ascending or Descending(A or D):_";

// Runs vellumo-batch in dirs.db, standard input on /dev/null, the outputs on files in
// dirs.side.
Outcome runBatch(const RunDirectories& dirs, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), batchRunner());
  return run(dirs.db, dirs.side, arguments);
}

// Every file of a directory by name, with its bytes; the stand-in script, which names its own
// side directory, is left out.
std::map<std::string, std::string> filesIn(const std::filesystem::path& directory) {
  // The map orders the names, so the order in which the directory lists its entries does not
  // matter. An entry that readFile has no bytes for is still listed, as empty.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name != "vellumo") files[name] = readFile(entry.path()).value_or("");
  }
  return files;
}

// The same file names, each file with the same bytes.
void expectSameFiles(const std::map<std::string, std::string>& expected,
                     const std::map<std::string, std::string>& actual) {
  // Names are compared as whole lists first, so a missing or surplus file shows up by name.
  std::vector<std::string> expectedNames;
  std::vector<std::string> actualNames;
  for (const auto& [name, bytes] : expected) expectedNames.push_back(name);
  for (const auto& [name, bytes] : actual) actualNames.push_back(name);
  EXPECT_EQ(expectedNames, actualNames);
  for (const auto& [name, bytes] : expected) {
    const auto found = actual.find(name);
    // A file absent from `actual` has already failed the comparison of names; bytes are compared
    // only where both sides have the file.
    if (found != actual.end()) {
      EXPECT_EQ("", firstDifference(bytes, found->second)) << name;
    }
  }
}

struct SortAnswer {
  std::string name;
  int keyLength;
};

// Puts the answers in the order the dialogue asks for them: CITY with 8, AGE# with 3 and "D"
// become CITY:8 AGE#:3 D.
std::vector<std::string> batchArguments(const std::vector<SortAnswer>& answers,
                                        const std::string& direction) {
  std::vector<std::string> arguments;
  for (const SortAnswer& answer : answers)
    arguments.push_back(answer.name + ":" + std::to_string(answer.keyLength));
  arguments.push_back(direction);
  return arguments;
}

// The first match wins, so "K" in shortFieldDatabase is position 0 and never 2. Positions count
// from 0, and `position` may be null when only the field is wanted. The result refers into db,
// which must outlive it.
const TestField& firstField(const TestDatabase& db, const std::string& name, int* position) {
  for (size_t i = 0; i < db.fields.size(); ++i) {
    if (db.fields[i].name == name) {
      if (position != nullptr) *position = static_cast<int>(i);
      return db.fields[i];
    }
  }
  throw std::runtime_error("no field " + name);
}

// Types the answers into the module's dialogue as a user would, each after its question.
void answerDialogue(TmuxSession& session, const TestDatabase& db,
                    const std::vector<SortAnswer>& answers, const std::string& direction) {
  std::vector<DialogueStep> steps;
  for (const SortAnswer& answer : answers) {
    const std::string number = std::to_string(steps.size() / 2 + 1);
    steps.push_back({"SORT FIELD # " + number + ":____________", answer.name});
    const int length = firstField(db, answer.name, nullptr).length;
    steps.push_back(
        {" " + std::to_string(length) + ":LENGTH?__", std::to_string(answer.keyLength)});
  }
  if (answers.size() < 10)
    steps.push_back({"SORT FIELD # " + std::to_string(answers.size() + 1) + ":____________", ""});
  steps.push_back({DIRECTION_PROMPT, direction});
  answerSteps(session, steps);
}

// Five short fields, one of its names twice (the dialogue takes the first) and one
// right-justified; few distinct values, so that many records tie on their sort slices.
TestDatabase shortFieldDatabase(int count) {
  // The field lengths add up to 15, and the pieces below must fill exactly that: record 1 is "bB",
  // "11 ", "k001", "1" and "wwxyz".
  TestDatabase db{"SHORT", {{"K", 2}, {"L#", 3}, {"K", 4}, {"M", 1}, {"N", 5}}, {}};
  for (int i = 0; i < count; ++i) {
    std::string text;
    text += std::string(1, static_cast<char>('a' + i % 3)) + static_cast<char>('A' + i % 2);
    // Gives "0" or "11" to "66", so each value has at least one trailing blank for
    // right-justifying to move.
    const std::string number = std::to_string(i % 7 * 11);
    text += number + std::string(3 - number.size(), ' ');
    // Counting from 1000 and dropping the first digit keeps the leading zeros: 1003 gives "003".
    text += "k" + std::to_string(1000 + i % 5).substr(1);
    text += static_cast<char>('0' + i % 4);
    text += std::string(1, static_cast<char>('v' + i % 2)) + "wxyz";
    db.records.push_back(text);
  }
  return db;
}

TEST(BatchEndToEnd, LeavesTheIndexAndHandoffFileOfARunWithTheSameAnswers) {
  SKIP_WITHOUT_TMUX();
  const struct {
    const char* what;
    TestDatabase db;
    std::vector<SortAnswer> answers;
    std::string direction;
    int indexRecordLength;
    int screenWidth;
  } cases[] = {
      {"2300 records, two fields, descending",
       peopleDatabase(2300),
       {{"CITY", 8}, {"AGE#", 3}},
       "D",
       10,
       80},
      {"every field, shorter keys, 40 columns",
       peopleDatabase(700),
       {{"ZIP", 5}, {"NAME", 4}, {"AGE#", 2}, {"CITY", 15}},
       "a",
       14,
       40},
      {"ten sort fields, a name twice in the header",
       shortFieldDatabase(400),
       {{"K", 2},
        {"L#", 3},
        {"M", 1},
        {"N", 5},
        {"K", 1},
        {"L#", 2},
        {"N", 3},
        {"M", 1},
        {"K", 2},
        {"N", 1}},
       "A",
       16,
       80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories interactive;
    RunDirectories batch;
    for (const RunDirectories* dirs : {&interactive, &batch})
      prepareRun(*dirs, c.db, c.indexRecordLength, c.screenWidth);

    TmuxSession session(interactive.db, sortModule(), interactive.side / "status");
    ASSERT_NO_FATAL_FAILURE(answerDialogue(session, c.db, c.answers, c.direction));
    ASSERT_EQ(0, session.waitForExit(std::chrono::seconds(20))) << shown(session.screen());

    const Outcome result = runBatch(batch, batchArguments(c.answers, c.direction));
    EXPECT_EQ(0, result.status);
    EXPECT_EQ("", result.err);
    // Every file, the index and CHAIN.EZ among them, and no file more or less.
    expectSameFiles(filesIn(interactive.db), filesIn(batch.db));
    EXPECT_FALSE(std::filesystem::exists(batch.side / "chain_seen"));

    std::vector<TestSortField> sortFields;
    for (const SortAnswer& answer : c.answers) {
      int position = 0;
      firstField(c.db, answer.name, &position);
      sortFields.push_back({position, answer.keyLength});
    }
    const bool ascending = c.direction == "A" || c.direction == "a";
    EXPECT_EQ("", firstDifference(c.db.expectedIndex(sortFields, ascending, c.indexRecordLength),
                                  readFile(batch.db / (c.db.name + ".INX"))));
    EXPECT_EQ(returnedHandoffBytes(c.db.name, c.db.dataRecordLength()),
              readFile(batch.db / "CHAIN.EZ"));
  }
}

TEST(BatchEndToEnd, AnswersTheDialogueWouldNotTakeAreRefusedWithStatus2) {
  const std::string usage =
      "vellumo-batch: usage: vellumo-batch NAME:KEYLENGTH... A|D (1 to 10 sort fields, then A "
      "or D)\n";
  const std::vector<std::string> eleven(11, "ZIP:1");
  std::vector<std::string> elevenAndDirection = eleven;
  elevenAndDirection.push_back("A");
  const struct {
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {{}, usage},
      {{"A"}, usage},
      {elevenAndDirection, usage},
      {{"CITY:8"}, usage},
      {{"CITY:8", "X"}, "vellumo-batch: the direction is A or D, not \"X\"\n"},
      {{"CITY:8", "AD"}, "vellumo-batch: the direction is A or D, not \"AD\"\n"},
      {{"CITY", "A"}, "vellumo-batch: sort field \"CITY\" is not NAME:KEYLENGTH\n"},
      {{":3", "A"},
       "vellumo-batch: sort field \":3\": a name is 1 to 12 characters from ' ' to 'z'\n"},
      {{"CITY{:3", "A"},
       "vellumo-batch: sort field \"CITY{:3\": a name is 1 to 12 characters from ' ' to 'z'\n"},
      {{"ABCDEFGHIJKLM:3", "A"},
       "vellumo-batch: sort field \"ABCDEFGHIJKLM:3\": a name is 1 to 12 characters from ' ' "
       "to 'z'\n"},
      {{"CITY:", "A"},
       "vellumo-batch: sort field \"CITY:\": the key length is one or two digits\n"},
      {{"CITY:x", "A"},
       "vellumo-batch: sort field \"CITY:x\": the key length is one or two digits\n"},
      {{"CITY:100", "A"},
       "vellumo-batch: sort field \"CITY:100\": the key length is one or two digits\n"},
      {{"city:8", "A"}, "vellumo-batch: no field is named \"city\"\n"},
      {{"NAME:3", "CITY :8", "A"}, "vellumo-batch: no field is named \"CITY \"\n"},
      {{"CITY:0", "A"}, "vellumo-batch: key length 0 of CITY is not in 1 to 15\n"},
      {{"CITY:00", "A"}, "vellumo-batch: key length 00 of CITY is not in 1 to 15\n"},
      {{"CITY:16", "A"}, "vellumo-batch: key length 16 of CITY is not in 1 to 15\n"},
      {{"AGE#:4", "D"}, "vellumo-batch: key length 4 of AGE# is not in 1 to 3\n"},
  };
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(30);
  db.writeTo(dirs.db);
  writeFile(dirs.db / "CHAIN.EZ", handoffBytes("PEOPLE", db.dataRecordLength(), 12, 80));
  const std::map<std::string, std::string> before = filesIn(dirs.db);
  for (const auto& c : cases) {
    std::string arguments;
    for (const std::string& argument : c.arguments) arguments += " '" + argument + "'";
    SCOPED_TRACE("vellumo-batch" + arguments);
    const Outcome result = runBatch(dirs, c.arguments);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(c.errors, result.err);
    expectSameFiles(before, filesIn(dirs.db));
  }
  // The limits themselves are taken. Each run leaves CHAIN.EZ as the main module reads it
  // back, so the next one starts from a new one.
  std::vector<std::string> ten(10, "ZIP:5");
  ten.push_back("A");
  const std::vector<std::string> taken[] = {{"CITY:15", "AGE#:1", "A"}, {"CITY:01", "d"}, ten};
  for (const std::vector<std::string>& arguments : taken) {
    writeFile(dirs.db / "CHAIN.EZ", handoffBytes("PEOPLE", db.dataRecordLength(), 12, 80));
    const Outcome result = runBatch(dirs, arguments);
    EXPECT_EQ(0, result.status) << arguments.front() << ": " << result.err;
  }
}

// A header of 22 fields: the 22nd stands in the second column of the field list.
TestDatabase wideHeaderDatabase() {
  TestDatabase db{"WIDE", {}, {}};
  // 22 fields of 2 characters make the 44 that each record below holds; change the two together.
  for (int i = 1; i <= 22; ++i) db.fields.push_back({"F" + std::to_string(i), 2});
  for (int r = 0; r < 5; ++r) db.records.push_back(std::string(44, static_cast<char>('a' + r)));
  return db;
}

TEST(BatchEndToEnd, AFatalStopIsTheModulesStopLineOnStandardErrorWithStatus1) {
  SKIP_WITHOUT_TMUX();
  const struct {
    const char* what;
    TestDatabase db;
    bool removeIndex;
    int screenWidth;
    std::vector<SortAnswer> answers;
  } cases[] = {
      {"no old index", peopleDatabase(40), true, 80, {{"NAME", 6}}},
      // The dialogue's field list does not fit 40 columns; the batch runner draws it too.
      {"22 fields on 40 columns", wideHeaderDatabase(), false, 40, {{"F1", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories interactive;
    RunDirectories batch;
    for (const RunDirectories* dirs : {&interactive, &batch}) {
      prepareRun(*dirs, c.db, 12, c.screenWidth);
      if (c.removeIndex) std::filesystem::remove(dirs->db / (c.db.name + ".INX"));
    }
    const std::map<std::string, std::string> before = filesIn(batch.db);

    const Outcome result = runBatch(batch, batchArguments(c.answers, "A"));
    EXPECT_EQ(1, result.status);
    ASSERT_FALSE(result.err.empty());
    EXPECT_EQ('\n', result.err.back());
    const std::string line = result.err.substr(0, result.err.size() - 1);
    EXPECT_EQ(std::string::npos, line.find('\n')) << result.err;
    expectSameFiles(before, filesIn(batch.db));

    TmuxSession session(interactive.db, sortModule(), interactive.side / "status");
    if (c.removeIndex) {
      ASSERT_NO_FATAL_FAILURE(answerDialogue(session, c.db, c.answers, "A"));
    }
    EXPECT_EQ(1, session.waitForExit()) << shown(session.screen());
    // On a 40-column screen the line goes on in the next row.
    const std::vector<std::string> rows = session.screen();
    std::string text;
    for (const std::string& row : rows) text += row + (row.size() < 40 ? "\n" : "");
    EXPECT_NE(std::string::npos, text.find("\n" + line + "\n"))
        << "'" << line << "' is not on the module's screen\n"
        << shown(rows);
  }
}

}  // namespace
}  // namespace vellumo::e2e
