/*
 * Checks how text in UTF-8, Latin-1, code page 1252 or code page 437 becomes code page 437 bytes,
 * and what is reported when a character has no such code. The conversion tests go through one
 * helper that gathers the output bytes, the result and the characters handed to the callback, so
 * that a table row can check them together. Two further tests cover the length of the printable
 * ASCII prefix and the lookup of an encoding by name.
 */
#include "frontend/input_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumo::frontend {
namespace {

struct Converted {
  std::string bytes;
  InputText::Result result;
  std::u32string missing;
};

Converted convert(Encoding encoding, bool transliterate, const std::string& text) {
  Converted out;
  // The callback appends while the conversion runs, so `missing` holds the characters in the order
  // they were reported, repeats included.
  out.result = InputText(encoding, transliterate).convert(text, out.bytes, [&](char32_t c) {
    out.missing += c;
  });
  return out;
}

// Code page 437 codes written out: é 0x82, ü 0x81, £ 0x9C, ñ 0xA4, ² 0xFD, no-break space 0xFF,
// ☺ 0x01, ⌂ 0x7F.
TEST(InputText, EachEncodingGivesTheCodesOfItsCharacters) {
  const struct {
    const char* what;
    Encoding encoding;
    std::string text;
    std::string bytes;
  } cases[] = {
      {"UTF-8", Encoding::utf8, "caf\xC3\xA9 \xC3\xBC \xC2\xA3 \xC2\xB2\xC2\xA0",
       "caf\x82 \x81 \x9C \xFD\xFF"},
      {"UTF-8 graphic glyphs", Encoding::utf8, "\xE2\x98\xBA\xE2\x8C\x82", "\x01\x7F"},
      {"Latin-1", Encoding::latin1, "caf\xE9 \xFC \xA3 \xB2\xA0", "caf\x82 \x81 \x9C \xFD\xFF"},
      {"code page 1252 as Latin-1 above 0x9F", Encoding::cp1252,
       "\xF1"
       "a\xE9",
       "\xA4"
       "a\x82"},
      {"code page 437 as it stands", Encoding::cp437, "a\x01\x82\x09\xFF", "a\x01\x82\x09\xFF"},
  };
  for (const auto& c : cases) {
    const Converted out = convert(c.encoding, false, c.text);
    EXPECT_EQ(c.bytes, out.bytes) << c.what;
    EXPECT_TRUE(out.result.encoded) << c.what;
    EXPECT_EQ(U"", out.missing) << c.what;
  }
}

TEST(InputText, WhatCannotBeStoredIsReportedAndLeftOut) {
  const struct {
    const char* what;
    Encoding encoding;
    bool transliterate;
    std::string text;
    std::string bytes;
    // False only for bytes that are not valid in the encoding, such as 0xFF in UTF-8 or 0x81 in
    // code page 1252; a valid character that merely has no code leaves it true.
    bool encoded;
    std::u32string missing;
    // Counts characters stored as a near form, not those with a code of their own: in the second
    // row Î, the two curly quotes, the dash, Ł and ź make 6, while ó is stored as 0xA2 and the
    // euro sign goes to `missing`.
    int replaced;
  } cases[] = {
      {"no code", Encoding::utf8, false, "\xC3\x8Ele \xE2\x82\xAC", "le ", true, U"\u00CE\u20AC",
       0},
      {"near forms", Encoding::utf8, true,
       "\xC3\x8Ele \xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94 \xC5\x81\xC3\xB3"
       "d\xC5\xBA \xE2\x82\xAC",
       "Ile \"q\" - L\xA2"
       "dz ",
       true, U"\u20AC", 6},
      {"control characters have no code, nor a near form", Encoding::utf8, true, "a\tb\x7F", "ab",
       true, U"\t\u007F", 0},
      {"a bad UTF-8 byte", Encoding::utf8, false,
       "a\xFF"
       "b\xC3",
       "ab", false, U"", 0},
      {"an overlong form and a surrogate", Encoding::utf8, false, "\xC0\xAF\xED\xA0\x80", "", false,
       U"", 0},
      {"a byte code page 1252 leaves undefined", Encoding::cp1252, false, "a\x81", "a", false, U"",
       0},
      {"code page 1252 quotes", Encoding::cp1252, true, "\x93x\x94\x85", "\"x\"", true, U"\u2026",
       2},
  };
  for (const auto& c : cases) {
    const Converted out = convert(c.encoding, c.transliterate, c.text);
    EXPECT_EQ(c.bytes, out.bytes) << c.what;
    EXPECT_EQ(c.encoded, out.result.encoded) << c.what;
    EXPECT_EQ(c.missing, out.missing) << c.what;
    EXPECT_EQ(static_cast<int>(c.missing.size()), out.result.missingCount) << c.what;
    EXPECT_EQ(c.replaced, out.result.replaced) << c.what;
  }
}

// The prefix is found eight bytes at a time: every byte value, at every place of a text longer
// than two words, ends it where a byte-by-byte look would.
TEST(InputText, ThePrintableAsciiPrefixEndsAtTheFirstOtherByte) {
  // The counter is an int because an unsigned char could never pass 255 and the loop would not
  // end.
  for (int byte = 0; byte <= 255; ++byte) {
    const bool printable = byte >= 0x20 && byte <= 0x7E;
    // Places 0-7 and 8-15 lie in the two whole words, 16-18 in the three bytes left over.
    for (size_t at = 0; at < 19; ++at) {
      std::string text(19, 'a');
      text[at] = static_cast<char>(byte);
      EXPECT_EQ(printable ? 19 : at, printableAsciiPrefix(text)) << byte << " at " << at;
    }
  }
  EXPECT_EQ(0u, printableAsciiPrefix(""));
}

TEST(InputText, EncodingNames) {
  const struct {
    const char* name;
    std::optional<Encoding> encoding;
  } cases[] = {{"utf-8", Encoding::utf8},
               {"UTF8", Encoding::utf8},
               {"latin1", Encoding::latin1},
               {"ISO-8859-1", Encoding::latin1},
               {"cp1252", Encoding::cp1252},
               {"windows-1252", Encoding::cp1252},
               {"cp437", Encoding::cp437},
               {"ebcdic", std::nullopt},
               {"", std::nullopt}};
  // An unknown or empty name must give no encoding rather than a default one.
  for (const auto& c : cases) EXPECT_EQ(c.encoding, encodingNamed(c.name)) << c.name;
}

}  // namespace
}  // namespace vellumo::frontend
