#include "browser/record_form.h"

#include <algorithm>
#include <cstdio>

#include "base/code_page.h"
#include "base/field_rules.h"
#include "base/file_layout.h"
#include "frontend/text_codes.h"

namespace vellumo::browser {

using platform::isExtended;

std::optional<char> typedByte(const platform::Key& key, std::string& refusal) {
  refusal.clear();
  if (key.size() == 1) {
    if (key[0] >= ' ' && key[0] <= '~') return key[0];
    return std::nullopt;
  }
  if (key.empty() || static_cast<unsigned char>(key[0]) < 0xC2) return std::nullopt;
  const std::optional<std::u32string> text = frontend::decodeUtf8(key);
  if (!text || text->size() != 1) {
    refusal = "that key is no character of code page 437";
    return std::nullopt;
  }
  if (const std::optional<unsigned char> code = cp437Code((*text)[0]))
    return static_cast<char>(*code);
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>((*text)[0]));
  refusal = std::string("the character ") + number + " has no code in code page 437";
  return std::nullopt;
}

std::string formValue(std::string_view fieldText, bool rightJustified) {
  return std::string(unpadded(fieldText, rightJustified));
}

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
  current_ = std::clamp(field, 0, std::max(static_cast<int>(fields_.size()) - 1, 0));
  caret_ =
      fields_.empty() ? 0 : static_cast<int>(fields_[static_cast<size_t>(current_)].value.size());
}

void RecordForm::type(char byte) {
  FormField& field = fields_[static_cast<size_t>(current_)];
  if (static_cast<int>(field.value.size()) >= field.length) {
    message_ = field.name + " holds at most " + std::to_string(field.length) +
               (field.length == 1 ? " character" : " characters");
  } else {
    field.value.insert(static_cast<size_t>(caret_++), 1, byte);
  }
}

std::string RecordForm::recordText() const {
  std::string text;
  for (const FormField& field : fields_) {
    const bool unchanged = static_cast<int>(field.stored.size()) == field.length &&
                           field.value == formValue(field.stored, field.rightJustified);
    text += unchanged ? field.stored : storedText(field.value, field.length, field.rightJustified);
  }
  return text;
}

FormResult RecordForm::press(const platform::Key& key) {
  message_.clear();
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
        const std::string text = recordText();
        if (!text.empty() && text.front() == END_MARKER) {
          message_ = "a record cannot begin with \\, which ends the data";
          return FormResult::editing;
        }
        return FormResult::save;
      }
    } else if (c == platform::KEY_BACKSPACE) {
      if (caret_ > 0) value.erase(static_cast<size_t>(--caret_), 1);
    } else if (c >= ' ' && c <= '~') {
      type(c);
    } else {
      message_ = "that key does not go in a field";
    }
    return FormResult::editing;
  }
  std::string refusal;
  if (const std::optional<char> byte = typedByte(key, refusal)) {
    type(*byte);
    return FormResult::editing;
  }
  if (!refusal.empty()) {
    message_ = refusal;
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
  } else {
    message_ = "that key does not go in a field";
  }
  return FormResult::editing;
}

}  // namespace vellumo::browser
