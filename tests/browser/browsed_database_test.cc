// The browser's changes as the database makes them, through the fake disk: what a save that
// the disk fails part way leaves and says, and the lines that refuse a change. The files
// expected are written out here.
#include "browser/browsed_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "fakes/replacement_failures.h"
#include "frontend/new_files.h"

namespace vellumo::browser {
namespace {

using platform::DiskResult;
using Files = std::map<std::string, std::string>;

std::string blockOf(std::string bytes) {
  bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
  return bytes;
}

// NAME 4 and AGE# 2, five records, the index sorted by age ascending as `vellumo sort P AGE#:2
// A` writes it, with the order file it writes (the digests, FNV-1a of 64 bits over the index
// file, worked out by a program of its own).
const std::string HEADER = fakes::textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n");
const std::string DATA = "ZED 42 BEA 19 ANN  7 CY  42 BO  19 \\      ";
const std::string INDEX = "AN 70003BE190002BO190005ZE420001CY420004\\       ";
const std::string ORDER =
    fakes::textBlock("vellumo order\r\nindex fe0292dc12b74ad3\r\nsort AGE#:2 A\r\n");
const Files OLD_SET = {{"P.HDR", HEADER}, {"P.DTA", DATA}, {"P.INX", INDEX}, {"P.ORD", ORDER}};
// Record 1 edited to age 5, and the index rebuilt in the same order.
const RecordChange EDIT = {ChangeKind::edit, 1, "ZED  5"};
const std::string NEW_DATA = "ZED  5 BEA 19 ANN  7 CY  42 BO  19 \\      ";
const std::string NEW_INDEX = blockOf("ZE 50001AN 70003BE190002BO190005CY420004\\       ");
const std::string NEW_ORDER =
    fakes::textBlock("vellumo order\r\nindex 453d662eb517a1ea\r\nsort AGE#:2 A\r\n");
const Files NEW_SET = {
    {"P.HDR", HEADER}, {"P.DTA", NEW_DATA}, {"P.INX", NEW_INDEX}, {"P.ORD", NEW_ORDER}};

// A save through every way its replacement of the data file, the index and the order file can
// fail, with the disk full and with an I/O error: the browser says the change is made only when
// all are new, says nothing changed when all are old, and names what stands where the disk
// refused both ways, showing the files as they stand then; the next command completes the
// replacement.
TEST(BrowsedDatabase, ASaveThatFailsSaysWhatIsOnDisk) {
  for (const DiskResult result : {DiskResult::ioError, DiskResult::diskFull}) {
    const std::string problem = frontend::diskProblem(result);
    for (const fakes::FailedReplacement& c : fakes::failedReplacements(3)) {
      SCOPED_TRACE(c.what + ", " + problem);
      fakes::FakeDisk disk;
      disk.files = OLD_SET;
      BrowsedDatabase database = loadDatabase(disk, "P");
      c.arm(disk, result);
      const ChangeOutcome outcome = changeDatabase(disk, database, EDIT);
      Files expected = c.allOld() ? OLD_SET : NEW_SET;
      std::string message = "record 1 saved; index rebuilt";
      if (c.allOld())
        message = "P.DTA, P.INX, P.ORD cannot be written: " + problem + "; nothing was changed";
      const bool mixed = !c.allOld() && !c.allNew();
      // Rename 2 fails with the data file new, rename 3 with the index new too.
      const bool indexNew = c.allNew() || (mixed && c.rename == 3);
      if (mixed) {
        expected = OLD_SET;
        expected["P.DTA"] = NEW_DATA;
        expected[indexNew ? "P.INX" : "P.INX.tmp"] = NEW_INDEX;
        expected["P.ORD.tmp"] = NEW_ORDER;
        message = "P.DTA, P.INX, P.ORD could be neither replaced nor put back: " + problem +
                  (indexNew ? "; now P.DTA, P.INX are new and P.ORD is old"
                            : "; now P.DTA is new and P.INX, P.ORD are old") +
                  ", and the next vellumo command here completes the replacement";
      }
      EXPECT_EQ(message, outcome.message);
      EXPECT_EQ(c.allNew(), outcome.made);
      EXPECT_EQ(expected, disk.files);
      EXPECT_FALSE(disk.locked);
      // What the browser shows is what stands: the new records, with the old index, which
      // does not describe them, or with the new one.
      EXPECT_EQ(c.allOld() ? DATA : NEW_DATA, database.dataBytes);
      EXPECT_EQ(mixed && !indexNew ? "index does not check" : "index checks", database.indexText());
      disk.completeResult = DiskResult::ok;
      disk.lockDirectory();
      EXPECT_EQ(c.allOld() ? OLD_SET : NEW_SET, disk.files);
    }
  }
}

// The lines that refuse a change, each with the files left as they were, and a save on a
// database that is not sorted yet, which replaces the data file and leaves the index without
// entries.
TEST(BrowsedDatabase, ChangesThatCannotBeMadeAreRefusedWithALine) {
  const std::string noEntries = blockOf("\\       ");
  const struct {
    const char* what;
    std::string index;
    int failingRead;  // from the change on (0: none)
    std::string message;
    std::string data;  // afterwards
  } cases[] = {
      {"the data file unreadable", INDEX, 1, "P.DTA cannot be read again: nothing was changed",
       DATA},
      // Records 3 and 4 swapped in their entries.
      {"an index that does not check", "AN 70004BE190002BO190005ZE420001CY420003\\       ", 0,
       "the index does not check, so it could not be kept: sort (s) first", DATA},
      {"not sorted yet", noEntries, 0, "record 1 saved", NEW_DATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    disk.files = {{"P.HDR", HEADER}, {"P.DTA", DATA}, {"P.INX", c.index}, {"P.ORD", ORDER}};
    BrowsedDatabase database = loadDatabase(disk, "P");
    if (c.failingRead > 0) disk.failReadNumber(c.failingRead);
    const ChangeOutcome outcome = changeDatabase(disk, database, EDIT);
    EXPECT_EQ(c.message, outcome.message);
    EXPECT_EQ((Files{{"P.HDR", HEADER}, {"P.DTA", c.data}, {"P.INX", c.index}, {"P.ORD", ORDER}}),
              disk.files);
    EXPECT_FALSE(disk.locked);
  }
}

// An order whose keys the sort's text store cannot hold for the records the change leaves (one
// given, or one recorded when there were fewer records): NAME 40, 1200 names that differ only
// in their last three characters and come in the opposite of record order.
TEST(BrowsedDatabase, AnOrderWhoseKeysDoNotFitTheTextStoreIsRefused) {
  constexpr int RECORDS = 1200;
  std::vector<std::string> names;
  for (int r = 1; r <= RECORDS; ++r) {
    const int rank = RECORDS - r;  // descending with the record number
    std::string name(37, 'N');
    name += static_cast<char>('A' + rank / 676);
    name += static_cast<char>('A' + rank / 26 % 26);
    name += static_cast<char>('A' + rank % 26);
    names.push_back(name);
  }
  std::string data;
  for (const std::string& name : names) data += name + " ";
  data += "\\" + std::string(40, ' ');
  data = blockOf(data);
  // Ascending by name: the last record first. Each entry: the name's first two characters and
  // the record number.
  std::string index;
  for (int r = RECORDS; r >= 1; --r) {
    char number[5];
    std::snprintf(number, sizeof number, "%04d", r);
    index += "NN" + std::string(number);
  }
  index = blockOf(index + "\\     ");
  fakes::FakeDisk disk;
  disk.files = {{"P.HDR", fakes::textBlock("\"NAME\",40\r\n")}, {"P.DTA", data}, {"P.INX", index}};
  BrowsedDatabase database = loadDatabase(disk, "P");
  ASSERT_EQ("index checks", database.indexText());
  const Files before = disk.files;
  BatchAnswers byName;
  byName.fields = {{"NAME", "40"}};
  const ChangeOutcome outcome =
      changeDatabase(disk, database, {ChangeKind::edit, 1, std::string(40, 'Z')}, byName);
  EXPECT_EQ(
      "the keys of the order NAME:40 ascending do not fit the sort's text store for 1200 "
      "records: sort (s) with shorter keys first",
      outcome.message);
  EXPECT_FALSE(outcome.made);
  EXPECT_EQ(before, disk.files);
}

}  // namespace
}  // namespace vellumo::browser
