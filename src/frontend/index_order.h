// Which order an index is in, worked out from the index itself, where no order is recorded for
// it (see order_file.h): the sort dialogue runs in the module, and nothing the module writes
// back says what was answered. It is a guess, shown as one and never kept unless the user
// confirms it. The answer is the one that reads most plainly: sort fields that the dialogue can
// take, in header order, each with the longest key length that keeps the index's order, until
// the record numbers alone order what is left, as they do for records whose sort slices are
// equal. Where the record numbers alone give the index's order (records that stood in order
// already), the fields that give it all the same are named, as a sort by them may have made it.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dbfiles/sort_answers.h"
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

// The order as `vellumo sort` takes it: the fields by name.
BatchAnswers orderAnswers(const Database& db, const WorkedOutOrder& order);

// "NAME:20, AGE#:3 ascending".
std::string orderText(const Database& db, const WorkedOutOrder& order);

}  // namespace vellumo::frontend
