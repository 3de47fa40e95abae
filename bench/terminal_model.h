// What a terminal of the xterm family shows, worked out from the bytes a program writes to it,
// for the benchmarks' pseudo-terminal driver: the screen's characters and the cursor, with
// the controls that ncurses (TERM=xterm) and readline send. Colours, attributes and character
// sets are not kept (a line drawn in the line-drawing set shows the letters that draw it);
// every character takes one column. The normal and the alternate screen are kept apart.
// Where terminals differ, it does as tmux does (bench/pty_test.sh holds it to that): the
// cursor stands past the last column once that is written, and the next character wraps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vellumo::bench {

class TerminalModel {
 public:
  TerminalModel(int columns, int rows);

  // Takes the bytes as the terminal receives them; a sequence or character cut between two
  // calls goes on in the next.
  void feed(std::string_view bytes);

  // The rows of the screen now showing, as UTF-8, trailing blanks removed.
  std::vector<std::string> rows() const;
  // Some row holds `text`.
  bool holds(std::string_view text) const;
  // 0-based; the column is the width once the last column is written and the line not yet
  // wrapped.
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }

 private:
  enum class State { ground, escape, csi, string, stringEscape, skipOne };
  struct Saved {
    int row = 0;
    int column = 0;
  };

  void control(unsigned char c);
  void escape(unsigned char c);
  void csi(unsigned char final);
  void print(char32_t c);
  void lineFeed();
  void reverseLineFeed();
  void scrollUp(int top, int bottom, int lines);
  void scrollDown(int top, int bottom, int lines);
  void eraseCells(int row, int from, int to);  // [from, to)
  void setMode(bool isPrivate, int mode, bool on);
  void reset();
  int parameter(size_t index, int byDefault) const;
  std::vector<char32_t>& line(int row);
  const std::vector<char32_t>& line(int row) const;
  void moveTo(int row, int column);

  int columns_;
  int rowCount_;
  std::vector<std::vector<char32_t>> screens_[2];
  int active_ = 0;  // 1: the alternate screen
  int row_ = 0;
  int column_ = 0;  // columns_ once the last column is written: the next character wraps
  bool autowrap_ = true;
  bool insert_ = false;
  int top_ = 0;  // the scrolling region, rows top_ to bottom_
  int bottom_ = 0;
  char32_t last_ = ' ';  // the last character printed, for the repeat control
  Saved saved_;

  State state_ = State::ground;
  std::vector<int> parameters_;
  bool privateMarker_ = false;
  std::string intermediates_;
  // A UTF-8 character under way.
  char32_t partial_ = 0;
  int continuations_ = 0;
};

}  // namespace vellumo::bench
