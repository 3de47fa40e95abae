// Comma-separated values as RFC 4180 writes them, read as they arrive, block by block: rows
// ended by CR LF (a lone LF is taken too), values separated by the delimiter (a comma, a
// semicolon, a tab or a bar), a value holding the delimiter, a quotation mark or a line end
// put between quotation marks with each of its quotation marks doubled. Lines are counted
// from 1 at the top of the input, the header line included.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/line_runs.h"

namespace vellumo::frontend {

// The delimiters a reader takes, by the name --delimiter also takes: "comma", "semicolon",
// "tab", "bar". A character that is none of them gives 0.
char delimiterNamed(std::string_view name);
const char* delimiterName(char delimiter);

// The fault of blank lines before a row, one or many.
inline constexpr const char* BLANK_LINE_FAULT =
    "blank; a blank line is taken only at the end of the input";

// What the reader hands on. A value's text is valid only during the call.
class CsvSink {
 public:
  virtual ~CsvSink() = default;
  // Value `column` (1-based) of the row being read. `cut`: the value is longer than the
  // reader keeps, and `text` is its first part.
  virtual void value(int column, std::string_view text, bool cut, int line) = 0;
  // The row that began at `line` is complete with `values` values.
  virtual void rowEnd(int values, int line) = 0;
  // A fault of the input's form, with the line it stands on.
  virtual void fault(int line, const std::string& text) = 0;
  // Blank lines before a row: a blank line is taken only at the end of the input.
  virtual void blankLines(const LineRuns& lines) = 0;
  // A line skipped as a comment (see CsvReader).
  virtual void commentLine(int line) = 0;
};

class CsvReader {
 public:
  // `delimiter` 0: the delimiter is found in the first row (see delimiterFound). Values are
  // kept up to `longestValue` bytes. A line that begins with `comment` (0: none) is skipped,
  // though counted among the lines; so is it when the delimiter is looked for.
  CsvReader(CsvSink& sink, char delimiter, size_t longestValue, char comment = '\0');

  // The next bytes of the input. Returns false once the reader takes no more: a row longer
  // than LONGEST_ROW bytes has been reported as a fault.
  bool feed(std::string_view bytes);
  // The end of the input: the last row, and a quoted value left open.
  void finish();

  // The delimiter in use; while it is still being looked for, 0.
  char delimiter() const { return delimiter_; }
  // The delimiter was found in the first row rather than given; `ambiguous`: that row held
  // more than one of them outside quotation marks, and a comma was taken.
  bool delimiterFound() const { return found_; }
  bool ambiguous() const { return ambiguous_; }
  int rows() const { return rows_; }

  static constexpr size_t LONGEST_ROW = 8 * 1024 * 1024;

 private:
  enum class State { rowStart, valueStart, unquoted, quoted, quoteInQuoted, afterQuote, comment };

  void parse(std::string_view bytes);
  void chooseDelimiter(bool atEnd);
  void append(const char* from, size_t n);
  void endValue();
  void endRow();
  void newLine();

  CsvSink& sink_;
  char delimiter_;
  bool found_ = false;
  bool ambiguous_ = false;
  size_t longestValue_;
  std::string pending_;  // the first row, while the delimiter is looked for
  State state_ = State::rowStart;
  bool carriageReturn_ = false;  // a CR that ends the row if a LF comes next
  std::string value_;
  bool cut_ = false;
  int column_ = 0;
  int line_ = 1;       // the line being read
  int valueLine_ = 1;  // where the current value began
  int rowLine_ = 1;    // where the current row began
  int rows_ = 0;
  LineRuns blanks_;  // blank lines read since the last row, not yet known to be at the end
  char comment_;
  size_t rowBytes_ = 0;
  bool stopped_ = false;
  bool quoteFault_ = false;  // the row's quotation mark fault is reported once
};

// One row with its CR LF; values are quoted only where they have to be, and a row of one
// empty value as "", which a blank line would not be.
std::string csvRow(const std::vector<std::string>& values);

}  // namespace vellumo::frontend
