#include "frontend/listing.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "fakes/record_texts.h"

namespace vellumo::frontend {
namespace {

// Three fields: a name wider than its field, a right-justified one, and a name narrower than
// its field; records with glyphs of code page 437, zero bytes, and a value holding a comma and
// a quotation mark.
Database smallDatabase() {
  Database db;
  db.name = "CLUB";
  db.fields.fieldCount = 3;
  db.fields.fields[1] = FieldEntry{"FIRSTNAME", 1, 6};
  db.fields.fields[2] = FieldEntry{"AGE#", 7, 3};
  db.fields.fields[3] = FieldEntry{"CITY", 10, 7};
  db.dataRecordLength = 16;
  db.records = fakes::recordsOf({
      std::string("Zo\x81   ") + "  7" + "Oslo   ",
      std::string("Ann   ") + " 42" + "\"Ber,n\"",
      std::string("\x01 x\0\0\0", 6) + " 99" + std::string(7, '\0'),
  });
  return db;
}

// The lines and the rows put together as main writes them out.
std::vector<std::string> listLines(const Database& db, const std::vector<int>& order) {
  std::vector<std::string> lines;
  writeListLines(db, order, [&](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string exportCsv(const Database& db, const std::vector<int>& order) {
  std::string out;
  writeExportCsv(db, order, [&](std::string_view row) { out += row; });
  return out;
}

TEST(Listing, ColumnsInTheGivenOrderWithoutTrailingBlanks) {
  const std::vector<std::string> expected = {
      "FIRSTNAME AGE# CITY",
      "Ann         42 \"Ber,n\"",
      "\u263A x         99",
      "Zo\u00FC          7 Oslo",
  };
  EXPECT_EQ(expected, listLines(smallDatabase(), {2, 3, 1}));
}

TEST(Listing, ExportWritesValuesWithoutTheirPaddingAndQuotesWhatNeedsIt) {
  EXPECT_EQ(
      "FIRSTNAME,AGE#,CITY\r\n"
      "Ann,42,\"\"\"Ber,n\"\"\"\r\n"
      // Zero bytes are not padding; each shows as a blank.
      "\u263A x   ,99,       \r\n"
      "Zo\u00FC,7,Oslo\r\n",
      exportCsv(smallDatabase(), {2, 3, 1}));
}

// What main writes as it goes: one line or one row at a time, the same text.
TEST(Listing, LinesAndRowsAreHandedOnOneAtATime) {
  std::vector<std::string> lines;
  writeListLines(smallDatabase(), {3, 1}, [&](std::string_view line) { lines.emplace_back(line); });
  EXPECT_EQ((std::vector<std::string>{"FIRSTNAME AGE# CITY", "\u263A x         99",
                                      "Zo\u00FC          7 Oslo"}),
            lines);
  std::vector<std::string> rows;
  writeExportCsv(smallDatabase(), {1}, [&](std::string_view row) { rows.emplace_back(row); });
  EXPECT_EQ((std::vector<std::string>{"FIRSTNAME,AGE#,CITY\r\n", "Zo\u00FC,7,Oslo\r\n"}), rows);
}

}  // namespace
}  // namespace vellumo::frontend
