// Byte layouts shared by the readers and writers of the database files, and the few rules
// that spell them out: the whole blocks every file is made of, the end-marker record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vellumo {

inline constexpr size_t BLOCK_SIZE = 128;          // all disk I/O goes by whole blocks
inline constexpr char END_MARKER = '\\';           // first byte of the record that ends the data
inline constexpr char END_OF_FILE = 26;            // ends a text file
inline constexpr int FOUR_DIGITS = 4;              // width of record numbers and ranks
inline constexpr int DEFAULT_RECORD_LENGTH = 128;  // a record length of 0 means this
inline constexpr int64_t MAX_RECORD_OFFSET = 8388608;  // a record may not begin this far in

inline constexpr const char* HEADER_EXTENSION = ".HDR";
inline constexpr const char* DATA_EXTENSION = ".DTA";
inline constexpr const char* INDEX_EXTENSION = ".INX";
inline constexpr const char* HANDOFF_FILE = "CHAIN.EZ";
// The front end's own file beside a database's three: the order its index was built in (see
// frontend/order_file.h). The module never reads it.
inline constexpr const char* ORDER_EXTENSION = ".ORD";

// The bytes that n bytes take up on the disk: n rounded up to whole blocks.
constexpr size_t wholeBlocks(size_t n) { return (n + BLOCK_SIZE - 1) / BLOCK_SIZE * BLOCK_SIZE; }

// `bytes` with zero bytes added to the end of its last block, as every file is written.
inline std::string blockPadded(std::string bytes) {
  bytes.resize(wholeBlocks(bytes.size()), '\0');
  return bytes;
}

// A record whose text begins with the end marker ends the data there (see endsData), so no
// writer of records may write one: the import, the browser's form and every other refuse it,
// with END_MARKER_REFUSAL.
inline bool beginsWithEndMarker(std::string_view recordText) {
  return !recordText.empty() && recordText.front() == END_MARKER;
}
inline constexpr const char* END_MARKER_REFUSAL =
    "a record cannot begin with \\, which ends the data";

// The record that ends the data of a data file or the entries of an index: the end marker,
// then blanks to `length` bytes. Requires: length >= 1.
inline std::string endMarkerRecord(size_t length) {
  std::string record(length, ' ');
  record.front() = END_MARKER;
  return record;
}

// An index that holds no entries, as a database is before its first sort: the end-marker
// record alone, in its block.
inline std::string emptyIndex(size_t indexRecordLength) {
  return blockPadded(endMarkerRecord(indexRecordLength));
}

}  // namespace vellumo
