// The index built in the caller's process, from a field table, a sort order and data records
// already in memory: the phases of the module after its dialogue (the keys, the Shell sort,
// the index entries in batches) through the same code and with the same charges to a text
// store of the module's size, so the bytes are those the module writes for the same order
// and records, and a sort the module's store cannot hold stops as the module's does. Nothing
// is read or written: the caller commits the bytes with whatever goes with them.
// Stops: "Out of string space", "Out of memory" (a record buffer), "Illegal function call" (a
// slice or a pair before the first column, a negative index record length).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "base/run_tables.h"
#include "base/sort_progress.h"
#include "dbfiles/key_extraction.h"

namespace vellumo {

// What a build tells whoever shows its progress: each phase as it begins, and the passes of
// each sort (the keys' and every batch's) as SortProgress says.
class IndexBuildProgress : public SortProgress {
 public:
  virtual void extractingKeys() = 0;
  virtual void sortingKeys(int16_t recordCount) = 0;
  virtual void buildingIndex(int16_t recordCount) = 0;

 protected:
  ~IndexBuildProgress() = default;
};

// The progress of a build that nobody watches, as in the front end, which draws nothing while
// it builds.
class UnseenBuildProgress final : public IndexBuildProgress {
 public:
  void extractingKeys() override {}
  void sortingKeys(int16_t) override {}
  void buildingIndex(int16_t) override {}
  void passBegins(int) override {}
  void sortEnds() override {}
};

struct BuiltIndex {
  std::string bytes;        // the index file: whole blocks
  int16_t recordCount = 0;  // the records indexed: the first MAX_RECORDS at most
};

// The index of `records` (see DataRecords: the first MAX_RECORDS of them are indexed). The
// store is charged as by the module: the field names, the data file's record buffer (a record
// text and its last byte), the keys, the index's record buffer (indexRecordLength, 0 meaning
// 128) and the batch entries.
BuiltIndex buildIndexInProcess(const FieldTable& fields, const SortSpec& spec,
                               const DataRecords& records, int indexRecordLength,
                               IndexBuildProgress& progress);
// The same for record texts held one by one: records[r - 1] is the text of data record r.
// Requires: every record text as long as the first.
BuiltIndex buildIndexInProcess(const FieldTable& fields, const SortSpec& spec,
                               std::span<const std::string> records, int indexRecordLength,
                               IndexBuildProgress& progress);

}  // namespace vellumo
