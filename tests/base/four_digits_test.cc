/*
 * Checks the four-digit text form of the numbers 0 to 9999 in both directions. readFourDigits
 * returns an optional, which stays empty for text that is not exactly four digits.
 */
#include "base/four_digits.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace vellumo {
namespace {

TEST(FourDigits, WrittenWithLeadingZeros) {
  const struct {
    int n;
    const char* text;
  } cases[] = {{0, "0000"},   {1, "0001"},    {12, "0012"},
               {500, "0500"}, {2000, "2000"}, {9999, "9999"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, fourDigitNumber(c.n)) << c.n;
  // Goes through the whole range, with snprintf as the independent source of the expected text.
  // The ASSERT forms end the test at the first mismatch, so one fault does not print thousands of
  // failures.
  for (int n = 0; n <= 9999; ++n) {
    char expected[8];
    std::snprintf(expected, sizeof expected, "%04d", n);
    ASSERT_EQ(expected, fourDigitNumber(n));
    ASSERT_EQ(n, fourDigitValue(expected));
    ASSERT_EQ(n, readFourDigits(expected));
  }
}

// A code read from a file that anyone may have written is taken only as four digits.
TEST(FourDigits, ReadFromAFileOnlyWhenFourDigits) {
  const struct {
    const char* text;
    std::optional<int> value;
  } cases[] = {{"0012", 12},           {"2000", 2000},
               {"012", std::nullopt},  {"00012", std::nullopt},
               {" 012", std::nullopt}, {"001 ", std::nullopt},
               {"-001", std::nullopt}, {"00a1", std::nullopt},
               {"", std::nullopt},     {"\\   ", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(c.value, readFourDigits(c.text)) << c.text;
}

}  // namespace
}  // namespace vellumo
