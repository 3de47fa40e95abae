// The browser's changes as the database makes them, through the fake disk: what a save that
// the disk fails part way leaves and says, and the lines that refuse a change. The files
// expected are written out here.
#include "browser/browsed_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "fakes/record_texts.h"
#include "fakes/replacement_failures.h"
#include "frontend/new_files.h"
#include "frontend/sort_command.h"

namespace vellumo::browser {
namespace {

using fakes::blockOf;
using platform::DiskResult;
using Files = std::map<std::string, std::string>;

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
      EXPECT_EQ(c.allOld() ? DATA : NEW_DATA, database.db.records.bytes());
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
      // The data file is not read again (its identity tells); the header is, and fails.
      {"the header unreadable", INDEX, 1, "P.HDR cannot be read again: nothing was changed", DATA},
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

// A database P of NAME 4 and AGE# 2 with n records whose names and ages repeat, sorted by
// `vellumo sort P` with `order` (none: not sorted, its index without entries), on a disk that
// maps files as the real one does.
fakes::FakeDisk madeDatabase(int n, const std::vector<std::string>& order) {
  fakes::FakeDisk disk;
  disk.maps = true;
  std::string data;
  for (int r = 1; r <= n; ++r) {
    const std::string age = std::to_string(r * 7 % 13);
    data += std::string(1, "ABC"[r % 3]) + "x" + std::string(1, "pq"[r % 2]) + " " +
            std::string(2 - age.size(), ' ') + age + " ";
  }
  disk.files = {
      {"P.HDR", HEADER}, {"P.DTA", blockOf(data + "\\      ")}, {"P.INX", blockOf("\\       ")}};
  std::vector<std::string> warnings;
  if (!order.empty()) frontend::sortInBatch(disk, "P", order, warnings);
  return disk;
}

// The words of an order as the browser keeps it: "AGE#:2 A" as {"AGE#:2", "A"}.
std::vector<std::string> wordsOf(const BatchAnswers& order) {
  std::vector<std::string> words;
  for (const BatchAnswer& field : order.fields) words.push_back(field.name + ":" + field.keyLength);
  words.push_back(order.ascending ? "A" : "D");
  return words;
}

// The line after a change says what became of the index: rebuilt, or, where the change left
// it byte for byte as it was (a record past the 2000th, a character that no key and no index
// entry takes), unchanged, the index file then the very file it was.
TEST(BrowsedDatabase, TheLineSaysWhetherTheIndexWasRebuilt) {
  const std::vector<std::string> byAge = {"AGE#:2", "A"};
  const struct {
    const char* what;
    int records;
    ChangeKind kind;
    int record;
    const char* text;
    const char* message;
  } cases[] = {
      {"a key changed", 30, ChangeKind::edit, 4, "Zz   3", "record 4 saved; index rebuilt"},
      {"a character in no key or entry", 30, ChangeKind::edit, 4, "Bxq  2",
       "record 4 saved; index unchanged"},
      {"an edit past the index", 2001, ChangeKind::edit, 2001, "Aa   1",
       "record 2001 saved; index unchanged"},
      {"an addition past the index", 2000, ChangeKind::add, 2001, "Aa   1",
       "record 2001 added; a sort indexes only the first 2000; index unchanged"},
      {"a deletion past the index", 2001, ChangeKind::remove, 2001, "",
       "record 2001 deleted; index unchanged"},
      {"a deletion inside it", 30, ChangeKind::remove, 3, "", "record 3 deleted; index rebuilt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = madeDatabase(c.records, byAge);
    BrowsedDatabase database = loadDatabase(disk, "P");
    const std::string indexBefore = disk.files["P.INX"];
    const ChangeOutcome outcome =
        changeDatabase(disk, database, RecordChange{c.kind, c.record, c.text});
    ASSERT_TRUE(outcome.made) << outcome.message;
    EXPECT_EQ(c.message, outcome.message);
    const bool unchanged = outcome.message.ends_with("index unchanged");
    EXPECT_EQ(unchanged, disk.files["P.INX"] == indexBefore);
  }
}

// After changes the browser holds what a reading of the files gives, without reading them:
// the records, the index's order and the rows, what the status line says, the bytes it will
// compare next time, the data file's identity. And the index it wrote is the one `vellumo
// sort` in the order kept gives of the changed records: moved into where the index was in
// that order, built again where an order was given for the change that it was not in.
TEST(BrowsedDatabase, AChangeLeavesWhatAReadingOfTheFilesGives) {
  const std::vector<std::string> byAge = {"AGE#:2", "A"};
  const std::vector<std::string> byNameDown = {"NAME:3", "AGE#:1", "D"};
  const struct {
    const char* what;
    int records;
    std::vector<std::string> sorted;  // empty: not sorted
    ChangeKind kind;                  // the change: its kind, record and text
    int record;
    const char* text;
    std::vector<std::string> given;  // an order given for the change, else the one recorded
  } cases[] = {
      {"an edit", 30, byAge, ChangeKind::edit, 4, "Zz   3", {}},
      {"an edit, descending", 30, byNameDown, ChangeKind::edit, 30, "Aa  12", {}},
      {"an addition", 30, byNameDown, ChangeKind::add, 31, "Bxp  6", {}},
      {"a deletion", 30, byAge, ChangeKind::remove, 1, "", {}},
      {"the one record deleted", 1, byAge, ChangeKind::remove, 1, "", {}},
      {"an addition to one record", 1, byNameDown, ChangeKind::add, 2, "Ab   1", {}},
      {"an edit in another order given", 30, byAge, ChangeKind::edit, 2, "Cc   4", byNameDown},
      {"a deletion that brings record 2001 in", 2001, byAge, ChangeKind::remove, 5, "", {}},
      {"an edit of record 2001", 2001, byAge, ChangeKind::edit, 2001, "Aa   1", {}},
      {"an addition past the index", 2000, byNameDown, ChangeKind::add, 2001, "Aa   1", {}},
      {"an edit, not sorted", 30, {}, ChangeKind::edit, 3, "Zz   3", {}},
      {"a deletion, not sorted", 30, {}, ChangeKind::remove, 3, "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = madeDatabase(c.records, c.sorted);
    BrowsedDatabase database = loadDatabase(disk, "P");
    std::optional<BatchAnswers> given;
    if (!c.given.empty()) {
      std::string line;
      for (const std::string& word : c.given) line += (line.empty() ? "" : " ") + word;
      given = database.takeTypedOrder(line, 2000);
    }
    const ChangeOutcome outcome =
        changeDatabase(disk, database, RecordChange{c.kind, c.record, c.text}, given);
    ASSERT_TRUE(outcome.made) << outcome.message;
    // A second change, of a record the first may have moved, builds on what the first left.
    if (!database.db.records.empty()) {
      const RecordChange second{ChangeKind::edit, 1, "Bb   2"};
      ASSERT_TRUE(changeDatabase(disk, database, second).made);
    }
    const BrowsedDatabase read = loadDatabase(disk, "P");
    EXPECT_EQ(fakes::textsOf(read.db.records), fakes::textsOf(database.db.records));
    EXPECT_EQ(read.db.records.identity(), database.db.records.identity());
    EXPECT_EQ(read.check.order, database.check.order);
    EXPECT_EQ(read.check.entries, database.check.entries);
    EXPECT_EQ(read.check.fault, database.check.fault);
    EXPECT_EQ(read.rows, database.rows);
    EXPECT_EQ(read.orderText(), database.orderText());
    EXPECT_EQ(read.indexText(), database.indexText());
    EXPECT_EQ(read.orderNote, database.orderNote);
    EXPECT_EQ(read.headerBytes, database.headerBytes);
    EXPECT_EQ(read.indexBytes, database.indexBytes);
    if (c.sorted.empty()) continue;
    fakes::FakeDisk again;
    again.files = disk.files;
    std::vector<std::string> warnings;
    frontend::sortInBatch(again, "P", wordsOf(*read.recorded), warnings);
    EXPECT_EQ(again.files["P.INX"], disk.files["P.INX"]);
  }
}

// A change reads the header and the index again, which are small, to compare them, and
// nothing else: the data file is told by its identity, and after the commit the browser
// knows what it wrote.
TEST(BrowsedDatabase, AChangeReadsOnlyTheHeaderAndTheIndexAgain) {
  fakes::FakeDisk disk = madeDatabase(30, {"AGE#:2", "A"});
  BrowsedDatabase database = loadDatabase(disk, "P");
  disk.readNames.clear();
  ASSERT_TRUE(changeDatabase(disk, database, {ChangeKind::edit, 4, "Zz   3"}).made);
  EXPECT_EQ((std::vector<std::string>{"P.HDR", "P.INX"}), disk.readNames);
}

// A change that leaves the index as it was replaces the data file alone: the index and the
// order file that records its order stay the very files they were. Sorted by age, a name's
// third letter is in no key and no entry; the index reaches the first 2000 records.
TEST(BrowsedDatabase, AChangeThatLeavesTheIndexAsItWasReplacesTheDataFileAlone) {
  const struct {
    const char* what;
    int records;
    RecordChange change;
    bool indexChanges;
  } cases[] = {
      // Record 4 is "Bxp  2".
      {"a letter in no key or entry", 30, {ChangeKind::edit, 4, "Bxq  2"}, false},
      {"a record past the index's reach", 2001, {ChangeKind::edit, 2001, "Zz  12"}, false},
      {"a record added past it", 2000, {ChangeKind::add, 2001, "Zz  12"}, false},
      {"the age, a key", 30, {ChangeKind::edit, 4, "Bxp 12"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = madeDatabase(c.records, {"AGE#:2", "A"});
    const std::string before = disk.files["P.INX"];
    BrowsedDatabase database = loadDatabase(disk, "P");
    ASSERT_TRUE(changeDatabase(disk, database, c.change).made);
    // Made as they are (the data file) or by the sort (the index, the order file), then the
    // change's own replacements.
    EXPECT_EQ(1, disk.versionOf("P.DTA"));
    EXPECT_EQ(c.indexChanges ? 2 : 1, disk.versionOf("P.INX"));
    EXPECT_EQ(c.indexChanges ? 2 : 1, disk.versionOf("P.ORD"));
    EXPECT_EQ(c.indexChanges, before != disk.files["P.INX"]);
  }
}

// What another program did between the browser's reading and its change is found, the data
// file by its identity alone (an edit in place of the same size, or the same bytes put in
// its place), and the browser reads the files again instead of writing over them.
TEST(BrowsedDatabase, AChangeByAnotherProgramSinceTheReadingIsFoundAndReadAgain) {
  const struct {
    const char* what;
    std::function<void(fakes::FakeDisk&)> other;
    const char* file;
  } cases[] = {
      {"the data file written in place",
       [](fakes::FakeDisk& disk) { disk.files["P.DTA"][0] = 'Q'; }, "P.DTA"},
      {"the data file replaced by the same bytes",
       [](fakes::FakeDisk& disk) { disk.replace("P.DTA", disk.files["P.DTA"]); }, "P.DTA"},
      {"the header replaced",
       [](fakes::FakeDisk& disk) {
         disk.replace("P.HDR", fakes::textBlock("\"NAME\",5\r\n\"AGE\",1\r\n"));
       },
       "P.HDR"},
      {"sorted again in another order",
       [](fakes::FakeDisk& disk) {
         std::vector<std::string> warnings;
         frontend::sortInBatch(disk, "P", {"NAME:4", "A"}, warnings);
       },
       "P.INX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = madeDatabase(30, {"AGE#:2", "A"});
    BrowsedDatabase database = loadDatabase(disk, "P");
    c.other(disk);
    const Files theirs = disk.files;
    const ChangeOutcome outcome = changeDatabase(disk, database, {ChangeKind::edit, 4, "Zz   3"});
    EXPECT_FALSE(outcome.made);
    EXPECT_EQ(
        std::string(c.file) + " was changed by another program: read again, the change not made",
        outcome.message);
    EXPECT_EQ(theirs, disk.files);
    const BrowsedDatabase read = loadDatabase(disk, "P");
    EXPECT_EQ(fakes::textsOf(read.db.records), fakes::textsOf(database.db.records));
    EXPECT_EQ(read.indexBytes, database.indexBytes);
    EXPECT_EQ(read.headerBytes, database.headerBytes);
  }
}

}  // namespace
}  // namespace vellumo::browser
