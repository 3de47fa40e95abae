/*
 * Turns a program's output bytes into a grid of characters and a cursor position. feed() runs the
 * bytes through a state machine whose state outlives the call, handing characters to print() and
 * controls to control(), escape() or csi(), which move the cursor, edit cells or shift rows. They
 * reach the cells of the screen that active_ selects, while the cursor, the saved position and the
 * scrolling region are shared by both screens. column_ may equal columns_, so code that indexes a
 * row by it must bring it into range first.
 */
#include "bench/terminal_model.h"

#include <algorithm>

#include "base/code_page.h"

namespace vellumo::bench {

namespace {

constexpr int TAB_WIDTH = 8;

}  // namespace

TerminalModel::TerminalModel(int columns, int rows) : columns_(columns), rowCount_(rows) {
  reset();
}

// Also gives both screens their size, so the constructor depends on it. The parser's own fields
// are left alone: feed() has already gone back to ground when ESC c arrives here.
void TerminalModel::reset() {
  for (auto& screen : screens_)
    screen.assign(static_cast<size_t>(rowCount_),
                  std::vector<char32_t>(static_cast<size_t>(columns_), U' '));
  active_ = 0;
  row_ = column_ = 0;
  autowrap_ = true;
  insert_ = false;
  top_ = 0;
  bottom_ = rowCount_ - 1;
  last_ = U' ';
  saved_ = Saved{};
}

std::vector<char32_t>& TerminalModel::line(int row) {
  return screens_[active_][static_cast<size_t>(row)];
}

const std::vector<char32_t>& TerminalModel::line(int row) const {
  return screens_[active_][static_cast<size_t>(row)];
}

void TerminalModel::feed(std::string_view bytes) {
  for (const char byte : bytes) {
    const auto b = static_cast<unsigned char>(byte);
    if (continuations_ > 0) {
      // Each continuation byte adds six bits: E2 94 80 starts with 0x2, becomes 0x94 and then
      // 0x2500, which is printed. The count is kept in a member, so the bytes may come in separate
      // calls.
      if ((b & 0xC0) == 0x80) {
        partial_ = (partial_ << 6) | (b & 0x3F);
        if (--continuations_ == 0) print(partial_);
        continue;
      }
      continuations_ = 0;  // a character cut short shows nothing
    }
    switch (state_) {
      case State::ground:
        if (b < 0x20 || b == 0x7F) {
          control(b);
        } else if (b < 0x80) {
          print(b);
        } else if (b >= 0xC2 && b <= 0xDF) {
          // The lead byte keeps only its payload bits. Bytes 0x80 to 0xC1 and 0xF5 to 0xFF fit no
          // branch here and are dropped without moving the cursor.
          partial_ = b & 0x1F;
          continuations_ = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
          partial_ = b & 0x0F;
          continuations_ = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
          partial_ = b & 0x07;
          continuations_ = 3;
        }
        break;
      case State::escape:
        // Set first, because the branches below and control(), on a second ESC, may choose another
        // state that must stand.
        state_ = State::ground;
        if (b == '[') {
          state_ = State::csi;
          // -1 marks a parameter not given, and there is at least one entry, so back() is valid
          // for the first digit. "5;10" ends as {5, 10}, a lone ";" as {-1, -1}.
          parameters_.assign(1, -1);
          privateMarker_ = false;
          intermediates_.clear();
        } else if (b == ']' || b == 'P' || b == '_' || b == '^' || b == 'X') {
          state_ = State::string;
        } else if (b == '(' || b == ')' || b == '*' || b == '+' || b == '#' || b == ' ' ||
                   b == '%') {
          state_ = State::skipOne;  // a character set chosen, a line's size: nothing kept
        } else if (b < 0x20) {
          control(b);
        } else {
          escape(b);
        }
        break;
      case State::skipOne:
        state_ = State::ground;
        break;
      case State::csi:
        if (b >= '0' && b <= '9') {
          int& p = parameters_.back();
          // The cap keeps a long run of digits from overflowing int, here and in the sums csi()
          // makes with the cursor position.
          p = std::min((p < 0 ? 0 : p) * 10 + (b - '0'), 9999);
        } else if (b == ';' || b == ':') {
          parameters_.push_back(-1);
        } else if (b >= 0x3C && b <= 0x3F) {
          privateMarker_ = true;
        } else if (b >= 0x20 && b <= 0x2F) {
          intermediates_ += static_cast<char>(b);
        } else if (b >= 0x40 && b <= 0x7E) {
          state_ = State::ground;
          csi(b);
        } else if (b == 0x1B) {
          state_ = State::escape;
        } else if (b < 0x20) {
          // A control inside a sequence acts at once and the sequence goes on; ESC, caught above,
          // abandons it and starts another.
          control(b);
        } else {
          state_ = State::ground;
        }
        break;
      case State::string:
        if (b == 0x07) state_ = State::ground;
        if (b == 0x1B) state_ = State::stringEscape;
        break;
      case State::stringEscape:
        state_ = b == '\\' ? State::ground : State::string;
        break;
    }
  }
}

void TerminalModel::control(unsigned char c) {
  switch (c) {
    case 0x08:
      if (column_ > 0) --column_;
      break;
    case 0x09:
      // Goes to the next multiple of 8, at most the last column: from 10 to 16, from 75 of 80 to
      // 79.
      column_ = std::min(columns_ - 1, (column_ / TAB_WIDTH + 1) * TAB_WIDTH);
      break;
    case 0x0A:
    case 0x0B:
    case 0x0C:
      lineFeed();
      break;
    case 0x0D:
      column_ = 0;
      break;
    case 0x1B:
      state_ = State::escape;
      break;
    default:
      break;
  }
}

void TerminalModel::escape(unsigned char c) {
  switch (c) {
    case '7':
      saved_ = {row_, column_};
      break;
    case '8':
      // Set directly and not through moveTo(), which would clamp a saved column equal to columns_
      // and lose the pending wrap.
      row_ = saved_.row;
      column_ = saved_.column;
      break;
    case 'D':
      lineFeed();
      break;
    case 'E':
      column_ = 0;
      lineFeed();
      break;
    case 'M':
      reverseLineFeed();
      break;
    case 'c':
      reset();
      break;
    default:
      break;
  }
}

int TerminalModel::parameter(size_t index, int byDefault) const {
  // Zero counts as not given, so a cursor movement by 0 goes one step.
  if (index >= parameters_.size() || parameters_[index] <= 0) return byDefault;
  return parameters_[index];
}

void TerminalModel::moveTo(int row, int column) {
  // The column ends at columns_ - 1 at most, so any move made through here cancels a pending wrap.
  row_ = std::clamp(row, 0, rowCount_ - 1);
  column_ = std::clamp(column, 0, columns_ - 1);
}

void TerminalModel::csi(unsigned char final) {
  if (!intermediates_.empty()) {
    if (intermediates_ == "!" && final == 'p') {  // the soft reset
      insert_ = false;
      autowrap_ = true;
      top_ = 0;
      bottom_ = rowCount_ - 1;
      saved_ = Saved{};
    }
    return;
  }
  if (privateMarker_ && final != 'h' && final != 'l') return;
  const int n = parameter(0, 1);
  std::vector<char32_t>& cells = line(row_);
  // With a wrap pending this is the end of the row, where inserting and deleting characters both
  // come to nothing.
  const int at = std::min(column_, columns_);
  switch (final) {
    case '@':
      cells.insert(cells.begin() + at, static_cast<size_t>(std::min(n, columns_ - at)), U' ');
      cells.resize(static_cast<size_t>(columns_));
      break;
    case 'A':
      // The region's top stops the cursor only if it starts at or below it; from above the region
      // it can go up to row 0. Moving down mirrors this with bottom_.
      moveTo(std::max(row_ >= top_ ? top_ : 0, row_ - n), column_);
      break;
    case 'B':
    case 'e':
      moveTo(std::min(row_ <= bottom_ ? bottom_ : rowCount_ - 1, row_ + n), column_);
      break;
    case 'C':
    case 'a':
      moveTo(row_, column_ + n);
      break;
    case 'D':
      moveTo(row_, column_ - n);
      break;
    case 'E':
      moveTo(std::min(row_ <= bottom_ ? bottom_ : rowCount_ - 1, row_ + n), 0);
      break;
    case 'F':
      moveTo(std::max(row_ >= top_ ? top_ : 0, row_ - n), 0);
      break;
    case 'G':
    case '`':
      moveTo(row_, n - 1);
      break;
    case 'H':
    case 'f':
      moveTo(parameter(0, 1) - 1, parameter(1, 1) - 1);
      break;
    case 'Z':
      // Rounds the column up to a tab stop, then goes back n stops: from 10 with n = 1, 17 / 8 =
      // 2, less 1, gives column 8; from 8 it gives 0.
      moveTo(row_, std::max(0, ((column_ + TAB_WIDTH - 1) / TAB_WIDTH - n) * TAB_WIDTH));
      break;
    case 'J': {
      const int mode = parameter(0, 0);
      if (mode == 0) {
        eraseCells(row_, column_, columns_);
        for (int r = row_ + 1; r < rowCount_; ++r) eraseCells(r, 0, columns_);
      } else if (mode == 1) {
        for (int r = 0; r < row_; ++r) eraseCells(r, 0, columns_);
        eraseCells(row_, 0, column_ + 1);
      } else {
        for (int r = 0; r < rowCount_; ++r) eraseCells(r, 0, columns_);
      }
      break;
    }
    case 'K': {
      const int mode = parameter(0, 0);
      if (mode == 0) eraseCells(row_, column_, columns_);
      if (mode == 1) eraseCells(row_, 0, column_ + 1);
      if (mode == 2) eraseCells(row_, 0, columns_);
      break;
    }
    case 'L':
      // Shifts only the rows from the cursor to the region's bottom; those above the cursor stay.
      // Outside the region no row moves, yet the column still returns to 0.
      if (row_ >= top_ && row_ <= bottom_) scrollDown(row_, bottom_, n);
      column_ = 0;
      break;
    case 'M':
      if (row_ >= top_ && row_ <= bottom_) scrollUp(row_, bottom_, n);
      column_ = 0;
      break;
    case 'P':
      cells.erase(cells.begin() + at, cells.begin() + std::min(at + n, columns_));
      cells.resize(static_cast<size_t>(columns_), U' ');
      break;
    case 'S':
      scrollUp(top_, bottom_, n);
      break;
    case 'T':
      // With several parameters the same final byte is xterm's mouse highlight tracking, not a
      // scroll.
      if (parameters_.size() <= 1) scrollDown(top_, bottom_, n);
      break;
    case 'X':
      eraseCells(row_, column_, column_ + n);
      break;
    case 'b':
      for (int i = 0; i < n; ++i) print(last_);
      break;
    case 'd':
      moveTo(n - 1, column_);
      break;
    case 'h':
    case 'l':
      for (const int mode : parameters_) setMode(privateMarker_, mode, final == 'h');
      break;
    case 'r': {
      const int top = parameter(0, 1);
      const int bottom = std::min(parameter(1, rowCount_), rowCount_);
      // A region needs at least two rows; otherwise the old one and the cursor stay. "5;20" gives
      // top_ = 4 and bottom_ = 19.
      if (top < bottom) {
        top_ = top - 1;
        bottom_ = bottom - 1;
        moveTo(0, 0);
      }
      break;
    }
    case 's':
      escape('7');
      break;
    case 'u':
      escape('8');
      break;
    default:  // colours and attributes, reports, window controls: nothing that is shown
      break;
  }
}

void TerminalModel::setMode(bool isPrivate, int mode, bool on) {
  if (!isPrivate) {
    if (mode == 4) insert_ = on;
    return;
  }
  switch (mode) {
    case 7:
      autowrap_ = on;
      break;
    case 1048:
      escape(on ? '7' : '8');
      break;
    case 47:
    case 1047:
    case 1049:
      // Asking for the screen already showing does nothing, so a repeated 1049 neither overwrites
      // the saved cursor nor clears the screen.
      if (on == (active_ == 1)) break;
      if (on) {
        if (mode == 1049) escape('7');
        active_ = 1;
        if (mode == 1049)
          for (int r = 0; r < rowCount_; ++r) eraseCells(r, 0, columns_);
      } else {
        // Must come before active_ changes: eraseCells() works on the active screen and would
        // otherwise blank the normal one.
        if (mode != 47)
          for (int r = 0; r < rowCount_; ++r) eraseCells(r, 0, columns_);
        active_ = 0;
        if (mode == 1049) escape('8');
      }
      break;
    default:  // the cursor's look, keypad and mouse modes, bracketed paste: nothing shown
      break;
  }
}

void TerminalModel::print(char32_t c) {
  // Carries out the wrap put off by the increment at the end. On 80 columns, a character in column
  // 79 leaves column_ at 80, and the next lands in column 0 a line down. With autowrap off, column
  // 79 is overwritten instead.
  if (column_ >= columns_) {
    if (autowrap_) {
      column_ = 0;
      lineFeed();
    } else {
      column_ = columns_ - 1;
    }
  }
  // Looked up only now, since the wrap above may have changed row_.
  std::vector<char32_t>& cells = line(row_);
  if (insert_) {
    cells.insert(cells.begin() + column_, U' ');
    cells.pop_back();
  }
  cells[static_cast<size_t>(column_)] = c;
  last_ = c;
  if (column_ < columns_ - 1 || autowrap_) ++column_;
}

void TerminalModel::lineFeed() {
  // Only the region's bottom row scrolls. A cursor below the region goes down to the screen's last
  // row and stays there.
  if (row_ == bottom_) {
    scrollUp(top_, bottom_, 1);
  } else if (row_ < rowCount_ - 1) {
    ++row_;
  }
}

void TerminalModel::reverseLineFeed() {
  if (row_ == top_) {
    scrollDown(top_, bottom_, 1);
  } else if (row_ > 0) {
    --row_;
  }
}

void TerminalModel::scrollUp(int top, int bottom, int lines) {
  lines = std::min(lines, bottom - top + 1);
  auto& screen = screens_[active_];
  // Whole rows change places. With top 4, bottom 19 and 3 lines, rows 7 to 19 move to 4 to 16, and
  // the old 4 to 6 land in 17 to 19, to be blanked below. The limit on lines keeps the middle
  // iterator within the range.
  std::rotate(screen.begin() + top, screen.begin() + top + lines, screen.begin() + bottom + 1);
  for (int r = bottom - lines + 1; r <= bottom; ++r) eraseCells(r, 0, columns_);
}

void TerminalModel::scrollDown(int top, int bottom, int lines) {
  lines = std::min(lines, bottom - top + 1);
  auto& screen = screens_[active_];
  std::rotate(screen.begin() + top, screen.begin() + bottom + 1 - lines,
              screen.begin() + bottom + 1);
  for (int r = top; r < top + lines; ++r) eraseCells(r, 0, columns_);
}

void TerminalModel::eraseCells(int row, int from, int to) {
  std::vector<char32_t>& cells = line(row);
  from = std::clamp(from, 0, columns_);
  // Clamping against from makes a reversed or out-of-range span empty, so callers may pass column_
  // + n unchecked.
  to = std::clamp(to, from, columns_);
  std::fill(cells.begin() + from, cells.begin() + to, U' ');
}

std::vector<std::string> TerminalModel::rows() const {
  std::vector<std::string> out;
  for (int r = 0; r < rowCount_; ++r) {
    const std::vector<char32_t>& cells = line(r);
    size_t end = cells.size();
    while (end > 0 && cells[end - 1] == U' ') --end;
    std::string text;
    for (size_t i = 0; i < end; ++i) appendUtf8(text, cells[i]);
    out.push_back(std::move(text));
  }
  return out;
}

bool TerminalModel::holds(std::string_view text) const {
  // Searches row by row, so text that wraps onto a second row is not found, nor are blanks trimmed
  // from a row's end.
  for (const std::string& row : rows())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace vellumo::bench
