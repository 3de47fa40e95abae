// The terminal as the module needs it: a grid of 25 rows of code-page-437 bytes painted at the
// top-left, 40 or 80 columns wide. The adapter shows each byte by the glyph table it is given
// (the code page's, from base/code_page.h), keeps the normal screen and gives the tty back as
// it found it.
#pragma once

#include <array>
#include <string>

namespace vellumo::platform {

inline constexpr int SCREEN_ROWS = 25;

// How one byte of the image shows: its character, and the same character as UTF-8 for text
// written to the tty once the screen is given back.
struct Glyph {
  char32_t character = U' ';
  std::array<char, 4> utf8{};
  unsigned char utf8Length = 0;
};
using GlyphTable = std::array<Glyph, 256>;

// What is on the screen: rows[0] is row 1; each row holds exactly `width` bytes.
struct ScreenImage {
  int width = 80;
  std::array<std::string, SCREEN_ROWS> rows;
  // Where the next character would go (1-based); the text cursor itself stays hidden, but the
  // tty's cursor is left here when the terminal is released.
  int cursorRow = 1;
  int cursorColumn = 1;
  // The text cursor shows at that place: for a screen that edits text where its caret is
  // (the browser's form). The module never shows it.
  bool cursorShown = false;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // 80 when the terminal had 80 columns or more at start, else 40.
  virtual int startWidth() const = 0;
  // Paints the image; only what changed since the last paint needs to reach the tty.
  virtual void show(const ScreenImage& image) = 0;
  // Gives the tty back as it was at start, the last image left visible. A later show()
  // takes the terminal again.
  virtual void release() = 0;
};

}  // namespace vellumo::platform
