#include "frontend/key_room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_stop.h"
#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "frontend/front_end_error.h"
#include "frontend/sort_command.h"
#include "run/batch_answers.h"
#include "run/driver.h"

namespace vellumo::frontend {
namespace {

using fakes::textBlock;

// One field of `width` characters or several; `records` records of letters, then the end
// marker.
struct Shape {
  const char* what;
  std::vector<std::pair<std::string, int>> fields;
  int records;
  // The slices of the sort at the limit, each (start column, key length); one more
  // character is added to the last for the run above it.
  std::vector<std::pair<int, int>> slices;
  int sliceCharacters;      // the limit, worked out by hand in the comments below
  const char* stopAboveIt;  // the stop of the run one character above it
};

// Each record text is `width` letters that differ from record to record.
fakes::FakeDisk databaseOf(const Shape& shape, int& width) {
  fakes::FakeDisk disk;
  std::string header;
  width = 0;
  for (const auto& [name, length] : shape.fields) {
    header += "\"" + name + "\"," + std::to_string(length) + "\r\n";
    width += length;
  }
  const int indexLength = 2 * static_cast<int>(shape.fields.size()) + 4;
  disk.files["T.HDR"] = textBlock(header);
  disk.files["CHAIN.EZ"] =
      textBlock("\"T\"," + std::to_string(width) + "," + std::to_string(indexLength) + ",80\r\n");
  std::string data;
  for (int r = 1; r <= shape.records; ++r) {
    std::string text(static_cast<size_t>(width), ' ');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char>('A' + (static_cast<size_t>(r) * 7 + i * 3) % 26);
    data += text + ' ';
  }
  data += "\\" + std::string(static_cast<size_t>(width), ' ');
  disk.files["T.DTA"] = data;
  disk.files["T.INX"] = "old";
  return disk;
}

// The real batch phases with these slices; the stop line, or "" when the index was written.
std::string runPhases(fakes::FakeDisk& disk, const std::vector<std::pair<int, int>>& slices) {
  auto run = std::make_unique<RunState>();
  TextScreen screen(80);
  UnseenClock clock;
  try {
    readRunFiles(*run, disk, screen);
    for (const auto& [start, length] : slices) {
      SortField& field = run->sortSpec.fields[++run->sortSpec.count];
      field.startPosition = static_cast<int16_t>(start);
      field.keyLength = static_cast<int16_t>(length);
    }
    runBatchPhases(*run, disk, clock, screen);
  } catch (const FatalStop& stop) {
    run->files.closeAll();
    return stop.line();
  }
  return "";
}

TEST(KeyRoom, TheLimitIsWhereTheModulesOwnRunStops) {
  const Shape shapes[] = {
      // Store 49903; the name takes 6, the data buffer of 21 bytes 24: 2000 keys of cost 24
      // (22 characters) fit in 49873, of cost 26 do not.
      {"2000 records",
       {{"NAME", 20}},
       2000,
       {{1, 18}},
       18,
       "Out of string space at address 000A:0001"},
      // Names 3 x 4, buffer of 298 bytes 300: 49591 left; 300 keys of cost 164 (162
      // characters) fit beside the index buffer of 12, of cost 166 not even alone.
      {"300 records of three fields",
       {{"A", 99}, {"B", 99}, {"C", 99}},
       300,
       {{1, 99}, {100, 59}},
       158,
       "Out of string space at address 000A:0001"},
      // Name 4, buffer of 1890 bytes 1892: 48007 left. 400 keys of cost 120 (118 characters)
      // take 48000, but the index file's buffer of 6 bytes takes 8 more while they are all
      // still held: keys of cost 118 (116 characters) are the longest.
      {"400 records, the index buffer decides",
       {{"A", 1889}},
       400,
       {{1, 99}, {1, 13}},
       112,
       "Out of memory at address 000A:0002"},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    int width = 0;
    fakes::FakeDisk disk = databaseOf(shape, width);
    const FieldTable fields = fakes::fieldTable(shape.fields);
    const KeyRoom room = keyRoom(fields, width, 2 * fields.fieldCount + 4, shape.records);
    EXPECT_TRUE(room.entriesFit);
    EXPECT_EQ(shape.sliceCharacters, room.sliceCharacters());

    fakes::FakeDisk atLimit = disk;
    EXPECT_EQ("", runPhases(atLimit, shape.slices));
    std::vector<std::pair<int, int>> above = shape.slices;
    above.back().second += 1;
    fakes::FakeDisk aboveLimit = disk;
    EXPECT_EQ(shape.stopAboveIt, runPhases(aboveLimit, above));
  }
}

TEST(KeyRoom, ABatchOfIndexEntriesMustFitBesideTheRecordBuffers) {
  // 500 records of 42 fields F1 to F42: names 9 x 4 + 33 x 6 = 234, the index buffer of 88
  // bytes 90, 500 batch entries of 4 + 84 + 4 characters 500 x 94 = 47000. Fields of 61
  // characters make a data buffer of 2563 bytes, 2566: 49890 in all. Fields of 62: 2608, 49932,
  // more than the 49903 of the store.
  for (const int fieldLength : {61, 62}) {
    SCOPED_TRACE(fieldLength);
    Shape shape{"42 fields", {}, 500, {{1, 1}}, 0, ""};
    for (int k = 1; k <= 42; ++k) shape.fields.emplace_back("F" + std::to_string(k), fieldLength);
    int width = 0;
    fakes::FakeDisk disk = databaseOf(shape, width);
    const FieldTable fields = fakes::fieldTable(shape.fields);
    const bool fits = fieldLength == 61;
    EXPECT_EQ(fits, keyRoom(fields, width, 88, 500).entriesFit);
    EXPECT_EQ(fits ? "" : "Out of string space at address 000A:0001",
              runPhases(disk, shape.slices));
  }
}

TEST(KeyRoom, ASortAboveTheLimitIsRefusedBeforeAnythingChanges) {
  const Shape shape{"2000 records", {{"NAME", 20}}, 2000, {}, 0, ""};
  int width = 0;
  fakes::FakeDisk disk = databaseOf(shape, width);
  disk.files.erase("CHAIN.EZ");
  const auto before = disk.files;
  std::vector<std::string> warnings;
  try {
    sortInBatch(disk, "T", {"NAME:19", "A"}, warnings);
    ADD_FAILURE() << "a key too long was taken";
  } catch (const FrontEndError& error) {
    EXPECT_EQ(
        "the key lengths add up to 19; for 2000 records at most 18 fit in the sort's text "
        "store",
        error.line);
    EXPECT_EQ(EXIT_BAD_ARGUMENTS, error.status);
  }
  EXPECT_EQ(before, disk.files);
  EXPECT_EQ("T: 2000 records sorted by NAME:18 ascending; index written",
            sortInBatch(disk, "T", {"NAME:18", "A"}, warnings));
  EXPECT_TRUE(warnings.empty());
}

}  // namespace
}  // namespace vellumo::frontend
