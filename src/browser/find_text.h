// Finding a text in the records as the browser lists them: the next row, after a given one and
// round from the top, whose record holds the text within one of its fields, letters compared
// without case (A-Z and the code page's accented and Greek capitals with their small letters).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "dbfiles/data_image.h"

namespace vellumo::browser {

// The field `fieldText` holds `text`, a capital and its small letter the same (see cp437Lower).
bool holdsText(std::string_view fieldText, std::string_view text);

struct Found {
  int row = 0;
  bool wrapped = false;  // found at or before `after`, going round from the first row
  int field = 0;         // the first field (1-based) of the record that holds the text
};

// The first row after `after` (then from row 0 up to `after` itself) whose record holds
// `text` in a field; nothing when none does. records[r - 1] is record r's text.
std::optional<Found> findRow(const FieldTable& fields, const DataImage& records,
                             const std::vector<int>& rows, int after, const std::string& text);

}  // namespace vellumo::browser
