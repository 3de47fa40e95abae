// The index after one change of the browser, made from the index before it by moving the one
// entry the change moves instead of sorting every key again. An index's keys end with their
// record numbers, so its order is the one order of the records' keys, and the index after the
// change is the one a build of the changed records in the same order gives (see
// buildIndexInProcess), byte for byte: an edit takes its record out and puts it where its new
// key goes; an addition puts the new record where its key goes; a deletion takes its record
// out and numbers the records after it one lower, which keeps their order, and the record that
// moves up into the index's reach goes where its key goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "browser/data_change.h"
#include "dbfiles/data_image.h"

namespace vellumo::browser {

// The record numbers by rank of the index after `change`, from `order`, those of the index
// before it. Nothing when the index before is not the one `spec` gives of `before` (sorted in
// another order, or the records changed since): then only a build can give the index after.
// `known`: the caller knows it is (it made that index itself), so it is not looked at again.
// Requires: `order` names each of the first min(before.size(), MAX_RECORDS) records once.
std::optional<std::vector<int>> orderAfterChange(const SortSpec& spec, const DataImage& before,
                                                 const std::vector<int>& order,
                                                 const RecordChange& change, bool known = false);

// The index file of `records` in `order` (record numbers by rank): each record's entry, the
// end marker, zero bytes to whole blocks, as every index build lays them out.
std::string indexOfOrder(const FieldTable& fields, const DataRecords& records,
                         const std::vector<int>& order, int textWidth, int indexRecordLength);

// Whether an index file of `entries` entries ends as every build lays it out: the end-marker
// record after the entries, zero bytes to the end of its block, nothing more. (The entries
// themselves are what checkIndex compares.)
bool endsAsBuilt(std::string_view index, size_t entries, int indexRecordLength);

// The index after an edit of `record` (within the index's reach) to `text`, made from the
// index file before it by moving that one entry from its rank in `before` to its rank in
// `after` (orderAfterChange's), the entries between moving up or down by one.
// Requires: `index` is indexOfOrder's file of the records before the edit in `before`.
std::string editedIndex(std::string_view index, const FieldTable& fields, int textWidth,
                        int indexRecordLength, const std::vector<int>& before,
                        const std::vector<int>& after, int record, std::string_view text);

// The record numbers by rank of the first `count` entries of an index file laid out so.
// Requires: `index` holds that many entries of db's fields, with their record numbers.
std::vector<int> orderOfIndex(const FieldTable& fields, int textWidth, int indexRecordLength,
                              std::string_view index, int count);

}  // namespace vellumo::browser
