/*
 * Derives the index that follows a change of the data, working on lists of record numbers by rank
 * and on the index file's bytes. orderAfterChange gives the new order, from which indexOfOrder
 * writes a whole file or, for an edit, editedIndex shifts entries within a copy of the old one.
 * orderOfIndex goes the other way, from file to order, and endsAsBuilt checks the file's tail. The
 * functions share the file layout: equal-length records by rank, then the end marker, then zero
 * bytes.
 */
#include "browser/index_update.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstring>
#include <string_view>

#include "base/code_order.h"
#include "base/file_layout.h"
#include "base/four_digits.h"
#include "base/text_store.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/index_writer.h"
#include "dbfiles/key_extraction.h"

namespace vellumo::browser {

namespace {

// The sort keys of records, one at a time, into a buffer of their own.
class Keys {
 public:
  // key_ takes its size from layout_, so layout_ must stay declared before it: members are
  // initialised in declaration order.
  Keys(const SortSpec& spec, const DataRecords& records, size_t textWidth)
      : layout_(spec, textWidth), records_(records), key_(layout_.keyLength(), ' ') {}
  // The view returned points into key_ and holds only until the next call, which overwrites it.
  // Callers that need two keys at once use two Keys objects or copy one.
  std::string_view of(int record) {
    std::string_view text;
    records_.read(record, text);
    layout_.put(key_.data(), text, record);
    return key_;
  }

