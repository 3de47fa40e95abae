#include "frontend/key_room.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "base/field_rules.h"
#include "base/file_layout.h"
#include "base/text_store.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/record_file.h"

namespace vellumo::frontend {

namespace {

// The longest key the answers can give: ten sort fields of the longest key length, and the
// four digits of the record number.
constexpr int LONGEST_KEY = MAX_SORT_FIELDS * MAX_KEY_LENGTH + FOUR_DIGITS;

}  // namespace

int KeyRoom::sliceCharacters() const { return keyCharacters - FOUR_DIGITS; }

KeyRoom keyRoom(const FieldTable& fields, int dataRecordLength, int indexRecordLength,
                int recordCount) {
  assert(recordCount >= 0 && recordCount <= MAX_RECORDS);
  int names = 0;
  for (int k = 1; k <= fields.fieldCount; ++k) {
    const size_t length = fields.fields[k].name.size();
    if (length > 0) names += TextStore::cost(length);
  }
  const int dataBuffer = TextStore::cost(static_cast<size_t>(dataRecordLength) + 1);
  const int indexBuffer =
      TextStore::cost(static_cast<size_t>(RecordFile::effectiveLength(indexRecordLength)));
  const int room = TEXT_STORE_BYTES - names - dataBuffer;
  // Keys from slot BATCH_SIZE on are given back before the index's record buffer is taken.
  const int keptKeys = std::min(recordCount, BATCH_SIZE - 1);
  const auto keysFit = [&](int keyLength) {
    const int cost = TextStore::cost(static_cast<size_t>(keyLength));
    return recordCount * cost <= room && keptKeys * cost + indexBuffer <= room;
  };
  KeyRoom result;
  const EntryLayout layout(fields, static_cast<size_t>(dataRecordLength));
  const int batchEntry = TextStore::cost(FOUR_DIGITS + layout.entryLength());
  result.entriesFit =
      indexBuffer + std::min(recordCount, static_cast<int>(BATCH_SIZE)) * batchEntry <= room;
  int fits = FOUR_DIGITS;
  while (fits < LONGEST_KEY && keysFit(fits + 1)) ++fits;
  result.keyCharacters = keysFit(FOUR_DIGITS) ? fits : FOUR_DIGITS - 1;
  return result;
}

}  // namespace vellumo::frontend
