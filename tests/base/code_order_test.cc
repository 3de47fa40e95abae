#include "base/code_order.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumo {
namespace {

TEST(CharacterCodeOrder, TextsCompareAsUnsignedCodes) {
  const struct {
    std::string smaller;
    std::string larger;
  } cases[] = {
      {"", std::string(1, '\0')},
      {"", " "},
      {"A", "a"},
      {"Z", "a"},
      {"AB", "ABC"},
      {"ABC", "ABD"},
      {"ABC", "B"},
      {" A", "A"},
      {"\x7F", "\x80"},
      {"z", "\xE9"},
      {"\xFE", "\xFF"},
      {std::string("A\0", 2), "A\x01"},
      // Past the first eight characters, where they are compared eight at a time.
      {"SMITH JOHN 0042", "SMITH JOHN 0043"},
      {"SMITH JOHN 0042", "SMITH JOHN 00420"},
      {"SMITH JOHN\x7F", "SMITH JOHN\x80"},
      {"SMITH JOHN ", std::string("SMITH JOHN \0", 12)},
      {"SMITH JOHNS00000001", "SMITH JOHNS00000002"},
      // Eight characters that differ in more than one place: the first difference decides,
      // whatever the later ones, and every code counts unsigned.
      {"A000000Z", "B000000A"},
      {"SMITH JOHN 0042 A000000Z", "SMITH JOHN 0042 B000000A"},
      {"\x7F" + std::string(7, '\xFF'), "\x80" + std::string(7, '\0')},
      {"SMITH JO" + std::string(7, '\0') + "\xFF", "SMITH JO\x01" + std::string(7, '\0')},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(codeOrderLess(c.smaller, c.larger)) << c.smaller << " / " << c.larger;
    EXPECT_FALSE(codeOrderLess(c.larger, c.smaller)) << c.smaller << " / " << c.larger;
    EXPECT_FALSE(codeOrderLess(c.smaller, c.smaller)) << c.smaller;
    // Texts known to agree on a first part compare alike from its end on.
    size_t common = 0;
    while (common < c.smaller.size() && common < c.larger.size() &&
           c.smaller[common] == c.larger[common])
      ++common;
    for (size_t from = 0; from <= common; ++from) {
      EXPECT_TRUE(codeOrderLessFrom(c.smaller, c.larger, from)) << c.smaller << " from " << from;
      EXPECT_FALSE(codeOrderLessFrom(c.larger, c.smaller, from)) << c.smaller << " from " << from;
    }
  }
  EXPECT_FALSE(codeOrderLess("a b", "a b"));
  EXPECT_TRUE(codeOrderLess("a  b", "a b"));
}

}  // namespace
}  // namespace vellumo
