// Code page 437, the database's character set, and UTF-8, the user's: the glyph each byte
// shows (codes 0 to 31 and 127 show their graphic glyphs, not control codes), the byte that
// shows a character, and the one UTF-8 encoder and decoder of the programs. The terminal adapter
// paints the screen with cp437Glyphs(); the front end's texts come from the same table.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace vellumo {

// The code page 437 byte that shows `c`: U+0020 is 32, never 0; codes 1 to 31 and 127 are
// their graphic glyphs (U+263A is 1). Nothing when the code page has no glyph for it, which
// includes every control character.
std::optional<unsigned char> cp437Code(char32_t c);

// The small letter of a capital letter's code, each of them in the code page: A-Z, the eight
// accented pairs (Ç/ç, Ü/ü, É/é, Ä/ä, Å/å, Æ/æ, Ö/ö, Ñ/ñ) and the Greek Σ/σ and Φ/φ. Every other
// code, a small letter without its capital here (â, ÿ, ß) included, is itself.
unsigned char cp437Lower(unsigned char code);

// Appends `c` as UTF-8. Requires: c is at most U+10FFFF.
void appendUtf8(std::string& out, char32_t c);

// One code point as UTF-8.
std::string utf8Of(char32_t c);

// A code point as every message names it: "U+" and its hexadecimal digits in capitals, at least
// four ("U+00E9", "U+1F600").
std::string codePointName(char32_t c);

// What nextUtf8 gives for bytes that begin no well-formed character.
inline constexpr char32_t NO_CHARACTER = 0xFFFFFFFF;

// Decodes the one UTF-8 character at bytes[i] and advances i past it. A byte that begins no
// character, or a sequence cut short, gives NO_CHARACTER and i advances past that byte alone;
// an overlong form, a surrogate or a value above U+10FFFF gives NO_CHARACTER and i advances
// past the whole sequence. Requires: i < bytes.size().
char32_t nextUtf8(std::string_view bytes, size_t& i);

// Each byte as the UTF-8 of its glyph; a zero byte shows as a blank.
std::string cp437ToUtf8(std::string_view bytes);
// The same, appended to `out`.
void appendCp437AsUtf8(std::string& out, std::string_view bytes);

// Every byte's glyph and its UTF-8, for the terminal adapter. 0 and 32 are both a blank; 255
// is a no-break space.
const platform::GlyphTable& cp437Glyphs();

}  // namespace vellumo
