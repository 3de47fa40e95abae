#include "frontend/listing.h"

#include <algorithm>
#include <string_view>

#include "base/field_rules.h"
#include "frontend/csv.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

// The text of field k in a record text.
std::string_view fieldText(const Database& db, int k, const std::string& record) {
  const FieldEntry& field = db.fields.fields[k];
  const auto start = static_cast<size_t>(field.startColumn - 1);
  return std::string_view(record).substr(std::min(start, record.size()),
                                         static_cast<size_t>(field.length));
}

std::string trimmedRight(std::string line) {
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace

std::vector<std::string> listLines(const Database& db, const std::vector<int>& order) {
  std::vector<size_t> widths;
  for (int k = 1; k <= db.fields.fieldCount; ++k) {
    const FieldEntry& field = db.fields.fields[k];
    widths.push_back(std::max(field.name.size(), static_cast<size_t>(field.length)));
  }
  // One cell in code page 437, padded to its column: every character is one column wide.
  const auto line = [&](const std::vector<std::string>& cells) {
    std::string text;
    for (size_t k = 0; k < cells.size(); ++k) {
      if (k > 0) text += ' ';
      const std::string padding(widths[k] - std::min(widths[k], cells[k].size()), ' ');
      const bool right = rightJustified(db.fields.fields[k + 1].name);
      text += right ? padding + cells[k] : cells[k] + padding;
    }
    return trimmedRight(cp437ToUtf8(text));
  };
  std::vector<std::string> lines;
  std::vector<std::string> names;
  for (int k = 1; k <= db.fields.fieldCount; ++k) names.push_back(db.fields.fields[k].name);
  lines.push_back(line(names));
  for (int record : order) {
    const std::string& text = db.records[static_cast<size_t>(record - 1)];
    std::vector<std::string> cells;
    for (int k = 1; k <= db.fields.fieldCount; ++k) cells.emplace_back(fieldText(db, k, text));
    lines.push_back(line(cells));
  }
  return lines;
}

std::string exportCsv(const Database& db, const std::vector<int>& order) {
  std::vector<std::string> names;
  for (int k = 1; k <= db.fields.fieldCount; ++k)
    names.push_back(cp437ToUtf8(db.fields.fields[k].name));
  std::string out = csvRow(names);
  for (int record : order) {
    const std::string& text = db.records[static_cast<size_t>(record - 1)];
    std::vector<std::string> values;
    for (int k = 1; k <= db.fields.fieldCount; ++k) {
      const bool right = rightJustified(db.fields.fields[k].name);
      values.push_back(cp437ToUtf8(unpadded(fieldText(db, k, text), right)));
    }
    out += csvRow(values);
  }
  return out;
}

}  // namespace vellumo::frontend
