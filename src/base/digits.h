// Texts of the decimal digits 0 to 9, as arguments, answers, numbers and record numbers are
// read: two rules, one that asks for a digit at least and one that takes none at all. Inline:
// they are asked of every value imported and every index entry read.
#pragma once

#include <algorithm>
#include <string_view>

namespace vellumo {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// One digit or more and nothing else: a whole number as written ("007", never "").
inline bool isDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Nothing but digits, or nothing at all: a part of a number that may be left out, such as
// the digits before a point in ".5".
inline bool isDigitsOrEmpty(std::string_view text) {
  return std::all_of(text.begin(), text.end(), isDigit);
}

}  // namespace vellumo
