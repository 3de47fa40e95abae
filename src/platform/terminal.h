// The terminal as the module and the browser need it: a grid of code-page-437 bytes painted at
// the top-left, the module's 25 rows of 40 or 80 columns, or the browser's as large as the
// window. The adapter shows each byte by the glyph table it is given (the code page's, from
// base/code_page.h), keeps the normal screen and gives the tty back as it found it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace vellumo::platform {

inline constexpr int SCREEN_ROWS = 25;
// The fewest rows a window needs to show an image: the module's rows 2 to 25, which hold
// everything a normal run shows.
inline constexpr int LEAST_ROWS = SCREEN_ROWS - 1;

// How one byte of the image shows: its character, and the same character as UTF-8 for text
// written to the tty once the screen is given back.
struct Glyph {
  char32_t character = U' ';
  std::array<char, 4> utf8{};
  unsigned char utf8Length = 0;
};
using GlyphTable = std::array<Glyph, 256>;

// What is on the screen: rows[0] is row 1; each row holds exactly `width` bytes. The module's
// image has SCREEN_ROWS rows; the browser's as many as the window it was laid out for.
// A window of LEAST_ROWS rows or more and `leastColumns` columns or more shows the image from
// its top-left corner; a window with fewer rows than the image shows its last rows (the
// module's 25 rows in 24: rows 2 to 25). A smaller window shows a notice of the size needed.
struct ScreenImage {
  int width = 80;
  std::vector<std::string> rows = std::vector<std::string>(SCREEN_ROWS);
  // The fewest columns that show the image; 0: all `width` of them.
  int leastColumns = 0;
  int columnsNeeded() const { return leastColumns > 0 ? leastColumns : width; }
  // Cells (1-based) that show a character the glyph table lacks instead of their byte: the
  // browser names a character the code page has no code for as itself. One column wide each.
  struct OtherCharacter {
    int row = 1;
    int column = 1;
    char32_t character = U' ';
    bool operator==(const OtherCharacter&) const = default;
  };
  std::vector<OtherCharacter> otherCharacters;
  // Where the next character would go (1-based); the text cursor itself stays hidden, but the
  // tty's cursor is left here when the terminal is released.
  int cursorRow = 1;
  int cursorColumn = 1;
  // The text cursor shows at that place: for a screen that edits text where its caret is
  // (the browser's form). The module never shows it.
  bool cursorShown = false;
};

struct WindowSize {
  int columns = 80;
  int rows = SCREEN_ROWS;
};

class Terminal {
 public:
  virtual ~Terminal() = default;
  // 80 when the terminal had 80 columns or more at start, else 40.
  virtual int startWidth() const = 0;
  // The window's size as last taken: at the start, and at each change the keyboard hands over
  // (see platform/keyboard.h, SCAN_WINDOW_SIZE). A terminal that cannot tell gives the
  // module's screen.
  virtual WindowSize windowSize() const { return {startWidth(), SCREEN_ROWS}; }
  // Paints the image; only what changed since the last paint needs to reach the tty.
  virtual void show(const ScreenImage& image) = 0;
  // Gives the tty back as it was at start, the last image left visible. A later show()
  // takes the terminal again.
  virtual void release() = 0;
  // After release(), while the tty shows what another program left on it: takes the tty back
  // for reading keys only, changing nothing that is shown; the next show() paints the whole
  // image again. A terminal that cannot do so does nothing.
  virtual void takeKeysOnly() {}
};

}  // namespace vellumo::platform
