#include "browser/browser_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/record_form.h"
#include "platform/keyboard.h"

namespace vellumo::browser {
namespace {

std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// `count` fields F1, F2, ... of `length` each.
FieldTable fieldsOf(int count, int length) {
  FieldTable fields;
  fields.fieldCount = static_cast<int16_t>(count);
  for (int k = 1; k <= count; ++k)
    fields.fields[k] = {"F" + std::to_string(k), static_cast<int16_t>(1 + (k - 1) * length),
                        static_cast<int16_t>(length)};
  return fields;
}

TEST(BrowserScreen, TheFormShowsTheFieldsByPagesOfTwentyWithTheCaretsField) {
  const FieldTable fields = fieldsOf(25, 2);
  RecordForm form(fields, std::string(50, 'x'));
  // Field 21, the first of the second page.
  for (int i = 0; i < 20; ++i) form.press(platform::Key(1, '\t'));
  const platform::ScreenImage image = formImage({80, 24}, "P", 7, false, form);
  EXPECT_EQ("Record 7 of P", trimmed(image.rows[0]));
  const std::vector<std::string> expected = {
      "\x10"
      "F21                      (2) xx",
      " F22                      (2) xx", " F23                      (2) xx",
      " F24                      (2) xx", " F25                      (2) xx"};
  for (size_t i = 0; i < 20; ++i)
    EXPECT_EQ(i < expected.size() ? expected[i] : "", trimmed(image.rows[2 + i])) << i;
  EXPECT_EQ(3, image.cursorRow);
  EXPECT_EQ(33, image.cursorColumn);
}

TEST(BrowserScreen, ALongFieldScrollsSoTheCaretStaysOnTheWindow) {
  // The value starts in column 31, so 50 columns show it; a field of 60 is wider.
  const FieldTable fields = fieldsOf(1, 60);
  const std::string text = std::string(30, 'a') + std::string(30, 'b');
  const struct {
    int lefts;  // Left presses from the end
    int column;
    std::string shown;  // the field's part of the row
  } cases[] = {
      // The caret after the 60th character: 11 columns scrolled off.
      {0, 80, std::string(19, 'a') + std::string(30, 'b')},
      {10, 80, std::string(29, 'a') + std::string(21, 'b')},  // at the 51st: 1 off
      {11, 80, std::string(30, 'a') + std::string(20, 'b')},  // at the 50th, the last column
      {30, 61, std::string(30, 'a') + std::string(20, 'b')},  // within the first 50: no scroll
      {60, 31, std::string(30, 'a') + std::string(20, 'b')},
  };
  for (const auto& c : cases) {
    RecordForm form(fields, text);
    for (int i = 0; i < c.lefts; ++i) form.press(platform::extendedKey(platform::SCAN_LEFT));
    const platform::ScreenImage image = formImage({80, 24}, "P", 1, false, form);
    EXPECT_EQ(c.column, image.cursorColumn) << c.lefts;
    EXPECT_EQ(c.shown, trimmed(image.rows[2]).substr(30)) << c.lefts;
  }
}

// Names that begin alike past the 20th character stay apart: the names take as many columns
// as the longest needs, up to 40, and the values move right with them.
TEST(BrowserScreen, TheFormsNamesTakeTheColumnsTheLongestNeedsUpToForty) {
  const struct {
    std::vector<std::string> names;
    std::vector<std::string> rows;
    int caretColumn;  // after the first field's value of two characters
  } cases[] = {
      {{"CUSTOMER ADDRESS LINE1", "CUSTOMER ADDRESS LINE2"},
       {"\x10"
        "CUSTOMER ADDRESS LINE1     (2) xx",
        " CUSTOMER ADDRESS LINE2     (2) xx"},
       35},
      {{std::string(45, 'N'), "SHORT"},
       {"\x10" + std::string(40, 'N') + "     (2) xx",
        " SHORT" + std::string(35, ' ') + "     (2) xx"},
       53},
  };
  for (const auto& c : cases) {
    FieldTable fields = fieldsOf(2, 2);
    fields.fields[1].name = c.names[0];
    fields.fields[2].name = c.names[1];
    const RecordForm form(fields, "xxxx");
    const platform::ScreenImage image = formImage({80, 24}, "P", 1, false, form);
    EXPECT_EQ(c.rows[0], trimmed(image.rows[2]));
    EXPECT_EQ(c.rows[1], trimmed(image.rows[3]));
    EXPECT_EQ(c.caretColumn, image.cursorColumn);
  }
}

// A message wider than the window takes more rows, broken at the last blank that fits, up to
// three of them.
TEST(BrowserScreen, AMessageWiderThanTheWindowTakesUpToThreeRows) {
  const std::string ten = "abcdefghij";
  const struct {
    std::string message;
    int columns;
    std::vector<std::string> rows;
  } cases[] = {
      {"", 80, {""}},
      {std::string(80, 'x'), 80, {std::string(80, 'x')}},
      {ten + " " + ten, 21, {ten + " " + ten}},
      {ten + " " + ten, 20, {ten, ten}},
      {ten + " " + ten + " " + ten, 15, {ten, ten, ten}},
      // The blank that fits ends the row; the next word is cut only when no blank is there.
      {"ab " + std::string(30, 'y'), 20, {"ab", std::string(20, 'y'), std::string(10, 'y')}},
      {std::string(30, 'y'), 20, {std::string(20, 'y'), std::string(10, 'y')}},
      // More than three rows' worth: the third is cut at the window's edge.
      {ten + " " + ten + " " + ten + " " + ten, 12, {ten, ten, ten + " a"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.rows, messageRows(c.message, c.columns)) << c.message << " in " << c.columns;
}

// A refused character the code page lacks stands as itself at the start of the message, on
// the message line's first row whatever the window's size; the key line says what typing does.
TEST(BrowserScreen, TheFormShowsARefusedCharacterAsItselfAndWhatTypingDoes) {
  const FieldTable fields = fieldsOf(2, 4);
  const struct {
    ScreenSize size;
    bool typesOver;
    int messageRow;
    const char* keys;
  } cases[] = {
      {{80, 24},
       false,
       23,
       "Enter next/save  Tab Up Down field  Del BkSp  Esc cancel  Ins: inserting"},
      {{100, 30},
       true,
       29,
       "Enter next/save  Tab Up Down field  Del BkSp  Esc cancel  Ins: typing over"},
  };
  for (const auto& c : cases) {
    RecordForm form(fields, "abcdefgh");
    if (c.typesOver) form.press(platform::extendedKey(platform::SCAN_INSERT));
    form.press(platform::Key("\xc3\xb8"));
    const platform::ScreenImage image = formImage(c.size, "P", 1, false, form);
    EXPECT_EQ("? (U+00F8) has no code in code page 437",
              trimmed(image.rows[static_cast<size_t>(c.messageRow - 1)]));
    EXPECT_EQ((std::vector<platform::ScreenImage::OtherCharacter>{{c.messageRow, 1, U'\u00F8'}}),
              image.otherCharacters);
    EXPECT_EQ(c.keys, trimmed(image.rows.back()));
  }
  // Without a refusal, nothing stands in.
  EXPECT_TRUE(
      formImage({80, 24}, "P", 1, false, RecordForm(fields, "abcdefgh")).otherCharacters.empty());
}

TEST(BrowserScreen, TheRecordNumbersTakeFourColumnsOrAsManyAsTheLargestNeeds) {
  const struct {
    int largest;
    int width;
  } cases[] = {{0, 7}, {9999, 7}, {10000, 8}, {262143, 9}};
  for (const auto& c : cases) EXPECT_EQ(c.width, prefixWidth(c.largest)) << c.largest;
}

}  // namespace
}  // namespace vellumo::browser
