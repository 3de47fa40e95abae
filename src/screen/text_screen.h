// The text screen as a model: 25 rows of code-page-437 bytes, 80 or 40 columns, a cursor, and
// the wrap, scroll and fit rules of writing. present() hands the grid to the terminal.
// Stops with "Illegal function call" for a cursor column off the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/speaker.h"
#include "platform/terminal.h"

namespace vellumo {

inline constexpr int SCREEN_ROWS = platform::SCREEN_ROWS;

class TextScreen {
 public:
  // Requires: width is 40 or 80. Starts blank with the cursor at row 1, column 1.
  explicit TextScreen(int width = 80);

  // Where present() paints and code 7 beeps; either may be null (nothing is painted or heard).
  void attach(platform::Terminal* terminal, platform::Speaker* speaker);

  int width() const { return image_.width; }
  // Switches to 40 or 80 columns: clears the screen. Requires: width is 40 or 80.
  void setWidth(int width);

  void clear();
  // Requires: 1 <= row <= 25; every row a caller moves to is fixed or a list row.
  void moveTo(int row, int column);
  void moveToColumn(int column);
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }

  // Writes at the cursor with the fit rule, wrap, scroll and the seven control codes.
  void write(std::string_view text);
  // Its screen form: number text and one blank.
  void writeNumber(int16_t value);
  void writeNumber(float value);
  void lineEnd();
  // Blanks the cursor's row from the cursor to its end; the cursor stays.
  void eraseRestOfRow();

  // Row r (1 to 25) as exactly width() bytes.
  const std::string& row(int r) const { return image_.rows[r - 1]; }
  const platform::ScreenImage& image() const { return image_; }

  // Paints the grid on the attached terminal when it changed since the last paint.
  void present();

 private:
  void put(unsigned char c);
  void advanceRow();

  platform::ScreenImage image_;
  int row_ = 1;
  int column_ = 1;
  bool changed_ = true;
  platform::Terminal* terminal_ = nullptr;
  platform::Speaker* speaker_ = nullptr;
};

}  // namespace vellumo
