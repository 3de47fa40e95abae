/*
 * Wraps the inline conversions with a string result and a checked read.
 */
#include "base/four_digits.h"

namespace vellumo {

std::string fourDigitNumber(int n) {
  std::string digits(FOUR_DIGITS, '0');
  putFourDigits(digits.data(), n);
  return digits;
}

std::optional<int> readFourDigits(std::string_view digits) {
  // Tested first, because fourDigitValue only asserts its precondition.
  if (digits.size() != FOUR_DIGITS || !isDigits(digits)) return std::nullopt;
  return fourDigitValue(digits);
}

}  // namespace vellumo
