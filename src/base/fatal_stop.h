// The fatal stop: the one way any failure ends a run. A stop carries one of the fixed
// messages and the site that found the failure, shown as "<message> at address UUUU:SSSS".
// Thrown where the failure is found, caught once in the module's main (and in tests).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace vellumo {

enum class StopMessage {
  illegalFunctionCall,
  overflow,
  outOfMemory,
  outOfStringSpace,
  badFileNumber,
  fileNotFound,
  deviceIoError,
  diskFull,
  inputPastEnd,
  tooManyFiles,
  subscriptOutOfRange,
  databaseChanged,
};

// Identifies the failing step: unit is the source unit, step the place within it.
struct StopSite {
  uint16_t unit;
  uint16_t step;
};

// The texts exactly as the user sees them ("File not found").
const char* messageText(StopMessage message);

class FatalStop : public std::exception {
 public:
  FatalStop(StopMessage message, StopSite site);
  StopMessage message() const { return message_; }
  StopSite site() const { return site_; }
  // "File not found at address 0002:0001"
  const std::string& line() const { return line_; }
  const char* what() const noexcept override { return line_.c_str(); }

 private:
  StopMessage message_;
  StopSite site_;
  std::string line_;
};

[[noreturn]] void fatalStop(StopMessage message, StopSite site);

// Every place that can stop a run, the module's or the front end's, one constant each, each
// thrown from exactly one place.
// Units: 1 driver, 2 hand-off and chaining, 4 header, 5 record files, 6 key extraction,
// 7 index builder, 8 text screen, 10 text store, F0 the front end. Text files, items and
// numbers (unit 3) and the dialogue (unit 9) have no site of their own: they stop at the site
// their caller names.
namespace site {
// driver
inline constexpr StopSite RUN_OUT_OF_MEMORY{0x0001, 0x0001};  // memory outside the text store
// hand-off file and chaining
inline constexpr StopSite READ_HANDOFF_OPEN{0x0002, 0x0001};
inline constexpr StopSite READ_HANDOFF_ITEM{0x0002, 0x0002};    // the name item is missing
inline constexpr StopSite READ_HANDOFF_NUMBER{0x0002, 0x0003};  // dataRecordLength overflows
inline constexpr StopSite APPLY_SCREEN_WIDTH{0x0002, 0x0004};
inline constexpr StopSite WRITE_HANDOFF_CREATE{0x0002, 0x0005};
inline constexpr StopSite WRITE_HANDOFF_WRITE{0x0002, 0x0006};
inline constexpr StopSite WRITE_HANDOFF_REPLACE{0x0002, 0x0007};
inline constexpr StopSite CHAIN_NOT_FOUND{0x0002, 0x0008};
inline constexpr StopSite CHAIN_NO_MEMORY{0x0002, 0x0009};
inline constexpr StopSite READ_HANDOFF_READ{0x0002, 0x000B};
inline constexpr StopSite READ_HANDOFF_DATA_LENGTH{0x0002, 0x000C};   // item missing
inline constexpr StopSite READ_HANDOFF_INDEX_LENGTH{0x0002, 0x000D};  // item missing
inline constexpr StopSite READ_HANDOFF_INDEX_NUMBER{0x0002, 0x000E};  // overflows
inline constexpr StopSite READ_HANDOFF_WIDTH{0x0002, 0x000F};         // item missing
inline constexpr StopSite READ_HANDOFF_WIDTH_NUMBER{0x0002, 0x0010};  // overflows
// CHAIN.EZ as the module leaves it, read by the front end when control comes back (these
// stops are never shown: a file it cannot read is no hand-back)
inline constexpr StopSite READ_RETURNED_NAME{0x0002, 0x0011};
inline constexpr StopSite READ_RETURNED_LENGTH{0x0002, 0x0012};  // overflows
inline constexpr StopSite READ_RETURNED_OPEN{0x0002, 0x0014};
inline constexpr StopSite READ_RETURNED_READ{0x0002, 0x0015};
inline constexpr StopSite READ_RETURNED_LENGTH_ITEM{0x0002, 0x0016};  // item missing
// header file
inline constexpr StopSite READ_HEADER_OPEN{0x0004, 0x0001};
inline constexpr StopSite READ_HEADER_NAME{0x0004, 0x0002};
inline constexpr StopSite READ_HEADER_LENGTH{0x0004, 0x0003};
inline constexpr StopSite READ_HEADER_TOO_MANY{0x0004, 0x0004};
inline constexpr StopSite READ_HEADER_BAD_NAME{0x0004, 0x0005};
inline constexpr StopSite READ_HEADER_READ{0x0004, 0x0006};
inline constexpr StopSite READ_HEADER_LENGTH_RANGE{0x0004, 0x0007};
// record files
inline constexpr StopSite RECORD_FILE_VIEW{0x0005, 0x0004};
inline constexpr StopSite RECORD_FILE_POSITION{0x0005, 0x0005};
inline constexpr StopSite RECORD_FILE_READ{0x0005, 0x0006};
inline constexpr StopSite RECORD_FILE_OPEN{0x0005, 0x0008};
// key extraction
inline constexpr StopSite EXTRACT_DATA_MISSING{0x0006, 0x0001};
inline constexpr StopSite EXTRACT_SLICE_POSITION{0x0006, 0x0002};
// index builder
inline constexpr StopSite BUILD_OLD_INDEX_MISSING{0x0007, 0x0001};
inline constexpr StopSite BUILD_PAIR_POSITION{0x0007, 0x0003};
inline constexpr StopSite BUILD_INDEX_CREATE{0x0007, 0x0004};
inline constexpr StopSite BUILD_INDEX_WRITE{0x0007, 0x0005};
inline constexpr StopSite BUILD_INDEX_REPLACE{0x0007, 0x0006};
// the header or the data file replaced between the reading of the run and its index build
inline constexpr StopSite BUILD_DATABASE_CHANGED{0x0007, 0x0007};
// text screen
inline constexpr StopSite SCREEN_MOVE_COLUMN{0x0008, 0x0002};
// text store
inline constexpr StopSite STORE_TEXT{0x000A, 0x0001};
inline constexpr StopSite STORE_BUFFER{0x000A, 0x0002};
// the front end: memory that runs out outside the text store in its batch sort
inline constexpr StopSite FRONT_END_SORT_OUT_OF_MEMORY{0x00F0, 0x0010};
}  // namespace site

}  // namespace vellumo
