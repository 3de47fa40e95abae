#include "base/field_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vellumo {
namespace {

TEST(FieldRules, OnlyANameEndingInHashIsRightJustified) {
  const struct {
    const char* name;
    bool right;
  } cases[] = {{"AGE#", true},   {"#", true},    {"A#B", false},
               {"AGE# ", false}, {"AGE", false}, {"", false}};
  for (const auto& c : cases) EXPECT_EQ(c.right, rightJustified(c.name)) << c.name;
}

// The one rule a record's length keeps to, and the one line for lengths past it, whoever adds
// them up (a header read, import's arguments, the columns import found).
TEST(FieldRules, FieldsAddUpToAtMost32767Characters) {
  const struct {
    int total;
    bool fits;
  } cases[] = {{1, true},     {128, true},    {32766, true},
               {32767, true}, {32768, false}, {42 * 32767, false}};
  for (const auto& c : cases) EXPECT_EQ(c.fits, fitsInARecord(c.total)) << c.total;
  EXPECT_EQ("the fields of P add up to 32768 characters; a record holds at most 32767",
            tooLongForARecord("the fields of P", 32768));
  EXPECT_EQ(
      "the longest values of the columns add up to 1376214 characters; a record holds at "
      "most 32767",
      tooLongForARecord("the longest values of the columns", 42 * 32767));
}

// The sort-field question takes 1 to 12 characters from ' ' to 'z'.
TEST(FieldRules, NamesTheDialogueCanTake) {
  // "A~" fails on its second character, so the range of codes applies beyond the first one.
  const struct {
    std::string name;
    bool takes;
  } cases[] = {{"NAME", true},
               {"AGE#", true},
               {" ", true},
               {"a b z", true},
               {std::string(12, 'X'), true},
               {std::string(13, 'X'), false},
               {"", false},
               {"{", false},  // the first code past 'z'
               {"A~", false},
               {"\x1f", false},
               {"Z\x81RICH", false}};
  for (const auto& c : cases) EXPECT_EQ(c.takes, dialogueCanTake(c.name)) << c.name;
}

TEST(FieldRules, KeyLengthsOfAField) {
  // The bound is the magnitude of the length, and the longest key is that bound cut to 99. For
  // -32768 the bound is 32768, which an int16_t could not hold.
  const struct {
    int16_t length;
    int bound;    // what the question names
    int longest;  // what two digits can give
  } cases[] = {{1, 1, 1},  {20, 20, 20}, {99, 99, 99},       {100, 100, 99},
               {-7, 7, 7}, {0, 0, 0},    {32767, 32767, 99}, {-32768, 32768, 99}};
  for (const auto& c : cases) {
    const FieldEntry field{"F", 1, c.length};
    EXPECT_EQ(c.bound, keyLengthBound(field)) << c.length;
    EXPECT_EQ(c.longest, longestKeyLength(field)) << c.length;
  }
}

TEST(FieldRules, IndexRecordLengthIsAPairAFieldAndFourDigits) {
  FieldTable fields;
  EXPECT_EQ(4, indexRecordLengthOf(fields));
  fields.fieldCount = 3;
  // Two bytes a field plus four: 3 * 2 + 4 = 10.
  EXPECT_EQ(10, indexRecordLengthOf(fields));
  fields.fieldCount = MAX_FIELDS;
  EXPECT_EQ(88, indexRecordLengthOf(fields));
}

// Export writes a field's value without its padding; import pads it back the same way.
TEST(FieldRules, PaddingOfAValueInItsField) {
  // Left-justified text loses only its trailing blanks, so " Ann " keeps the first one.
  // Right-justified text loses them at both ends, yet "4 2" keeps the blank inside.
  const struct {
    const char* text;  // the field's text
    bool right;
    const char* value;
  } cases[] = {{"Ann  ", false, "Ann"}, {" Ann ", false, " Ann"}, {"  42", true, "42"},
               {" 4 2 ", true, "4 2"},  {"    ", true, ""},       {"", false, ""}};
  for (const auto& c : cases) EXPECT_EQ(c.value, unpadded(c.text, c.right)) << c.text;
  const struct {
    const char* value;
    size_t length;
    bool right;
    const char* text;
  } pads[] = {{"Ann", 5, false, "Ann  "},
              {"42", 4, true, "  42"},
              {"", 3, true, "   "},
              {"full", 4, false, "full"},
              {"4 2", 4, true, " 4 2"}};
  for (const auto& p : pads) {
    // The buffer starts out blank, so the check shows where the value lands, not who writes the
    // blanks around it.
    std::string text(p.length, ' ');
    placeInField(text.data(), p.length, p.value, p.right);
    EXPECT_EQ(p.text, text) << p.value;
    EXPECT_EQ(p.value, unpadded(p.text, p.right)) << p.text;
  }
}

// The sign comes from the name alone: a negative header length makes no field right-justified.
TEST(FieldRules, ASortFieldIsRightJustifiedByItsNameAlone) {
  const struct {
    FieldEntry field;
    int keyLength;
    int16_t startPosition;
    int16_t signedLength;
  } cases[] = {
      {{"NAME", 1, 20}, 20, 1, 20}, {{"AGE#", 21, 3}, 2, 21, -2},  {{"#", 5, 1}, 1, 5, -1},
      {{"A#B", 9, 4}, 4, 9, 4},     {{"AGE#", 30, -5}, 5, 30, -5}, {{"NAME", 40, -8}, 3, 40, 3},
  };
  for (const auto& c : cases) {
    const SortField sort = sortFieldOf(c.field, c.keyLength);
    EXPECT_EQ(c.startPosition, sort.startPosition) << c.field.name;
    EXPECT_EQ(c.signedLength, sort.keyLength) << c.field.name << " " << c.field.length;
  }
}

}  // namespace
}  // namespace vellumo
