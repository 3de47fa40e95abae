/*
 * Feeds small CSV texts to CsvReader and compares what it hands to a CsvSink, or the delimiter it
 * settles on, with expected results. One sink turns the calls into strings in call order, so a
 * single vector comparison checks values, line numbers and order together; the other gathers plain
 * rows and, if asked, faults. Several tests repeat their input in blocks of different sizes, since
 * the results must not depend on where it is split. The last test sends rows through csvRow and
 * back through the reader.
 */
#include "frontend/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellumo::frontend {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Every value, row end and fault as the reader hands them on, as text.
class Recorder : public CsvSink {
 public:
  std::vector<std::string> events;
  void value(int column, std::string_view text, bool cut, int line) override {
    events.push_back(std::to_string(line) + ":" + std::to_string(column) + "=" + std::string(text) +
                     (cut ? "..." : ""));
  }
  // The line is the one the row begins on, even if a quoted value carries the row over further
  // lines.
  void rowEnd(int values, int line) override {
    events.push_back("row " + std::to_string(line) + " of " + std::to_string(values));
  }
  void fault(int line, const std::string& text) override {
    events.push_back("fault " + std::to_string(line) + ": " + text);
  }
  void blankLines(const LineRuns& lines) override { events.push_back("blank " + lines.text()); }
  void commentLine(int line) override { events.push_back("comment " + std::to_string(line)); }
};

// The reader's events for `text` fed in blocks of `block` bytes.
std::vector<std::string> eventsOf(const std::string& text, size_t block, char delimiter = ',',
                                  size_t longest = 100, char comment = '\0') {
  // The recorder is declared before the reader that calls it, so it outlives the reader.
  Recorder recorder;
  CsvReader reader(recorder, delimiter, longest, comment);
  // The step must be above 0 or the loop never ends. The last block may be shorter, as substr
  // stops at the end of the text; an empty text is never fed at all.
  for (size_t i = 0; i < text.size(); i += block)
    reader.feed(std::string_view(text).substr(i, block));
  // Only this call tells the reader that no more input comes, so a last row without a line end
  // cannot be complete before it.
  reader.finish();
  return recorder.events;
}

// The rows as the reader hands them on; the faults, if asked for, as "line N: ...".
class RowSink : public CsvSink {
 public:
  // The list stays the caller's and must outlive the sink; with a null pointer, faults and blank
  // lines are dropped.
  explicit RowSink(std::vector<std::string>* faults) : faults_(faults) {}
  Rows rows;
  // Column numbers are ignored, so the row comes out right only because values arrive in column
  // order.
  void value(int, std::string_view text, bool, int) override { row_.emplace_back(text); }
  void rowEnd(int, int) override {
    rows.push_back(row_);
    // Without this the next row would begin with the values of the one before.
    row_.clear();
  }
  void fault(int line, const std::string& text) override {
    if (faults_ != nullptr) faults_->push_back("line " + std::to_string(line) + ": " + text);
  }
  void blankLines(const LineRuns& lines) override {
    // Blank lines come through a call of their own and get their wording here, so that they stand
    // among the faults in the order reported.
    if (faults_ != nullptr) faults_->push_back(lines.text() + ": " + BLANK_LINE_FAULT);
  }
  void commentLine(int) override {}

 private:
  std::vector<std::string>* faults_;
  std::vector<std::string> row_;
};

// The rows of `text`, read in one block with a comma as the delimiter.
Rows rowsOf(const std::string& text, std::vector<std::string>* faults = nullptr) {
  RowSink sink(faults);
  // A value over 100 characters would arrive cut, and the sink ignores that flag, so the texts
  // given here must stay shorter.
  CsvReader reader(sink, ',', 100);
  reader.feed(text);
  reader.finish();
  return sink.rows;
}

