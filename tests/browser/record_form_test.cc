#include "browser/record_form.h"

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

// NAME 6, AGE# 3 (right-justified), CITY 4.
FieldTable threeFields() {
  // Slot 0 of the table stays unused and start columns count from 1, while form.fields() and
  // form.current() count from 0: AGE# is fields[2] here and fields()[1] in the form. The three
  // lengths add up to a record text of 6 + 3 + 4 = 13 bytes.
  FieldTable fields;
  fields.fieldCount = 3;
  fields.fields[1] = {"NAME", 1, 6};
  fields.fields[2] = {"AGE#", 7, 3};
  fields.fields[3] = {"CITY", 10, 4};
  return fields;
}

const Key LEFT = extendedKey(platform::SCAN_LEFT);
const Key RIGHT = extendedKey(platform::SCAN_RIGHT);
const Key HOME = extendedKey(platform::SCAN_HOME);
const Key END = extendedKey(platform::SCAN_END);
const Key DEL = extendedKey(platform::SCAN_DELETE);
const Key INSERT = extendedKey(platform::SCAN_INSERT);
const Key UP = extendedKey(platform::SCAN_UP);
const Key DOWN = extendedKey(platform::SCAN_DOWN);
const Key TAB(1, '\t');
const Key ENTER(1, '\r');
const Key BACKSPACE(1, '\b');

TEST(RecordForm, OpensWithTheFieldValuesWithoutTheirPadding) {
  const RecordForm form(threeFields(), "Ann    42Oslo");
  ASSERT_EQ(3u, form.fields().size());
  EXPECT_EQ("Ann", form.fields()[0].value);
  EXPECT_EQ("42", form.fields()[1].value);
  EXPECT_TRUE(form.fields()[1].rightJustified);
  EXPECT_EQ("Oslo", form.fields()[2].value);
  EXPECT_EQ(0, form.current());
  // The caret stands behind the last character of the value, not at the end of the six-byte field.
  EXPECT_EQ(3, form.caret());
  const RecordForm empty(threeFields(), "");
  EXPECT_EQ("", empty.fields()[0].value);
  // A record text shorter than its fields reads as blanks, and the form still gives back the full
  // 13 bytes.
  EXPECT_EQ("             ", empty.recordText());
}

// Each row: keys pressed on the form of "Ann    42Oslo"; the record text then, the field and
// caret, and the message after the last key.
TEST(RecordForm, KeysEditTheFieldUnderTheCaret) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    std::string text;
    int field;
    int caret;
    std::string message;
  } cases[] = {
      {"typing appends at the caret", typed("e"), "Anne   42Oslo", 0, 4, ""},
      {"home then typing inserts", std::vector<Key>{HOME} + typed("J"), "JAnn   42Oslo", 0, 1, ""},
      {"left, left, backspace", {LEFT, LEFT, BACKSPACE}, "nn     42Oslo", 0, 0, ""},
      {"backspace at the start does nothing", {HOME, BACKSPACE}, "Ann    42Oslo", 0, 0, ""},
      {"delete under the caret", {HOME, DEL}, "nn     42Oslo", 0, 0, ""},
      {"delete at the end does nothing", {DEL}, "Ann    42Oslo", 0, 3, ""},
      {"right stops at the end", {HOME, RIGHT, RIGHT, RIGHT, RIGHT}, "Ann    42Oslo", 0, 3, ""},
      {"the field holds no more than its length", typed("ieXY"), "AnnieX 42Oslo", 0, 6,
       "NAME holds at most 6 characters"},
      {"a full field says Insert types over, with the caret inside it",
       std::vector<Key>{HOME} + typed("JoeX"), "JoeAnn 42Oslo", 0, 3,
       "NAME holds at most 6 characters: Insert types over"},
      {"insert types over the character under the caret",
       std::vector<Key>{INSERT, HOME} + typed("Bo"), "Bon    42Oslo", 0, 2, ""},
      {"typing over past the end goes on, up to the field's length",
       std::vector<Key>{INSERT, LEFT} + typed("dreXY"), "AndreX 42Oslo", 0, 6,
       "NAME holds at most 6 characters"},
      {"insert again inserts", std::vector<Key>{INSERT, INSERT, HOME} + typed("J"), "JAnn   42Oslo",
       0, 1, ""},
      {"tab goes to the next field, its caret at the end", {TAB}, "Ann    42Oslo", 1, 2, ""},
      {"a number field is stored right-justified", std::vector<Key>{TAB, BACKSPACE} + typed(""),
       "Ann     4Oslo", 1, 1, ""},
      {"down and up", {DOWN, DOWN, UP}, "Ann    42Oslo", 1, 2, ""},
      {"up at the first field stays", {UP}, "Ann    42Oslo", 0, 3, ""},
      {"down at the last field stays", {DOWN, DOWN, DOWN}, "Ann    42Oslo", 2, 4, ""},
      {"enter goes to the next field", {ENTER}, "Ann    42Oslo", 1, 2, ""},
      {"end after home", {HOME, END}, "Ann    42Oslo", 0, 3, ""},
      {"a control character is refused", typed("\x01"), "Ann    42Oslo", 0, 3,
       "that key does not go in a field"},
      {"a key the decoder refuses is refused",
       {Key(2, '\0')},
       "Ann    42Oslo",
       0,
       3,
       "that key does not go in a field"},
      {"blanks typed before a left field's value stay", std::vector<Key>{HOME} + typed(" "),
       " Ann   42Oslo", 0, 1, ""},
  };
  for (const auto& c : cases) {
    RecordForm form(threeFields(), "Ann    42Oslo");
    for (const Key& key : c.keys) EXPECT_EQ(FormResult::editing, form.press(key)) << c.what;
    EXPECT_EQ(c.text, form.recordText()) << c.what;
    EXPECT_EQ(c.field, form.current()) << c.what;
    EXPECT_EQ(c.caret, form.caret()) << c.what;
    EXPECT_EQ(c.message, form.message()) << c.what;
  }
}

