#include "frontend/csv.h"

#include <utility>

#include "frontend/front_end_error.h"

namespace vellumo::frontend {

namespace {

[[noreturn]] void malformed(int row, const std::string& what) {
  throw FrontEndError{"row " + std::to_string(row) + ": " + what};
}

}  // namespace

std::vector<CsvRow> readCsv(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::vector<CsvRow> rows;
  size_t i = 0;
  int number = 0;
  while (i < text.size()) {
    CsvRow row;
    row.number = ++number;
    const int startRow = number;
    for (;;) {
      std::string value;
      if (i < text.size() && text[i] == '"') {
        ++i;
        for (;;) {
          if (i >= text.size()) malformed(startRow, "a quoted value is never closed");
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              value += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          value += text[i++];
        }
        const bool ends = i >= text.size() || text[i] == ',' || text[i] == '\n' ||
                          (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
        if (!ends) malformed(startRow, "text after a closing quotation mark");
      } else {
        while (i < text.size() && text[i] != ',' && text[i] != '\n' &&
               !(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
          if (text[i] == '"') malformed(startRow, "a quotation mark inside an unquoted value");
          value += text[i++];
        }
      }
      row.values.push_back(std::move(value));
      if (i < text.size() && text[i] == ',') {
        ++i;
        continue;
      }
      break;
    }
    if (i < text.size() && text[i] == '\r') ++i;
    if (i < text.size() && text[i] == '\n') ++i;
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string csvRow(const std::vector<std::string>& values) {
  std::string line;
  for (size_t k = 0; k < values.size(); ++k) {
    if (k > 0) line += ',';
    const std::string& value = values[k];
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
      line += value;
      continue;
    }
    line += '"';
    for (char c : value) {
      if (c == '"') line += '"';
      line += c;
    }
    line += '"';
  }
  return line + "\r\n";
}

}  // namespace vellumo::frontend