 private:
  KeyLayout layout_;
  const DataRecords& records_;
  std::string key_;
};

// Where `record` goes among `ascending` (record numbers in ascending key order).
void putInPlace(std::vector<int>& ascending, int record, const SortSpec& spec,
                const DataRecords& records, size_t textWidth) {
  Keys keys(spec, records, textWidth);
  Keys others(spec, records, textWidth);
  const std::string key(keys.of(record));
  // A binary search, so only a few of the keys are made. It needs `ascending` to be in key order
  // already for `records`, without `record` itself in it.
  const auto at = std::lower_bound(ascending.begin(), ascending.end(), key,
                                   [&](int other, const std::string& wanted) {
                                     return codeOrderLess(others.of(other), wanted);
                                   });
  ascending.insert(at, record);
}

}  // namespace

std::optional<std::vector<int>> orderAfterChange(const SortSpec& spec, const DataImage& before,
                                                 const std::vector<int>& order,
                                                 const RecordChange& change, bool known) {
  const size_t width = before.textWidth();
  std::vector<int> ascending = order;
  // The work below is done in ascending order whatever the sort; a descending order is turned
  // round here and turned back at the end.
  if (!spec.ascending) std::reverse(ascending.begin(), ascending.end());
  // The keys before the change must stand in order, each after the one before it. Two
  // buffers take turns, so that the key before stays while the next is made.
  if (!known) {
    Keys keys[2] = {Keys(spec, before, width), Keys(spec, before, width)};
    std::string_view last = ascending.empty() ? "" : keys[0].of(ascending[0]);
    for (size_t i = 1; i < ascending.size(); ++i) {
      // Rank 0 is in buffer 0, so rank 1 goes to buffer 1, rank 2 to buffer 0 again, and `last`
      // stays valid through the comparison.
      const std::string_view key = keys[i % 2].of(ascending[i]);
      // Equal keys are refused as well as falling ones: the order must rise strictly.
      if (!codeOrderLess(last, key)) return std::nullopt;
      last = key;
    }
  }
  const ChangedRecords after(before, change);
  const int total = static_cast<int>(before.size());
  const auto takeOut = [&](int record) {
    // The record must be in the list, since erasing at end() is undefined; the limit checks below
    // and the caller's promise about `order` see to that.
    ascending.erase(std::find(ascending.begin(), ascending.end(), record));
  };
  switch (change.kind) {
    case ChangeKind::edit:
      // A record beyond MAX_RECORDS has no entry, so changing it leaves the order as it was.
      if (change.record > MAX_RECORDS) break;
      // The record comes out before the search, because its old place need not fit its new key and
      // would upset the binary search.
      takeOut(change.record);
      putInPlace(ascending, change.record, spec, after, width);
      break;
    case ChangeKind::add:
      if (change.record > MAX_RECORDS) break;
      putInPlace(ascending, change.record, spec, after, width);
      break;
    case ChangeKind::remove:
      if (change.record > MAX_RECORDS) break;
      takeOut(change.record);
      // Numbers must match the changed records before any key is read from them. Deleting 3 from 5
      // 3 1 4 2 leaves 5 1 4 2, which becomes 4 1 3 2.
      for (int& record : ascending)
        if (record > change.record) --record;
      // Before the deletion this record was number MAX_RECORDS + 1 and had no entry; now it is the
      // last one the index covers.
      if (total > MAX_RECORDS) putInPlace(ascending, MAX_RECORDS, spec, after, width);
      break;
  }
  if (!spec.ascending) std::reverse(ascending.begin(), ascending.end());
  return ascending;
}

std::string indexOfOrder(const FieldTable& fields, const DataRecords& records,
                         const std::vector<int>& order, int textWidth, int indexRecordLength) {
  // Nothing here is the module's run: the store only lends the image its record buffer.
  TextStore store(INT_MAX / 2);
  IndexImage index(indexRecordLength, store);
  const auto count = static_cast<int32_t>(order.size());
  index.reserve(count + 1);
  const EntryLayout layout(fields, static_cast<size_t>(textWidth));
  std::string entry(layout.entryLength(), ' ');
  std::string_view text;
  for (int32_t rank = 1; rank <= count; ++rank) {
    const int record = order[static_cast<size_t>(rank - 1)];
    records.read(record, text);
    layout.put(entry.data(), text, record);
    index.writeRecord(rank, entry);
  }
  index.writeRecord(count + 1, endMarkerRecord(index.recordLength()));
  return index.takeBytes();
}

bool endsAsBuilt(std::string_view index, size_t entries, int indexRecordLength) {
  const size_t length =
      indexRecordLength == 0 ? DEFAULT_RECORD_LENGTH : static_cast<size_t>(indexRecordLength);
  // The extra record is the end marker: 3 entries of 100 bytes put it at bytes 300 to 399, and end
  // is 400.
  const size_t end = (entries + 1) * length;
  // The size is compared first, so the substr after it cannot start past the end of a short file.
  return index.size() == wholeBlocks(end) &&
         index.substr(end - length, length) == endMarkerRecord(length) &&
         index.find_first_not_of('\0', end) == std::string_view::npos;
}

std::string editedIndex(std::string_view index, const FieldTable& fields, int textWidth,
                        int indexRecordLength, const std::vector<int>& before,
                        const std::vector<int>& after, int record, std::string_view text) {
  const size_t length =
      indexRecordLength == 0 ? DEFAULT_RECORD_LENGTH : static_cast<size_t>(indexRecordLength);
  const auto rankIn = [record](const std::vector<int>& order) {
    return static_cast<size_t>(std::find(order.begin(), order.end(), record) - order.begin());
  };
  // A record that is not in the list gives the list's size as its rank, which the assert below
  // catches.
  const size_t from = rankIn(before);
  const size_t to = rankIn(after);
  assert(from < before.size() && to < after.size() && (to + 1) * length <= index.size());
  // The entry as an index record holds it: left-aligned, blank-filled or cut.
  const EntryLayout layout(fields, static_cast<size_t>(textWidth));
  // put needs room for the whole entry even when the index record is shorter, so the buffer takes
  // the larger size and is cut afterwards.
  std::string entry(std::max(layout.entryLength(), length), ' ');
  layout.put(entry.data(), text, record);
  entry.resize(length);
  std::string bytes(index);
  // From rank 5 to rank 2, entries 2 to 4 move to 3 to 5; from 2 to 5, entries 3 to 5 move to 2 to
  // 4. The ranges overlap, hence memmove. With equal ranks nothing shifts and the entry is
  // overwritten where it stands.
  char* const at = bytes.data();
  if (to < from)
    std::memmove(at + (to + 1) * length, at + to * length, (from - to) * length);
  else if (to > from)
    std::memmove(at + from * length, at + (from + 1) * length, (to - from) * length);
  std::memcpy(at + to * length, entry.data(), length);
  return bytes;
}

std::vector<int> orderOfIndex(const FieldTable& fields, int textWidth, int indexRecordLength,
                              std::string_view index, int count) {
  const size_t entryLength = EntryLayout(fields, static_cast<size_t>(textWidth)).entryLength();
  const size_t length =
      indexRecordLength == 0 ? DEFAULT_RECORD_LENGTH : static_cast<size_t>(indexRecordLength);
  std::vector<int> order;
  // The record number is the last FOUR_DIGITS bytes of the entry, which is counted by entryLength
  // and not by the index record's length, as blanks may follow it.
  for (size_t rank = 0; rank < static_cast<size_t>(count); ++rank)
    order.push_back(
        fourDigitValue(index.substr(rank * length + entryLength - FOUR_DIGITS, FOUR_DIGITS)));
  return order;
}

}  // namespace vellumo::browser
