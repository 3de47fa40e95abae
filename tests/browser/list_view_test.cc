#include "browser/list_view.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellumo::browser {
namespace {

// 50 rows, 20 shown; lines of 100 columns, 73 shown, fields at columns 0 and 50.
ListView fiftyRows() {
  ListView view;
  view.rowCount = 50;
  view.pageRows = 20;
  view.lineWidth = 100;
  view.shownColumns = 73;
  view.columnStops = {0, 50};
  return view;
}

TEST(ListView, MovesKeepTheCursorOnARowShown) {
  const struct {
    const char* what;
    std::vector<Move> moves;
    int cursor;
    int top;
    int left;
  } cases[] = {
      {"up at the first row stays", {Move::up}, 0, 0, 0},
      {"down", {Move::down, Move::down}, 2, 0, 0},
      {"down past the window scrolls one row", std::vector<Move>(20, Move::down), 20, 1, 0},
      {"page down moves cursor and window", {Move::down, Move::pageDown}, 21, 20, 0},
      {"page down twice stops at the last window",
       {Move::pageDown, Move::pageDown, Move::pageDown},
       49,
       30,
       0},
      {"page up from the end", {Move::end, Move::pageUp}, 29, 10, 0},
      {"page up at the top stays", {Move::pageUp}, 0, 0, 0},
      {"end", {Move::end}, 49, 30, 0},
      {"home after end", {Move::end, Move::home}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    ListView view = fiftyRows();
    for (Move m : c.moves) move(view, m);
    EXPECT_EQ(c.cursor, view.cursor) << c.what;
    EXPECT_EQ(c.top, view.top) << c.what;
    EXPECT_EQ(c.left, view.left) << c.what;
  }
}

// Fields beginning at columns 0, 21, 30 and 140 of a line of 150 columns, 50 of them shown:
// the third field is wider than the window.
TEST(ListView, LeftAndRightScrollFromFieldToFieldAndAWideFieldByTheColumnsShown) {
  const struct {
    const char* what;
    std::vector<Move> moves;
    int left;
  } cases[] = {
      {"right to the next field", {Move::right}, 21},
      {"right again", {Move::right, Move::right}, 30},
      {"right in a field wider than the window: the columns shown on",
       {Move::right, Move::right, Move::right},
       80},
      {"right stops where the line's end shows", std::vector<Move>(6, Move::right), 100},
      {"left from the end, by no more than the columns shown",
       {Move::right, Move::right, Move::right, Move::right, Move::left},
       50},
      {"left within the wide field, by the columns shown",
       {Move::right, Move::right, Move::right, Move::right, Move::left, Move::left},
       30},
      {"left back to the start", {Move::right, Move::right, Move::left, Move::left, Move::left}, 0},
  };
  for (const auto& c : cases) {
    ListView view = fiftyRows();
    view.lineWidth = 150;
    view.shownColumns = 50;
    view.columnStops = {0, 21, 30, 140};
    for (Move m : c.moves) move(view, m);
    EXPECT_EQ(c.left, view.left) << c.what;
  }
}

TEST(ListView, ShowingColumnsScrollsOnlyWhenTheyAreNotAllShown) {
  const struct {
    int left;
    int from;
    int to;
    int leftAfter;
  } cases[] = {
      {0, 21, 30, 0},      // shown already
      {0, 30, 51, 30},     // ends past the window: its start first
      {30, 21, 30, 21},    // begins before the window
      {0, 140, 150, 100},  // the last field: as far as the line's end allows
      {80, 30, 140, 30},   // wider than the window: its start
  };
  for (const auto& c : cases) {
    ListView view = fiftyRows();
    view.lineWidth = 150;
    view.shownColumns = 50;
    view.left = c.left;
    showColumns(view, c.from, c.to);
    EXPECT_EQ(c.leftAfter, view.left) << c.from << " to " << c.to << " from " << c.left;
  }
}

TEST(ListView, ShortListsAndEmptyListsStayPut) {
  ListView three = fiftyRows();
  three.rowCount = 3;
  three.lineWidth = 40;
  move(three, Move::pageDown);
  EXPECT_EQ(2, three.cursor);
  EXPECT_EQ(0, three.top);
  move(three, Move::right);
  EXPECT_EQ(0, three.left);

  // With no rows there is no last row to stop at, and the cursor must rest at 0, not at -1.
  ListView none = fiftyRows();
  none.rowCount = 0;
  for (Move m : {Move::down, Move::end, Move::pageDown, Move::up}) move(none, m);
  EXPECT_EQ(0, none.cursor);
  EXPECT_EQ(0, none.top);
}

TEST(ListView, GoingToARowMovesTheWindowAsLittleAsShowsIt) {
  ListView view = fiftyRows();
  // Row 35 becomes the lowest of the 20 rows shown, so the top is 35 - 19 = 16. Row 3 lies above
  // that window and becomes its top row.
  goToRow(view, 35);
  EXPECT_EQ(35, view.cursor);
  EXPECT_EQ(16, view.top);
  goToRow(view, 20);  // on the window already
  EXPECT_EQ(16, view.top);
  goToRow(view, 3);
  EXPECT_EQ(3, view.top);
  goToRow(view, 99);
  EXPECT_EQ(49, view.cursor);
  // Rows taken away under the cursor: it goes to the new last row.
  view.rowCount = 40;
  // Setting rowCount moves nothing by itself. The cursor is still at 49 here, and this call brings
  // it to 39 and the top to 40 - 20 = 20.
  keepInside(view);
  EXPECT_EQ(39, view.cursor);
  EXPECT_EQ(20, view.top);
}

}  // namespace
}  // namespace vellumo::browser
