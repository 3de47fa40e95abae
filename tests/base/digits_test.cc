#include "base/digits.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumo {
namespace {

// The two rules side by side: they differ only for the empty text.
TEST(Digits, AWholeNumberAsWrittenAndDigitsThatMayBeLeftOut) {
  const struct {
    std::string text;
    bool digits;         // isDigits
    bool digitsOrEmpty;  // isDigitsOrEmpty
  } cases[] = {
      {"", false, true},
      {"0", true, true},
      {"007", true, true},
      {"0123456789", true, true},
      {"12a", false, false},
      {"-1", false, false},
      {"1.5", false, false},
      {" 1", false, false},
      {"1 ", false, false},
      {"+1", false, false},
      {"/", false, false},
      {":", false, false},
      {std::string(1, '\0'), false, false},
      {"\xd9\xa3", false, false},  // an Arabic-Indic 3
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.digits, isDigits(c.text)) << c.text;
    EXPECT_EQ(c.digitsOrEmpty, isDigitsOrEmpty(c.text)) << c.text;
  }
}

}  // namespace
}  // namespace vellumo
