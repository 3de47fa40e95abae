#include "frontend/sort_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "frontend/front_end_error.h"

namespace vellumo::frontend {
namespace {

using fakes::textBlock;

// NAME 4 and AGE# 2, three records of 6 + 1 bytes; an index of 8-byte records in record order.
fakes::FakeDisk smallDatabase() {
  fakes::FakeDisk disk;
  disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n");
  disk.files["P.DTA"] = "ZED 42 ANN  7 BO  19 \\      ";
  // An entry is two letters of NAME, the two characters of AGE# and a four-digit record number:
  // record 1, "ZED 42", gives "ZE420001". A backslash filled up to the record length ends both
  // files.
  disk.files["P.INX"] = "ZE420001AN 70002BO190003\\       ";
  return disk;
}

// The index as the module writes it, built here, and the order file recording the order as it
// was given: nothing else is written, CHAIN.EZ least of all (absent, it stays so; present, it
// stays as it was).
TEST(SortCommand, BuildsTheIndexHereAndLeavesCHAINEZAlone) {
  for (const bool handoff : {false, true}) {
    SCOPED_TRACE(handoff ? "with a CHAIN.EZ" : "without one");
    fakes::FakeDisk disk = smallDatabase();
    if (handoff) disk.files["CHAIN.EZ"] = textBlock("\"Q\",-9\r\n");
    const auto before = disk.files;
    std::vector<std::string> warnings;
    EXPECT_EQ("P: 3 records sorted by AGE#:2 descending; index written",
              sortInBatch(disk, "P", {"AGE#:2", "d"}, warnings));
    // Right-justified ages " 7" < "19" < "42", descending.
    const std::string index = fakes::blockOf("ZE420001BO190003AN 70002\\       ");
    EXPECT_EQ(index, disk.contents("P.INX"));
    auto expected = before;
    expected["P.INX"] = index;
    // The digest of those 128 bytes (FNV-1a of 64 bits), worked out by a program of its own.
    expected["P.ORD"] = textBlock("vellumo order\r\nindex 6e10a0ed07ef3739\r\nsort AGE#:2 D\r\n");
    EXPECT_EQ(expected, disk.files);
    EXPECT_TRUE(disk.asideFiles().empty());
    EXPECT_TRUE(warnings.empty());
  }
}

// A name in another case chooses the one field that has it so, and the summary names the
// field as the header does; a name that a field has exactly chooses that field.
TEST(SortCommand, TakesAFieldNameInAnyCaseWhenOneFieldHasItSo) {
  const struct {
    const char* header;
    std::vector<std::string> answers;
    const char* summary;
    const char* index;
  } cases[] = {
      {"\"NAME\",4\r\n\"AGE#\",2\r\n",
       {"age#:2", "a"},
       "P: 3 records sorted by AGE#:2 ascending; index written",
       "AN 70002BO190003ZE420001\\       "},
      // "Age#" is a field's name exactly: the first field of the two is not chosen.
      {"\"AGE#\",4\r\n\"Age#\",2\r\n",
       {"Age#:1", "D"},
       "P: 3 records sorted by Age#:1 descending; index written",
       "ZE420001BO190003AN 70002\\       "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    fakes::FakeDisk disk = smallDatabase();
    disk.files["P.HDR"] = textBlock(c.header);
    std::vector<std::string> warnings;
    EXPECT_EQ(c.summary, sortInBatch(disk, "P", c.answers, warnings));
    EXPECT_EQ(fakes::blockOf(c.index), disk.contents("P.INX"));
  }
}

TEST(SortCommand, OneRecordIsCountedInTheSingular) {
  fakes::FakeDisk disk = smallDatabase();
  // The old index still lists three records, so the count of 1 has to follow the data.
  disk.files["P.DTA"] = "ZED 42 \\      ";
  std::vector<std::string> warnings;
  EXPECT_EQ("P: 1 record sorted by NAME:4 ascending; index written",
            sortInBatch(disk, "P", {"NAME:4", "A"}, warnings));
}

// One hold, from before the files are read (what killed runs left aside removed first) to
// after the index and the order file are in place.
TEST(SortCommand, TheDirectoryIsHeldFromTheReadingToTheNewIndex) {
  fakes::FakeDisk disk = smallDatabase();
  std::vector<std::string> warnings;
  int readsBeforeTheHold = -1;
  disk.beforeLock = [&](int) { readsBeforeTheHold = disk.reads; };
  sortInBatch(disk, "P", {"NAME:4", "A"}, warnings);
  EXPECT_EQ(0, readsBeforeTheHold);
  EXPECT_EQ(1, std::count(disk.events.begin(), disk.events.end(), "lock"));
  EXPECT_EQ(std::vector<std::string>{}, disk.holdBreaches);
  EXPECT_FALSE(disk.locked);
  for (const char* file : {"P.HDR", "P.DTA", "P.INX", "P.ORD", "CHAIN.EZ"})
    EXPECT_EQ(1, std::count(disk.events.begin(), disk.events.end(),
                            "removeDeadAsides " + std::string(file)))
        << file;
  EXPECT_EQ(1, std::count(disk.events.begin(), disk.events.end(), "commitAsides P.INX P.ORD"));
}

// Where a database made by hand has no index, an empty one (its end marker alone, in index
// records of 2 * 2 + 4 bytes) is made for the module to replace; nothing else but CHAIN.EZ is
// written.
TEST(SortCommand, PrepareHandoffMakesAnIndexWhenThereIsNone) {
  fakes::FakeDisk disk = smallDatabase();
  disk.files.erase("P.INX");
  auto expected = disk.files;
  EXPECT_EQ(3, prepareHandoff(disk, "P", 40));
  expected["P.INX"] = fakes::blockOf("\\       ");
  expected["CHAIN.EZ"] = textBlock("\"P\",6,8,40\r\n");
  EXPECT_EQ(expected, disk.files);
}

// The dialogue writes back nothing of what was answered, and may leave the index byte for
// byte as it was while meaning another order: handing the database to it, the front end
// keeps no order recorded. An order file is written only where there is one already.
TEST(SortCommand, PrepareHandoffLeavesNoOrderRecorded) {
  fakes::FakeDisk disk = smallDatabase();
  std::vector<std::string> warnings;
  sortInBatch(disk, "P", {"NAME:4", "A"}, warnings);
  ASSERT_TRUE(disk.contents("P.ORD"));
  const std::optional<std::string> index = disk.contents("P.INX");
  prepareHandoff(disk, "P", 80);
  EXPECT_EQ(textBlock("vellumo order\r\nnone\r\n"), disk.contents("P.ORD"));
  EXPECT_EQ(index, disk.contents("P.INX"));
  EXPECT_EQ(textBlock("\"P\",6,8,80\r\n"), disk.contents("CHAIN.EZ"));

  fakes::FakeDisk none = smallDatabase();
  prepareHandoff(none, "P", 80);
  EXPECT_FALSE(none.contents("P.ORD"));
}

TEST(SortCommand, RefusalsAndStops) {
  const struct {
    const char* what;
    std::vector<std::string> answers;
    int failWrite;  // 0: none
    std::string line;
    int status;
  } cases[] = {
      {"no such field", {"CITY:3", "A"}, 0, "no field is named \"CITY\"", EXIT_BAD_ARGUMENTS},
      {"key longer than the field",
       {"NAME:5", "A"},
       0,
       "key length 5 of NAME is not in 1 to 4",
       EXIT_BAD_ARGUMENTS},
      {"no direction",
       {"NAME:4"},
       0,
       "sort NAME FIELD:KEYLENGTH... A|D takes 1 to 10 sort fields, then A or D",
       EXIT_BAD_ARGUMENTS},
      {"bad direction",
       {"NAME:4", "X"},
       0,
       "the direction is A or D, not \"X\"",
       EXIT_BAD_ARGUMENTS},
      {"two fields differ from the name only in case",
       {"name:4", "A"},
       0,
       "no field is named \"name\" exactly, and NAME and Name differ from it only in case: give "
       "one as it is",
       EXIT_BAD_ARGUMENTS},
      // Write 1 is the new index.
      {"disk full",
       {"NAME:4", "A"},
       1,
       "P.INX cannot be written: the disk is full; nothing was changed",
       EXIT_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = smallDatabase();
    disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n\"AGE#\",1\r\n\"Name\",1\r\n");
    if (c.failWrite > 0) disk.failWriteNumber(c.failWrite);
    const auto before = disk.files;
    std::vector<std::string> warnings;
    try {
      sortInBatch(disk, "P", c.answers, warnings);
      ADD_FAILURE() << "taken";
    } catch (const FrontEndError& error) {
      EXPECT_EQ(c.line, error.line);
      EXPECT_EQ(c.status, error.status);
    }
    EXPECT_EQ(before, disk.files);
    EXPECT_TRUE(disk.asideFiles().empty());
  }
}

}  // namespace
}  // namespace vellumo::frontend
