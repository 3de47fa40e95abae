// Byte layouts shared by the readers and writers of the database files.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace vellumo
