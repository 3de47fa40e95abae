// The tables that the phases of a run hand to one another, and the run's capacities. The
// keys and batch entries are in base/key_array.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vellumo {

inline constexpr int16_t MAX_RECORDS = 2000;  // most data records taken into a run
inline constexpr int16_t BATCH_SIZE = 500;    // most index entries waiting to be written
inline constexpr int16_t MAX_FIELDS = 42;     // fields a header may name
inline constexpr int16_t MAX_SORT_FIELDS = 10;

// The four values of the hand-off file, in file order; set once, never changed.
struct HandoffRecord {
  std::string databaseName;
  int16_t dataRecordLength = 0;   // field text bytes; each data record is one byte longer
  int16_t indexRecordLength = 0;  // bytes in one index record
  int16_t screenWidth = 0;        // 40 or 80
};

struct FieldEntry {
  std::string name;
  int16_t startColumn = 0;  // 1-based position in the record text
  int16_t length = 0;
};

// Slot 0 exists and stays empty; slots 1 to fieldCount hold the header's pairs in order.
struct FieldTable {
  int16_t fieldCount = 0;
  std::array<FieldEntry, MAX_FIELDS + 1> fields{};
};

struct SortField {
  int16_t startPosition = 0;  // the chosen field's startColumn
  int16_t keyLength = 0;      // characters taken; negative: right-justify this slice
};

// Slots 1 to count are used; slot 1 is the most significant.
struct SortSpec {
  std::array<SortField, MAX_SORT_FIELDS + 1> fields{};
  int16_t count = 0;
  bool ascending = true;
};

}  // namespace vellumo
