/*
 * Checks where written text lands on the screen, where the cursor ends up, when rows scroll, and
 * when a terminal is repainted. Tests place the cursor, write, and read the result back through
 * row(), cursorRow() and cursorColumn(), with rows and columns counted from 1. Writing changes the
 * screen's own contents alone; a terminal sees them after attach() has supplied it and present()
 * is called. Where a test must show what moved or was erased, it labels the rows first.
 */
#include "screen/text_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "fakes/counting_speaker.h"
#include "fakes/fake_terminal.h"
#include "fakes/screen_rows.h"
#include "fakes/stop_line.h"

namespace vellumo {
namespace {

using fakes::blankRow;
using fakes::rowWith;

// Row r reads "row r" from column 1, so a scroll shows where every row went.
void labelRows(TextScreen& screen, int lastRow) {
  // The labels are short enough to leave the cursor on their own row, so even row 25 is labelled
  // without a scroll.
  for (int r = 1; r <= lastRow; ++r) {
    screen.moveTo(r, 1);
    screen.write("row " + std::to_string(r));
  }
}

TEST(TextScreen, StartsBlankWithTheCursorAtTheTopLeft) {
  for (int width : {40, 80}) {
    TextScreen screen(width);
    EXPECT_EQ(width, screen.width());
    for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(blankRow(width), screen.row(r)) << r;
    EXPECT_EQ(1, screen.cursorRow());
    EXPECT_EQ(1, screen.cursorColumn());
  }
}

TEST(TextScreen, WriteFollowsTheFitRule) {
  // A text that would pass the last column moves to the next row as a whole; one that ends exactly
  // on it stays, and the cursor wraps. Column 75 of 80 leaves six columns, so ABCDEF stays and
  // ABCDEFG moves. The 85 characters fit no row: from column 1 they split into 80 and 5, from
  // column 2 they move to row 6 first and end on row 7.
  const struct {
    const char* name;
    int width;
    int column;  // where the cursor stands on row 5 before the write
    std::string text;
    std::string row5;  // rows 5 and 6 afterwards
    std::string row6;
    int cursorRow;
    int cursorColumn;
  } cases[] = {
      {"fits with room to spare", 80, 75, "ABCDE", rowWith(75, "ABCDE"), blankRow(), 5, 80},
      {"exactly fills the row", 80, 75, "ABCDEF", rowWith(75, "ABCDEF"), blankRow(), 6, 1},
      {"one too long moves first", 80, 75, "ABCDEFG", blankRow(), rowWith(1, "ABCDEFG"), 6, 8},
      {"ten at column 75", 80, 75, "0123456789", blankRow(), rowWith(1, "0123456789"), 6, 11},
      {"longer than a row from column 1 wraps", 80, 1, std::string(85, 'x'), std::string(80, 'x'),
       rowWith(1, "xxxxx"), 6, 6},
      {"longer than a row from column 2 moves, then wraps", 80, 2, std::string(85, 'x'), blankRow(),
       std::string(80, 'x'), 7, 6},
      {"empty text stays put", 80, 80, "", blankRow(), blankRow(), 5, 80},
      {"exactly fills a 40-column row", 40, 35, "ABCDEF", rowWith(35, "ABCDEF", 40), blankRow(40),
       6, 1},
      {"too long for a 40-column row", 40, 35, "ABCDEFG", blankRow(40), rowWith(1, "ABCDEFG", 40),
       6, 8},
      {"last column of 40 takes one", 40, 40, "Z", rowWith(40, "Z", 40), blankRow(40), 6, 1},
  };
  for (const auto& c : cases) {
    TextScreen screen(c.width);
    screen.moveTo(5, c.column);
    screen.write(c.text);
    EXPECT_EQ(c.row5, screen.row(5)) << c.name;
    EXPECT_EQ(c.row6, screen.row(6)) << c.name;
    EXPECT_EQ(c.cursorRow, screen.cursorRow()) << c.name;
    EXPECT_EQ(c.cursorColumn, screen.cursorColumn()) << c.name;
  }
}

// A line end goes to column 1 of the next row and erases nothing; from rows 24 and 25 it
// scrolls rows 1 to 24 up instead (row 25 stays) and stays on row 24.
TEST(TextScreen, LineEndGoesToTheNextRowScrollingOnlyFromTheBottomTwo) {
  const struct {
    int row;
    int column;
    bool scrolls;
  } cases[] = {{3, 5, false}, {23, 1, false}, {24, 7, true}, {25, 7, true}};
  for (const auto& c : cases) {
    const std::string from = "from row " + std::to_string(c.row);
    TextScreen screen;
    labelRows(screen, SCREEN_ROWS);
    screen.moveTo(c.row, c.column);
    screen.lineEnd();
    EXPECT_EQ(c.scrolls ? 24 : c.row + 1, screen.cursorRow()) << from;
    EXPECT_EQ(1, screen.cursorColumn()) << from;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
      std::string expected = rowWith(1, "row " + std::to_string(r));
      // After a scroll each of these rows shows the label from below it, so row 23 reads "row 24".
      if (c.scrolls && r < 24) expected = rowWith(1, "row " + std::to_string(r + 1));
      if (c.scrolls && r == 24) expected = blankRow();
      EXPECT_EQ(expected, screen.row(r)) << from << ", row " << r;
    }
  }
}

TEST(TextScreen, WrapAfterTheLastColumnOfTheBottomRowsScrolls) {
  // Eighty characters from column 1 fill the row exactly, so it is the wrap of the cursor alone
  // that scrolls.
  const struct {
    int row;
    std::string bottomRow24;  // what row 24 holds afterwards
    std::string row25;
  } cases[] = {
      // Row 24 is filled, moves up to row 23, and row 24 is blank again.
      {24, blankRow(), rowWith(1, "row 25")},
      // Row 25 is written in place and never moves; rows 1 to 24 scroll.
      {25, blankRow(), std::string(80, '#')},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    labelRows(screen, SCREEN_ROWS);
    screen.moveTo(c.row, 1);
    screen.write(std::string(80, '#'));
    EXPECT_EQ(24, screen.cursorRow()) << "row " << c.row;
    EXPECT_EQ(1, screen.cursorColumn()) << "row " << c.row;
    EXPECT_EQ(c.bottomRow24, screen.row(24)) << "row " << c.row;
    EXPECT_EQ(c.row25, screen.row(25)) << "row " << c.row;
    // Row 23 receives what row 24 held at the moment of the scroll: the text just written there,
    // or its label when the writing was on row 25.
    EXPECT_EQ(c.row == 24 ? std::string(80, '#') : rowWith(1, "row 24"), screen.row(23))
        << "row " << c.row;
    EXPECT_EQ(rowWith(1, "row 2"), screen.row(1)) << "row " << c.row;
  }
}

TEST(TextScreen, ControlCodesActInsteadOfShowing) {
  // Tab stops lie eight columns apart, at 9, 17 and so on: after "ab" a tab blanks columns 3 to 8
  // and X lands on 9. Codes 28 and 29 pass over characters without erasing them. From column 1 of
  // row 5, code 29 goes to column 80 of row 4, and the X written there wraps the cursor back to
  // row 5. The glyph strings carry an explicit length because their zero character would otherwise
  // end them early.
  const struct {
    const char* name;
    int row;
    int column;
    std::string text;
    std::string row4;  // rows 4 and 5 afterwards, the screen holding "row N" on rows 1 to 25
    std::string row5;
    int cursorRow;
    int cursorColumn;
  } cases[] = {
      {"tab from column 1 to 9", 5, 1, "\tX", rowWith(1, "row 4"), rowWith(9, "X"), 5, 10},
      {"tab blanks what it passes", 5, 1, "ab\tX", rowWith(1, "row 4"), rowWith(1, "ab      X"), 5,
       10},
      {"tab from column 9 to 17", 5, 9, "\tX", rowWith(1, "row 4"),
       rowWith(1, "row 5").replace(16, 1, "X"), 5, 18},
      {"tab from column 16 to 17", 5, 16, "\tX", rowWith(1, "row 4"),
       rowWith(1, "row 5").replace(16, 1, "X"), 5, 18},
      {"line feed ends the line", 4, 7, "AB\nC", rowWith(1, "row 4 AB"), rowWith(1, "Cow 5"), 5, 2},
      {"return ends the line", 4, 7, "AB\rC", rowWith(1, "row 4 AB"), rowWith(1, "Cow 5"), 5, 2},
      {"28 moves right", 5, 1, "\x1c\x1cX", rowWith(1, "row 4"), rowWith(1, "roX 5"), 5, 4},
      {"29 moves left", 5, 4, "\x1d\x1dX", rowWith(1, "row 4"), rowWith(1, "rXw 5"), 5, 3},
      {"29 from column 1 goes to the end of the row above", 5, 1, "\x1dX",
       rowWith(1, "row 4").replace(79, 1, "X"), rowWith(1, "row 5"), 5, 1},
      {"other control codes show as glyphs", 5, 1, std::string("\x11\x01\x1b\x1f\x00", 5),
       rowWith(1, "row 4"), rowWith(1, std::string("\x11\x01\x1b\x1f\x00", 5)), 5, 6},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    labelRows(screen, SCREEN_ROWS);
    screen.moveTo(c.row, c.column);
    screen.write(c.text);
    EXPECT_EQ(c.row4, screen.row(4)) << c.name;
    EXPECT_EQ(c.row5, screen.row(5)) << c.name;
    EXPECT_EQ(c.cursorRow, screen.cursorRow()) << c.name;
    EXPECT_EQ(c.cursorColumn, screen.cursorColumn()) << c.name;
  }
}

TEST(TextScreen, TabStopsOnAFortyColumnRowWrapAtTheEnd) {
  TextScreen screen(40);
  // The stop after column 34 is 41, past the end of the row, so blanks fill columns 34 to 40 and X
  // goes to the start of row 3.
  screen.moveTo(2, 34);
  screen.write("\tX");
  EXPECT_EQ(blankRow(40), screen.row(2));
  EXPECT_EQ(rowWith(1, "X", 40), screen.row(3));
  EXPECT_EQ(2, screen.cursorColumn());
}

TEST(TextScreen, FormFeedClearsTheScreenAndWritingGoesOnAtTheTop) {
  TextScreen screen;
  labelRows(screen, SCREEN_ROWS);
  screen.moveTo(12, 30);
  // The literal is split because B is a hexadecimal digit and would otherwise be read as part of
  // the escape. The A is already written when the form feed comes, and is cleared with the rest.
  screen.write(
      "A\x0c"
      "B");
  EXPECT_EQ(rowWith(1, "B"), screen.row(1));
  for (int r = 2; r <= SCREEN_ROWS; ++r) EXPECT_EQ(blankRow(), screen.row(r)) << r;
  EXPECT_EQ(1, screen.cursorRow());
  EXPECT_EQ(2, screen.cursorColumn());
}

TEST(TextScreen, BellBeepsOnTheAttachedSpeakerAndWritesNothing) {
  TextScreen screen;
  fakes::CountingSpeaker speaker;
  screen.attach(nullptr, &speaker);
  screen.moveTo(3, 3);
  // Split again, since b is a hexadecimal digit too. A bell takes no column, so the letters stand
  // side by side at 3 and 4.
  screen.write(
      "a\x07"
      "b\x07");
  EXPECT_EQ(2, speaker.beeps);
  EXPECT_EQ(rowWith(3, "ab"), screen.row(3));
  EXPECT_EQ(5, screen.cursorColumn());

  // With no speaker attached, the bell is dropped and still takes no room.
  TextScreen silent;
  silent.write("\x07");
  EXPECT_EQ(blankRow(), silent.row(1));
  EXPECT_EQ(1, silent.cursorColumn());
}

TEST(TextScreen, MoveOffTheScreenIsAnIllegalFunctionCall) {
  const std::string badColumn = "Illegal function call at address 0008:0002";
  // The limit follows the width: column 80 is allowed on 80 columns but is a stop on 40.
  const struct {
    int width;
    int row;
    int column;
    std::string stop;  // "" for a move within the screen
  } cases[] = {
      {80, 1, 1, ""},   {80, 25, 80, ""},       {80, 1, 0, badColumn},   {80, 1, 81, badColumn},
      {40, 25, 40, ""}, {40, 1, 41, badColumn}, {40, 12, 80, badColumn}, {40, 23, -1, badColumn},
  };
  for (const auto& c : cases) {
    TextScreen screen(c.width);
    const std::string label = std::to_string(c.width) + " columns, row " + std::to_string(c.row) +
                              " column " + std::to_string(c.column);
    if (c.stop.empty()) {
      screen.moveTo(c.row, c.column);
      EXPECT_EQ(c.row, screen.cursorRow()) << label;
      EXPECT_EQ(c.column, screen.cursorColumn()) << label;
      continue;
    }
    // A known position first, so the checks below show that a refused move leaves the cursor where
    // it was.
    screen.moveTo(7, 7);
    EXPECT_EQ(c.stop, fakes::stopLine([&] { screen.moveTo(c.row, c.column); })) << label;
    EXPECT_EQ(7, screen.cursorRow()) << label;
    EXPECT_EQ(7, screen.cursorColumn()) << label;
  }
}

TEST(TextScreen, MoveWithinTheRowChecksTheColumn) {
  TextScreen screen(40);
  screen.moveTo(9, 3);
  // The last column is still allowed; 41 and 0 are the nearest values outside the row.
  screen.moveToColumn(40);
  EXPECT_EQ(9, screen.cursorRow());
  EXPECT_EQ(40, screen.cursorColumn());
  for (const int column : {41, 0}) {
    EXPECT_EQ("Illegal function call at address 0008:0002",
              fakes::stopLine([&] { screen.moveToColumn(column); }))
        << column;
  }
}

TEST(TextScreen, WholeNumbersShowInScreenForm) {
  // A number gets a blank or a minus sign in front and a blank behind. The magnitude of -32768
  // does not fit int16_t, so negating it in 16 bits before printing would go wrong.
  const struct {
    int16_t value;
    std::string row11;
  } cases[] = {
      {7, rowWith(18, " 7 ")},       {0, rowWith(18, " 0 ")},          {-5, rowWith(18, "-5 ")},
      {2000, rowWith(18, " 2000 ")}, {-32768, rowWith(18, "-32768 ")},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    screen.moveTo(11, 18);
    screen.writeNumber(c.value);
    EXPECT_EQ(c.row11, screen.row(11)) << c.value;
  }
}

TEST(TextScreen, SingleNumbersShowInScreenForm) {
  // Whole values show no decimal point, and a fraction below one shows no leading zero.
  const struct {
    float value;
    std::string row12;
  } cases[] = {
      {154.0f, rowWith(10, " 154 ")},
      {0.0f, rowWith(10, " 0 ")},
      {0.5f, rowWith(10, " .5 ")},
      {-5.0f, rowWith(10, "-5 ")},
  };
  for (const auto& c : cases) {
    TextScreen screen;
    screen.moveTo(12, 10);
    screen.writeNumber(c.value);
    EXPECT_EQ(c.row12, screen.row(12)) << c.value;
  }
}

TEST(TextScreen, ANumberFollowsTheFitRuleAsOneText) {
  TextScreen screen;
  screen.moveTo(3, 76);
  // The trailing blank counts: without it the text would just fit columns 76 to 80, but the sixth
  // character moves all of it to row 4.
  screen.writeNumber(static_cast<int16_t>(2000));  // " 2000 " needs six columns, five are left
  EXPECT_EQ(blankRow(), screen.row(3));
  EXPECT_EQ(rowWith(1, " 2000 "), screen.row(4));
  EXPECT_EQ(7, screen.cursorColumn());
}

TEST(TextScreen, SetWidthClearsTheScreen) {
  // The round with 80 sets the width the screen already has, which must clear it as well.
  for (int width : {40, 80}) {
    TextScreen screen(80);
    labelRows(screen, SCREEN_ROWS);
    screen.setWidth(width);
    EXPECT_EQ(width, screen.width());
    for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(blankRow(width), screen.row(r)) << r;
    EXPECT_EQ(1, screen.cursorRow());
    EXPECT_EQ(1, screen.cursorColumn());
  }
}

TEST(TextScreen, ClearBlanksEveryRowAndHomesTheCursor) {
  TextScreen screen;
  // Labelling leaves the cursor on row 25, so clear() has a cursor to bring home as well as text
  // to remove.
  labelRows(screen, SCREEN_ROWS);
  screen.clear();
  for (int r = 1; r <= SCREEN_ROWS; ++r) EXPECT_EQ(blankRow(), screen.row(r)) << r;
  EXPECT_EQ(1, screen.cursorRow());
  EXPECT_EQ(1, screen.cursorColumn());
}

TEST(TextScreen, PresentPaintsOnlyWhenSomethingChanged) {
  TextScreen screen;
  fakes::FakeTerminal terminal;
  screen.present();  // nothing attached: nothing to paint, no fault
  screen.attach(&terminal, nullptr);
  screen.present();
  // The counts are running totals. Attaching alone calls for a paint, even though the screen is
  // still blank.
  EXPECT_EQ(1, terminal.paints) << "first paint after attaching";
  screen.present();
  EXPECT_EQ(1, terminal.paints) << "nothing changed";

  screen.moveTo(2, 3);
  screen.write("Hi");
  EXPECT_EQ(1, terminal.paints) << "writing alone paints nothing";
  screen.present();
  EXPECT_EQ(2, terminal.paints);
  // The painted rows count from 0, so rows[1] is screen row 2.
  EXPECT_EQ(rowWith(3, "Hi"), terminal.last.rows[1]);
  EXPECT_EQ(2, terminal.last.cursorRow);
  EXPECT_EQ(5, terminal.last.cursorColumn);
  screen.present();
  EXPECT_EQ(2, terminal.paints) << "nothing changed";

  // Code 29 takes the cursor from column 5 to 4 and alters no character, yet that is enough for a
  // paint.
  screen.write("\x1d");
  screen.present();
  EXPECT_EQ(3, terminal.paints) << "the cursor moved";
  EXPECT_EQ(4, terminal.last.cursorColumn);

  // The new width also blanks the screen, so "Hi" is gone from the next paint.
  screen.setWidth(40);
  screen.present();
  EXPECT_EQ(4, terminal.paints) << "the width changed";
  EXPECT_EQ(40, terminal.last.width);
  EXPECT_EQ(blankRow(40), terminal.last.rows[1]);
}

}  // namespace
}  // namespace vellumo
