#include "frontend/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumo::frontend {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows valuesOf(const std::vector<CsvRow>& rows) {
  Rows values;
  for (const CsvRow& row : rows) values.push_back(row.values);
  return values;
}

TEST(Csv, RowsAndValues) {
  const struct {
    const char* what;
    std::string text;
    Rows rows;
  } cases[] = {
      {"CR LF rows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF rows, no line end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"quoted comma, quote and line end", "\"x,y\",\"say \"\"hi\"\"\",\"1\r\n2\"\r\n",
       {{"x,y", "say \"hi\"", "1\r\n2"}}},
      {"empty values", ",,\r\n", {{"", "", ""}}},
      {"empty line is one empty value", "a\r\n\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"blanks are kept", " a , b \r\n", {{" a ", " b "}}},
      {"byte-order mark dropped", "\xEF\xBB\xBF" "a\r\n", {{"a"}}},
      {"a lone CR is part of a value", "a\rb\r\n", {{"a\rb"}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rows, valuesOf(readCsv(c.text))) << c.what;
}

TEST(Csv, RowNumbersCountRowsNotLines) {
  const std::vector<CsvRow> rows = readCsv("a\r\n\"b\r\nc\"\r\nd\r\n");
  ASSERT_EQ(3u, rows.size());
  EXPECT_EQ(1, rows[0].number);
  EXPECT_EQ(2, rows[1].number);
  EXPECT_EQ(3, rows[2].number);
}

TEST(Csv, WrittenRowsReadBackAsTheyWere) {
  const std::vector<std::string> values = {"plain", "with, comma", "with \"quotes\"",
                                           "two\r\nlines", "", " blank "};
  EXPECT_EQ("plain,\"with, comma\",\"with \"\"quotes\"\"\",\"two\r\nlines\",, blank \r\n",
            csvRow(values));
  EXPECT_EQ(Rows{values}, valuesOf(readCsv(csvRow(values))));
}

}  // namespace
}  // namespace vellumo::frontend
