#include "dbfiles/key_extraction.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/file_name.h"
#include "base/four_digits.h"

namespace vellumo {

namespace {

// Copies n bytes, as memcpy does, for the few characters of a slice: whole words, the last
// one overlapping the one before, instead of a call per slice.
inline char* copyFew(char* out, const char* from, size_t n) {
  if (n >= sizeof(uint64_t)) {
    for (size_t i = 0; i + sizeof(uint64_t) < n; i += sizeof(uint64_t))
      std::memcpy(out + i, from + i, sizeof(uint64_t));
    std::memcpy(out + n - sizeof(uint64_t), from + n - sizeof(uint64_t), sizeof(uint64_t));
  } else if (n >= sizeof(uint32_t)) {
    std::memcpy(out, from, sizeof(uint32_t));
    std::memcpy(out + n - sizeof(uint32_t), from + n - sizeof(uint32_t), sizeof(uint32_t));
  } else {
    // 0 to 3 bytes: a pair and a single one.
    if (n & 2) std::memcpy(out, from, 2);
    if (n & 1) out[n - 1] = from[n - 1];
  }
  return out + n;
}

// Writes n blanks, the same way.
inline char* blanksFew(char* out, size_t n) {
  static constexpr char blanks[sizeof(uint64_t)] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (n >= sizeof(uint64_t)) return std::fill_n(out, n, ' ');
  return copyFew(out, blanks, n);
}

// Writes the n bytes at `from` right-justified: trailing blanks moved to the front, one at a
// time ("42 " -> " 42").
inline char* justifyFew(char* out, const char* from, size_t n) {
  size_t kept = n;
  while (kept > 0 && from[kept - 1] == ' ') --kept;
  return copyFew(blanksFew(out, n - kept), from, kept);
}

}  // namespace

std::unique_ptr<RecordFile> openDataFile(const HandoffRecord& handoff, platform::Disk& disk,
                                         TextStore& store) {
  // The data file is only read: a missing one is an error, never created. The record length
  // is one more than the text width, worked out in int (32767 + 1 does not fit 16 bits).
  const int textWidth = handoff.dataRecordLength;
  std::unique_ptr<RecordFile> data =
      RecordFile::open(disk, databaseFileName(handoff.databaseName, DATA_EXTENSION), textWidth + 1,
                       textWidth, store);
  if (!data) fatalStop(StopMessage::fileNotFound, site::EXTRACT_DATA_MISSING);
  return data;
}

int16_t extractKeys(const SortSpec& spec, const DataRecords& data, TextStore& store,
                    KeyArray& keys) {
  int16_t count = 0;
  // Every record text is as wide as the first, so the slices lie in the same place in each;
  // they are worked out with the first key. Each key is built in its slot.
  std::optional<KeyLayout> layout;
  std::string_view text;
  while (count < MAX_RECORDS) {
    const int record = count + 1;
    if (!data.read(record, text)) break;
    if (!layout) layout.emplace(spec, text.size());
    layout->put(takeKeyRoom(keys, store, record, layout->keyLength()), text, record);
    count = static_cast<int16_t>(record);
  }
  return count;
}

int16_t extractKeys(const SortSpec& spec, RecordFile& data, TextStore& store, KeyArray& keys) {
  DataFileRecords records(data);
  return extractKeys(spec, records, store, keys);
}

bool endsData(bool recordBegins, std::string_view recordText) {
  return !recordBegins || beginsWithEndMarker(recordText);
}

KeyLayout::KeyLayout(const SortSpec& spec, size_t textWidth) : count_(spec.count) {
  keyLength_ = FOUR_DIGITS;
  for (int i = 1; i <= spec.count; ++i) {
    const SortField& field = spec.fields[i];
    if (field.startPosition < 1)
      fatalStop(StopMessage::illegalFunctionCall, site::EXTRACT_SLICE_POSITION);
    const size_t start = static_cast<size_t>(field.startPosition - 1);
    const size_t length = static_cast<size_t>(std::abs(static_cast<int>(field.keyLength)));
    // Cut short at the end of the record text; empty when it starts beyond it.
    const size_t taken = start < textWidth ? std::min(length, textWidth - start) : 0;
    slices_[static_cast<size_t>(i - 1)] = Slice{start, taken, field.keyLength < 0};
    keyLength_ += taken;
  }
}

char* KeyLayout::put(char* out, std::string_view recordText, int recordNumber) const {
  for (int i = 0; i < count_; ++i) {
    const Slice& slice = slices_[static_cast<size_t>(i)];
    // A slice was cut to the record text when the layout was made, so it lies inside it.
    const char* from = recordText.data() + (slice.length > 0 ? slice.start : 0);
    out = slice.justified ? justifyFew(out, from, slice.length) : copyFew(out, from, slice.length);
  }
  return putFourDigits(out, recordNumber);
}

std::string makeSortKey(const SortSpec& spec, std::string_view recordText, int recordNumber) {
  const KeyLayout layout(spec, recordText.size());
  std::string key(layout.keyLength(), ' ');
  layout.put(key.data(), recordText, recordNumber);
  return key;
}

}  // namespace vellumo
