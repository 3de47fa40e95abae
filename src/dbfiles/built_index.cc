/*
 * Builds an index by running its phases in order: keys extracted, sorted and ranked, then the
 * entries written. One text store passes through the phases and takes their charges, so the order
 * of the charges decides where a build that does not fit stops. The key array is shared in the
 * same way, filled by the first phase and handed on to the last.
 */
#include "dbfiles/built_index.h"

#include <cassert>
#include <cstddef>
#include <memory>
#include <string_view>

#include "base/key_array.h"
#include "base/text_store.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/index_writer.h"
#include "dbfiles/key_extraction.h"
#include "sort/shell_sort.h"

namespace vellumo {

namespace {

class RecordsInMemory final : public DataRecords {
 public:
  explicit RecordsInMemory(std::span<const std::string> records) : records_(records) {}
  bool read(int record, std::string_view& text) const override {
    // Records count from 1: with three records, 3 reads the element at index 2, and 4 returns
    // false, which tells the caller that the data has ended.
    if (static_cast<size_t>(record) > records_.size()) return false;
    text = records_[static_cast<size_t>(record - 1)];
    assert(text.size() == records_.front().size());
    return true;
  }

 private:
  std::span<const std::string> records_;
};

}  // namespace

BuiltIndex buildIndexInProcess(const FieldTable& fields, const SortSpec& spec,
                               std::span<const std::string> records, int indexRecordLength,
                               IndexBuildProgress& progress) {
  RecordsInMemory data(records);
  return buildIndexInProcess(fields, spec, data, indexRecordLength, progress);
}

BuiltIndex buildIndexInProcess(const FieldTable& fields, const SortSpec& spec,
                               const DataRecords& data, int indexRecordLength,
                               IndexBuildProgress& progress) {
  // What the module holds in its store when its keys are taken: the names the header gave and
  // the data file's record buffer.
  TextStore store;
  for (int k = 1; k <= fields.fieldCount; ++k) store.takeText(fields.fields[k].name.size());
  std::string_view first;
  const size_t textWidth = data.read(1, first) ? first.size() : 0;
  // Charged before any key is taken: 81 bytes for texts of 80, and 1 byte when there is no first
  // record.
  store.takeBuffer(textWidth + 1);
  // On the heap, as in the module's run: the slots' lengths alone are 4 KiB.
  const auto keys = std::make_unique<KeyArray>();

  progress.extractingKeys();
  const int16_t recordCount = extractKeys(spec, data, store, *keys);
  progress.sortingKeys(recordCount);
  shellSort(*keys, recordCount, progress);
  progress.buildingIndex(recordCount);
  // Has to follow the sort, since the ranks come from the order of the keys.
  const RankTable ranks = rankAndReleaseKeys(*keys, store, recordCount, spec.ascending);
  IndexImage index(indexRecordLength, store);
  writeIndexEntries(fields, ranks, recordCount, *keys, store, data, index, progress);
  return BuiltIndex{index.takeBytes(), recordCount};
}

}  // namespace vellumo
