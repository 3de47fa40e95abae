// `vellumo list` and `vellumo export`: the records of a database in the order listingOrder
// gives, in UTF-8.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/database.h"

namespace vellumo::frontend {

// Takes each line or row as it is made; the text is valid only during the call.
using TextSink = std::function<void(std::string_view)>;

// The field names and then one line a record, each field in a column as wide as the field or
// its name, one blank between columns, right-justified fields aligned on the right; no line
// ends in blanks. Handed on one line (without its line end) at a time, so that no more than
// one is held.
void writeListLines(const Database& db, const std::vector<int>& order, const TextSink& sink);

// A header row of the field names, then one row a record, each value without its padding
// blanks (see unpadded): importing it gives back the same records. Handed on one row (with
// its CR LF) at a time.
void writeExportCsv(const Database& db, const std::vector<int>& order, const TextSink& sink);

}  // namespace vellumo::frontend
