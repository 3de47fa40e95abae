// Where the browser's list stands: the cursor's row, the first row and column shown. A pure
// model: the keys' moves and a jump to a row, with the cursor always on a row shown.
#pragma once

#include <optional>

#include "platform/keyboard.h"

namespace vellumo::browser {

enum class Move { up, down, pageUp, pageDown, home, end, left, right };

// The move a key makes: the arrows, Page Up, Page Down, Home and End; nothing for another key.
std::optional<Move> moveOf(const platform::Key& key);

// How far Left and Right scroll a line wider than the window.
inline constexpr int SCROLL_COLUMNS = 8;

struct ListView {
  int rowCount = 0;      // rows in the list
  int pageRows = 1;      // rows the window shows at once, at least 1
  int lineWidth = 0;     // columns a line takes
  int shownColumns = 1;  // columns of a line the window shows
  int cursor = 0;        // 0-based row of the cursor; 0 when the list is empty
  int top = 0;           // first row shown
  int left = 0;          // first column shown (0-based)
};

// Up and Down move one row, Page Up and Page Down a window's rows (the window moving with
// the cursor), Home and End to the first and last row; Left and Right scroll the lines by
// SCROLL_COLUMNS, never past the start or beyond showing a line's end.
void move(ListView& view, Move step);

// The cursor on `row` (kept within the list), the window moved as little as shows it.
void goToRow(ListView& view, int row);

// After rowCount or the sizes changed: the cursor and the window back within the list.
void keepInside(ListView& view);

}  // namespace vellumo::browser
