// The rules a field table follows wherever it is used: which fields hold their values
// right-justified, which names and key lengths the sort dialogue takes, how long a record and
// an index record of a table may or must be. The dialogue, the batch answers, import and
// export, the key-room check and the index order all take them from here.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "base/run_tables.h"

namespace vellumo {

// A field whose name ends in this holds its value right-justified and is sorted so.
inline constexpr char RIGHT_JUSTIFY_SUFFIX = '#';
// The sort-field question takes up to 12 characters, each from ' ' to 'z'.
inline constexpr size_t MAX_NAME_ANSWER = 12;
inline constexpr const char* NAME_ANSWER_RANGE = " z";  // as the prompt editor's ranges go
// The key-length question takes one or two digits.
inline constexpr size_t MAX_KEY_LENGTH_DIGITS = 2;
inline constexpr int MAX_KEY_LENGTH = 99;
// The fields of a record add up to at most this many characters.
inline constexpr int MAX_RECORD_LENGTH = 32767;

// Whether fields whose lengths add up to `total` make a record: at most MAX_RECORD_LENGTH.
inline bool fitsInARecord(int total) { return total <= MAX_RECORD_LENGTH; }
// The line for `what` (fields, columns) whose lengths add up to `total`, more than a record
// holds: "the fields of P add up to 32768 characters; a record holds at most 32767".
std::string tooLongForARecord(const std::string& what, int total);

// The name ends in RIGHT_JUSTIFY_SUFFIX.
bool rightJustified(std::string_view fieldName);

// The name can be typed as the answer to the sort-field question: 1 to MAX_NAME_ANSWER
// characters from ' ' to 'z'. A field of any other name cannot be chosen in the dialogue.
bool dialogueCanTake(std::string_view fieldName);

// The first field whose name equals the answer exactly (case and blanks count), or 0: the
// field the sort-field question chooses.
int findField(const FieldTable& fields, std::string_view answer);

// The key lengths the dialogue takes for the field are 1 to this, the magnitude of its length
// (a header's length may be negative; 0: the field cannot be chosen). The question names it.
int keyLengthBound(const FieldEntry& field);
// The longest key length an answer can give for the field: keyLengthBound, at most
// MAX_KEY_LENGTH.
int longestKeyLength(const FieldEntry& field);

// The sort field that takes `keyLength` characters of `field`: negative for a field whose
// name makes it right-justified, so that its slice is justified as its values are.
SortField sortFieldOf(const FieldEntry& field, int keyLength);

// A pair for every field and the four digits of the record number: an index record of this
// length holds every entry of the table whole.
int indexRecordLengthOf(const FieldTable& fields);

// Puts a value into its field's `length` bytes at `field`, which hold blanks: at their start,
// or against their end for a right-justified field. Done for every value imported, so it is
// worked out where it is called. Requires: value.size() <= length.
inline void placeInField(char* field, size_t length, std::string_view value, bool rightJustified) {
  assert(value.size() <= length);
  std::copy(value.begin(), value.end(), rightJustified ? field + (length - value.size()) : field);
}
// The value of a field's text without its padding blanks (trailing ones, and the leading ones
// of a right-justified field), as export writes it.
std::string_view unpadded(std::string_view fieldText, bool rightJustified);

}  // namespace vellumo
