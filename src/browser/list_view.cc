/*
 * Keeps a list's cursor and scroll position consistent as keys and jumps change them. The moves
 * are free to overshoot, because move, goToRow and a scrolling showColumns finish in keepInside,
 * which brings the values back into range. Callers set the row and column sizes in ListView first,
 * since the limits come from them.
 */
#include "browser/list_view.h"

#include <algorithm>

namespace vellumo::browser {

std::optional<Move> moveOf(const platform::Key& key) {
  static const struct {
    unsigned char scan;
    Move move;
  } moves[] = {{platform::SCAN_UP, Move::up},          {platform::SCAN_DOWN, Move::down},
               {platform::SCAN_PAGE_UP, Move::pageUp}, {platform::SCAN_PAGE_DOWN, Move::pageDown},
               {platform::SCAN_HOME, Move::home},      {platform::SCAN_END, Move::end},
               {platform::SCAN_LEFT, Move::left},      {platform::SCAN_RIGHT, Move::right}};
  for (const auto& m : moves)
    if (platform::isExtended(key, m.scan)) return m.move;
  return std::nullopt;
}

void keepInside(ListView& view) {
  // An empty list gives row 0, not -1, which also keeps the clamp's bounds in order.
  const int lastRow = std::max(view.rowCount - 1, 0);
  view.cursor = std::clamp(view.cursor, 0, lastRow);
  const int lastTop = std::max(view.rowCount - view.pageRows, 0);
  view.top = std::clamp(view.top, 0, lastTop);
  // The cursor is settled by now, so the window follows it: cursor 12 with top 0 and 10 rows gives
  // top 3, just enough to show it.
  if (view.cursor < view.top) view.top = view.cursor;
  if (view.cursor >= view.top + view.pageRows) view.top = view.cursor - view.pageRows + 1;
  view.left = std::clamp(view.left, 0, std::max(view.lineWidth - view.shownColumns, 0));
}

void goToRow(ListView& view, int row) {
  view.cursor = row;
  keepInside(view);
}

void showColumns(ListView& view, int from, int to) {
  if (from >= view.left && to <= view.left + view.shownColumns) return;
  view.left = from;
  keepInside(view);
}

namespace {

int nextStop(const ListView& view) {
  const auto after = std::upper_bound(view.columnStops.begin(), view.columnStops.end(), view.left);
  const int page = view.left + view.shownColumns;
  // With stops 0, 10 and 50 and 20 columns shown, Right from 10 goes to 30, not 50, so the middle
  // of the wide field is not skipped.
  return after == view.columnStops.end() ? page : std::min(*after, page);
}

int stopBefore(const ListView& view) {
  const auto at = std::lower_bound(view.columnStops.begin(), view.columnStops.end(), view.left);
  const int page = view.left - view.shownColumns;
  // With the same stops, Left from 50 goes to 30 and from there to 10.
  return at == view.columnStops.begin() ? page : std::max(*(at - 1), page);
}

}  // namespace

void move(ListView& view, Move step) {
  switch (step) {
    case Move::up:
      --view.cursor;
      break;
    case Move::down:
      ++view.cursor;
      break;
    case Move::pageUp:
      // Cursor and window shift together, so the cursor keeps its line on the screen unless an end
      // of the list is reached.
      view.cursor -= view.pageRows;
      view.top -= view.pageRows;
      break;
    case Move::pageDown:
      view.cursor += view.pageRows;
      view.top += view.pageRows;
      break;
    case Move::home:
      view.cursor = 0;
      break;
    case Move::end:
      view.cursor = view.rowCount - 1;
      break;
    case Move::left:
      view.left = stopBefore(view);
      break;
    case Move::right:
      view.left = nextStop(view);
      break;
  }
  keepInside(view);
}

}  // namespace vellumo::browser
