/*
 * Runs batch sorts of a three-record database on a fake disk and checks the result line, the
 * index, CHAIN.EZ and the log of disk events. sortInBatch goes from the handoff in CHAIN.EZ to the
 * new index in one call; prepareHandoff alone shows the state between the two. Each test builds
 * its own disk, so it can erase or replace files without touching another test. Refusals and stops
 * arrive as a FrontEndError, compared by line and status.
 */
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

TEST(SortCommand, WritesTheHandoffAndRunsTheModulesBatchPhases) {
  fakes::FakeDisk disk = smallDatabase();
  std::vector<std::string> warnings;
  EXPECT_EQ("P: 3 records sorted by AGE#:2 descending; index written",
            sortInBatch(disk, "P", {"AGE#:2", "d"}, warnings));
  // Right-justified ages " 7" < "19" < "42", descending; the record length written back.
  std::string index = "ZE420001BO190003AN 70002\\       ";
  // The entries and the end mark take 4 x 8 = 32 bytes; zero bytes fill the rest to 128.
  index.resize(128, '\0');
  EXPECT_EQ(index, disk.contents("P.INX"));
  EXPECT_EQ(textBlock("\"P\",-6\r\n"), disk.contents("CHAIN.EZ"));
  EXPECT_TRUE(disk.asideFiles().empty());
  EXPECT_TRUE(warnings.empty());
}

TEST(SortCommand, OneRecordIsCountedInTheSingular) {
  fakes::FakeDisk disk = smallDatabase();
  // The old index still lists three records, so the count of 1 has to follow the data.
  disk.files["P.DTA"] = "ZED 42 \\      ";
  std::vector<std::string> warnings;
  EXPECT_EQ("P: 1 record sorted by NAME:4 ascending; index written",
            sortInBatch(disk, "P", {"NAME:4", "A"}, warnings));
}

TEST(SortCommand, TheDirectoryIsHeldFromTheHandoffToTheNewChainFile) {
  fakes::FakeDisk disk = smallDatabase();
  std::vector<std::string> warnings;
  sortInBatch(disk, "P", {"NAME:4", "A"}, warnings);
  // Nothing is written before the hold, and it is not given up before CHAIN.EZ is back.
  const auto& events = disk.events;
  const auto firstWrite = std::find_if(events.begin(), events.end(), [](const std::string& e) {
    return e.starts_with("createAside");
  });
  const auto held = std::find(events.begin(), events.end(), "lock");
  // Without this check a run that wrote nothing would pass the next one, since held would come
  // before end().
  ASSERT_NE(events.end(), firstWrite);
  EXPECT_LT(held, firstWrite);
  const auto lastCommit = std::find(events.rbegin(), events.rend(), "commitAside CHAIN.EZ");
  ASSERT_NE(events.rend(), lastCommit);
  // base() points just past the last commit, so find returns it only when no unlock lies between
  // the lock and that commit.
  EXPECT_EQ(lastCommit.base(), std::find(held, lastCommit.base(), "unlock"));
  EXPECT_FALSE(disk.locked);
}

TEST(SortCommand, PrepareHandoffMakesAnIndexWhenThereIsNone) {
  fakes::FakeDisk disk = smallDatabase();
  disk.files.erase("P.INX");
  EXPECT_EQ(3, prepareHandoff(disk, "P", 40));
  EXPECT_EQ(textBlock("\"P\",6,8,40\r\n"), disk.contents("CHAIN.EZ"));
  // The new index has its end mark and no entries yet, although three records were counted.
  std::string index = "\\       ";
  index.resize(128, '\0');
  EXPECT_EQ(index, disk.contents("P.INX"));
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
      {"key longer than the field", {"NAME:5", "A"}, 0, "key length 5 of NAME is not in 1 to 4",
       EXIT_BAD_ARGUMENTS},
      {"no direction", {"NAME:4"}, 0,
       "sort NAME FIELD:KEYLENGTH... A|D takes 1 to 10 sort fields, then A or D",
       EXIT_BAD_ARGUMENTS},
      {"bad direction", {"NAME:4", "X"}, 0, "the direction is A or D, not \"X\"",
       EXIT_BAD_ARGUMENTS},
      // Write 1 is CHAIN.EZ, write 2 the new index: the module's stop line.
      {"disk full in the build", {"NAME:4", "A"}, 2, "Disk full at address 0007:0005",
       EXIT_FAILED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = smallDatabase();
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
    // The index is the old one; a refusal leaves CHAIN.EZ unwritten too.
    EXPECT_EQ(before.at("P.INX"), disk.contents("P.INX"));
    // In the disk full case CHAIN.EZ is written before the failure, so the whole disk is compared
    // for refusals only.
    if (c.status == EXIT_BAD_ARGUMENTS) {
      EXPECT_EQ(before, disk.files);
    }
    EXPECT_TRUE(disk.asideFiles().empty());
  }
}

}  // namespace
}  // namespace vellumo::frontend
