// Where the browser's list stands: the cursor's row, the first row and column shown. A pure
// model: the keys' moves and a jump to a row, with the cursor always on a row shown.
#pragma once

#include <optional>
#include <vector>

#include "platform/keyboard.h"

namespace vellumo::browser {

enum class Move { up, down, pageUp, pageDown, home, end, left, right };

// The move a key makes: the arrows, Page Up, Page Down, Home and End; nothing for another key.
std::optional<Move> moveOf(const platform::Key& key);

struct ListView {
  int rowCount = 0;      // rows in the list
  int pageRows = 1;      // rows the window shows at once, at least 1
  int lineWidth = 0;     // columns a line takes
  int shownColumns = 1;  // columns of a line the window shows
  // Where Left and Right stop, in ascending order: the columns (0-based) where the fields of
  // a line begin.
  std::vector<int> columnStops;
  int cursor = 0;  // 0-based row of the cursor; 0 when the list is empty
  int top = 0;     // first row shown
  int left = 0;    // first column shown (0-based)
};

// Up and Down move one row, Page Up and Page Down a window's rows (the window moving with
// the cursor), Home and End to the first and last row. Right scrolls the lines to the next
// stop, Left to the one before, but by no more than the columns shown (a field wider than the
// window shows piece by piece), never past the start or beyond showing a line's end.
void move(ListView& view, Move step);

// Scrolls the lines, when columns `from` to `to` - 1 are not all shown, so that `from` is the
// first column shown, as far as the line's end allows.
void showColumns(ListView& view, int from, int to);

// The cursor on `row` (kept within the list), the window moved as little as shows it.
void goToRow(ListView& view, int row);

// After rowCount or the sizes changed: the cursor and the window back within the list.
void keepInside(ListView& view);

}  // namespace vellumo::browser
