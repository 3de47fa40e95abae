#include "frontend/text_codes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vellumo::frontend {
namespace {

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
  const char* const bad[] = {
      "\xFF", "\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "a\x80"};
  for (const char* text : bad) EXPECT_FALSE(decodeUtf8(text)) << text;
  EXPECT_EQ(U"Z\u00fcrich \u20ac\U0001F600",
            decodeUtf8("Z\xC3\xBCrich \xE2\x82\xAC\xF0\x9F\x98\x80"));
}

TEST(TextCodes, VisibleTextShowsWhatWouldActOnTheTerminal) {
  const struct {
    std::string text;
    const char* shown;
  } cases[] = {
      {"P\x1b]0;owned\x07", "P\\x1b]0;owned\\x07"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"tab\there\r\n\x7f", "tab\\x09here\\x0d\\x0a\\x7f"},
      {"evil\xE2\x80\xAEtxt", "evilU+202Etxt"},                    // right-to-left override
      {"\xE2\x80\x8B\xEF\xBB\xBF\xC2\xAD", "U+200BU+FEFFU+00AD"},  // zero width, BOM, soft hyphen
      {"\xC2\x9B"
       "31m",
       "U+009B31m"},                               // the C1 control sequence introducer
      {"\xE2\x80\xA8", "U+2028"},                  // line separator
      {"\xF3\xA0\x80\x81", "U+E0001"},             // language tag
      {"bad \xFF\xC3 end", "bad \\xff\\xc3 end"},  // not UTF-8: byte by byte
      {"\xC3", "\\xc3"},                           // cut short at the end
      // Left as they are: printable ASCII, accents, box glyphs, arrows, an emoji.
      {"Z\xC3\xBCrich \xE2\x86\x90\xE2\x95\x90 \xF0\x9F\x98\x80 \\ \"q\"",
       "Z\xC3\xBCrich \xE2\x86\x90\xE2\x95\x90 \xF0\x9F\x98\x80 \\ \"q\""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.shown, visibleText(c.text)) << c.shown;
}

}  // namespace
}  // namespace vellumo::frontend
