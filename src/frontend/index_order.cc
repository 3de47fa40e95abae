#include "frontend/index_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "base/field_rules.h"
#include "dbfiles/key_extraction.h"
#include "frontend/sort_order.h"

namespace vellumo::frontend {

namespace {

// The sort slice of one field of a record, as the module cuts it for a sort key.
std::string slice(const Database& db, int record, int field, int keyLength) {
  SortSpec spec;
  spec.count = 1;
  spec.fields[1] = sortFieldOf(db.fields.fields[field], keyLength);
  std::string key = makeSortKey(spec, db.records[static_cast<size_t>(record - 1)], record);
  key.resize(key.size() - 4);
  return key;
}

// Works out an ascending order for `order` (the index's order, or its reverse for a
// descending sort). `open[i]`: records i and i + 1 of the order have equal slices so far.
// Fields are taken until the record numbers alone order the pairs left open, or, with
// `decideAll`, while one still decides an open pair.
std::optional<std::vector<std::pair<int, int>>> ascendingFields(const Database& db,
                                                                const std::vector<int>& order,
                                                                bool decideAll) {
  std::vector<bool> open(order.size() > 0 ? order.size() - 1 : 0, true);
  std::vector<std::pair<int, int>> chosen;
  const auto settled = [&] {
    for (size_t i = 0; i < open.size(); ++i)
      if (open[i] && order[i] > order[i + 1]) return false;
    return true;
  };
  const auto anyOpen = [&] { return std::find(open.begin(), open.end(), true) != open.end(); };
  while (!settled() || (decideAll && anyOpen())) {
    if (chosen.size() == static_cast<size_t>(MAX_SORT_FIELDS))
      return settled() ? std::optional(chosen) : std::nullopt;
    bool found = false;
    for (int k = 1; k <= db.fields.fieldCount && !found; ++k) {
      if (!dialogueCanTake(db.fields.fields[k].name)) continue;
      const int longest = longestKeyLength(db.fields.fields[k]);
      for (int length = longest; length >= 1 && !found; --length) {
        // Most candidates fail at the first pairs, so the slices are cut pair by pair.
        std::vector<bool> decided(open.size(), false);
        bool keeps = true;
        bool decides = false;
        for (size_t i = 0; i < open.size() && keeps; ++i) {
          if (!open[i]) continue;
          const std::string first = slice(db, order[i], k, length);
          const std::string second = slice(db, order[i + 1], k, length);
          if (first > second) keeps = false;
          if (first < second) decided[i] = decides = true;
        }
        if (!keeps || !decides) continue;
        for (size_t i = 0; i < open.size(); ++i)
          if (decided[i]) open[i] = false;
        chosen.emplace_back(k, length);
        found = true;
      }
    }
    if (!found) return settled() ? std::optional(chosen) : std::nullopt;
  }
  return chosen;
}

// The plainest reading of `order` as an ascending sort: the fewest fields that give it; where
// the record numbers alone give it, the fields that give it all the same, since a sort by them
// may be what made it (records that stood in order already, or in reverse order for a
// descending sort).
std::optional<std::vector<std::pair<int, int>>> reading(const Database& db,
                                                        const std::vector<int>& order) {
  const auto fewest = ascendingFields(db, order, false);
  if (fewest && !fewest->empty()) return fewest;
  const auto all = ascendingFields(db, order, true);
  return all ? all : fewest;
}

}  // namespace

std::optional<WorkedOutOrder> workOutOrder(const Database& db, const std::vector<int>& order) {
  // A reading that names fields is the better guess; ascending comes first.
  const auto ascending = reading(db, order);
  const std::vector<int> reversed(order.rbegin(), order.rend());
  const auto descending = reading(db, reversed);
  if (ascending && (!ascending->empty() || !descending || descending->empty()))
    return WorkedOutOrder{*ascending, true};
  if (descending) return WorkedOutOrder{*descending, false};
  return std::nullopt;
}

BatchAnswers orderAnswers(const Database& db, const WorkedOutOrder& order) {
  BatchAnswers answers;
  for (const auto& [field, length] : order.fields)
    answers.fields.push_back({db.fields.fields[field].name, std::to_string(length)});
  answers.ascending = order.ascending;
  return answers;
}

std::string orderText(const Database& db, const WorkedOutOrder& order) {
  return orderText(orderAnswers(db, order));
}

}  // namespace vellumo::frontend
