// Which order an index is in, worked out from the index itself: the sort dialogue runs in the
// module, and nothing the module writes back says what was answered. The answer is the one
// that reads most plainly: sort fields taken in header order, each with the longest key length
// that keeps the index's order, until the record numbers alone order what is left, as they do
// for records whose sort slices are equal.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/database.h"

namespace vellumo::frontend {

struct WorkedOutOrder {
  std::vector<std::pair<int, int>> fields;  // field number and key length, in sort order
  bool ascending = true;
};

// Requires: `order` is the index order of records 1 to db.indexedCount(), each once. Nothing
// when no order of at most MAX_SORT_FIELDS fields gives it (and none is needed for fewer than
// two records).
std::optional<WorkedOutOrder> workOutOrder(const Database& db, const std::vector<int>& order);

// "NAME:20, AGE#:3 ascending".
std::string orderText(const Database& db, const WorkedOutOrder& order);

}  // namespace vellumo::frontend
