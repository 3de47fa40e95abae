#include "base/code_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vellumo {
namespace {

// The character that shows `code` on the terminal. 0 and 32 are both a blank.
char32_t glyphOf(unsigned char code) { return cp437Glyphs()[code].character; }

TEST(CodePage, GlyphsOfTheGraphicAndControlCodes) {
  const struct {
    unsigned char code;
    char32_t glyph;
  } cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {17, U'\u25C4'},
      {27, U'\u2190'},  {31, U'\u25BC'},  {32, U' '},       {65, U'A'},       {122, U'z'},
      {126, U'~'},      {127, U'\u2302'}, {128, U'\u00C7'}, {176, U'\u2591'}, {196, U'\u2500'},
      {201, U'\u2554'}, {219, U'\u2588'}, {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(static_cast<uint32_t>(c.glyph), static_cast<uint32_t>(glyphOf(c.code)))
        << "code " << int{c.code};
}

TEST(CodePage, PrintableAsciiShowsItself) {
  for (int code = 32; code < 127; ++code)
    EXPECT_EQ(static_cast<char32_t>(code), glyphOf(static_cast<unsigned char>(code))) << code;
}

// Two codes sharing a glyph would make the screen ambiguous; only 0 and 32 are both blank.
TEST(CodePage, EveryOtherCodeHasAGlyphOfItsOwn) {
  std::map<char32_t, int> firstCode;
  for (int code = 1; code < 256; ++code) {
    if (code == 32) continue;
    const auto [at, isNew] = firstCode.emplace(glyphOf(static_cast<unsigned char>(code)), code);
    EXPECT_TRUE(isNew) << code << " shows like " << at->second;
  }
}

// The one form every message names a code point in: the form's refusal, the prompt line's,
// import's faults, the visible text of a line.
TEST(CodePage, ACodePointIsNamedUPlusAtLeastFourCapitalHexDigits) {
  const struct {
    char32_t c;
    const char* name;
  } cases[] = {{0, "U+0000"},          {U'\n', "U+000A"},    {U'A', "U+0041"},
               {0xE9, "U+00E9"},       {0x202E, "U+202E"},   {0xFEFF, "U+FEFF"},
               {0xFFFF, "U+FFFF"},     {0x10000, "U+10000"}, {0x1F600, "U+1F600"},
               {0x10FFFF, "U+10FFFF"}, {0xabcde, "U+ABCDE"}};
  for (const auto& c : cases) EXPECT_EQ(c.name, codePointName(c.c)) << c.name;
}

TEST(CodePage, UnicodeCharactersAndTheirCodes) {
  const struct {
    char32_t c;
    int code;  // -1: no code
  } cases[] = {{U' ', 32},         {U'A', 65},       {U'~', 126},     {U'\u00fc', 0x81},
               {U'\u00c9', 0x90},  {U'\u263a', 1},   {U'\u25bc', 31}, {U'\u2302', 127},
               {U'\u00a0', 255},   {U'\u03b1', 224}, {U'\u20ac', -1}, {U'\t', -1},
               {U'\n', -1},        {U'\0', -1},      {U'\x7f', -1},   {U'\u00c3', -1},
               {U'\U0001F600', -1}};
  for (const auto& c : cases) {
    const std::optional<unsigned char> code = cp437Code(c.c);
    EXPECT_EQ(c.code, code ? *code : -1) << static_cast<unsigned>(c.c);
  }
}

TEST(CodePage, EveryCodeButZeroComesBackFromItsGlyph) {
  for (int code = 1; code < 256; ++code)
    EXPECT_EQ(code, cp437Code(glyphOf(static_cast<unsigned char>(code))).value_or(0)) << code;
}

// Both ends of each UTF-8 length, written out byte by byte.
// One character at a time: how far each well-formed or broken sequence takes the reader.
TEST(CodePage, NextUtf8DecodesOneCharacterAndSaysHowFarItWent) {
  const struct {
    const char* bytes;
    char32_t c;
    size_t advance;
  } cases[] = {
      {"A", U'A', 1},
      {"\xC3\xA9x", U'\u00E9', 2},
      {"\xE2\x82\xAC", U'\u20AC', 3},
      {"\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"\xC0\x80", NO_CHARACTER, 2},          // overlong: the whole sequence
      {"\xE0\x9F\xBF", NO_CHARACTER, 3},      // overlong
      {"\xED\xA0\x80", NO_CHARACTER, 3},      // a surrogate
      {"\xF4\x90\x80\x80", NO_CHARACTER, 4},  // above U+10FFFF
      {"\xC3", NO_CHARACTER, 1},              // cut short by the end: that byte alone
      {"\xE2\x82", NO_CHARACTER, 1},
      {"\xC3\x41", NO_CHARACTER, 1},  // cut short by a byte that goes on nothing ("A")
      {"\x80", NO_CHARACTER, 1},      // a continuation byte first
      {"\xFF", NO_CHARACTER, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    size_t at = 0;
    EXPECT_EQ(static_cast<uint32_t>(c.c), static_cast<uint32_t>(nextUtf8(c.bytes, at)));
    EXPECT_EQ(c.advance, at);
  }
  const std::string_view text = "a\xC3\xA9\x62";  // "a\u00e9b"
  size_t at = 1;
  EXPECT_EQ(U'\u00E9', nextUtf8(text, at));
  EXPECT_EQ(3u, at);
}

TEST(CodePage, Utf8OfOneToFourBytes) {
  const struct {
    char32_t c;
    const char* utf8;
  } cases[] = {
      {U'A', "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xFC, "\xC3\xBC"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x263A, "\xE2\x98\xBA"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.utf8, utf8Of(c.c)) << static_cast<unsigned>(c.c);
  EXPECT_EQ(std::string(1, '\0'), utf8Of(0));
}

TEST(CodePage, BytesAsTheUtf8OfTheirGlyphs) {
  EXPECT_EQ(" \xE2\x98\xBA A\xE2\x8C\x82\xC3\x87\xE2\x96\x88\xC2\xA0",
            cp437ToUtf8(std::string("\0\x01 A\x7F\x80\xDB\xFF", 8)));
}

// The table the terminal paints with holds what the encoder gives for every byte.
TEST(CodePage, GlyphTableAgreesWithTheCodePage) {
  const platform::GlyphTable& glyphs = cp437Glyphs();
  for (int code = 0; code < 256; ++code) {
    const auto byte = static_cast<unsigned char>(code);
    const platform::Glyph& glyph = glyphs[byte];
    EXPECT_EQ(utf8Of(glyph.character), std::string(glyph.utf8.data(), glyph.utf8Length)) << code;
    EXPECT_EQ(cp437ToUtf8(std::string(1, static_cast<char>(byte))),
              std::string(glyph.utf8.data(), glyph.utf8Length))
        << code;
  }
}

// Runs of printable ASCII are taken eight bytes at a time: one byte that is not, at every
// place of a 17-byte text, each edge of the printable range beside it.
TEST(CodePage, OneOtherByteAnywhereInARunOfAscii) {
  const struct {
    char byte;
    const char* utf8;
  } others[] = {{'\x1F', "\xE2\x96\xBC"}, {'\x7F', "\xE2\x8C\x82"},
                {'\x81', "\xC3\xBC"},     {'\0', " "},
                {'\xFF', "\xC2\xA0"},     {'\xA0', "\xC3\xA1"}};
  for (const auto& other : others) {
    for (size_t at = 0; at < 17; ++at) {
      std::string text(17, ' ');
      for (size_t k = 1; k < text.size(); k += 2) text[k] = '~';
      const std::string expected = text.substr(0, at) + other.utf8 + text.substr(at + 1);
      text[at] = other.byte;
      std::string out = "before:";
      appendCp437AsUtf8(out, text);
      EXPECT_EQ("before:" + expected, out)
          << int{static_cast<unsigned char>(other.byte)} << " at " << at;
    }
  }
}

// The letters that come in both cases within the code page, written out as characters.
TEST(CodePage, CapitalsFoldToTheirSmallLettersAndNothingElseMoves) {
  const std::pair<char32_t, char32_t> pairs[] = {
      {U'Ç', U'ç'}, {U'Ü', U'ü'}, {U'É', U'é'}, {U'Ä', U'ä'}, {U'Å', U'å'},
      {U'Æ', U'æ'}, {U'Ö', U'ö'}, {U'Ñ', U'ñ'}, {U'Σ', U'σ'}, {U'Φ', U'φ'}};
  int moved = 0;
  for (int code = 0; code < 256; ++code)
    if (cp437Lower(static_cast<unsigned char>(code)) != code) ++moved;
  EXPECT_EQ(26 + 10, moved);
  for (char c = 'A'; c <= 'Z'; ++c)
    EXPECT_EQ(c - 'A' + 'a', cp437Lower(static_cast<unsigned char>(c))) << c;
  for (const auto& [capital, small] : pairs) {
    const unsigned char big = cp437Code(capital).value();
    const unsigned char little = cp437Code(small).value();
    EXPECT_EQ(little, cp437Lower(big)) << static_cast<int>(big);
    EXPECT_EQ(little, cp437Lower(little)) << static_cast<int>(little);
  }
  // Small letters whose capitals the code page lacks, and a sign that looks like a letter.
  for (const char32_t alone : {U'â', U'ÿ', U'ß', U'µ', U'α', U'ƒ', U'a'})
    EXPECT_EQ(cp437Code(alone).value(), cp437Lower(cp437Code(alone).value()));
}

}  // namespace
}  // namespace vellumo
