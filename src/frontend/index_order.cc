#include "frontend/index_order.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "base/field_rules.h"
#include "dbfiles/key_extraction.h"
#include "frontend/text_codes.h"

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
// `decideAll`: fields are taken while one still decides an open pair, even once the record
// numbers alone order what is left.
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

}  // namespace

std::optional<WorkedOutOrder> workOutOrder(const Database& db, const std::vector<int>& order) {
  if (const auto fields = ascendingFields(db, order, false)) return WorkedOutOrder{*fields, true};
  // Reversed, an index in reverse record order is already settled by the record numbers: the
  // fields that a descending sort of it was asked for are found only by looking further.
  std::vector<int> reversed(order.rbegin(), order.rend());
  if (const auto fields = ascendingFields(db, reversed, true)) return WorkedOutOrder{*fields, false};
  return std::nullopt;
}

std::string orderText(const Database& db, const WorkedOutOrder& order) {
  std::string text;
  for (const auto& [field, length] : order.fields) {
    if (!text.empty()) text += ", ";
    text += cp437ToUtf8(db.fields.fields[field].name) + ":" + std::to_string(length);
  }
  if (text.empty()) return order.ascending ? "record order" : "reverse record order";
  return text + (order.ascending ? " ascending" : " descending");
}

}  // namespace vellumo::frontend
