#include "frontend/database.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "fakes/record_texts.h"
#include "frontend/front_end_error.h"
#include "frontend/sort_command.h"
#include "platform/posix_disk.h"

namespace vellumo::frontend {
namespace {

using fakes::textBlock;

namespace fs = std::filesystem;

// Two fields, NAME 4 and AGE# 2: records of 6 + 1 bytes.
fakes::FakeDisk twoFieldDatabase(const std::string& data) {
  fakes::FakeDisk disk;
  disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n");
  disk.files["P.DTA"] = data;
  // 2 * 2 + 4 bytes a record, only the end marker.
  disk.files["P.INX"] = "\\       ";
  return disk;
}

TEST(Database, TheDataEndsAtTheEndMarkerOrTheEndOfTheFile) {
  const struct {
    const char* what;
    std::string data;
    std::vector<std::string> records;
  } cases[] = {
      {"end marker", "ANN 42 BO   7 \\      ZED  1 ", {"ANN 42", "BO   7"}},
      {"no end marker", "ANN 42 BO   7 ", {"ANN 42", "BO   7"}},
      // A record that the end of the file cuts short is still one, its missing bytes zero.
      {"last record cut short", "ANN 42 BO", {"ANN 42", std::string("BO\0\0\0\0", 6)}},
      // Records 2 to 19 begin in the zero bytes of the block: data records of zero bytes.
      {"zero bytes after the records", "ANN 42 " + std::string(121, '\0'),
       [] {
         std::vector<std::string> records(19, std::string(6, '\0'));
         records[0] = "ANN 42";
         return records;
       }()},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = twoFieldDatabase(c.data);
    const Database db = readDatabase(disk, "P");
    EXPECT_EQ(c.records, fakes::textsOf(db.records));
  }
}

TEST(Database, AnIndexWithNoEntriesOrNoneListsInRecordOrderAndDoesNotCheck) {
  fakes::FakeDisk disk = twoFieldDatabase("ANN 42 BO   7 \\      ");
  const Database db = readDatabase(disk, "P");
  const IndexCheck check = checkIndex(db, disk);
  EXPECT_TRUE(check.noEntries);
  EXPECT_EQ("P.INX holds no entries yet: sort the database (vellumo sort P)", check.fault);
  std::vector<std::string> notes;
  EXPECT_EQ((std::vector<int>{1, 2}), listingOrder(db, disk, notes));
  EXPECT_EQ(std::vector<std::string>{"P is not sorted yet: records in record order"}, notes);

  // So does a database made by hand without an index.
  fakes::FakeDisk noIndex = disk;
  noIndex.files.erase("P.INX");
  notes.clear();
  EXPECT_EQ((std::vector<int>{1, 2}), listingOrder(db, noIndex, notes));
  EXPECT_EQ(std::vector<std::string>{"P is not sorted yet (P.INX not found): records in record "
                                     "order"},
            notes);

  // A sorted index lists in its order; one that does not check is refused.
  std::vector<std::string> warnings;
  sortInBatch(disk, "P", {"AGE#:2", "A"}, warnings);
  notes.clear();
  EXPECT_EQ((std::vector<int>{2, 1}), listingOrder(db, disk, notes));
  EXPECT_TRUE(notes.empty());
  disk.files["P.INX"][0] = 'X';
  try {
    listingOrder(db, disk, notes);
    ADD_FAILURE() << "a damaged index was listed";
  } catch (const FrontEndError& error) {
    EXPECT_EQ("P: index record 1 does not match data record 2; vellumo sort P rebuilds the index",
              error.line);
  }
}

TEST(Database, AnIndexCutShortIsSaidToBe) {
  fakes::FakeDisk disk = twoFieldDatabase("ANN 42 BO   7 \\      ");
  std::vector<std::string> warnings;
  sortInBatch(disk, "P", {"AGE#:2", "A"}, warnings);
  const Database db = readDatabase(disk, "P");
  ASSERT_EQ("", checkIndex(db, disk).fault);
  // Entries of 8 bytes: BO's from 0, ANN's from 8, the end marker from 16.
  const std::string whole = disk.files["P.INX"];
  const struct {
    size_t keep;
    int record;
  } cases[] = {{0, 1}, {5, 1}, {8, 2}, {15, 2}, {16, 3}, {23, 3}};
  for (const auto& c : cases) {
    disk.files["P.INX"] = whole.substr(0, c.keep);
    EXPECT_EQ("P.INX is cut short: it ends inside index record " + std::to_string(c.record) +
                  " (vellumo sort P rebuilds it)",
              checkIndex(db, disk).fault)
        << c.keep;
  }
  disk.files["P.INX"] = whole.substr(0, 24);
  EXPECT_EQ("", checkIndex(db, disk).fault);
}

TEST(Database, RecordsPastTheIndexedOnesFollowInRecordOrder) {
  std::string data;
  for (int r = 2002; r >= 1; --r) data += "R" + std::to_string(r % 1000 + 1000).substr(1) + "00 ";
  fakes::FakeDisk disk = twoFieldDatabase(data);
  std::vector<std::string> warnings;
  EXPECT_EQ("P: 2000 records sorted by NAME:4 ascending; index written",
            sortInBatch(disk, "P", {"NAME:4", "A"}, warnings));
  EXPECT_EQ(std::vector<std::string>{"only the first 2000 of 2002 records are indexed"}, warnings);
  const Database db = readDatabase(disk, "P");
  std::vector<std::string> notes;
  const std::vector<int> order = listingOrder(db, disk, notes);
  ASSERT_EQ(2002u, order.size());
  // Record i is named R and the last three digits of 2003 - i: R000 is records 3 and 1003,
  // equal names in record order; records 2001 and 2002 (R002, R001) come after the index.
  EXPECT_EQ(3, order[0]);
  EXPECT_EQ(1003, order[1]);
  EXPECT_EQ(2001, order[2000]);
  EXPECT_EQ(2002, order[2001]);
  EXPECT_EQ(std::vector<std::string>{"records 2001 to 2002 are in no index: they follow in "
                                     "record order"},
            notes);
}

TEST(Database, TheRecordsPastTheIndexedOnesAreNamedInOneNote) {
  const struct {
    int total;
    const char* note;
  } cases[] = {{2001, "record 2001 is in no index: it follows in record order"},
               {2002, "records 2001 to 2002 are in no index: they follow in record order"},
               {9999, "records 2001 to 9999 are in no index: they follow in record order"}};
  for (const auto& c : cases) EXPECT_EQ(c.note, unindexedNote(c.total)) << c.total;
}

// The files of a database in several case variants, as a user may leave them: the module
// and the front end pick the same three, so the front end checks the index the module wrote
// from the data file it read.
TEST(Database, TheFrontEndReadsTheFilesTheModuleReads) {
  std::string pattern = (fs::temp_directory_path() / "frontend_XXXXXX").string();
  ASSERT_NE(nullptr, mkdtemp(pattern.data()));
  const fs::path dir = pattern;
  const auto put = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  put("club.HDR", textBlock("\"OTHER\",2\r\n"));
  put("CLUB.hdr", textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n"));
  put("Club.dta", "ZED 42 ANN  7 BO  19 \\      ");
  put("club.DTA", "XX 1 YY 2 \\    ");
  put("CLUB.inx", "\\       ");
  {
    platform::PosixDisk disk(dir.string());
    std::vector<std::string> warnings;
    EXPECT_EQ("CLUB: 3 records sorted by NAME:4 ascending; index written",
              sortInBatch(disk, "CLUB", {"NAME:4", "A"}, warnings));
    const Database db = readDatabase(disk, "CLUB");
    EXPECT_EQ((std::vector<std::string>{"ZED 42", "ANN  7", "BO  19"}), fakes::textsOf(db.records));
    const IndexCheck check = checkIndex(db, disk);
    EXPECT_EQ("", check.fault);
    EXPECT_EQ((std::vector<int>{2, 3, 1}), check.order);
  }
  // The index was written under the name it had.
  EXPECT_TRUE(fs::exists(dir / "CLUB.inx"));
  EXPECT_FALSE(fs::exists(dir / "CLUB.INX"));
  fs::remove_all(dir);
}

// What a run killed outright left aside, for the database's files, its order file and
// CHAIN.EZ alike, goes when the database is next read under the hold, by every command that
// reads it; what a live run writes stays.
TEST(Database, WhatKilledRunsLeftAsideIsRemovedWhenTheDatabaseIsRead) {
  std::string pattern = (fs::temp_directory_path() / "frontend_XXXXXX").string();
  ASSERT_NE(nullptr, mkdtemp(pattern.data()));
  const fs::path dir = pattern;
  const auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  put("CLUB.HDR", textBlock("\"NAME\",4\r\n"));
  put("CLUB.DTA", "ZED  ANN  \\    ");
  put("CLUB.INX", "\\       ");
  // Named as earlier builds named their aside files, which no live run writes now.
  const std::vector<std::string> dead = {"CLUB.HDR.tmp", "CLUB.DTA.tmp", "club.inx.tmp",
                                         "CLUB.ORD.tmp", "CHAIN.EZ.tmp"};
  for (const std::string& name : dead) put(name, "left");
  // Process 1 always runs.
  const std::vector<std::string> live = {"CLUB.ORD.1.tmp", "CHAIN.EZ.1.tmp"};
  for (const std::string& name : live) put(name, "being written");
  {
    platform::PosixDisk disk(dir.string());
    const platform::DirectoryHold hold(disk);
    EXPECT_EQ(2u, readDatabase(disk, "CLUB").records.size());
  }
  for (const std::string& name : dead) EXPECT_FALSE(fs::exists(dir / name)) << name;
  for (const std::string& name : live) EXPECT_TRUE(fs::exists(dir / name)) << name;
  fs::remove_all(dir);
}

TEST(Database, AHeaderOfLineFeedEndedLinesIsRefusedWithWhatTheModuleReads) {
  fakes::FakeDisk disk = twoFieldDatabase("\\      ");
  disk.files["P.HDR"] = "TITLE,12\nYEAR#,4\nGENRE,8\n";
  try {
    readDatabase(disk, "P");
    ADD_FAILURE() << "an LF-ended header was taken";
  } catch (const FrontEndError& error) {
    EXPECT_EQ(
        "P.HDR ends lines with a line feed alone, which the module does not take as a line "
        "end (it reads the fields TITLE 12, 4GENRE 8): end every line with CR LF, or make "
        "the database with vellumo import",
        error.line);
  }
  // Line feeds after the end-of-file byte are never read, so they do not count.
  disk.files["P.HDR"] = "\"NAME\",4\r\n\"AGE#\",2\r\n\x1a\n\n";
  EXPECT_EQ(2, readDatabase(disk, "P").fields.fieldCount);
}

// A database asked for as "p" whose files are P.HDR, P.DTA and P.INX: the lines name the files
// as they are on disk.
TEST(Database, LinesNameTheFilesAsTheyAreOnDisk) {
  const struct {
    const char* what;
    const char* file;
    std::string bytes;
    std::string line;
  } cases[] = {
      {"an index with no entries", "P.INX", "\\       ",
       "P.INX holds no entries yet: sort the database (vellumo sort p)"},
      {"an index cut short", "P.INX", "BO",
       "P.INX is cut short: it ends inside index record 1 (vellumo sort p rebuilds it)"},
      {"a header of line feeds", "P.HDR", "TITLE,12\nYEAR#,4\nGENRE,8\n",
       "P.HDR ends lines with a line feed alone, which the module does not take as a line end "
       "(it reads the fields TITLE 12, 4GENRE 8): end every line with CR LF, or make the "
       "database with vellumo import"},
      {"a header the module stops on", "P.HDR", "NAME,4\nAGE#,2\n",
       "P.HDR cannot be read: Input past end at address 0004:0003"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk = twoFieldDatabase("ANN 42 BO   7 \\      ");
    disk.files[c.file] = c.bytes;
    std::string line;
    try {
      line = checkIndex(readDatabase(disk, "p"), disk).fault;
    } catch (const FrontEndError& error) {
      line = error.line;
    }
    EXPECT_EQ(c.line, line);
  }
}

// Read by readDatabase (status 1: a database the front end was handed) and given on a
// command line (status 2), with the same line.
TEST(Database, NamesThatCannotNameADatabaseAreRefused) {
  const struct {
    const char* name;
    bool can;
  } cases[] = {{"P", true},       {"EIGHTCHR", true},   {"people", true},     {"A-B_C", true},
               {"MY NAME", true}, {"", false},          {"NINECHARS", false}, {"A.B", false},
               {"../X", false},   {"A/B", false},       {"A:B", false},       {"B:X", false},
               {"X\x01", false},  {"A\",,8,80", false}, {"A\"B", false},      {"A,B", false},
               {"A\\B", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.can, canNameDatabase(c.name));
    const std::string refusal = "\"" + std::string(c.name) +
                                "\" cannot name a database: 1 to 8 characters, without a point, "
                                "slash, colon, quotation mark, comma or control character";
    const auto refused = [&](const std::function<void()>& step, int status) {
      try {
        step();
        return !c.can;
      } catch (const FrontEndError& error) {
        EXPECT_EQ(refusal, error.line);
        EXPECT_EQ(status, error.status);
        return c.can;
      }
    };
    EXPECT_FALSE(refused([&] { checkDatabaseName(c.name); }, EXIT_BAD_ARGUMENTS));
    if (!c.can) {
      fakes::FakeDisk disk;
      EXPECT_FALSE(refused([&] { readDatabase(disk, c.name); }, EXIT_FAILED));
    }
  }
}

TEST(Database, TheHeaderFilesNameTheDatabasesOnceEachInByteOrder) {
  const std::vector<std::string> files = {"P.DTA",     "club.hdr", "CLUB.HDR", "P.HDR",
                                          "CHAIN.EZ",  "A.B.HDR",  ".HDR",     "TOOLONGNAME.HDR",
                                          "notes.txt", "Z.hdr.tmp"};
  EXPECT_EQ((std::vector<std::string>{"CLUB", "P"}), databaseNames(files));
  EXPECT_EQ(std::vector<std::string>{}, databaseNames({}));
}

}  // namespace
}  // namespace vellumo::frontend
