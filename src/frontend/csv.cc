/*
 * Reads CSV as a state machine fed in blocks of whatever size, and writes rows as CSV text. With
 * no delimiter given, feed holds the bytes until chooseDelimiter settles on one; later blocks go
 * straight to parse. The state, the value so far and a carriage return awaiting its line feed are
 * kept in members, so a block may end anywhere. Values, row ends and faults go to the sink as they
 * are met. finish has to follow the last block, as it hands over a last row without a line end.
 */
#include "frontend/csv.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace vellumo::frontend {

namespace {

// chooseDelimiter counts in an array of four that runs parallel to this table, so a change in the
// number of entries has to be made there too.
constexpr std::pair<char, const char*> DELIMITERS[] = {
    {',', "comma"}, {';', "semicolon"}, {'\t', "tab"}, {'|', "bar"}};

// The first row is looked at for the delimiter up to its end, or this far.
constexpr size_t LONGEST_LOOK = 1024 * 1024;

// The faults of a value's quoting, each with what to do about it.
constexpr const char* QUOTE_INSIDE =
    "a quotation mark inside an unquoted value: quote the whole value and double each mark in "
    "it (\"a \"\"b\"\"\")";
constexpr const char* TEXT_AFTER_QUOTE =
    "text after a closing quotation mark: double each quotation mark inside a quoted value "
    "(\"\")";
constexpr const char* NEVER_CLOSED =
    "a quoted value is never closed: end it with a quotation mark, and double each one inside "
    "it (\"\")";

}  // namespace

char delimiterNamed(std::string_view name) {
  for (const auto& [c, word] : DELIMITERS)
    if (name == word || name == std::string_view(&c, 1)) return c;
  return '\0';
}

const char* delimiterName(char delimiter) {
  for (const auto& [c, word] : DELIMITERS)
    if (c == delimiter) return word;
  return "comma";
}

CsvReader::CsvReader(CsvSink& sink, char delimiter, size_t longestValue, char comment)
    : sink_(sink), delimiter_(delimiter), longestValue_(longestValue), comment_(comment) {}

// False tells the caller to stop feeding: a row went over LONGEST_ROW, and nothing after it is
// parsed. While the delimiter is still open the answer is true.
bool CsvReader::feed(std::string_view bytes) {
  if (stopped_) return false;
  if (delimiter_ == 0) {
    pending_.append(bytes);
    chooseDelimiter(false);
    if (delimiter_ == 0) return true;
    std::string first;
    first.swap(pending_);
    parse(first);
  } else {
    parse(bytes);
  }
  return !stopped_;
}

// Leaves delimiter_ at 0 when the first row is not complete and more may come; the next call scans
// pending_ from its start again. For a;b;c the result is the semicolon; for a;b,c two kinds are
// seen, so it is the comma with ambiguous_ set; for "a;b",c only the comma counts.
void CsvReader::chooseDelimiter(bool atEnd) {
  // The first row follows the comment and blank lines at the top.
  size_t i = 0;
  while (i < pending_.size() && (pending_[i] == '\n' || pending_[i] == '\r' ||
                                 (comment_ != '\0' && pending_[i] == comment_))) {
    if (pending_[i] == '\n' || pending_[i] == '\r') {
      ++i;
      continue;
    }
    const size_t lineEnd = pending_.find('\n', i);
    if (lineEnd == std::string::npos) {
      if (!atEnd && pending_.size() < LONGEST_LOOK) return;
      i = pending_.size();
      break;
    }
    i = lineEnd + 1;
  }
  bool quoted = false;
  std::array<int, 4> seen{};
  for (; i < pending_.size(); ++i) {
    const char c = pending_[i];
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    for (size_t k = 0; k < seen.size(); ++k)
      if (c == DELIMITERS[k].first) ++seen[k];
  }
  if (i == pending_.size() && !atEnd && pending_.size() < LONGEST_LOOK) return;
  const auto kinds = std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; });
  delimiter_ = ',';
  if (kinds == 1) {
    for (size_t k = 0; k < seen.size(); ++k)
      if (seen[k] > 0) delimiter_ = DELIMITERS[k].first;
    found_ = true;
  }
  ambiguous_ = kinds > 1;
}

// Keeps value_ within longestValue_, so a huge value costs no more memory than that: with a limit
// of 5, abc followed by defg becomes abcde and cut_ is set.
void CsvReader::append(const char* from, size_t n) {
  if (value_.size() + n > longestValue_) {
    n = longestValue_ - std::min(longestValue_, value_.size());
    cut_ = true;
  }
  value_.append(from, n);
}

void CsvReader::newLine() { ++line_; }

