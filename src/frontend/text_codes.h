// Texts between the user's UTF-8 and the database's code page 437, one byte a character, as the
// module's screen shows them: each code stands for the glyph platform::cp437ToUnicode gives it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vellumo::frontend {

// The code points of a UTF-8 text, or nothing when it is not UTF-8 (a bad or overlong sequence,
// a surrogate, a value above U+10FFFF).
std::optional<std::u32string> decodeUtf8(std::string_view text);

// The code page 437 byte that shows `c`: U+0020 is 32, never 0; codes 1 to 31 and 127 are
// their graphic glyphs (U+263A is 1). Nothing when the code page has no glyph for it, which
// includes every control character.
std::optional<unsigned char> cp437Code(char32_t c);

// Each byte as the UTF-8 of its glyph; a zero byte shows as a blank.
std::string cp437ToUtf8(std::string_view bytes);

// One code point as UTF-8.
std::string utf8Of(char32_t c);

// A line for the terminal in which nothing acts instead of showing: control characters (C0,
// DEL) as \x1b, C1 controls and format characters (U+202E and the other direction marks, the
// zero-width ones, U+FEFF, the line and paragraph separators) as U+202E, and a byte that is
// not part of UTF-8 as \xff. Everything else stays as it is.
std::string visibleText(std::string_view text);

}  // namespace vellumo::frontend
