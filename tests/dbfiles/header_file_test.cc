/*
 * Feeds header files, given as bytes, to readHeader on a fake disk and compares the field table it
 * makes. A header is a run of name and length pairs; the first field starts at column 1 and each
 * later one at the start of the field before it plus that field's length. A helper turns the
 * table, or the stop line of a failed read, into one string, so the cases compare plain strings.
 * The names go into a text store, whose use is checked last.
 */
#include "dbfiles/header_file.h"

#include <gtest/gtest.h>

#include <string>

#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "fakes/fake_disk.h"

namespace vellumo {
namespace {

using namespace std::string_literals;

// The table as "name@start+length" per field, separated by "|", or the stop line. Slot 0 and
// the slots above fieldCount must stay empty.
std::string outcome(const FieldTable& table) {
  std::string text;
  for (int k = 1; k <= table.fieldCount; ++k) {
    const FieldEntry& f = table.fields[k];
    if (k > 1) text += "|";
    text += f.name + "@" + std::to_string(f.startColumn) + "+" + std::to_string(f.length);
  }
  // A stray entry adds text to the result, so the comparison fails even where the fields in use
  // are right. Slot MAX_FIELDS is included, as fields count from 1.
  for (int k = 0; k <= MAX_FIELDS; ++k) {
    if (k >= 1 && k <= table.fieldCount) continue;
    const FieldEntry& f = table.fields[k];
    if (!f.name.empty() || f.startColumn != 0 || f.length != 0)
      text += " (slot " + std::to_string(k) + " used)";
  }
  return text;
}

// The lengths and the width in the record are the same for all cases; only the name and the disk
// vary. The caller owns the store and can look at its use afterwards.
std::string readHeaderOf(const std::string& databaseName, fakes::FakeDisk& disk, TextStore& store) {
  try {
    return outcome(readHeader(HandoffRecord{databaseName, 10, 10, 80}, disk, store));
  } catch (const FatalStop& stop) {
    return stop.line();
  }
}

std::string readHeaderBytes(const std::string& bytes) {
  fakes::FakeDisk disk;
  disk.files["PEOPLE.HDR"] = bytes;
  TextStore store;
  return readHeaderOf("PEOPLE", disk, store);
}

// Pairs "NAME,k" for k = 1 to n, one per line.
std::string numberedPairs(int n) {
  std::string bytes;
  // With a length of 1 throughout, field k starts at column k: n = 2 gives F1@1+1|F2@2+1.
  for (int k = 1; k <= n; ++k) bytes += "F" + std::to_string(k) + ",1\r\n";
  return bytes;
}

const std::string THREE_FIELDS = "NAME@1+20|CITY@21+15|ZIP@36+5";
// The stop for a name with no length after it. Data that ends where a name would begin is the
// normal end of the table.
const std::string PAST_END = "Input past end at address 0004:0003";

TEST(HeaderFile, ReadsPairsToTheEndOfTheFile) {
  const struct {
    const char* name;
    // Contents with zero bytes are std::string literals, since a plain literal would be cut at its
    // first zero. In 2\0\x30 the digit 0 is written as \x30 because \00 would be a single zero
    // byte.
    std::string bytes;
    // A negative length moves the next start back: C at 11 with -4 puts D at 7. The sum wraps in
    // 16 bits: 1 + 32767 gives -32768. In A,B,3 the pairing shifts: B is read as the length 0 and
    // 3 becomes the next name.
    std::string table;
  } cases[] = {
      {"empty file", "", ""},
      {"end-of-file byte only", "\x1a", ""},
      {"end-of-file byte then zero bytes", "\x1a\0\0\0"s, ""},
      {"pairs one per line", "NAME,20\r\nCITY,15\r\nZIP,5\r\n\x1a", THREE_FIELDS},
      {"pairs split over two lines", "NAME\r\n20\r\nCITY\r\n15\r\nZIP\r\n5\r\n\x1a", THREE_FIELDS},
      {"pairs split and joined mixed", "NAME\r\n20,CITY,15\r\nZIP\r\n5\r\n", THREE_FIELDS},
      {"all on one line", "NAME,20,CITY,15,ZIP,5\r\n\x1a", THREE_FIELDS},
      {"quoted names", "\"NAME\",20\r\n\"CITY\",15\r\n\"ZIP\",5\r\n\x1a", THREE_FIELDS},
      {"last line without line end", "NAME,20\r\nCITY,15\r\nZIP,5", THREE_FIELDS},
      {"nothing read after the end-of-file byte", "NAME,20\r\nCITY,15\r\nZIP,5\r\n\x1aX,9\r\n",
       THREE_FIELDS},
      {"whole 128-byte block as written",
       ("NAME,20\r\nCITY,15\r\nZIP,5\r\n\x1a"s + std::string(101, '\0')), THREE_FIELDS},
      {"length 0 and negative lengths", "A,0\r\nB,10\r\nC,-4\r\nD,3\r\n",
       "A@1+0|B@1+10|C@11+-4|D@7+3"},
      {"fractions round halves away from zero", "A,12.5\r\nB,-2.5\r\nC,0.49\r\nD,1\r\n",
       "A@1+13|B@14+-3|C@11+0|D@11+1"},
      {"length without a number reads 0", "A,XYZ\r\nB,2\r\n", "A@1+0|B@1+2"},
      {"unquoted name split at its comma", "A,B,3\r\nC,4\r\nD\r\n", "A@1+0|3@1+0|4@1+0"},
      {"second half of a split name beginning with a number", "CITY,7TH\r\nZIP\r\n5\r\n",
       "CITY@1+7|ZIP@8+5"},
      {"quoted name keeps its comma", "\"LAST,FIRST\",10\r\nCITY,15\r\n",
       "LAST,FIRST@1+10|CITY@11+15"},
      {"blanks around unquoted name dropped, kept in quotes", "  NAME  ,20\r\n\"  CITY \",15\r\n",
       "NAME@1+20|  CITY @21+15"},
      {"two fields of one name both kept", "A,3\r\nA,4\r\n", "A@1+3|A@4+4"},
      {"empty line where a name is expected", "A,3\r\n\r\n5\r\nB,1\r\n", "A@1+3|@4+5|B@9+1"},
      {"zero bytes dropped inside items", "NA\0ME,2\0\x30\r\n\"C\0Y\",1\r\n"s, "NAME@1+20|CY@21+1"},
      {"start columns wrap in 16 bits", "A,32767\r\nB,1\r\nC,2\r\n",
       "A@1+32767|B@-32768+1|C@-32767+2"},
      {"most negative length", "A,-32768\r\nB,1\r\n", "A@1+-32768|B@-32767+1"},
      {"forty-two fields", numberedPairs(42),
       [] {
         std::string t;
         for (int k = 1; k <= 42; ++k)
           t += (k > 1 ? "|F" : "F") + std::to_string(k) + "@" + std::to_string(k) + "+1";
         return t;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(c.table, readHeaderBytes(c.bytes)) << c.name;
}

TEST(HeaderFile, StopsTheRunOnUnreadableHeaders) {
  // Rounding comes before the range check: 32767.5 becomes 32768 and overflows. The table's limit
  // is met before the length is read, so a forty-third name without a length gives the subscript
  // stop, not PAST_END.
  const struct {
    const char* name;
    std::string bytes;
    std::string stop;
  } cases[] = {
      {"file ends after a name", "A,3\r\nB", PAST_END},
      {"end-of-file byte after a name", "A,3\r\nB\r\n\x1a", PAST_END},
      {"file ends after the comma", "A,3\r\nB,", PAST_END},
      {"empty line after the last pair", "A,3\r\n\r\n\x1a", PAST_END},
      {"zero bytes after the last pair, no end-of-file byte", "A,3\r\n\0\0\0\0"s, PAST_END},
      {"odd items from a split name", "A,B,3\r\nC,4\r\n", PAST_END},
      {"length above 32767", "A,3\r\nB,32768\r\n", "Overflow at address 0004:0007"},
      {"length rounding above 32767", "A,32767.5\r\n", "Overflow at address 0004:0007"},
      {"length below -32768", "A,-32769\r\n", "Overflow at address 0004:0007"},
      {"forty-three fields", numberedPairs(43), "Subscript out of range at address 0004:0004"},
      {"forty-third name without a length", numberedPairs(42) + "F43",
       "Subscript out of range at address 0004:0004"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.stop, readHeaderBytes(c.bytes)) << c.name;
}

TEST(HeaderFile, OpensDatabaseNamePlusHdr) {
  const struct {
    const char* databaseName;
    std::string result;
  } cases[] = {
      {"PEOPLE", "A@1+3"},
      {"people", "A@1+3"},
      {"B:PEOPLE", "A@1+3"},
      {"OTHER", "File not found at address 0004:0001"},
      {"", "Bad file number at address 0004:0005"},
      {"PEOPLEXYZ", "Bad file number at address 0004:0005"},
      {"PEO\x01PLE", "Bad file number at address 0004:0005"},
      {"PEOPLE.HDR", "Bad file number at address 0004:0005"},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files[std::string("PEOPLE") + HEADER_EXTENSION] = "A,3\r\n\x1a";
    // These two files exist so that PEOPLEXYZ and PEOPLE.HDR stop because of the name itself, nine
    // characters long or with an extension already, and not because a file is missing.
    disk.files["PEOPLEXYZ.HDR"] = "A,3\r\n\x1a";
    disk.files["PEOPLE.HDR.HDR"] = "A,3\r\n\x1a";
    TextStore store;
    EXPECT_EQ(c.result, readHeaderOf(c.databaseName, disk, store)) << c.databaseName;
  }
}

TEST(HeaderFile, FieldNamesTakeTheirPlaceInTheTextStore) {
  fakes::FakeDisk disk;
  disk.files["PEOPLE.HDR"] = "NAME,20\r\nCITY,15\r\nZIP,5\r\n,1\r\n\x1a";
  TextStore store;
  ASSERT_EQ("NAME@1+20|CITY@21+15|ZIP@36+5|@41+1", readHeaderOf("PEOPLE", disk, store));
  // Names of n characters take n + 2 bytes, rounded up to an even number; the empty name is
  // not kept in the store.
  EXPECT_EQ(6 + 6 + 6, store.used());
}

}  // namespace
}  // namespace vellumo