TEST(RecordForm, EnterOnTheLastFieldSavesEscapeCancelsCtrlCQuits) {
  RecordForm form(threeFields(), "Ann    42Oslo");
  form.press(TAB);
  form.press(TAB);
  // Two tabs have reached CITY, the last field, and only there does Enter save. Escape and Ctrl-C
  // below end the form from its first field.
  EXPECT_EQ(FormResult::save, form.press(ENTER));
  EXPECT_EQ(FormResult::cancel, RecordForm(threeFields(), "").press(Key(1, '\x1b')));
  EXPECT_EQ(FormResult::quit, RecordForm(threeFields(), "").press(Key(1, '\x03')));
}

TEST(RecordForm, ARecordBeginningWithTheEndMarkerIsRefused) {
  RecordForm form(threeFields(), "");
  // Typing the backslash is accepted; the refusal comes when Enter on the last field asks to save,
  // and the form stays open so that the text can be put right.
  for (const Key& key : typed("\\x") + std::vector<Key>{TAB, TAB}) form.press(key);
  EXPECT_EQ(FormResult::editing, form.press(ENTER));
  EXPECT_EQ("a record cannot begin with \\, which ends the data", form.message());
  // A blank in front makes it a name like any other.
  for (const Key& key : std::vector<Key>{UP, UP, HOME} + typed(" ") + std::vector<Key>{TAB, TAB})
    form.press(key);
  EXPECT_EQ(FormResult::save, form.press(ENTER));
  EXPECT_EQ(" \\x" + std::string(10, ' '), form.recordText());
}

// Characters outside ASCII arrive as their UTF-8 bytes (see KeyDecoder::takeCharacters).
TEST(RecordForm, ACharacterOfCodePage437GoesInByItsCodeAnyOtherIsRefused) {
  const struct {
    const char* what;
    std::string key;
    std::string text;
    std::string message;
    char32_t character = 0;
  } cases[] = {
      {"e acute is 130", "\xc3\xa9", "Ann\x82   42Oslo", ""},
      {"a ring is 134", "\xc3\xa5", "Ann\x86   42Oslo", ""},
      {"a full block is 219", "\xe2\x96\x88", "Ann\xdb   42Oslo", ""},
      // Named as itself where a terminal shows it in one column: the line's first byte
      // stands in for it.
      {"o slash is not in the code page", "\xc3\xb8", "Ann    42Oslo",
       "? (U+00F8) has no code in code page 437", U'\u00F8'},
      {"nor is the euro sign", "\xe2\x82\xac", "Ann    42Oslo",
       "? (U+20AC) has no code in code page 437", U'\u20AC'},
      {"nor is a Cyrillic letter", "\xd0\x96", "Ann    42Oslo",
       "? (U+0416) has no code in code page 437", U'\u0416'},
      // A wide, a combining or an invisible character is named by its code alone.
      {"nor is an emoji", "\xf0\x9f\x98\x80", "Ann    42Oslo",
       "the character U+1F600 has no code in code page 437"},
      {"a combining accent", "\xcc\x81", "Ann    42Oslo",
       "the character U+0301 has no code in code page 437"},
      {"a CJK ideograph", "\xe4\xb8\xad", "Ann    42Oslo",
       "the character U+4E2D has no code in code page 437"},
      {"a soft hyphen", "\xc2\xad", "Ann    42Oslo",
       "the character U+00AD has no code in code page 437"},
      {"a control character of the C1 set", "\xc2\x85", "Ann    42Oslo",
       "the character U+0085 has no code in code page 437"},
      {"an overlong form is no character", "\xe0\x80\xa9", "Ann    42Oslo",
       "that key is no character of code page 437"},
  };
  for (const auto& c : cases) {
    RecordForm form(threeFields(), "Ann    42Oslo");
    EXPECT_EQ(FormResult::editing, form.press(c.key)) << c.what;
    EXPECT_EQ(c.text, form.recordText()) << c.what;
    EXPECT_EQ(c.message, form.message()) << c.what;
    EXPECT_EQ(c.character, form.messageCharacter()) << c.what;
  }
  // Such a character counts as one against the field's length.
  RecordForm full(threeFields(), "Annie  42Oslo");
  full.press("\xc3\xa9");
  full.press("\xc3\xa9");
  EXPECT_EQ("Annie\x82 42Oslo", full.recordText());
  EXPECT_EQ("NAME holds at most 6 characters", full.message());
}

