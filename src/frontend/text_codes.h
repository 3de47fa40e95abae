// Texts between the user's UTF-8 and the database's code page 437, one byte a character, as the
// module's screen shows them: each code stands for the glyph base/code_page.h gives it, which
// also converts single characters and texts of code page 437 to UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/code_page.h"

namespace vellumo::frontend {

// The code points of a UTF-8 text, or nothing when it is not UTF-8 (a bad or overlong sequence,
// a surrogate, a value above U+10FFFF), each decoded by base's nextUtf8.
std::optional<std::u32string> decodeUtf8(std::string_view text);

// A line for the terminal in which nothing acts instead of showing: control characters (C0,
// DEL) as \x1b, C1 controls and format characters (U+202E and the other direction marks, the
// zero-width ones, U+FEFF, the line and paragraph separators) as U+202E, and a byte that is
// not part of UTF-8 as \xff. Everything else stays as it is.
std::string visibleText(std::string_view text);

// A character for a message: between quotation marks with its code ("\"é\" (U+00E9)"), or only
// its code for a control or format character, which would move the cursor or turn the text
// around; a line break and a tab say so.
std::string shownCharacter(char32_t c);

}  // namespace vellumo::frontend
