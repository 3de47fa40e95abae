/*
 * Checks the hand-off file CHAIN.EZ on a fake disk that holds files as strings. The forward form,
 * made by forwardHandoffBytes and read by readHandoff, has a name, two record lengths and a screen
 * width. writeHandoff replaces it with the returned form, the name and the negated data record
 * length, which readReturnedHandoff reads. The item count and the sign keep the forms apart. Where
 * a run must stop, the tests compare the stop line, whose address tells the failing step.
 */
#include "dbfiles/handoff_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/fatal_stop.h"
#include "base/text_file.h"
#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "fakes/stop_line.h"

namespace vellumo {
namespace {

using platform::DiskResult;

using fakes::stopLine;
using fakes::textBlock;

// Each call has a disk of its own, so no case sees another's file. A stop passes through to the
// caller.
HandoffRecord readFrom(const std::string& content) {
  fakes::FakeDisk disk;
  disk.files["CHAIN.EZ"] = content;
  return readHandoff(disk);
}

void expectRecord(const HandoffRecord& expected, const HandoffRecord& got, const std::string& why) {
  EXPECT_EQ(expected.databaseName, got.databaseName) << why;
  EXPECT_EQ(expected.dataRecordLength, got.dataRecordLength) << why;
  EXPECT_EQ(expected.indexRecordLength, got.indexRecordLength) << why;
  EXPECT_EQ(expected.screenWidth, got.screenWidth) << why;
}

// A comma and a line end both separate items, the name may stand with or without quotes, and the
// last item may end with the file, without a line end or end-of-file byte.
TEST(ReadHandoff, OneLineOrFourLinesGiveTheSameRecord) {
  const HandoffRecord expected{"PEOPLE", 120, 64, 80};
  // The last content would stop the run if reading went on after the width: 99999999 does not fit
  // a 16-bit integer.
  const std::vector<std::string> contents = {
      "\"PEOPLE\",120,64,80\r\n\x1a",
      "PEOPLE\r\n120\r\n64\r\n80\r\n\x1a",
      "\"PEOPLE\"\r\n120,64\r\n80",
      closedTextFile("PEOPLE,120,64,80\r\n"),
      // Whatever follows the fourth item is not read.
      "PEOPLE,120,64,80,99999999,\"x\r\n",
  };
  for (const auto& content : contents) expectRecord(expected, readFrom(content), content);
}

TEST(ReadHandoff, QuotedNameKeepsBlanksUnquotedNameLosesThem) {
  expectRecord({"  MY DB ", 5, 8, 40}, readFrom("\"  MY DB \",5,8,40\r\n"), "quoted");
  expectRecord({"MY DB", 5, 8, 40}, readFrom("   MY DB   ,5,8,40\r\n"), "unquoted");
}

// An empty item still takes its place: in P,,8,xyz the data record length is 0 and the 8 goes to
// the index record length.
TEST(ReadHandoff, AnIntegerItemWithoutANumberReadsAsZero) {
  expectRecord({"P", 0, 8, 0}, readFrom("P,,8,xyz\r\n"), "empty and letters");
}

TEST(ReadHandoff, Stops) {
  // The address tells which item was wanted. Input that runs out gives 0002, 000C, 000D and 000F
  // for items one to four; a number out of range gives 0003, 000E and 0010 for items two to four.
  const struct {
    std::string content;
    const char* line;
  } cases[] = {
      {"", "Input past end at address 0002:0002"},
      {"\x1a\"P\",1,2,80", "Input past end at address 0002:0002"},
      {"\"P\"\r\n", "Input past end at address 0002:000C"},
      {"P,1", "Input past end at address 0002:000D"},
      {"P,1,2\r\n\x1a"
       "80",
       "Input past end at address 0002:000F"},
      {"P,40000,2,80", "Overflow at address 0002:0003"},
      {"P,1,-32769,80", "Overflow at address 0002:000E"},
      {"P,1,2,1E39", "Overflow at address 0002:0010"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.line, stopLine([&] { readFrom(c.content); })) << c.content;
}

TEST(ReadHandoff, MissingOrUnreadableFileStops) {
  fakes::FakeDisk disk;
  EXPECT_EQ("File not found at address 0002:0001", stopLine([&] { readHandoff(disk); }));
  disk.files["CHAIN.EZ"] = "\"PEOPLE\",120,64,80\r\n";
  // The content is valid, so the stop comes from the failing read; its address differs from that
  // of a missing file.
  disk.failReadNumber(1);
  EXPECT_EQ("Device I/O Error at address 0002:000B", stopLine([&] { readHandoff(disk); }));
}

// One line, the name quoted as it stands and the record length negated in write form, then
// the end-of-file byte and zero bytes to the block.
TEST(HandoffBytes, TheQuotedNameAndTheNegatedLengthInOneClosedLine) {
  // Zero is written without a sign. Negating -32768 gives 32768, which no 16-bit integer holds, so
  // the sign change must not be done in 16 bits. A quote inside the name is neither doubled nor
  // dropped.
  const struct {
    HandoffRecord record;
    const char* line;
  } cases[] = {
      {{"PEOPLE", 120, 64, 80}, "\"PEOPLE\",-120\r\n"},
      {{"DB", 120, 1, 80}, "\"DB\",-120\r\n"},
      {{"DB", 0, 1, 80}, "\"DB\",0\r\n"},
      {{"DB", 1, 1, 80}, "\"DB\",-1\r\n"},
      {{"DB", -7, 1, 80}, "\"DB\",7\r\n"},
      {{"DB", 32767, 1, 80}, "\"DB\",-32767\r\n"},
      {{"DB", -32768, 1, 80}, "\"DB\",32768\r\n"},
      {{"  A \"B,C ", 3, 1, 80}, "\"  A \"B,C \",-3\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(textBlock(c.line), handoffBytes(c.record)) << c.line;
}

// The file goes in one block under the name it has, or as CHAIN.EZ where there is none.
TEST(WriteHandoff, ReplacesTheFileOrMakesItWithOneBlock) {
  const struct {
    const char* what;
    std::map<std::string, std::string> before;
    const char* name;
  } cases[] = {
      {"replaced", {{"chain.ez", "\"OLD\",10,20,40\r\n\x1a"}}, "chain.ez"},
      {"made", {}, "CHAIN.EZ"},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files = c.before;
    writeHandoff({"PEOPLE", 120, 64, 80}, disk);
    // Comparing the whole map also catches a second file, such as a new CHAIN.EZ beside the old
    // chain.ez.
    EXPECT_EQ((std::map<std::string, std::string>{{c.name, textBlock("\"PEOPLE\",-120\r\n")}}),
              disk.files)
        << c.what;
  }
}

TEST(WriteHandoff, WrittenFileReadsBackAsNameAndNegatedLength) {
  fakes::FakeDisk disk;
  const std::vector<std::string> names = {"PEOPLE", " MY DB ", ""};
  for (const auto& name : names) {
    writeHandoff({name, 120, 64, 80}, disk);
    ItemReader reader = readTextFile(disk, "CHAIN.EZ", {{9, 2}, {9, 3}});
    EXPECT_EQ(name, reader.readTextItem({9, 4})) << name;
    EXPECT_EQ(-120, reader.readIntegerItem({9, 5}, {9, 6})) << name;
    EXPECT_TRUE(reader.atEnd()) << name;
  }
  // An unquoted name read in comes back quoted.
  disk.files["CHAIN.EZ"] = "  PEOPLE  ,120,64,80\r\n";
  writeHandoff(readHandoff(disk), disk);
  EXPECT_EQ(textBlock("\"PEOPLE\",-120\r\n"), disk.files["CHAIN.EZ"]);
  // This module's own file holds two items only.
  EXPECT_EQ("Input past end at address 0002:000D", stopLine([&] { readHandoff(disk); }));
}

TEST(WriteHandoff, FailureLeavesTheOldFileAsItWas) {
  const std::string old = closedTextFile("\"OLD\",10,20,40\r\n");
  const struct {
    const char* why;
    // Each failure is set up after the old file is in place. Since the old bytes must survive a
    // failed write, the new ones cannot be written straight over them.
    std::function<void(fakes::FakeDisk&)> fail;
    const char* line;
  } cases[] = {
      {"create refused", [](fakes::FakeDisk& d) { d.refuseCreate = true; },
       "Too many files at address 0002:0005"},
      {"disk full", [](fakes::FakeDisk& d) { d.failWriteNumber(1, DiskResult::diskFull); },
       "Disk full at address 0002:0006"},
      {"write error", [](fakes::FakeDisk& d) { d.failWriteNumber(1, DiskResult::ioError); },
       "Device I/O Error at address 0002:0006"},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files["CHAIN.EZ"] = old;
    c.fail(disk);
    EXPECT_EQ(c.line, stopLine([&] { writeHandoff({"PEOPLE", 120, 64, 80}, disk); })) << c.why;
    EXPECT_EQ(old, disk.files["CHAIN.EZ"]) << c.why;
    EXPECT_EQ(1u, disk.files.size()) << c.why;
    EXPECT_TRUE(disk.asideFiles().empty()) << c.why;
  }
}

TEST(ForwardHandoffBytes, OneLineOfTheFourItemsInAClosedTextFile) {
  EXPECT_EQ(textBlock("\"PEOPLE\",120,12,80\r\n"), forwardHandoffBytes({"PEOPLE", 120, 12, 80}));
}

// The main module writes the forward form and the module reads it; the module writes the
// returned form and the main module reads it: each form reads back as it was written, and
// neither is taken for the other.
TEST(HandoffForms, EachFormReadsBackAsWrittenAndNotAsTheOther) {
  // The records cover blanks around the name, a byte above 127 in it, the largest 16-bit length
  // and an index record length of 0.
  const HandoffRecord records[] = {{"PEOPLE", 120, 12, 80},
                                   {"  MY DB ", 1, 6, 40},
                                   {"Z\x81RICH", 32767, 88, 80},
                                   {"A", 43, 0, 40}};
  for (const HandoffRecord& record : records) {
    SCOPED_TRACE(record.databaseName);
    fakes::FakeDisk disk;
    disk.files["CHAIN.EZ"] = forwardHandoffBytes(record);
    expectRecord(record, readHandoff(disk), "forward form");
    EXPECT_FALSE(readReturnedHandoff(disk)) << "forward form read as returned";

    writeHandoff(record, disk);
    const std::optional<ReturnedHandoff> returned = readReturnedHandoff(disk);
    ASSERT_TRUE(returned);
    EXPECT_EQ(record.databaseName, returned->databaseName);
    // The length comes back with its own sign: 120 goes out as -120 and is returned as 120.
    EXPECT_EQ(record.dataRecordLength, returned->dataRecordLength);
    // The module, started again on its own file, finds two items only.
    EXPECT_EQ("Input past end at address 0002:000D", stopLine([&] { readHandoff(disk); }));
  }
}

// Only a name and a negative record length are a hand-back; anything else means the module
// has not run since the forward form was written.
TEST(ReadReturnedHandoff, OnlyANameAndANegativeLengthAreAHandBack) {
  // A length of -40000 gives an empty result here, while readHandoff stops with an overflow on a
  // number out of range. A missing length does not stop the run either.
  const struct {
    const char* what;
    std::string bytes;
    bool returned;
  } cases[] = {{"returned", closedTextFile("\"P\",-6\r\n"), true},
               {"forward form", closedTextFile("\"P\",6,8,80\r\n"), false},
               {"zero length", closedTextFile("\"P\",0\r\n"), false},
               {"name only", closedTextFile("\"P\"\r\n"), false},
               {"length overflows", closedTextFile("\"P\",-40000\r\n"), false}};
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files["CHAIN.EZ"] = c.bytes;
    EXPECT_EQ(c.returned, readReturnedHandoff(disk).has_value()) << c.what;
  }
  // A missing file also gives an empty result, where readHandoff stops with "File not found".
  fakes::FakeDisk none;
  EXPECT_FALSE(readReturnedHandoff(none));
}

}  // namespace
}  // namespace vellumo
