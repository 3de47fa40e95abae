#include "frontend/text_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellumo::frontend {
namespace {

TEST(TextCodes, UnicodeCharactersAndTheirCodePage437Codes) {
  const struct {
    char32_t c;
    int code;  // -1: no code
  } cases[] = {{U' ', 32},      {U'A', 65},      {U'~', 126},  {U'\u00fc', 0x81},
               {U'\u00c9', 0x90}, {U'\u263a', 1}, {U'\u2302', 127}, {U'\u00a0', 255},
               {U'\u20ac', -1}, {U'\t', -1},     {U'\n', -1},  {U'\0', -1},
               {U'\u00c3', -1}};
  for (const auto& c : cases) {
    const std::optional<unsigned char> code = cp437Code(c.c);
    EXPECT_EQ(c.code, code ? *code : -1) << static_cast<unsigned>(c.c);
  }
}

TEST(TextCodes, EveryCodeButZeroComesBackFromItsGlyph) {
  std::string all;
  for (int code = 1; code <= 255; ++code) all += static_cast<char>(code);
  const std::optional<std::u32string> chars = decodeUtf8(cp437ToUtf8(all));
  ASSERT_TRUE(chars);
  ASSERT_EQ(255u, chars->size());
  for (int code = 1; code <= 255; ++code)
    EXPECT_EQ(code, cp437Code((*chars)[static_cast<size_t>(code - 1)]).value_or(0)) << code;
  EXPECT_EQ(" ", cp437ToUtf8(std::string(1, '\0')));
}

TEST(TextCodes, MalformedUtf8IsRefused) {
  const char* const bad[] = {"\xFF", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80",
                             "\xF4\x90\x80\x80", "a\x80"};
  for (const char* text : bad) EXPECT_FALSE(decodeUtf8(text)) << text;
  EXPECT_EQ(U"Z\u00fcrich \u20ac\U0001F600", decodeUtf8("Z\xC3\xBCrich \xE2\x82\xAC\xF0\x9F\x98\x80"));
}

}  // namespace
}  // namespace vellumo::frontend