// value_ is cleared as soon as the sink returns, so the sink has to copy what it keeps.
void CsvReader::endValue() {
  sink_.value(column_, value_, cut_, valueLine_);
  value_.clear();
  cut_ = false;
  ++column_;
}

// Comes after endValue, which has already moved column_ past the last value: for a,b it stands at
// 3, and the row is reported with 2 values. Clearing quoteFault_ lets the next row report a
// quoting fault of its own.
void CsvReader::endRow() {
  sink_.rowEnd(column_ - 1, rowLine_);
  ++rows_;
  quoteFault_ = false;
  state_ = State::rowStart;
}

void CsvReader::parse(std::string_view bytes) {
  // Which bytes end a run of an unquoted value's text.
  std::array<bool, 256> special{};
  special[static_cast<unsigned char>(delimiter_)] = true;
  special['"'] = special['\n'] = special['\r'] = true;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const char* rowFrom = p;  // bytes before it are counted in rowBytes_
  while (p < end) {
    const char b = *p;
    // A carriage return is judged by the byte after it, which may come in the next block. Before a
    // line feed it belongs to the line end, otherwise to the value: a, CR, CR, LF gives the value
    // a with one CR.
    if (carriageReturn_) {
      carriageReturn_ = false;
      if (b == '\n') {
        if (state_ == State::rowStart) {
          blanks_.add(line_);
        } else {
          endValue();
          endRow();
        }
        newLine();
        ++p;
        continue;
      }
      // A lone CR is part of the value.
      if (state_ == State::afterQuote && !quoteFault_) {
        sink_.fault(valueLine_, TEXT_AFTER_QUOTE);
        quoteFault_ = true;
      }
      if (state_ == State::rowStart) {
        rowLine_ = valueLine_ = line_;
        column_ = 1;
      }
      state_ = State::unquoted;
      append("\r", 1);
    }
    switch (state_) {
      case State::rowStart:
        if (b == '\n') {
          blanks_.add(line_);
          newLine();
          ++p;
          continue;
        }
        if (b == '\r') {
          carriageReturn_ = true;
          ++p;
          continue;
        }
        // Without the test for '\0', a NUL byte at the start of a row would begin a comment when
        // no comment character is set.
        if (b == comment_ && comment_ != '\0') {
          // Blank lines before it are at the end of the input yet, if no row follows.
          state_ = State::comment;
          ++p;
          continue;
        }
        if (!blanks_.empty()) {
          sink_.blankLines(blanks_);
          blanks_.clear();
        }
        rowLine_ = line_;
        column_ = 1;
        rowBytes_ = 0;
        rowFrom = p;
        state_ = State::valueStart;
        [[fallthrough]];
      case State::valueStart:
        valueLine_ = line_;
        if (*p == '"') {
          state_ = State::quoted;
          ++p;
        } else if (*p == delimiter_) {
          endValue();
          ++p;
        } else if (*p == '\n') {
          // Reached after a trailing delimiter, as a line feed at a row's start is taken as a
          // blank line above: a, and a line feed give two values, the second empty.
          endValue();
          endRow();
          newLine();
          ++p;
        } else if (*p == '\r') {
          state_ = State::unquoted;
          carriageReturn_ = true;
          ++p;
        } else {
          state_ = State::unquoted;
        }
        break;
      case State::unquoted: {
        const char* run = p;
        const auto at = [&](int k) -> int { return special[static_cast<unsigned char>(p[k])]; };
        while (end - p >= 4 && !(at(0) | at(1) | at(2) | at(3))) p += 4;
        while (p < end && !special[static_cast<unsigned char>(*p)]) ++p;
        // A whole value inside the block goes on as it stands there, without a copy.
        const auto n = static_cast<size_t>(p - run);
        // Needs the end of the value in this block, nothing kept from an earlier one and no
        // cutting; otherwise the value is gathered in value_ first.
        const bool whole = value_.empty() && !cut_ && n <= longestValue_ && p < end;
        if (whole && (*p == delimiter_ || *p == '\n')) {
          sink_.value(column_++, std::string_view(run, n), false, valueLine_);
          if (*p++ == '\n') {
            endRow();
            newLine();
          } else {
            state_ = State::valueStart;
          }
          break;
        }
        if (whole && *p == '\r' && p + 1 < end && p[1] == '\n') {
          sink_.value(column_++, std::string_view(run, n), false, valueLine_);
          p += 2;
          endRow();
          newLine();
          break;
        }
        append(run, n);
        if (p == end) break;
        const char c = *p++;
        if (c == delimiter_) {
          endValue();
          state_ = State::valueStart;
        } else if (c == '\n') {
          endValue();
          endRow();
          newLine();
        } else if (c == '\r') {
          carriageReturn_ = true;
        } else {
          // The mark stays in the value as text after the fault, so 5" pipe comes through
          // unchanged and reading goes on.
          if (!quoteFault_) {
            sink_.fault(valueLine_, QUOTE_INSIDE);
            quoteFault_ = true;
          }
          append("\"", 1);
        }
        break;
      }
      case State::quoted: {
        const char* quote =
            static_cast<const char*>(std::memchr(p, '"', static_cast<size_t>(end - p)));
        const char* stop = quote != nullptr ? quote : end;
        // line_ moves on over line ends inside the quotes while valueLine_ and rowLine_ stay, so a
        // fault names the line where the value or row began.
        line_ += static_cast<int>(std::count(p, stop, '\n'));
        append(p, static_cast<size_t>(stop - p));
        p = stop;
        if (quote != nullptr) {
          state_ = State::quoteInQuoted;
          ++p;
        }
        break;
      }
      case State::comment: {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (lineEnd == nullptr) {
          p = end;
          break;
        }
        p = lineEnd + 1;
        sink_.commentLine(line_);
        newLine();
        state_ = State::rowStart;
        break;
      }
      // A mark inside quotes is either the first of a doubled pair or the closing one, and the
      // next byte, perhaps in the next block, decides. "a ""b""" gives the value a "b": two pairs,
      // then the closing mark.
      case State::quoteInQuoted:
        if (b == '"') {
          append("\"", 1);
          state_ = State::quoted;
          ++p;
        } else {
          state_ = State::afterQuote;
        }
        break;
      case State::afterQuote:
        ++p;
        if (b == delimiter_) {
          endValue();
          state_ = State::valueStart;
        } else if (b == '\n') {
          endValue();
          endRow();
          newLine();
        } else if (b == '\r') {
          carriageReturn_ = true;
        } else {
          if (!quoteFault_) {
            sink_.fault(valueLine_, TEXT_AFTER_QUOTE);
            quoteFault_ = true;
          }
          // The text joins the value, which goes on unquoted: "a" b gives a b.
          append(&b, 1);
          state_ = State::unquoted;
        }
        break;
    }
    if (state_ == State::rowStart || state_ == State::comment) {
      rowFrom = p;
      rowBytes_ = 0;
    } else if (rowBytes_ + static_cast<size_t>(p - rowFrom) > LONGEST_ROW) {
      // The bound also ends a quoted value left open, which could otherwise run on through the
      // whole input. Neither endValue nor endRow is called for this row.
      sink_.fault(rowLine_, "a row of more than 8 MiB, longer than any record");
      stopped_ = true;
      return;
    }
  }
  if (state_ != State::rowStart && state_ != State::comment)
    rowBytes_ += static_cast<size_t>(end - rowFrom);
}

