// The index file, databaseName + ".INX", rebuilt from the sorted keys. Record n
// (indexRecordLength bytes, 0 meaning 128) holds the index entry of the data record ranked
// n-th, left-aligned and blank-filled or cut on the right:
//   offset          length  meaning
//   0               2       the record text at field 1's start column, blank-filled
//   ...             2       the same for fields 2 to fieldCount
//   2 * fieldCount  4       the data record number, four digits
// (a field whose start column lies beyond the record text gives a single blank). Record
// recordCount + 1 is the end marker, "\" and blanks; zero bytes fill its last block.
// Ranks follow the sorted keys; descending is the exact reverse of ascending.
// The old index must exist; the new one replaces it only when complete, so a failure leaves
// the old index as it was.
// Stops: "File not found" (no old index), "Too many files", "Disk full",
// "Device I/O Error", "Out of memory", "Out of string space", "Illegal function call" for a
// pair before the first column or a record 8 MiB or more into the index.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_layout.h"
#include "base/run_tables.h"
#include "base/sort_progress.h"
#include "base/text_store.h"
#include "dbfiles/index_writer.h"
#include "dbfiles/key_extraction.h"
#include "dbfiles/open_files.h"
#include "platform/disk.h"

namespace vellumo {

// Rank of record r at slot r (slots 1 to recordCount).
using RankTable = std::array<int16_t, MAX_RECORDS + 1>;

// Requires: keys[1..recordCount] sorted, each ending in its record number's four digits.
RankTable buildRankTable(const KeyArray& keys, int16_t recordCount, bool ascending);

// Two characters of the record text at every field's start column, then the record number.
std::string makeIndexEntry(const FieldTable& fields, std::string_view recordText, int recordNumber);

// Where each field's pair lies in record texts of one width: the same for every record of a
// run, since every record text is as wide as the view.
class EntryLayout {
 public:
  // Stops "Illegal function call" for a pair before the first column.
  EntryLayout(const FieldTable& fields, size_t textWidth);
  size_t entryLength() const { return width_ + static_cast<size_t>(FOUR_DIGITS); }
  // Writes makeIndexEntry(fields, recordText, recordNumber), entryLength() characters, at out
  // and returns the position after it. Requires: recordText is textWidth characters.
  char* put(char* out, std::string_view recordText, int recordNumber) const;

 private:
  // Where a field's pair comes from: two characters of the record text from `column`
  // (0-based; a start column is at most 32767), one and a blank, or a single blank.
  struct Pair {
    int16_t column;
    int8_t characters;  // 2, 1 or 0
  };
  std::array<Pair, MAX_FIELDS> pairs_;  // the first count_ are set
  int count_ = 0;
  size_t width_ = 0;
};

// Sorts keys[1..pendingCount], each the four-digit rank and an entry, reporting the sort's
// passes; writes every entry at its rank and sets pendingCount to 0.
void flushBatch(KeyArray& keys, int16_t& pendingCount, IndexImage& index, SortProgress& progress);

// The two halves of the index build that every build shares, the module's and one in the
// caller's process, with the index's record buffer taken from the store between them.
// The first: the ranks of the sorted keys, which are then no longer needed; the keys from slot
// BATCH_SIZE on are given back, and the batches overwrite the others, so keys and entries are
// never held in full together. Requires: keys[1..recordCount] sorted.
RankTable rankAndReleaseKeys(KeyArray& keys, TextStore& store, int16_t recordCount, bool ascending);
// The second: the entry of every data record 1 to recordCount written at its rank in batches
// of BATCH_SIZE, reporting the passes of each batch's sort, then the end marker.
void writeIndexEntries(const FieldTable& fields, const RankTable& ranks, int16_t recordCount,
                       KeyArray& keys, TextStore& store, const DataRecords& data, IndexImage& index,
                       SortProgress& progress);

// The module's build. Requires: files.data open by openDataFile, keys[1..recordCount] sorted.
// Writes the index through files.index, reporting the passes of each batch's sort, and closes
// files.data and the index file; the finished index replaces the old one. Ascending or not
// decides the ranks.
void buildIndex(const HandoffRecord& handoff, const FieldTable& fields, bool ascending,
                int16_t recordCount, KeyArray& keys, TextStore& store, platform::Disk& disk,
                OpenFiles& files, SortProgress& progress);

}  // namespace vellumo
