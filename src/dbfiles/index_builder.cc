#include "dbfiles/index_builder.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/file_name.h"
#include "base/four_digits.h"
#include "dbfiles/key_extraction.h"
#include "sort/shell_sort.h"

namespace vellumo {

RankTable buildRankTable(const KeyArray& keys, int16_t recordCount, bool ascending) {
  RankTable ranks{};
  for (int p = 1; p <= recordCount; ++p) {
    const std::string_view key = keys[static_cast<size_t>(p)];
    assert(key.size() >= FOUR_DIGITS);
    const int record = fourDigitValue(key.substr(key.size() - FOUR_DIGITS));
    assert(record >= 1 && record <= recordCount);
    ranks[record] = static_cast<int16_t>(ascending ? p : recordCount - p + 1);
  }
  return ranks;
}

std::string makeIndexEntry(const FieldTable& fields, std::string_view recordText,
                           int recordNumber) {
  const EntryLayout layout(fields, recordText.size());
  std::string entry(layout.entryLength(), ' ');
  layout.put(entry.data(), recordText, recordNumber);
  return entry;
}

EntryLayout::EntryLayout(const FieldTable& fields, size_t textWidth) {
  assert(fields.fieldCount <= MAX_FIELDS);
  for (int k = 1; k <= fields.fieldCount; ++k) {
    const int start = fields.fields[k].startColumn;
    if (start < 1) fatalStop(StopMessage::illegalFunctionCall, site::BUILD_PAIR_POSITION);
    const size_t column = static_cast<size_t>(start - 1);
    // Two characters, a blank for one past the end; a single blank beyond it.
    const int8_t characters = column >= textWidth ? 0 : column + 1 < textWidth ? 2 : 1;
    pairs_[static_cast<size_t>(count_++)] =
        Pair{static_cast<int16_t>(characters > 0 ? column : 0), characters};
    width_ += characters == 0 ? 1 : 2;
  }
}

char* EntryLayout::put(char* out, std::string_view recordText, int recordNumber) const {
  for (int k = 0; k < count_; ++k) {
    const Pair& pair = pairs_[static_cast<size_t>(k)];
    const char* from = recordText.data() + pair.column;
    if (pair.characters == 2) [[likely]] {
      std::memcpy(out, from, 2);
      out += 2;
    } else if (pair.characters == 1) {
      *out++ = *from;
      *out++ = ' ';
    } else {
      *out++ = ' ';
    }
  }
  return putFourDigits(out, recordNumber);
}

void flushBatch(KeyArray& keys, int16_t& pendingCount, IndexImage& index, SortProgress& progress) {
  // The ranks in a batch are distinct and of one width, so the batch sorts into rank order.
  shellSort(keys, pendingCount, progress);
  for (int slot = 1; slot <= pendingCount; ++slot) {
    const std::string_view pending = keys[slot];
    index.writeRecord(fourDigitValue(pending.substr(0, FOUR_DIGITS)), pending.substr(FOUR_DIGITS));
  }
  pendingCount = 0;
}

RankTable rankAndReleaseKeys(KeyArray& keys, TextStore& store, int16_t recordCount,
                             bool ascending) {
  const RankTable ranks = buildRankTable(keys, recordCount, ascending);
  for (int slot = BATCH_SIZE; slot <= recordCount; ++slot) releaseKey(keys, store, slot);
  return ranks;
}

void writeIndexEntries(const FieldTable& fields, const RankTable& ranks, int16_t recordCount,
                       KeyArray& keys, TextStore& store, const DataRecords& data, IndexImage& index,
                       SortProgress& progress) {
  index.reserve(recordCount + 1);
  int16_t pendingCount = 0;
  // As for the keys, the pairs lie in the same place in every record text. Each batch entry
  // is built in its slot, over the key the slot still holds.
  std::optional<EntryLayout> layout;
  std::string_view text;
  for (int record = 1; record <= recordCount; ++record) {
    // Every record up to recordCount was a data record when the keys were taken.
    data.read(record, text);
    ++pendingCount;
    if (!layout) layout.emplace(fields, text.size());
    char* pending = takeKeyRoom(keys, store, pendingCount, FOUR_DIGITS + layout->entryLength());
    layout->put(putFourDigits(pending, ranks[record]), text, record);
    if (pendingCount == BATCH_SIZE) flushBatch(keys, pendingCount, index, progress);
  }
  if (pendingCount > 0) flushBatch(keys, pendingCount, index, progress);
  index.writeRecord(recordCount + 1, endMarkerRecord(index.recordLength()));
}

void buildIndex(const HandoffRecord& handoff, const FieldTable& fields, bool ascending,
                int16_t recordCount, KeyArray& keys, TextStore& store, platform::Disk& disk,
                OpenFiles& files, SortProgress& progress) {
  assert(files.data);
  // The old index must be there, as when it was deleted first; it is replaced only once the
  // new one is complete.
  const std::string name = databaseFileName(handoff.databaseName, INDEX_EXTENSION);
  if (!disk.exists(name)) fatalStop(StopMessage::fileNotFound, site::BUILD_OLD_INDEX_MISSING);
  const RankTable ranks = rankAndReleaseKeys(keys, store, recordCount, ascending);
  files.index = std::make_unique<IndexWriter>(disk, name, handoff.indexRecordLength, store);
  DataFileRecords data(*files.data);
  writeIndexEntries(fields, ranks, recordCount, keys, store, data, files.index->image(), progress);
  files.index->commit();
  files.closeFiles();
}

}  // namespace vellumo