void CsvReader::finish() {
  if (stopped_) return;
  if (delimiter_ == 0) {
    chooseDelimiter(true);
    std::string first;
    first.swap(pending_);
    parse(first);
    if (stopped_) return;
  }
  // With no byte left to follow it, a last carriage return is text of the value, and after a row's
  // end it makes a row of its own.
  if (carriageReturn_) {
    carriageReturn_ = false;
    if (state_ == State::rowStart) {
      rowLine_ = valueLine_ = line_;
      column_ = 1;
    }
    append("\r", 1);
    state_ = State::unquoted;
  }
  switch (state_) {
    case State::rowStart:
      return;  // blank lines at the end are no rows
    case State::comment:
      sink_.commentLine(line_);  // the last line, without its line end
      return;
    case State::quoted:
      sink_.fault(valueLine_, NEVER_CLOSED);
      break;
    default:
      break;
  }
  endValue();
  endRow();
}

std::string csvRow(const std::vector<std::string>& values) {
  // An empty line would be read back as a blank line and not as a row, so a single empty value is
  // written as two quotation marks.
  if (values.size() == 1 && values[0].empty()) return "\"\"\r\n";
  size_t room = 2;
  for (const std::string& value : values) room += value.size() + 3;
  std::string line;
  line.reserve(room);
  for (size_t k = 0; k < values.size(); ++k) {
    if (k > 0) line += ',';
    const std::string& value = values[k];
    const bool quoted = std::any_of(value.begin(), value.end(), [](char c) {
      return c == ',' || c == '"' || c == '\r' || c == '\n';
    });
    if (!quoted) {
      line += value;
      continue;
    }
    // Each quotation mark doubled: the text up to and with it, then one more.
    line += '"';
    size_t from = 0;
    for (size_t quote = value.find('"'); quote != std::string::npos;
         quote = value.find('"', from)) {
      line.append(value, from, quote + 1 - from);
      line += '"';
      from = quote + 1;
    }
    line.append(value, from, std::string::npos);
    line += '"';
  }
  line += "\r\n";
  return line;
}

}  // namespace vellumo::frontend
