// Comma-separated values as RFC 4180 writes them: rows ended by CR LF (a lone LF is taken too),
// values separated by commas, a value holding a comma, a quotation mark or a line end put
// between quotation marks with each of its quotation marks doubled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumo::frontend {

struct CsvRow {
  int number = 0;  // 1-based: the row's place in the input
  std::vector<std::string> values;
};

// The rows of `text`. The line end after the last row is optional; a UTF-8 byte-order mark at
// the start is dropped. An empty line is a row of one empty value. Throws FrontEndError for a
// quotation mark inside an unquoted value, text after a closing quotation mark, or a quoted
// value that is never closed, naming the row.
std::vector<CsvRow> readCsv(std::string_view text);

// One row with its CR LF; values are quoted only where they have to be.
std::string csvRow(const std::vector<std::string>& values);

}  // namespace vellumo::frontend
