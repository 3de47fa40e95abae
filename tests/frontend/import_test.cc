#include "frontend/import.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "frontend/front_end_error.h"

namespace vellumo::frontend {
namespace {

// A closed text file: the bytes, the end-of-file byte, zero bytes to 128.
std::string textBlock(const std::string& lines) {
  std::string bytes = lines + '\x1a';
  bytes.resize(128, '\0');
  return bytes;
}

std::string blocks(std::string bytes) {
  bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
  return bytes;
}

TEST(Import, WritesTheThreeFilesTheModuleReads) {
  fakes::FakeDisk disk;
  std::vector<std::string> warnings;
  const std::string csv =
      "NAME,CITY,AGE#\r\n"
      "\"Smith, John\",Z\xC3\xBCrich,42\r\n"  // Zürich: ü is 0x81 in code page 437
      "  Ann  ,\"Oslo \"\"N\"\"\", 7 \n";      // LF alone ends a row too
  EXPECT_EQ(2, importDatabase(disk, "PEOPLE", {"NAME:12", "CITY:10", "AGE#:3"}, csv,
                              {.headerRow = true, .replace = false}, warnings));
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(textBlock("\"NAME\",12\r\n\"CITY\",10\r\n\"AGE#\",3\r\n"),
            disk.contents("PEOPLE.HDR"));
  // Records of 25 + 1 bytes: trailing blanks are padding, a right-justified field loses its
  // leading ones too; then the end marker record.
  EXPECT_EQ(blocks("Smith, John Z\x81rich     42 "
                   "  Ann       Oslo \"N\"    7 "
                   "\\" + std::string(25, ' ')),
            disk.contents("PEOPLE.DTA"));
  // An index of 2 * 3 + 4 bytes a record that holds only its end marker.
  EXPECT_EQ(blocks("\\" + std::string(9, ' ')), disk.contents("PEOPLE.INX"));
  EXPECT_TRUE(disk.asideFiles().empty());
}

// The three files are written aside and renamed while the directory is held: a run that holds
// it removes the aside files it finds as left by killed runs, so none may be written outside
// it. A failed write gives the directory up only once its aside files are gone.
TEST(Import, WritesItsAsideFilesOnlyWhileTheDirectoryIsHeld) {
  const std::vector<std::string> fields = {"NAME:4", "AGE#:2"};
  const struct {
    const char* what;
    int failingWrite;  // 0: none
    std::vector<std::string> events;
  } cases[] = {
      {"written",
       0,
       {"lock", "createAside PEOPLE.INX", "createAside PEOPLE.DTA", "createAside PEOPLE.HDR",
        "commitAside PEOPLE.INX", "commitAside PEOPLE.DTA", "commitAside PEOPLE.HDR", "unlock"}},
      {"the data file does not fit",
       2,
       {"lock", "createAside PEOPLE.INX", "createAside PEOPLE.DTA", "discardAside PEOPLE.INX",
        "discardAside PEOPLE.DTA", "unlock"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    if (c.failingWrite > 0) disk.failWriteNumber(c.failingWrite);
    std::vector<std::string> warnings;
    try {
      importDatabase(disk, "PEOPLE", fields, "Ann,7\r\n", {}, warnings);
      EXPECT_EQ(0, c.failingWrite);
    } catch (const FrontEndError&) {
      EXPECT_NE(0, c.failingWrite);
    }
    std::vector<std::string> events;
    for (const std::string& e : disk.events)
      if (!e.starts_with("exists")) events.push_back(e);
    EXPECT_EQ(c.events, events);
    EXPECT_FALSE(disk.locked);
    EXPECT_TRUE(disk.asideFiles().empty());
  }
}

TEST(Import, RefusalsNameThePlaceAndWriteNothing) {
  const struct {
    const char* what;
    std::vector<std::string> fields;
    std::string csv;
    std::string line;
  } cases[] = {
      {"value longer than its field", {"NAME:5", "AGE#:2"}, "Ann,7\r\nBeatrix,8\r\n",
       "row 2, field NAME: the value has 7 characters; the field holds 5"},
      {"padding does not count", {"NAME:3"}, "Ann   \r\n", ""},
      {"no code in code page 437", {"NAME:5", "CITY:5"}, "Ann,Oslo\r\nBo,\xE2\x82\xAC" "5\r\n",
       "row 2, field CITY: the character \"\xE2\x82\xAC\" (U+20AC) has no code in code page 437"},
      {"control character", {"NAME:5"}, "\"A\tB\"\r\n",
       "row 1, field NAME: the character (U+0009) has no code in code page 437"},
      {"not UTF-8", {"NAME:5"}, "A\xFF\r\n", "row 1, field NAME: not UTF-8 text"},
      {"too few values", {"NAME:5", "CITY:5"}, "Ann,Oslo\r\nBo\r\n",
       "row 2 has 1 value; the database has 2 fields"},
      {"record beginning with the end marker", {"NAME:5"}, "Ann\r\n\\x\r\n",
       "row 2, field NAME: a record cannot begin with \\, which ends the data"},
      {"quote inside an unquoted value", {"NAME:5"}, "A\"n\r\n",
       "row 1: a quotation mark inside an unquoted value"},
      {"quoted value never closed", {"NAME:5"}, "Ann\r\n\"Bo\r\n",
       "row 2: a quoted value is never closed"},
      {"length not a number", {"NAME:x"}, "",
       "field 1 \"NAME:x\": the length is a whole number from 1 to 32767"},
      {"length 0", {"NAME:3", "CITY:0"}, "",
       "field 2 \"CITY:0\": the length is a whole number from 1 to 32767"},
      {"no colon", {"NAME"}, "", "field 1 \"NAME\" is not FIELD:LENGTH"},
      {"quotation mark in a name", {"NA\"ME:3"}, "",
       "field 1 \"NA\"ME:3\": the header cannot hold a name with a quotation mark or a control "
       "character"},
      {"name twice", {"NAME:3", "NAME:4"}, "",
       "field 2 \"NAME:4\": another field has this name, and the sort dialogue finds only the "
       "first"},
      {"record too long", {"A:20000", "B:12768"}, "",
       "field 2 \"B:12768\": the fields add up to 32768 characters; a record holds at most "
       "32767"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    disk.files["OTHER.DTA"] = "untouched";
    std::vector<std::string> warnings;
    std::string line;
    try {
      importDatabase(disk, "PEOPLE", c.fields, c.csv, {}, warnings);
    } catch (const FrontEndError& error) {
      line = error.line;
      EXPECT_EQ(EXIT_FAILED, error.status);
    }
    EXPECT_EQ(c.line, line);
    if (!c.line.empty()) {
      EXPECT_EQ((std::map<std::string, std::string>{{"OTHER.DTA", "untouched"}}), disk.files);
    }
  }
  // More than 42 fields.
  std::vector<std::string> fields;
  for (int i = 1; i <= 43; ++i) fields.push_back("F" + std::to_string(i) + ":1");
  fakes::FakeDisk disk;
  std::vector<std::string> warnings;
  try {
    importDatabase(disk, "PEOPLE", fields, "", {}, warnings);
    ADD_FAILURE() << "43 fields taken";
  } catch (const FrontEndError& error) {
    EXPECT_EQ("43 fields given; a database holds at most 42", error.line);
  }
  EXPECT_TRUE(disk.files.empty());
}

TEST(Import, AnExistingDatabaseIsReplacedOnlyWhenAsked) {
  fakes::FakeDisk disk;
  disk.files["people.dta"] = "old data";
  std::vector<std::string> warnings;
  try {
    importDatabase(disk, "PEOPLE", {"NAME:3"}, "Ann\r\n", {}, warnings);
    ADD_FAILURE() << "an existing database was overwritten";
  } catch (const FrontEndError& error) {
    EXPECT_EQ("PEOPLE.DTA exists: PEOPLE is a database already (--replace overwrites it)",
              error.line);
  }
  EXPECT_EQ(1u, disk.files.size());
  importDatabase(disk, "PEOPLE", {"NAME:3"}, "Ann\r\n", {.headerRow = false, .replace = true},
                 warnings);
  // The data file keeps the name it has on disk.
  EXPECT_EQ(blocks("Ann \\   "), disk.files["people.dta"]);
  EXPECT_EQ(3u, disk.files.size());
}

TEST(Import, MoreRowsThanASortIndexesAreWrittenWithAWarning) {
  for (const int rows : {2000, 2001}) {
    SCOPED_TRACE(rows);
    std::string csv;
    for (int i = 1; i <= rows; ++i) csv += std::to_string(i) + "\r\n";
    fakes::FakeDisk disk;
    std::vector<std::string> warnings;
    EXPECT_EQ(rows, importDatabase(disk, "N", {"NUMBER#:4"}, csv, {}, warnings));
    // Records of 4 + 1 bytes and the end marker, in whole 128-byte blocks.
    EXPECT_EQ(10112u, disk.contents("N.DTA")->size());  // 79 blocks either way
    const std::vector<std::string> expected =
        rows > 2000 ? std::vector<std::string>{"2001 records written; a sort indexes only the "
                                               "first 2000"}
                    : std::vector<std::string>{};
    EXPECT_EQ(expected, warnings);
  }
}

}  // namespace
}  // namespace vellumo::frontend
