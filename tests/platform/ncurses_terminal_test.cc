/*
 * Checks, from tables of plain values and without setting up a terminal, how sizeNotice words and
 * wraps its message and which line exitLine picks below a screen image. The ExitLine tests start
 * from images that imageWith builds, and some change rows afterwards. Rows and cursor positions
 * count from 1 there, while indexes into image.rows count from 0.
 */
#include "platform/ncurses_terminal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumo::platform {
namespace {

TEST(SizeNotice, SaysBothSizesInLinesThatFitTheWindow) {
  const struct {
    int columns;
    int rows;
    // The width the notice asks for, not the wrapping limit: lines break at `columns`.
    int width;
    // A line may fill the window exactly, as the 60 characters up to "Make" do at 60 columns. A
    // word longer than the window is cut: at 10 columns "vellumo-so" is followed by "rt needs".
    std::vector<std::string> lines;
  } cases[] = {
      {100,
       20,
       80,
       {"This window is 100x20; vellumo-sort needs 80x24 or more. Make the window larger to go "
        "on."}},
      {60,
       24,
       80,
       {"This window is 60x24; vellumo-sort needs 80x24 or more. Make",
        "the window larger to go on."}},
      {39,
       25,
       40,
       {"This window is 39x25; vellumo-sort", "needs 40x24 or more. Make the window",
        "larger to go on."}},
      {10,
       3,
       40,
       {"This", "window is", "10x3;", "vellumo-so", "rt needs", "40x24 or", "more. Make",
        "the window", "larger to", "go on."}},
      {8,
       5,
       80,
       {"This", "window", "is 8x5;", "vellumo-", "sort", "needs", "80x24 or", "more.", "Make the",
        "window", "larger", "to go", "on."}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.lines, sizeNotice(c.columns, c.rows, c.width)) << c.columns << "x" << c.rows;
  }
  // The main module's browser gives its own name.
  EXPECT_EQ((std::vector<std::string>{"This window is 60x24; vellumo needs 80x24 or more. Make the",
                                      "window larger to go on."}),
            sizeNotice(60, 24, 80, "vellumo"));
}

// A screen with text on the rows given (1-based) and the cursor at row, column.
ScreenImage imageWith(std::vector<int> textRows, int cursorRow, int cursorColumn) {
  ScreenImage image;
  for (auto& row : image.rows) row.assign(80, ' ');
  // Four characters replace four, so the row stays 80 wide. A row number of 0 would index out of
  // range.
  for (int r : textRows) image.rows[static_cast<size_t>(r - 1)].replace(0, 4, "TEXT");
  image.cursorRow = cursorRow;
  image.cursorColumn = cursorColumn;
  return image;
}

TEST(ExitLine, BelowTheLastRowShownAndTheCursorsLine) {
  const struct {
    const char* what;
    ScreenImage image;
    // How many image rows are hidden above the window; the result counts from the window's top, so
    // text on row 25 with one row hidden gives 26 - 1 = 25.
    int firstRow;
    // The lower of two lines wins: the one after the last text, and the cursor's own, or the next
    // if it is past column 1. Text on row 2 and the cursor at 4, 1 give max(3, 4) = 4.
    int line;
  } cases[] = {
      {"a blank screen", imageWith({}, 1, 1), 0, 1},
      {"a stop line on row 2, the cursor two line ends below", imageWith({2}, 4, 1), 0, 4},
      {"text above the cursor at column 1", imageWith({10, 12}, 13, 1), 0, 13},
      {"the cursor past column 1 on the last row of text", imageWith({10}, 10, 5), 0, 11},
      {"text below the cursor", imageWith({3, 6, 25}, 25, 1), 0, 26},
      {"the prompt on row 25, the cursor above it", imageWith({3, 25}, 1, 1), 0, 26},
      {"a window of 24 rows", imageWith({3, 25}, 25, 1), 1, 25},
      {"a window of 24 rows, row 1 hidden", imageWith({1}, 1, 1), 1, 1},
      {"the cursor past column 1 on row 25", imageWith({}, 25, 20), 0, 26},
  };
  for (const auto& c : cases) EXPECT_EQ(c.line, exitLine(c.image, c.firstRow)) << c.what;
}

// The browser's image, as high as the window: 40 rows, the key line on the last.
TEST(ExitLine, BelowAnImageAsHighAsTheWindow) {
  ScreenImage image = imageWith({}, 1, 1);
  image.rows.assign(40, std::string(120, ' '));
  image.width = 120;
  image.rows[39].replace(0, 4, "KEYS");
  EXPECT_EQ(41, exitLine(image, 0));
  // With the key line blanked, index 20 (row 21) holds the last text, hence 22.
  image.rows[39].assign(120, ' ');
  image.rows[20].replace(0, 4, "TEXT");
  EXPECT_EQ(22, exitLine(image, 0));
}

TEST(ExitLine, BlankGlyphsAreBlank) {
  ScreenImage image = imageWith({}, 1, 1);
  image.rows[5][10] = '\0';
  image.rows[6][10] = static_cast<char>(255);
  EXPECT_EQ(1, exitLine(image, 0));
  // Code 17 is a visible glyph, so row 8 counts even with only its last column filled.
  image.rows[7][79] = static_cast<char>(17);
  EXPECT_EQ(9, exitLine(image, 0));
}

}  // namespace
}  // namespace vellumo::platform
