/*
 * Writes a number as four digits and reads it back, testing length and characters first because
 * fourDigitValue merely asserts them.
 */
#include "base/four_digits.h"

namespace vellumo {

std::string fourDigitNumber(int n) {
  std::string digits(FOUR_DIGITS, '0');
  putFourDigits(digits.data(), n);
  return digits;
}

std::optional<int> readFourDigits(std::string_view digits) {
  if (digits.size() != FOUR_DIGITS ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return fourDigitValue(digits);
}

}  // namespace vellumo
