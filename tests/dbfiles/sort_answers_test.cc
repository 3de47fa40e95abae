// The sort answers given as arguments: what is refused and why, and that the SortSpec made of
// them is the one the module's own dialogue fills when the same answers are typed into it.
#include "dbfiles/sort_answers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/fixture_bytes.h"
#include "run/batch_answers.h"
#include "screen/text_screen.h"

namespace vellumo {
namespace {

// The parser throws this text back unchanged as the refusal line when the number of sort fields is
// wrong, so the cases below can compare against it.
const char* const USAGE = "usage line";

// The refusal line, or "" when the arguments are taken.
std::string parseRefusal(const std::vector<std::string>& arguments) {
  try {
    parseBatchAnswers(arguments, USAGE);
  } catch (const BatchRefusal& refusal) {
    return refusal.line;
  }
  return "";
}

TEST(SortAnswers, ParsingRefusesWhatNoQuestionTakes) {
  // An empty refusal means the arguments are taken. The usage line answers a wrong count, here no
  // sort field or eleven of them; other refusals quote the argument at fault. The limits are met
  // from both sides: THIRTEENCHARS has 13 characters, and '{' is the character right after 'z'.
  const struct {
    std::vector<std::string> arguments;
    const char* refusal;
  } cases[] = {
      {{"NAME:4", "A"}, ""},
      {{"NAME:04", "d"}, ""},
      {{"A B:1", "C:99", "a"}, ""},
      {{"A"}, USAGE},
      {{"F:1", "F:1", "F:1", "F:1", "F:1", "F:1", "F:1", "F:1", "F:1", "F:1", "F:1", "A"}, USAGE},
      {{"NAME", "A"}, "sort field \"NAME\" is not NAME:KEYLENGTH"},
      {{":4", "A"}, "sort field \":4\": a name is 1 to 12 characters from ' ' to 'z'"},
      {{"THIRTEENCHARS:4", "A"},
       "sort field \"THIRTEENCHARS:4\": a name is 1 to 12 characters from ' ' to 'z'"},
      {{"NAME{:4", "A"}, "sort field \"NAME{:4\": a name is 1 to 12 characters from ' ' to 'z'"},
      {{"NAME:", "A"}, "sort field \"NAME:\": the key length is one or two digits"},
      {{"NAME:100", "A"}, "sort field \"NAME:100\": the key length is one or two digits"},
      {{"NAME:4x", "A"}, "sort field \"NAME:4x\": the key length is one or two digits"},
      {{"NAME:4", "up"}, "the direction is A or D, not \"up\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.refusal, parseRefusal(c.arguments)) << c.arguments[0];
}

// NAME 10, CITY 8, AGE# 3, Name 2, E (length 0).
FieldTable people() {
  // NAME and Name differ only in case, which makes "name" ambiguous when case is ignored, and E
  // has no valid key length because its range is 1 to 0.
  return fakes::fieldTable({{"NAME", 10}, {"CITY", 8}, {"AGE#", 3}, {"Name", 2}, {"E", 0}});
}

// What checking takes the answers as, each "NAME:KEYLENGTH" and the direction, or the refusal.
std::string checked(const std::vector<std::string>& arguments, NameMatch match) {
  try {
    // Parsing and checking both refuse by throwing BatchRefusal, so the one handler below reports
    // either.
    const BatchAnswers answers =
        checkBatchAnswers(parseBatchAnswers(arguments, USAGE), people(), match);
    std::string text;
    // This prints the answers as checking leaves them, not as given: "city:5" comes out as CITY:5
    // under anyCase, and "AGE#:03" as AGE#:3.
    for (const BatchAnswer& answer : answers.fields)
      text += answer.name + ":" + answer.keyLength + " ";
    return text + (answers.ascending ? "A" : "D");
  } catch (const BatchRefusal& refusal) {
    return refusal.line;
  }
}

TEST(SortAnswers, CheckingFindsTheFieldsAndTheKeyLengthsAsTheDialogueWould) {
  // Under anyCase an exact match still wins, so "Name:2" is taken although NAME exists too, while
  // "name:2" matches neither exactly and is refused. The name is settled before the length:
  // "city:00" fails on its name under exact, and on its length under anyCase, where the refusal
  // quotes the 00 as typed.
  const struct {
    std::vector<std::string> arguments;
    const char* exact;
    const char* anyCase;
  } cases[] = {
      {{"CITY:8", "AGE#:03", "a"}, "CITY:8 AGE#:3 A", "CITY:8 AGE#:3 A"},
      {{"Name:2", "D"}, "Name:2 D", "Name:2 D"},
      {{"city:5", "A"}, "no field is named \"city\"", "CITY:5 A"},
      {{"age#:1", "A"}, "no field is named \"age#\"", "AGE#:1 A"},
      {{"name:2", "A"},
       "no field is named \"name\"",
       "no field is named \"name\" exactly, and NAME and Name differ from it only in case: give "
       "one as it is"},
      {{"TOWN:2", "A"}, "no field is named \"TOWN\"", "no field is named \"TOWN\""},
      {{"CITY:9", "A"},
       "key length 9 of CITY is not in 1 to 8",
       "key length 9 of CITY is not in 1 to 8"},
      {{"city:00", "A"}, "no field is named \"city\"", "key length 00 of CITY is not in 1 to 8"},
      {{"E:1", "A"}, "key length 1 of E is not in 1 to 0", "key length 1 of E is not in 1 to 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.exact, checked(c.arguments, NameMatch::exact)) << c.arguments[0];
    EXPECT_EQ(c.anyCase, checked(c.arguments, NameMatch::anyCase)) << c.arguments[0];
  }
}

// The module's dialogue is the model: the answers typed into it on a screen nobody sees.
TEST(SortAnswers, TheSortSpecIsTheOneTheDialogueFills) {
  // Besides plain answers, these cover a leading zero, one field sorted on twice, a lower-case
  // direction and ten sort fields, the most that parsing takes.
  const std::vector<std::vector<std::string>> cases = {
      {"NAME:10", "A"},
      {"AGE#:3", "NAME:4", "D"},
      {"CITY:08", "CITY:2", "Name:1", "a"},
      {"NAME:1", "NAME:2", "NAME:3", "NAME:4", "NAME:5", "NAME:6", "NAME:7", "NAME:8", "NAME:9",
       "AGE#:2", "d"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments[0]);
    const BatchAnswers answers = parseBatchAnswers(arguments, USAGE);
    TextScreen screen(80);
    // The dialogue gets the parsed answers before any checking, so it has to make sense of "08" by
    // itself.
    const SortSpec typed = answerDialogue(answers, people(), screen);
    const SortSpec made =
        sortSpecOf(checkBatchAnswers(answers, people(), NameMatch::exact), people());
    // A differing count ends the test here, since the loop below would otherwise compare entries
    // that one spec never filled.
    ASSERT_EQ(typed.count, made.count);
    // Sort fields are counted from 1 in a SortSpec.
    for (int i = 1; i <= typed.count; ++i) {
      EXPECT_EQ(typed.fields[i].startPosition, made.fields[i].startPosition) << i;
      EXPECT_EQ(typed.fields[i].keyLength, made.fields[i].keyLength) << i;
    }
    EXPECT_EQ(typed.ascending, made.ascending);
  }
}

}  // namespace
}  // namespace vellumo
