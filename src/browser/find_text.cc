/*
 * Searches listed rows for a text, one field at a time, so a match never spans two fields. findRow
 * walks the rows circularly and asks fieldHolding about each record, which in turn compares
 * through holdsText.
 */
#include "browser/find_text.h"

#include <algorithm>

#include "base/code_page.h"

namespace vellumo::browser {

namespace {

unsigned char folded(char c) { return cp437Lower(static_cast<unsigned char>(c)); }

// The first field (1-based) of `record` that holds `text`, or 0.
int fieldHolding(const FieldTable& fields, std::string_view record, const std::string& text) {
  for (int k = 1; k <= fields.fieldCount; ++k) {
    const FieldEntry& field = fields.fields[k];
    const size_t start = static_cast<size_t>(field.startColumn - 1);
    // A record may end before its later fields start; substr would throw for a start past the end.
    if (start >= record.size()) continue;
    if (holdsText(record.substr(start, static_cast<size_t>(field.length)), text)) return k;
  }
  return 0;
}

}  // namespace

bool holdsText(std::string_view fieldText, std::string_view text) {
  // An empty text matches at the start of a non-empty field, but not in an empty one.
  return std::search(fieldText.begin(), fieldText.end(), text.begin(), text.end(),
                     [](char a, char b) { return folded(a) == folded(b); }) != fieldText.end();
}

std::optional<Found> findRow(const FieldTable& fields, const DataImage& records,
                             const std::vector<int>& rows, int after, const std::string& text) {
  const int count = static_cast<int>(rows.size());
  for (int step = 1; step <= count; ++step) {
    // With 5 rows and after 3, step 1 tries row 4 and step 2 row 0, where 3 + 2 >= 5 marks it
    // wrapped. An after of -1 starts at row 0.
    const int row = ((after + step) % count + count) % count;
    const int record = rows[static_cast<size_t>(row)];
    if (const int field = fieldHolding(fields, records[static_cast<size_t>(record - 1)], text))
      return Found{row, after + step >= count, field};
  }
  return std::nullopt;
}

}  // namespace vellumo::browser
