/*
 * Keeps a grid of character bytes and a cursor in memory, which present() hands to the terminal.
 * write() settles whether a text starts on the next row, then passes each byte to put(), which
 * stores it or acts on a control code; row changes going down pass through advanceRow(), where
 * scrolling happens. Changes to the grid set changed_, but cursor moves alone do not, so present()
 * also compares the cursor with the position it last stored in the image.
 */
#include "screen/text_screen.h"

#include <cassert>

#include "base/fatal_stop.h"
#include "base/number_text.h"

namespace vellumo {

namespace {

constexpr unsigned char CODE_BELL = 7;
constexpr unsigned char CODE_TAB = 9;
constexpr unsigned char CODE_LINE_FEED = 10;
constexpr unsigned char CODE_FORM_FEED = 12;
constexpr unsigned char CODE_RETURN = 13;
constexpr unsigned char CODE_RIGHT = 28;
constexpr unsigned char CODE_LEFT = 29;
constexpr int TAB_WIDTH = 8;

}  // namespace

TextScreen::TextScreen(int width) {
  assert(width == 40 || width == 80);
  image_.width = width;
  clear();
}

void TextScreen::attach(platform::Terminal* terminal, platform::Speaker* speaker) {
  terminal_ = terminal;
  speaker_ = speaker;
  // A newly attached terminal has not seen the grid, so the next present() must paint even if
  // nothing was written.
  changed_ = true;
}

void TextScreen::setWidth(int width) {
  assert(width == 40 || width == 80);
  // The width is stored first because clear() sizes the rows from it.
  image_.width = width;
  clear();
}

void TextScreen::clear() {
  for (auto& r : image_.rows) r.assign(static_cast<size_t>(image_.width), ' ');
  row_ = 1;
  column_ = 1;
  changed_ = true;
}

void TextScreen::moveTo(int row, int column) {
  assert(row >= 1 && row <= SCREEN_ROWS);
  // The column is checked before row_ is set, so a stop leaves the cursor where it was.
  moveToColumn(column);
  row_ = row;
}

void TextScreen::moveToColumn(int column) {
  if (column < 1 || column > image_.width)
    fatalStop(StopMessage::illegalFunctionCall, site::SCREEN_MOVE_COLUMN);
  column_ = column;
}

void TextScreen::write(std::string_view text) {
  // The fit rule: a text that does not fit in the rest of the row starts on the next one,
  // unless the cursor already stands at the start of a row.
  const int left = image_.width - column_ + 1;
  // At column 75 of 80, left is 6: six bytes stay on the row, seven start the next one. Control
  // codes count as bytes too.
  if (static_cast<int>(text.size()) > left && column_ != 1) lineEnd();
  for (char c : text) put(static_cast<unsigned char>(c));
}

void TextScreen::writeNumber(int16_t value) { write(numberText(value) + " "); }

void TextScreen::writeNumber(float value) { write(numberText(value) + " "); }

void TextScreen::lineEnd() {
  column_ = 1;
  advanceRow();
}

void TextScreen::eraseRestOfRow() {
  std::string& r = image_.rows[static_cast<size_t>(row_ - 1)];
  r.replace(static_cast<size_t>(column_ - 1), std::string::npos,
            static_cast<size_t>(image_.width - column_ + 1), ' ');
  changed_ = true;
}

void TextScreen::advanceRow() {
  // Rows 1 to 24 scroll; row 25, the prompt line, never does.
  if (row_ >= SCREEN_ROWS - 1) {
    for (int r = 0; r < SCREEN_ROWS - 2; ++r) image_.rows[r] = image_.rows[r + 1];
    image_.rows[SCREEN_ROWS - 2].assign(static_cast<size_t>(image_.width), ' ');
    // A line end on row 25 also lands here, so the cursor leaves the prompt line for row 24.
    row_ = SCREEN_ROWS - 1;
    changed_ = true;
  } else {
    ++row_;
  }
}

void TextScreen::put(unsigned char c) {
  switch (c) {
    case CODE_BELL:
      if (speaker_) speaker_->beep();
      return;
    case CODE_TAB:
      // Writes at least one blank: column 1 goes to 9, and so does column 8. A wrap to column 1
      // ends the loop too.
      do put(' ');
      while ((column_ - 1) % TAB_WIDTH != 0);
      return;
    case CODE_LINE_FEED:
    case CODE_RETURN:
      lineEnd();
      return;
    case CODE_FORM_FEED:
      clear();
      return;
    case CODE_RIGHT:
      if (column_ < image_.width) {
        ++column_;
      } else {
        lineEnd();
      }
      return;
    case CODE_LEFT:
      if (column_ > 1) {
        --column_;
      } else if (row_ > 1) {
        --row_;
        column_ = image_.width;
      }
      return;
    default:
      break;
  }
  image_.rows[row_ - 1][column_ - 1] = static_cast<char>(c);
  changed_ = true;
  if (column_ < image_.width) {
    ++column_;
  } else {
    // Filling the last column moves on at once, so a full row 24 scrolls before anything more is
    // written.
    lineEnd();
  }
}

void TextScreen::present() {
  if (!terminal_) return;
  if (!changed_ && image_.cursorRow == row_ && image_.cursorColumn == column_) return;
  image_.cursorRow = row_;
  image_.cursorColumn = column_;
  terminal_->show(image_);
  changed_ = false;
}

}  // namespace vellumo
