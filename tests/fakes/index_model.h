// The index file a sort must leave, worked out here independently of the module's code: ranks
// from a stable sort of the sort slices, then the entries laid out in record-file blocks; and
// the order file that records the order beside it. The unit and the end-to-end tests both
// expect indexes and order files from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <numeric>
#include <string>
#include <vector>

#include "fakes/fixture_bytes.h"

namespace vellumo::fakes {

// A field as the header gives it; a name ending in '#' is a number, whose slices sort
// right-justified.
struct ModelField {
  std::string name;
  int length;
};

// One chosen sort field: the field's position in the header (0-based) and the key length.
struct ModelSortField {
  int field;
  int keyLength;
};

// The index file a sort of the first 2000 of `records` (each the record's text, as long as
// the fields together, without the byte that follows it in the data file) must leave.
inline std::string modelIndex(const std::vector<ModelField>& fields,
                              const std::vector<std::string>& records,
                              const std::vector<ModelSortField>& sortFields, bool ascending,
                              int indexRecordLength) {
  auto leftAligned = [](std::string text, size_t length) {
    text.resize(length, ' ');
    return text;
  };
  // Trailing blanks moved to the front.
  auto rightJustified = [](const std::string& slice) {
    const size_t kept = slice.find_last_not_of(' ') + 1;
    return std::string(slice.size() - kept, ' ') + slice.substr(0, kept);
  };
  std::vector<size_t> starts;
  size_t column = 0;
  for (const ModelField& field : fields) {
    starts.push_back(column);
    column += static_cast<size_t>(field.length);
  }
  const size_t count = std::min<size_t>(records.size(), 2000);
  std::vector<std::string> slices;
  for (size_t r = 0; r < count; ++r) {
    std::string key;
    for (const ModelSortField& sort : sortFields) {
      const size_t field = static_cast<size_t>(sort.field);
      const std::string slice =
          records[r].substr(starts[field], static_cast<size_t>(sort.keyLength));
      key += fields[field].name.back() == '#' ? rightJustified(slice) : slice;
    }
    slices.push_back(key);
  }
  std::vector<size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return slices[a] < slices[b]; });
  if (!ascending) std::reverse(order.begin(), order.end());

  const size_t length = indexRecordLength == 0 ? 128 : static_cast<size_t>(indexRecordLength);
  std::string bytes;
  for (const size_t r : order) {
    std::string entry;
    // Two characters from each field's start, whatever field they belong to; where the record
    // text ends first a blank makes up the pair, and past its end the pair is one blank.
    for (const size_t start : starts) {
      const std::string pair = start < records[r].size() ? records[r].substr(start, 2) : "";
      entry += (pair + " ").substr(0, 2);
    }
    const std::string number = std::to_string(r + 1);
    bytes += leftAligned(entry + std::string(4 - number.size(), '0') + number, length);
  }
  return blockOf(bytes + leftAligned("\\", length));
}

// The order file `vellumo sort NAME <order>` writes beside the index of these bytes: three
// lines, the second the index's digest (FNV-1a of 64 bits, from the algorithm's two constants),
// the third `order` ("CITY:8 A"); the end-of-file byte, zero bytes to whole blocks.
inline std::string modelOrderFile(const std::string& order, const std::string& indexBytes) {
  uint64_t digest = 0xcbf29ce484222325ULL;
  for (const char c : indexBytes)
    digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  return textBlock("vellumo order\r\nindex " + std::string(hex) + "\r\nsort " + order + "\r\n");
}

}  // namespace vellumo::fakes
