// The form in which the browser edits one record, or a new one: one field per line, the field
// under the caret edited as a line of text. A pure model: keys in, the values and a line
// saying why a key or the save was refused out.
// A field takes the characters of code page 437 as the keyboard hands them over (' ' to '~'
// as they stand, those outside ASCII in UTF-8, see platform/key_decoder.h) and at most its
// length of them; a character the code page lacks is refused with a line naming it, as itself
// where a screen can show it. The Insert key switches between inserting at the caret and
// typing over the character under it. A line saying why a key was refused stays until a key
// changes something (the values, the caret, the field, the mode). A paste goes in as its
// characters typed (see platform::pastedCharacters), line breaks and all as blanks. On save
// each value is padded to its field's length with blanks, on the left for a field whose name
// ends in '#' (stored right-justified, as import stores it), and a record that would begin
// with the end marker is refused. A field whose value was not changed keeps the bytes it had,
// padding and all.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "platform/keyboard.h"

namespace vellumo::browser {

struct FormField {
  std::string name;
  int length = 0;
  bool rightJustified = false;
  std::string value;   // without its padding blanks
  std::string stored;  // the field's text in the record as it was read; empty for a new one
};

enum class FormResult { editing, save, cancel, quit };

class RecordForm {
 public:
  // The fields of `fields` holding the values of `recordText`, or empty when it is empty (a
  // new record). The caret at the end of the first field.
  RecordForm(const FieldTable& fields, std::string_view recordText);

  // Characters edit the field; Left, Right, Home, End move the caret; Backspace and Delete
  // delete; Insert switches between inserting and typing over; Tab and Down go to the next
  // field, Up (and Shift-Tab) to the one before; Enter goes to the next field and on the last
  // one saves; Escape leaves without a change; Ctrl-C quits the browser.
  FormResult press(const platform::Key& key);

  const std::vector<FormField>& fields() const { return fields_; }
  int current() const { return current_; }  // 0-based field under the caret
  int caret() const { return caret_; }      // 0-based position in that field's value
  // Why a key was refused, or empty.
  const std::string& message() const { return message_; }
  // The character the message begins with, which the code page lacks (its first byte stands
  // in for it); 0 when it begins with none.
  char32_t messageCharacter() const { return messageCharacter_; }
  // Typing goes over the character under the caret instead of going in before it.
  bool typesOver() const { return overwrite_; }
  // The record text the values make: each padded to its field's length, end to end.
  std::string recordText() const;

 private:
  FormResult handle(const platform::Key& key);
  void goToField(int field);
  // Puts the byte in at the caret, or over the character there, when the field has room; else
  // says it has none.
  void type(char byte);
  void say(std::string message, char32_t character = 0);

  std::vector<FormField> fields_;
  int current_ = 0;
  int caret_ = 0;
  bool overwrite_ = false;
  std::string message_;
  char32_t messageCharacter_ = 0;
  bool said_ = false;  // the key being handled set the message
};

// The code page 437 byte that `key` types, or nothing for a key that types none; `refusal`
// then says why when the key is a character (one the code page lacks), else it is left empty.
// With `shownAsItself`, a lacking character that shows in one column as itself is named so:
// the refusal begins with a stand-in byte for it, and it goes to *shownAsItself (else 0).
std::optional<char> typedByte(const platform::Key& key, std::string& refusal,
                              char32_t* shownAsItself = nullptr);

// The value of a field as the form shows it, and back.
std::string formValue(std::string_view fieldText, bool rightJustified);
std::string storedText(const std::string& value, int length, bool rightJustified);

}  // namespace vellumo::browser
