/*
 * Writes the records of a database to a sink, as aligned columns or as CSV rows. Both writers take
 * a header from the field names, then follow the given order, cut each field out with fieldText
 * and convert it from code page 437 to UTF-8. One buffer is refilled for each record, so the sink
 * must copy what it wants to keep.
 */
#include "frontend/listing.h"

#include <algorithm>
#include <string_view>

#include "base/field_rules.h"
#include "frontend/csv.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

// The text of field k in a record text.
std::string_view fieldText(const Database& db, int k, std::string_view record) {
  const FieldEntry& field = db.fields.fields[k];
  const auto start = static_cast<size_t>(field.startColumn - 1);
  // substr throws for a start past the end, so the start is clamped: a record shorter than its
  // fields gives a short or empty text.
  return record.substr(std::min(start, record.size()), static_cast<size_t>(field.length));
}

}  // namespace

void writeListLines(const Database& db, const std::vector<int>& order, const TextSink& sink) {
  const auto fieldCount = static_cast<size_t>(db.fields.fieldCount);
  std::vector<size_t> widths;
  std::vector<bool> right;
  for (size_t k = 1; k <= fieldCount; ++k) {
    const FieldEntry& field = db.fields.fields[k];
    widths.push_back(std::max(field.name.size(), static_cast<size_t>(field.length)));
    right.push_back(rightJustified(field.name));
  }
  // One cell in code page 437, padded to its column: every character is one column wide.
  const auto appendCell = [&](std::string& line, size_t k, std::string_view cell) {
    if (k > 0) line += ' ';
    // Counted before the conversion, since one character can take several bytes in UTF-8. A cell
    // of 5 in a column of 8 gets 3 blanks; the min keeps the unsigned subtraction from wrapping
    // for a longer cell.
    const size_t padding = widths[k] - std::min(widths[k], cell.size());
    if (right[k]) line.append(padding, ' ');
    appendCp437AsUtf8(line, cell);
    if (!right[k]) line.append(padding, ' ');
  };
  // A zero byte shows as a blank, so the blanks are cut after the conversion.
  const auto trimRight = [](std::string& line) { line.erase(line.find_last_not_of(' ') + 1); };
  std::string line;
  for (size_t k = 0; k < fieldCount; ++k) appendCell(line, k, db.fields.fields[k + 1].name);
  // A line of blanks alone becomes empty: npos + 1 wraps to 0, so everything is erased.
  trimRight(line);
  sink(line);
  for (int record : order) {
    // Record numbers start at 1, the vector at 0.
    const std::string_view text = db.records[static_cast<size_t>(record - 1)];
    line.clear();
    for (size_t k = 0; k < fieldCount; ++k)
      appendCell(line, k, fieldText(db, static_cast<int>(k + 1), text));
    trimRight(line);
    sink(line);
  }
}

void writeExportCsv(const Database& db, const std::vector<int>& order, const TextSink& sink) {
  std::vector<std::string> values;
  for (int k = 1; k <= db.fields.fieldCount; ++k)
    values.push_back(cp437ToUtf8(db.fields.fields[k].name));
  sink(csvRow(values));
  std::vector<bool> right;
  for (int k = 1; k <= db.fields.fieldCount; ++k)
    right.push_back(rightJustified(db.fields.fields[k].name));
  for (int record : order) {
    const std::string_view text = db.records[static_cast<size_t>(record - 1)];
    for (int k = 1; k <= db.fields.fieldCount; ++k) {
      // The header's strings are reused, one for each field.
      std::string& value = values[static_cast<size_t>(k - 1)];
      value.clear();
      appendCp437AsUtf8(value, unpadded(fieldText(db, k, text), right[static_cast<size_t>(k - 1)]));
    }
    sink(csvRow(values));
  }
}

}  // namespace vellumo::frontend
