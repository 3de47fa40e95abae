#include "frontend/result_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"

namespace vellumo::frontend {
namespace {

std::string textBlock(const std::string& lines) {
  std::string bytes = lines + '\x1a';
  bytes.resize(128, '\0');
  return bytes;
}

// NAME 4 and AGE# 2, five records; the index sorted by age ascending as the module writes it:
// " 7" record 3, "19" records 2 and 5, "42" records 1 and 4 (equal ages in record order).
fakes::FakeDisk sortedDatabase() {
  fakes::FakeDisk disk;
  disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n\"AGE#\",2\r\n");
  disk.files["P.DTA"] = "ZED 42 BEA 19 ANN  7 CY  42 BO  19 \\      ";
  disk.files["P.INX"] = "AN 70003BE190002BO190005ZE420001CY420004\\       ";
  disk.files["CHAIN.EZ"] = textBlock("\"P\",-6\r\n");
  return disk;
}

TEST(ResultPage, ShowsCountsOrderCheckAndTheFirstRecordsThatFit) {
  fakes::FakeDisk disk = sortedDatabase();
  const std::optional<ReturnedHandoff> handoff = readReturnedHandoff(disk);
  ASSERT_TRUE(handoff);
  EXPECT_EQ("P", handoff->databaseName);
  EXPECT_EQ(6, handoff->dataRecordLength);
  // 12 rows: 11 lines, the last for the count of the records that do not fit; 40 columns.
  const ResultPage page = resultPage(disk, *handoff, 12, 40);
  EXPECT_TRUE(page.indexChecks);
  const std::vector<std::string> expected = {
      "vellumo: the sort of P has ended",
      "",
      "Database  P (2 fields, records of 7 byte",
      "Records   5 in P.DTA, 5 in P.INX",
      "Order     AGE#:2 ascending (as the index",
      "Index     checks",
      "",
      "NAME AGE#",
      "ANN     7",
      "BEA    19",
      "... 3 more records: vellumo list P"};
  EXPECT_EQ(expected, page.lines);
}

TEST(ResultPage, AnIndexThatDoesNotCheckIsSaidSo) {
  fakes::FakeDisk disk = sortedDatabase();
  disk.files["P.INX"][8 + 2] = 'X';
  const ResultPage page = resultPage(disk, {"P", 6}, 25, 80);
  EXPECT_FALSE(page.indexChecks);
  const std::vector<std::string> expected = {
      "vellumo: the sort of P has ended",
      "",
      "Database  P (2 fields, records of 7 bytes)",
      "Records   5 in P.DTA, 5 in P.INX",
      "Order     not worked out",
      "Index     does not check: index record 2 does not match data record 2"};
  EXPECT_EQ(expected, page.lines);
}

}  // namespace
}  // namespace vellumo::frontend
