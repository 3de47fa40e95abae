// What the unit tests build their databases from: a closed text file's bytes and a field
// table as the header's reader makes it. Written out here, not taken from the code under
// test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "base/run_tables.h"

namespace vellumo::fakes {

// `bytes` and zero bytes to whole 128-byte blocks, as every database file ends; nothing is
// added to bytes that fill their last block.
inline std::string blockOf(std::string bytes) {
  bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
  return bytes;
}

// A closed text file as the main module writes one: the lines, the end-of-file byte, zero
// bytes to whole 128-byte blocks.
inline std::string textBlock(const std::string& lines) { return blockOf(lines + '\x1a'); }

// A data file as import writes one: each record text of `width` characters and a blank, the
// end-marker record ("\" and blanks), zero bytes to whole 128-byte blocks.
inline std::string dataFile(const std::vector<std::string>& records, size_t width) {
  std::string bytes;
  for (const std::string& record : records) bytes += record + ' ';
  return blockOf(bytes + '\\' + std::string(width, ' '));
}

// Fields in header order, each starting after the ones before it (in 16 bits, as the header's
// reader counts).
inline FieldTable fieldTable(const std::vector<std::pair<std::string, int>>& fields) {
  FieldTable table;
  int16_t total = 0;
  for (const auto& [name, length] : fields) {
    FieldEntry& entry = table.fields[++table.fieldCount];
    entry = {name, static_cast<int16_t>(total + 1), static_cast<int16_t>(length)};
    total = static_cast<int16_t>(total + length);
  }
  return table;
}

// Fields F1, F2, ... of these lengths.
inline FieldTable numberedFields(std::initializer_list<int> lengths) {
  std::vector<std::pair<std::string, int>> fields;
  for (const int length : lengths)
    fields.emplace_back("F" + std::to_string(fields.size() + 1), length);
  return fieldTable(fields);
}

}  // namespace vellumo::fakes
