#include "browser/data_change.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/file_layout.h"
#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "frontend/database.h"

namespace vellumo::browser {
namespace {

using fakes::blockOf;

// Records of 3 bytes (a text of 2 and one more byte), as import lays them out: the records,
// the end-marker record, zero bytes to a whole block.
TEST(DataChange, EachChangeGivesTheFileWorkedOutByHand) {
  const std::string three = blockOf("AA BB CC \\  ");
  // The change's text as a plain pointer: a RecordChange inside the table makes GCC 12 warn
  // falsely (-Wmaybe-uninitialized) at -O3.
  const struct {
    const char* what;
    ChangeKind kind;
    int record;
    const char* text;
    const char* expected;
  } cases[] = {
      {"edit the second", ChangeKind::edit, 2, "XY", "AA XY CC \\  "},
      {"add a fourth", ChangeKind::add, 4, "DD", "AA BB CC DD \\  "},
      {"remove the first", ChangeKind::remove, 1, "", "BB CC \\  "},
      {"remove the last", ChangeKind::remove, 3, "", "AA BB \\  "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(blockOf(c.expected), changedDataFile(three, 3, 3, {c.kind, c.record, c.text}))
        << c.what;
}

TEST(DataChange, AnEditChangesItsRecordTextOnlyAndKeepsTheLastByte) {
  // A last byte written by another program, and bytes after the end marker.
  const std::string bytes = "AA#BB#\\  rest";
  EXPECT_EQ("AA#ZZ#\\  rest", changedDataFile(bytes, 3, 2, {ChangeKind::edit, 2, "ZZ"}));
}

TEST(DataChange, TheBlocksFollowTheLengthAndWhatFollowsTheMarkerStays) {
  // 42 records of 3 bytes and the marker fill 129 bytes: two blocks. One removed: one block.
  std::string records;
  for (int i = 0; i < 42; ++i) records += "ab ";
  const std::string full = blockOf(records + "\\  ");
  ASSERT_EQ(256u, full.size());
  EXPECT_EQ(blockOf(records.substr(3) + "\\  "),
            changedDataFile(full, 3, 42, {ChangeKind::remove, 5, ""}));
  EXPECT_EQ(128u, changedDataFile(full, 3, 42, {ChangeKind::remove, 5, ""}).size());
  // 41 records and the marker fill 126 bytes; one added goes into a second block.
  const std::string fits = blockOf(records.substr(3) + "\\  ");
  EXPECT_EQ(full, changedDataFile(fits, 3, 41, {ChangeKind::add, 42, "ab"}));
  // What follows the end marker other than the zero bytes is kept.
  EXPECT_EQ(blockOf("AA CC \\  old"),
            changedDataFile(blockOf("AA BB CC \\  old"), 3, 3, {ChangeKind::remove, 2, ""}));
}

TEST(DataChange, AFileWithoutAnEndMarkerGetsOne) {
  EXPECT_EQ(blockOf("AA BB \\  "), changedDataFile("AA ", 3, 1, {ChangeKind::add, 2, "BB"}));
  // The last record cut short reads as zero bytes after its end.
  EXPECT_EQ(blockOf("AA \\  "), changedDataFile("AA B", 3, 2, {ChangeKind::remove, 2, ""}));
}

// The records a rebuild is made from are those the changed data file reads as, for every
// change, from a file as import writes it and from one that ends without an end marker, its
// last record cut short.
TEST(DataChange, TheChangedRecordsAreWhatTheChangedFileReads) {
  const struct {
    const char* what;
    const char* bytes;
    ChangeKind kind;
    int record;
    const char* text;
  } cases[] = {
      {"edit", "AA BB CC \\  ", ChangeKind::edit, 2, "XY"},
      {"add", "AA BB CC \\  ", ChangeKind::add, 4, "DD"},
      {"remove", "AA BB CC \\  ", ChangeKind::remove, 1, ""},
      {"edit, no end marker", "AA BB C", ChangeKind::edit, 1, "ZZ"},
      {"add, no end marker", "AA BB C", ChangeKind::add, 4, "DD"},
      {"remove, no end marker", "AA BB C", ChangeKind::remove, 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    disk.files["P.HDR"] = fakes::textBlock("\"A\",2\r\n");
    disk.files["P.DTA"] = c.bytes;
    frontend::Database db = frontend::readDatabase(disk, "P");
    const RecordChange change{c.kind, c.record, c.text};
    disk.files["P.DTA"] = changedDataFile(c.bytes, 3, static_cast<int>(db.records.size()), change);
    const ChangedRecords changed(db.records, change);
    const frontend::Database after = frontend::readDatabase(disk, "P");
    ASSERT_EQ(after.records.size(), changed.size());
    for (size_t i = 0; i < changed.size(); ++i) EXPECT_EQ(after.records[i], changed[i]) << i;
  }
}

// The changed file is written from the old file's bytes where they lie: of 100 records of 3
// bytes, only the change's own bytes (a record, an end marker, the zero bytes of the last
// block) are not views of them, and the parts joined are the changed file.
TEST(DataChange, TheOldBytesAreWrittenWhereTheyLie) {
  std::string records;
  for (int i = 0; i < 100; ++i) records += "ab ";
  const std::string bytes = blockOf(records + "\\  ");
  const RecordChange changes[] = {
      {ChangeKind::edit, 50, "XY"}, {ChangeKind::add, 101, "XY"}, {ChangeKind::remove, 1, ""}};
  for (const RecordChange& change : changes) {
    const ChangedDataFile changed(bytes, 3, 100, change);
    size_t own = 0;
    std::string joined;
    for (const std::string_view part : changed.parts()) {
      const bool inOld = part.data() >= bytes.data() && part.data() < bytes.data() + bytes.size();
      if (!inOld) own += part.size();
      joined += part;
    }
    EXPECT_EQ(changedDataFile(bytes, 3, 100, change), joined) << change.record;
    EXPECT_EQ(joined.size(), changed.size());
    EXPECT_LE(own, 3u + 3u + BLOCK_SIZE) << change.record;
  }
}

}  // namespace
}  // namespace vellumo::browser