// A CR ends a line only together with the LF after it; alone it is ordinary text.
TEST(Csv, RowsAndValues) {
  const struct {
    const char* what;
    std::string text;
    Rows rows;
  } cases[] = {
      {"CR LF rows", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"LF rows, no line end at the end", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
      {"quoted comma, quote and line end",
       "\"x,y\",\"say \"\"hi\"\"\",\"1\r\n2\"\r\n",
       {{"x,y", "say \"hi\"", "1\r\n2"}}},
      {"empty values", ",,\r\n", {{"", "", ""}}},
      {"a quoted empty value is a row", "a\r\n\"\"\r\nb\r\n", {{"a"}, {""}, {"b"}}},
      {"blank lines at the end are no rows", "a\r\nb\r\n\r\n\n\r\n", {{"a"}, {"b"}}},
      {"blanks are kept", " a , b \r\n", {{" a ", " b "}}},
      {"a lone CR is part of a value", "a\rb\r\n\rc\r\n", {{"a\rb"}, {"\rc"}}},
      {"a CR at the very end", "a\r", {{"a\r"}}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> faults;
    EXPECT_EQ(c.rows, rowsOf(c.text, &faults)) << c.what;
    // Blank lines at the end must not be reported either, not only give no rows.
    EXPECT_EQ(std::vector<std::string>{}, faults) << c.what;
  }
}

// The same events whatever the size of the blocks the input comes in: a CR LF, a doubled
// quotation mark or a line end in quotes split over two blocks reads as one.
TEST(Csv, BlocksOfAnySizeGiveTheSameEvents) {
  const std::string text =
      "name;\"say \"\"hi\"\"\";\"two\r\nlines\"\r\nx\ry;;\"\"\r\n\r\nlast;\"a\"b;c\"d\r\n\r\n";
  const std::vector<std::string> expected = {
      "1:1=name",
      "1:2=say \"hi\"",
      "1:3=two\r\nlines",
      "row 1 of 3",
      "3:1=x\ry",
      "3:2=",
      "3:3=",
      "row 3 of 3",
      "blank line 4",
      "5:1=last",
      "fault 5: text after a closing quotation mark: double each "
      "quotation mark inside a quoted value (\"\")",
      "5:2=ab",
      "5:3=c\"d",
      "row 5 of 3"};
  // Blocks of one byte split every pair of characters; 1000 is more than the whole text, which
  // then comes in one piece.
  for (size_t block : {1u, 2u, 3u, 7u, 1000u}) {
    EXPECT_EQ(expected, eventsOf(text, block, ';')) << "blocks of " << block;
  }
}

TEST(Csv, FaultsNameTheLineTheyStandOn) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> faults;
  } cases[] = {
      {"quote inside an unquoted value",
       "a\r\nb\"c\r\n",
       {"line 2: a quotation mark inside an unquoted value: quote the whole value "
        "and double each mark in it (\"a \"\"b\"\"\")"}},
      {"text after a closing quote",
       "\"a\"b,c\r\n",
       {"line 1: text after a closing quotation mark: double each "
        "quotation mark inside a quoted value (\"\")"}},
      {"a quoted value never closed, counted from where it opens",
       "a\r\n\"b\r\nc\r\n",
       {"line 2: a quoted value is never closed: end it with a "
        "quotation mark, and double each one inside it (\"\")"}},
      {"blank lines in the middle, all before the row that follows",
       "a\r\n\r\n\nb\r\n",
       {"lines 2-3 (2 lines): blank; a blank line is taken only at the end of the input"}},
      {"one fault a row of its kind",
       "a\"b\"c\r\n",
       {"line 1: a quotation mark inside an unquoted value: quote the whole value "
        "and double each mark in it (\"a \"\"b\"\"\")"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> faults;
    // Only the faults are compared; the rows returned are ignored.
    rowsOf(c.text, &faults);
    EXPECT_EQ(c.faults, faults) << c.what;
  }
}

// Lines that begin with the comment character are no rows, wherever they stand, but they are
// counted among the lines; inside a quoted value such a line is part of the value.
TEST(Csv, CommentLinesAreSkippedAndCounted) {
  const struct {
    const char* what;
    std::string text;
    std::vector<std::string> events;
  } cases[] = {
      {"between rows",
       "#top\na,b\n# between\nc,d\n",
       {"comment 1", "2:1=a", "2:2=b", "row 2 of 2", "comment 3", "4:1=c", "4:2=d", "row 4 of 2"}},
      {"blank lines before a row, a comment among them",
       "a\n\n#c\n\nb\n",
       {"1:1=a", "row 1 of 1", "comment 3", "blank lines 2 and 4 (2 lines)", "5:1=b",
        "row 5 of 1"}},
      {"blank lines and a comment at the end",
       "a\n\n#end\n\n",
       {"1:1=a", "row 1 of 1", "comment 3"}},
      {"a last comment without its line end", "a\r\n#end", {"1:1=a", "row 1 of 1", "comment 2"}},
      {"in a quoted value", "\"x\n#y\",z\n", {"1:1=x\n#y", "2:2=z", "row 1 of 2"}},
      {"only at the start of a line", "a#,b\n", {"1:1=a#", "1:2=b", "row 1 of 2"}},
  };
  for (const auto& c : cases) {
    for (size_t block : {1u, 3u, 1000u})
      EXPECT_EQ(c.events, eventsOf(c.text, block, ',', 100, '#'))
          << c.what << ", blocks of " << block;
  }
  // A comment line longer than any row is no row too long.
  EXPECT_EQ((std::vector<std::string>{"comment 1", "2:1=a", "row 2 of 1"}),
            eventsOf("#" + std::string(9 * 1024 * 1024, 'x') + "\na\n", 1 << 20, ',', 10, '#'));
}

TEST(Csv, TheDelimiterIsFoundInTheFirstRowWhenItIsTheOnlyOne) {
  // Only the first row decides: the comma in 1,5 on the second line does not make the semicolon
  // unsure.
  const struct {
    const char* what;
    std::string text;
    char delimiter;
    bool found;
    bool ambiguous;
  } cases[] = {
      {"semicolons", "a;b;c\r\n1,5;2;3\r\n", ';', true, false},
      {"tabs", "a\tb\r\n", '\t', true, false},
      {"bars", "a|b\r\n", '|', true, false},
      {"commas", "a,b\r\n", ',', true, false},
      {"one column: a comma, not found", "a\r\nb;c\r\n", ',', false, false},
      {"quoted delimiters do not count", "\"a;b\",c\r\n", ',', true, false},
      {"two kinds: a comma, said to be unsure", "a;b,c\r\n", ',', false, true},
      {"a first row with no line end", "a;b", ';', true, false},
      // The first row comes after the comment and blank lines at the top.
      {"after comments", "# a;b, c\n#\n\r\nx\ty\n", '\t', true, false},
  };
  for (const auto& c : cases) {
    for (size_t block : {1u, 1000u}) {
      Recorder recorder;
      // A zero delimiter asks the reader to find it.
      CsvReader reader(recorder, '\0', 100, '#');
      // Here substr makes a temporary string that is gone after the call, so the reader must not
      // keep a view into a block.
      for (size_t i = 0; i < c.text.size(); i += block) reader.feed(c.text.substr(i, block));
      reader.finish();
      // Asked after finish, because a first row without a line end is complete only then.
      EXPECT_EQ(c.delimiter, reader.delimiter()) << c.what;
      EXPECT_EQ(c.found, reader.delimiterFound()) << c.what;
      EXPECT_EQ(c.ambiguous, reader.ambiguous()) << c.what;
    }
  }
}

TEST(Csv, ValuesAreKeptUpToTheirLimitAndARowPast8MiBStopsTheReader) {
  // The limit of 4 holds for a value, not the row: ef still comes whole. The extra parentheses
  // keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ((std::vector<std::string>{"1:1=abcd...", "1:2=ef", "row 1 of 2"}),
            eventsOf("abcdefgh,ef\r\n", 3, ',', 4));
  Recorder recorder;
  CsvReader reader(recorder, ',', 10);
  // With no delimiter or line end in it, each block lengthens the same single value.
  const std::string block(1024 * 1024, 'x');
  bool taken = true;
  int blocks = 0;
  // The bound of 20 ends the loop even if the reader never refuses a block.
  while (taken && blocks < 20) {
    taken = reader.feed(block);
    ++blocks;
  }
  EXPECT_EQ(9, blocks);  // the ninth MiB is past the limit
  // The row too long gives its fault from feed, without finish, and none of its text is handed on
  // as a value.
  EXPECT_EQ((std::vector<std::string>{"fault 1: a row of more than 8 MiB, longer than any record"}),
            recorder.events);
}

TEST(Csv, WrittenRowsReadBackAsTheyWere) {
  const std::vector<std::string> values = {
      "plain", "with, comma", "with \"quotes\"", "two\r\nlines", "", " blank "};
  // Only a comma, a quotation mark or a line end brings quotes here; the empty value and the one
  // with blanks around it stay bare.
  EXPECT_EQ("plain,\"with, comma\",\"with \"\"quotes\"\"\",\"two\r\nlines\",, blank \r\n",
            csvRow(values));
  EXPECT_EQ(Rows{values}, rowsOf(csvRow(values)));
  // A row of one empty value is no blank line.
  EXPECT_EQ("\"\"\r\n", csvRow({""}));
  // Written bare, the middle row would be a blank line and only a and b would be read back.
  EXPECT_EQ((Rows{{"a"}, {""}, {"b"}}), rowsOf("a\r\n" + csvRow({""}) + "b\r\n"));
}

}  // namespace
}  // namespace vellumo::frontend
