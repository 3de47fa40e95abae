// How import reads a value: as text, as a whole number of zero or more, or as a number with
// decimals as a NAME#:LENGTH.DECIMALS field stores it; and what a column's values make of a
// field found from the data.
#pragma once

#include <string>
#include <string_view>

#include "base/digits.h"

namespace vellumo::frontend {

// Digits with at most one point among or after them, as a number's value stands.
inline bool plainNumber(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point)
      point = true;
    else if (c >= '0' && c <= '9')
      digit = true;
    else
      return false;
  }
  return digit;
}

// A number of zero or more digits before a point and of digits after it, as a # field with
// decimals stores it: no leading zeros but one before the point, exactly `decimals` digits
// after it.
struct DecimalForm {
  bool number = false;           // the text is such a number, with a sign or without
  bool tooManyDecimals = false;  // it has more decimals than the field holds (`text` empty)
  bool negative = false;
  std::string text;
};
DecimalForm decimalForm(std::string_view text, int decimals);

// A value that reads as a number but is no whole number of zero or more: a sign, a point or a
// thousands separator among digits.
bool numberOutOfOrder(std::string_view text);

// A whole number with a leading zero, other than 0 itself ("007", "00"): an identifier or a
// code such as a ZIP code, which keeps its form and does not sort by size.
inline bool leadingZero(std::string_view text) {
  return text.size() > 1 && text[0] == '0' && isDigits(text);
}

// What a column's values are, for a field found from the data.
struct ColumnStats {
  int longest = 0;        // code page 437 characters, trailing blanks left out
  int longestNumber = 0;  // of the values with leading blanks left out too
  bool values = false;    // a non-empty value was seen
  bool whole = true;      // every non-empty value is a whole number of zero or more
  bool decimal = true;    // every non-empty value is a number of zero or more with a point or not
  int wholeDigits = 1;    // digits before the point, leading zeros left out
  int decimals = 0;       // most digits after the point
  bool zeroLed = false;   // a whole number other than 0 begins with 0: an identifier
  bool cut = false;       // a value longer than any record

  // One value: its code page 437 text without the trailing blanks (`kept`), the characters it
  // held that have no code (each counted as one), and whether the reader cut it.
  void add(std::string_view kept, int missing, bool cut);
  // A value that is no text in the encoding, of `bytes` bytes without its trailing blanks: no
  // number, as long as its bytes.
  void addUnreadable(size_t bytes, bool cut);

  // The field the column makes: a number (a name ending in '#') with `decimals` digits after
  // the point, or text (a column of numbers that holds a leading zero among them too);
  // `length` the longest value as that field holds it, past 32767 for a value longer than any
  // record.
  struct Field {
    bool number = false;
    int decimals = 0;
    int length = 1;
  };
  Field field() const;
};

}  // namespace vellumo::frontend