// A refusal stays while the keys change nothing, so that a fast typist can still read it; the
// first key that changes something (a character typed, the caret moved, another field, the
// mode) takes it away, and a refusal of its own replaces it.
TEST(RecordForm, ARefusalStaysUntilAKeyChangesSomething) {
  const std::string refused = "? (U+00F8) has no code in code page 437";
  const struct {
    const char* what;
    std::vector<Key> keys;  // after the refused character, the caret at the start of NAME
    std::string message;
  } cases[] = {
      {"Left at the start", {LEFT}, refused},
      {"Home at the start", {HOME}, refused},
      {"Backspace at the start", {BACKSPACE}, refused},
      {"a key that goes in no field", {Key(1, '\x01')}, "that key does not go in a field"},
      {"another refused character", {Key("\xc3\xb8"), LEFT}, refused},
      {"a character typed", {Key(1, 'x')}, ""},
      {"the caret moved", {RIGHT}, ""},
      {"another field", {TAB}, ""},
      {"the mode switched", {INSERT}, ""},
      {"deleted", {DEL}, ""},
  };
  for (const auto& c : cases) {
    RecordForm form(threeFields(), "Ann    42Oslo");
    form.press(HOME);
    form.press(Key("\xc3\xb8"));
    ASSERT_EQ(refused, form.message());
    for (const Key& key : c.keys) form.press(key);
    EXPECT_EQ(c.message, form.message()) << c.what;
    EXPECT_EQ(c.message == refused ? U'\u00F8' : 0, form.messageCharacter()) << c.what;
  }
}

// What a paste holds goes in as typed text: its line breaks neither go to the next field nor
// save, Escape and Ctrl-C in it do not leave; in typing over it goes over.
TEST(RecordForm, APasteIsTypedAsTextAndNeverActsAsKeys) {
  const struct {
    const char* what;
    std::vector<Key> before;
    std::string paste;
    std::string text;
    int caret;
    std::string message;
  } cases[] = {
      {"line breaks between words",
       {},
       "X\r\ndy",
       "AnnX d 42Oslo",
       6,
       "NAME holds at most 6 characters"},
      {"Escape, Ctrl-C and Enter in it", {HOME}, "\x1b\x03\rJ\r", "JAnn   42Oslo", 1, ""},
      {"typing over", {INSERT, HOME}, "Bob\n", "Bob    42Oslo", 3, ""},
      {"a character the code page lacks",
       {},
       "\xc3\xa9\xc3\xb8",
       "Ann\x82   42Oslo",
       4,
       "? (U+00F8) has no code in code page 437"},
      {"only line breaks", {}, "\r\n", "Ann    42Oslo", 3, ""},
  };
  for (const auto& c : cases) {
    RecordForm form(threeFields(), "Ann    42Oslo");
    for (const Key& key : c.before) form.press(key);
    EXPECT_EQ(FormResult::editing, form.press(platform::pasteKey(c.paste))) << c.what;
    EXPECT_EQ(c.text, form.recordText()) << c.what;
    EXPECT_EQ(0, form.current()) << c.what;
    EXPECT_EQ(c.caret, form.caret()) << c.what;
    EXPECT_EQ(c.message, form.message()) << c.what;
  }
}

TEST(RecordForm, AFieldNotChangedKeepsItsBytes) {
  // AGE# written on the left by hand, and a byte nobody can type in CITY.
  RecordForm form(threeFields(), "Ann   7  \x82sa ");
  EXPECT_EQ("7", form.fields()[1].value);
  EXPECT_EQ("\x82sa", form.fields()[2].value);
  form.press(Key(1, 'e'));
  // The form shows 7 without its padding, yet AGE# must come back as "7" and two blanks.
  // Rebuilding it from the shown value would push the digit to the right in a field the user never
  // touched.
  EXPECT_EQ("Anne  7  \x82sa ", form.recordText());
  // Changed, the number goes to the right.
  form.press(TAB);
  form.press(Key(1, '0'));
  EXPECT_EQ("Anne   70\x82sa ", form.recordText());
}

}  // namespace
}  // namespace vellumo::browser
