// The four-digit code of record numbers and ranks: exactly four decimal digits with leading
// zeros ("0012"), written at the end of every sort key and index entry and in front of every
// entry of an index batch, and read back by the index build and by whoever checks an index.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "base/digits.h"
#include "base/file_layout.h"

namespace vellumo {

// Requires: 0 <= n <= 9999. 12 -> "0012".
std::string fourDigitNumber(int n);

// Writes fourDigitNumber(n) at out; returns the position after it. Done for every key and
// entry, so it is worked out where it is called.
inline char* putFourDigits(char* out, int n) {
  assert(n >= 0 && n <= 9999);
  // Two digits at a time: "00" to "99", two characters each.
  static constexpr auto pairs = [] {
    std::array<char, 200> digits{};
    for (int i = 0; i < 100; ++i) {
      digits[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
      digits[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return digits;
  }();
  const auto high = static_cast<size_t>(n / 100);
  const auto low = static_cast<size_t>(n % 100);
  std::memcpy(out, &pairs[2 * high], 2);
  std::memcpy(out + 2, &pairs[2 * low], 2);
  return out + FOUR_DIGITS;
}

// The value of a code this module wrote. Read twice for every record of a run, so written out
// digit by digit. Requires: four decimal digits.
inline int fourDigitValue(std::string_view digits) {
  assert(digits.size() == FOUR_DIGITS);
  assert(isDigits(digits));
  return (digits[0] - '0') * 1000 + (digits[1] - '0') * 100 + (digits[2] - '0') * 10 +
         (digits[3] - '0');
}

// The value of a code read from a file that anyone may have written: nothing unless `digits`
// is four decimal digits.
std::optional<int> readFourDigits(std::string_view digits);

}  // namespace vellumo
