/*
 * Turns keys into edits of a record's field values, and the values back into record text of fixed
 * width. press notes the field, caret, mode and value, lets handle do the work, then clears an old
 * message if something changed and nothing new was said. handle edits through goToField, type and
 * say, and asks typedByte which byte a longer key stands for. Between keys caret_ stays within 0
 * and the length of the current value, which the insertions and erasures rely on.
 */
#include "browser/record_form.h"

#include <algorithm>

#include "base/code_page.h"
#include "base/field_rules.h"
#include "base/file_layout.h"
#include "frontend/text_codes.h"

namespace vellumo::browser {

using platform::isExtended;

namespace {

// Characters that every terminal font in common use shows in one column as themselves: the
// Latin, Greek and Cyrillic letters and the punctuation, currency and arrow signs, without
// combining marks, spaces of other widths or controls.
bool showsAsItself(char32_t c) {
  // Both ends of a range belong to it. The gaps leave out, among others, the soft hyphen 0xAD and
  // the combining marks 0x300 to 0x36F and 0x483 to 0x489.
  static const struct {
    char32_t first;
    char32_t last;
  } ranges[] = {{0xA1, 0xAC},     {0xAE, 0x2FF},    {0x370, 0x482},   {0x48A, 0x52F},
                {0x1E00, 0x1FFF}, {0x2010, 0x2027}, {0x2030, 0x205E}, {0x20A0, 0x20C0},
                {0x2100, 0x214F}, {0x2190, 0x22FF}};
  for (const auto& range : ranges)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

}  // namespace

std::optional<char> typedByte(const platform::Key& key, std::string& refusal,
                              char32_t* shownAsItself) {
  refusal.clear();
  if (shownAsItself != nullptr) *shownAsItself = 0;
  if (key.size() == 1) {
    if (key[0] >= ' ' && key[0] <= '~') return key[0];
    return std::nullopt;
  }
  // No UTF-8 sequence of several bytes begins below 0xC2, so such a key leaves with the refusal
  // empty, and handle goes on to test it as an extended key. The cast matters where char is
  // signed: 0xC3 would compare as a negative number.
  if (key.empty() || static_cast<unsigned char>(key[0]) < 0xC2) return std::nullopt;
  const std::optional<std::u32string> text = frontend::decodeUtf8(key);
  if (!text || text->size() != 1) {
    refusal = "that key is no character of code page 437";
    return std::nullopt;
  }
  // For example é arrives as the bytes C3 A9, decodes to U+00E9 and is returned as the byte 0x82.
  if (const std::optional<unsigned char> code = cp437Code((*text)[0]))
    return static_cast<char>(*code);
  const char32_t character = (*text)[0];
  const std::string number = codePointName(character);
  if (shownAsItself != nullptr && showsAsItself(character)) {
    *shownAsItself = character;
    refusal = "? (" + number + ") has no code in code page 437";
  } else {
    refusal = "the character " + number + " has no code in code page 437";
  }
  return std::nullopt;
}

std::string formValue(std::string_view fieldText, bool rightJustified) {
  return std::string(unpadded(fieldText, rightJustified));
}

// The result is exactly `length` bytes, a longer value being cut to its first ones: "42" in a
// field of 5 gives "42" and three blanks, or three blanks and "42" when right-justified.
std::string storedText(const std::string& value, int length, bool rightJustified) {
  const std::string_view kept = unpadded(value, rightJustified);
  std::string text(static_cast<size_t>(length), ' ');
  placeInField(text.data(), text.size(), kept.substr(0, text.size()), rightJustified);
  return text;
}

RecordForm::RecordForm(const FieldTable& fields, std::string_view recordText) {
  for (int k = 1; k <= fields.fieldCount; ++k) {
    const FieldEntry& entry = fields.fields[k];
    FormField field{entry.name, entry.length, rightJustified(entry.name), {}, {}};
    if (!recordText.empty()) {
      // Columns count from 1: a field of length 5 that starts at column 11 takes the bytes 10 to
      // 14. A field that starts past the end of the text stays empty, since substr would throw
      // there.
      const size_t start = static_cast<size_t>(entry.startColumn - 1);
      const std::string_view text =
          start < recordText.size() ? recordText.substr(start, static_cast<size_t>(entry.length))
                                    : std::string_view();
      field.value = formValue(text, field.rightJustified);
      field.stored = std::string(text);
    }
    fields_.push_back(std::move(field));
  }
  goToField(0);
}

void RecordForm::goToField(int field) {
  // The inner max keeps the upper bound at 0 when there are no fields, as clamp needs bounds in
  // order. Moving past either end stays on that field, with the caret put at its end.
  current_ = std::clamp(field, 0, std::max(static_cast<int>(fields_.size()) - 1, 0));
  caret_ =
      fields_.empty() ? 0 : static_cast<int>(fields_[static_cast<size_t>(current_)].value.size());
}

void RecordForm::say(std::string message, char32_t character) {
  message_ = std::move(message);
  messageCharacter_ = character;
  said_ = true;
}

void RecordForm::type(char byte) {
  FormField& field = fields_[static_cast<size_t>(current_)];
  const int size = static_cast<int>(field.value.size());
  // At the end of the value there is nothing to type over, so overwriting falls through to the
  // insertion and its room check. In a full field of 3 holding "abc" with the caret at 1, typing X
  // over gives "aXc", while inserting is refused.
  if (overwrite_ && caret_ < size) {
    field.value[static_cast<size_t>(caret_++)] = byte;
  } else if (size < field.length) {
    field.value.insert(static_cast<size_t>(caret_++), 1, byte);
  } else {
    say(field.name + " holds at most " + std::to_string(field.length) +
        (field.length == 1 ? " character" : " characters") +
        (overwrite_ || caret_ == size ? "" : ": Insert types over"));
  }
}

std::string RecordForm::recordText() const {
  std::string text;
  for (const FormField& field : fields_) {
    // A text cut short by the end of the record fails the length test and is padded anew, so each
    // field adds exactly its length and the ones after it keep their columns.
    const bool unchanged = static_cast<int>(field.stored.size()) == field.length &&
                           field.value == formValue(field.stored, field.rightJustified);
    text += unchanged ? field.stored : storedText(field.value, field.length, field.rightJustified);
  }
  return text;
}

FormResult RecordForm::press(const platform::Key& key) {
  const int field = current_;
  const int caret = caret_;
  const bool overwrite = overwrite_;
  const std::string value = fields_.empty() ? "" : fields_[static_cast<size_t>(field)].value;
  said_ = false;
  const FormResult result = handle(key);
  const bool changed = current_ != field || caret_ != caret || overwrite_ != overwrite ||
                       (!fields_.empty() && fields_[static_cast<size_t>(field)].value != value);
  // A key without effect, such as Left at the start of a value, keeps the message shown. Comparing
  // the one value is enough, because a move to another field already shows in current_.
  if (changed && !said_) say("");
  return result;
}

FormResult RecordForm::handle(const platform::Key& key) {
  if (platform::isPaste(key)) {
    // Typed character by character into the field under the caret; none of them is a key
    // that moves, saves or leaves.
    if (!fields_.empty())
      for (const platform::Key& character : platform::pastedCharacters(platform::pastedText(key)))
        handle(character);
    return FormResult::editing;
  }
  // Without fields there is nothing to index below, so this must come first; any key but Ctrl-C
  // then leaves the form.
  if (fields_.empty())
    return platform::isCharacter(key, platform::CTRL_C) ? FormResult::quit : FormResult::cancel;
  FormField& field = fields_[static_cast<size_t>(current_)];
  std::string& value = field.value;
  const int last = static_cast<int>(fields_.size()) - 1;
  if (key.size() == 1) {
    const char c = key[0];
    if (c == platform::CTRL_C) return FormResult::quit;
    if (c == platform::KEY_ESCAPE) return FormResult::cancel;
    if (c == platform::KEY_TAB) {
      goToField(current_ + 1);
    } else if (c == platform::KEY_ENTER) {
      if (current_ < last) {
        goToField(current_ + 1);
      } else {
        // Tested on the padded text as it would be stored, because a record that begins with the
        // end marker would be read as the end of the data.
        if (beginsWithEndMarker(recordText())) {
          say(END_MARKER_REFUSAL);
          return FormResult::editing;
        }
        return FormResult::save;
      }
    } else if (c == platform::KEY_BACKSPACE) {
      if (caret_ > 0) value.erase(static_cast<size_t>(--caret_), 1);
    } else if (c >= ' ' && c <= '~') {
      type(c);
    } else {
      say("that key does not go in a field");
    }
    return FormResult::editing;
  }
  std::string refusal;
  char32_t character = 0;
  // Three outcomes: a byte to type, a refusal to show, or neither, and only then is the key tried
  // as a caret or editing key.
  if (const std::optional<char> byte = typedByte(key, refusal, &character)) {
    type(*byte);
    return FormResult::editing;
  }
  if (!refusal.empty()) {
    say(refusal, character);
    return FormResult::editing;
  }
  if (isExtended(key, platform::SCAN_LEFT)) {
    caret_ = std::max(caret_ - 1, 0);
  } else if (isExtended(key, platform::SCAN_RIGHT)) {
    caret_ = std::min(caret_ + 1, static_cast<int>(value.size()));
  } else if (isExtended(key, platform::SCAN_HOME)) {
    caret_ = 0;
  } else if (isExtended(key, platform::SCAN_END)) {
    caret_ = static_cast<int>(value.size());
  } else if (isExtended(key, platform::SCAN_DELETE)) {
    if (caret_ < static_cast<int>(value.size())) value.erase(static_cast<size_t>(caret_), 1);
  } else if (isExtended(key, platform::SCAN_DOWN)) {
    goToField(current_ + 1);
  } else if (isExtended(key, platform::SCAN_UP) || isExtended(key, platform::SCAN_SHIFT_TAB)) {
    goToField(current_ - 1);
  } else if (isExtended(key, platform::SCAN_INSERT)) {
    overwrite_ = !overwrite_;
  } else {
    say("that key does not go in a field");
  }
  return FormResult::editing;
}

}  // namespace vellumo::browser
