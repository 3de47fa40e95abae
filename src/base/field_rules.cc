/*
 * Works out justification, key lengths and record lengths from a table's names and lengths alone,
 * with no state kept between calls; the sign that sortFieldOf gives a key length carries the
 * justification along with it.
 */
#include "base/field_rules.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <string>

#include "base/file_layout.h"

namespace vellumo {

bool rightJustified(std::string_view fieldName) {
  return !fieldName.empty() && fieldName.back() == RIGHT_JUSTIFY_SUFFIX;
}

bool dialogueCanTake(std::string_view fieldName) {
  const char lowest = NAME_ANSWER_RANGE[0];
  const char highest = NAME_ANSWER_RANGE[1];
  return !fieldName.empty() && fieldName.size() <= MAX_NAME_ANSWER &&
         std::all_of(fieldName.begin(), fieldName.end(),
                     [&](char c) { return c >= lowest && c <= highest; });
}

int findField(const FieldTable& fields, std::string_view answer) {
  // Entries count from 1, which leaves 0 free to mean no match.
  for (int k = 1; k <= fields.fieldCount; ++k)
    if (fields.fields[k].name == answer) return k;
  return 0;
}

// Widened before abs, so that a length of -32768 gives 32768.
int keyLengthBound(const FieldEntry& field) { return std::abs(static_cast<int>(field.length)); }

int longestKeyLength(const FieldEntry& field) {
  return std::min(keyLengthBound(field), MAX_KEY_LENGTH);
}

SortField sortFieldOf(const FieldEntry& field, int keyLength) {
  return SortField{field.startColumn,
                   static_cast<int16_t>(rightJustified(field.name) ? -keyLength : keyLength)};
}

std::string tooLongForARecord(const std::string& what, int total) {
  return what + " add up to " + std::to_string(total) + " characters; a record holds at most " +
         std::to_string(MAX_RECORD_LENGTH);
}

// Three fields give 2 * 3 + 4 = 10.
int indexRecordLengthOf(const FieldTable& fields) { return 2 * fields.fieldCount + FOUR_DIGITS; }

std::string_view unpadded(std::string_view fieldText, bool rightJustified) {
  const size_t last = fieldText.find_last_not_of(' ');
  // Text of blanks alone, or none, leaves here, so the search for a first non-blank below is sure
  // to find one.
  if (last == std::string_view::npos) return {};
  fieldText = fieldText.substr(0, last + 1);
  if (rightJustified) fieldText.remove_prefix(fieldText.find_first_not_of(' '));
  return fieldText;
}

}  // namespace vellumo
