// The index built in the caller's process against the module's own: the batch phases of a run
// on a disk in memory, given the same fields, order and records, must write the same bytes
// and stop with the same line.
#include "dbfiles/built_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/fatal_stop.h"
#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "run/batch_answers.h"
#include "run/driver.h"
#include "screen/text_screen.h"

namespace vellumo {
namespace {

using fakes::textBlock;

using Fields = std::vector<std::pair<std::string, int>>;

// A sort field of (start column, signed key length) pairs.
SortSpec specOf(const std::vector<std::pair<int, int>>& slices, bool ascending) {
  SortSpec spec;
  for (const auto& [start, length] : slices)
    spec.fields[++spec.count] = {static_cast<int16_t>(start), static_cast<int16_t>(length)};
  spec.ascending = ascending;
  return spec;
}

int widthOf(const Fields& fields) {
  int width = 0;
  for (const auto& field : fields) width += field.second;
  return width;
}

// The module's batch phases on T, its files made from the same fields and records: the index
// written, or the stop line.
std::string moduleIndex(const Fields& fields, const std::vector<std::string>& records,
                        const SortSpec& spec, int indexRecordLength) {
  fakes::FakeDisk disk;
  std::string header;
  for (const auto& [name, length] : fields)
    header += "\"" + name + "\"," + std::to_string(length) + "\r\n";
  const int width = widthOf(fields);
  disk.files["T.HDR"] = textBlock(header);
  disk.files["CHAIN.EZ"] = textBlock("\"T\"," + std::to_string(width) + "," +
                                     std::to_string(indexRecordLength) + ",80\r\n");
  std::string data;
  for (const std::string& text : records) data += text + '~';
  disk.files["T.DTA"] = data + "\\" + std::string(static_cast<size_t>(width), ' ');
  disk.files["T.INX"] = "old";
  auto run = std::make_unique<RunState>();
  TextScreen screen(80);
  UnseenClock clock;
  try {
    readRunFiles(*run, disk, screen);
    run->sortSpec = spec;
    runBatchPhases(*run, disk, clock, screen);
    run->files.closeAll();
  } catch (const FatalStop& stop) {
    run->files.closeAll();
    return stop.line();
  }
  return disk.files["T.INX"];
}

// What the build told, in order: "keys", "sort N", each pass's number, "end" after each
// sort, "build N".
class RecordingBuildProgress final : public IndexBuildProgress {
 public:
  void extractingKeys() override { reports.push_back("keys"); }
  void sortingKeys(int16_t n) override { reports.push_back("sort " + std::to_string(n)); }
  void buildingIndex(int16_t n) override { reports.push_back("build " + std::to_string(n)); }
  void passBegins(int pass) override { reports.push_back(std::to_string(pass)); }
  void sortEnds() override { reports.push_back("end"); }
  std::vector<std::string> reports;
};

std::string inProcessIndex(const Fields& fields, const std::vector<std::string>& records,
                           const SortSpec& spec, int indexRecordLength) {
  RecordingBuildProgress progress;
  try {
    return buildIndexInProcess(fakes::fieldTable(fields), spec, records, indexRecordLength,
                               progress)
        .bytes;
  } catch (const FatalStop& stop) {
    return stop.line();
  }
}

// n records of GRP 1 and NAME 4 whose names repeat, so that many keys are equal.
std::vector<std::string> manyRecords(int n) {
  std::vector<std::string> records;
  unsigned seed = 2024;
  for (int r = 1; r <= n; ++r) {
    seed = seed * 1103515245u + 12345u;
    std::string text(1, static_cast<char>('a' + (seed >> 16) % 3));
    text += static_cast<char>('A' + (seed >> 20) % 4);
    text += "x" + std::to_string(r % 7);
    text.resize(5, ' ');
    records.push_back(text);
  }
  return records;
}

TEST(BuiltIndex, IsByteForByteTheIndexTheModuleWrites) {
  const Fields grpName = {{"GRP", 1}, {"NAME", 4}};
  const Fields ages = {{"NAME", 4}, {"AGE#", 3}, {"X", 1}};
  const std::vector<std::string> people = {"ZOE 42 a", "AMY  7 b", "ZOE  7 c", "BO 100 d",
                                           "AMY 42 e"};
  const struct {
    const char* what;
    Fields fields;
    std::vector<std::string> records;
    SortSpec spec;
    int indexRecordLength;
  } cases[] = {
      {"equal groups, names decide",
       grpName,
       {"bAnna", "bBob ", "aCarl"},
       specOf({{1, 1}, {2, 4}}, true),
       8},
      {"one record", {{"NAME", 10}}, {"Zoe       "}, specOf({{1, 10}}, true), 6},
      {"no record", grpName, {}, specOf({{1, 1}}, true), 8},
      {"ties ascending keep record order",
       grpName,
       {"bAnna", "bBob ", "bCarl"},
       specOf({{1, 1}}, true),
       8},
      {"ties descending are the exact reverse",
       grpName,
       {"bAnna", "aBob ", "bCarl"},
       specOf({{1, 1}}, false),
       8},
      {"right-justified, shorter than its field", ages, people, specOf({{5, -2}, {1, 3}}, true),
       10},
      {"one field chosen twice", ages, people, specOf({{1, 1}, {5, -3}, {1, 4}}, false), 10},
      {"entries cut by a short index record", ages, people, specOf({{1, 4}}, true), 5},
      {"entries padded by a long one", ages, people, specOf({{1, 4}}, true), 30},
      {"an index record length of 0 is 128", ages, people, specOf({{1, 4}}, true), 0},
      {"500 records, one full batch", grpName, manyRecords(500), specOf({{1, 1}, {2, 1}}, true), 8},
      {"501 records, a batch of one more", grpName, manyRecords(501),
       specOf({{2, 2}, {1, 1}}, false), 8},
      {"2001 records, the first 2000 indexed", grpName, manyRecords(2001), specOf({{1, 5}}, true),
       8},
      {"keys too long for 2000 records",
       {{"NAME", 20}},
       std::vector<std::string>(2000, std::string(20, 'n')),
       specOf({{1, 19}}, true),
       6},
  };
  for (const auto& c : cases) {
    const std::string expected = moduleIndex(c.fields, c.records, c.spec, c.indexRecordLength);
    EXPECT_EQ(expected, inProcessIndex(c.fields, c.records, c.spec, c.indexRecordLength)) << c.what;
  }
  // The last case stops, as the module does; the others are indexes.
  EXPECT_EQ("Out of string space at address 000A:0001",
            moduleIndex({{"NAME", 20}}, std::vector<std::string>(2000, std::string(20, 'n')),
                        specOf({{1, 19}}, true), 6));
}

// Records of `width` letters that differ from record to record.
std::vector<std::string> letterRecords(int n, int width) {
  std::vector<std::string> records;
  for (int r = 1; r <= n; ++r) {
    std::string text(static_cast<size_t>(width), ' ');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char>('A' + (static_cast<size_t>(r) * 7 + i * 3) % 26);
    records.push_back(text);
  }
  return records;
}

// At the text store's limits, each decided by another charge: the keys beside the names and
// the data file's buffer, the index file's buffer beside the keys still held, a batch of
// entries beside both buffers. At each limit and one character above it the build does what
// the module's run does: the index, or the same stop.
TEST(BuiltIndex, StopsWhereTheModulesRunStops) {
  Fields fortyTwo61;
  Fields fortyTwo62;
  for (int k = 1; k <= 42; ++k) {
    fortyTwo61.emplace_back("F" + std::to_string(k), 61);
    fortyTwo62.emplace_back("F" + std::to_string(k), 62);
  }
  const struct {
    const char* what;
    Fields fields;
    int records;
    std::vector<std::pair<int, int>> slices;  // at the limit; the last one longer by one above
    const char* stopAbove;
  } cases[] = {
      {"the keys", {{"NAME", 20}}, 2000, {{1, 18}}, "Out of string space at address 000A:0001"},
      {"the keys of three fields",
       {{"A", 99}, {"B", 99}, {"C", 99}},
       300,
       {{1, 99}, {100, 59}},
       "Out of string space at address 000A:0001"},
      {"the index buffer",
       {{"A", 1889}},
       400,
       {{1, 99}, {1, 13}},
       "Out of memory at address 000A:0002"},
      {"the entries, which fit", fortyTwo61, 500, {{1, 1}}, nullptr},
      {"the entries, which do not", fortyTwo62, 500, {{1, 1}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> records = letterRecords(c.records, widthOf(c.fields));
    const int indexLength = 2 * static_cast<int>(c.fields.size()) + 4;
    const SortSpec atLimit = specOf(c.slices, true);
    const std::string module = moduleIndex(c.fields, records, atLimit, indexLength);
    EXPECT_EQ(module, inProcessIndex(c.fields, records, atLimit, indexLength));
    if (c.stopAbove == nullptr) continue;
    EXPECT_NE(std::string::npos, module.find('\\')) << module;  // an index, not a stop line
    std::vector<std::pair<int, int>> longer = c.slices;
    longer.back().second += 1;
    const SortSpec above = specOf(longer, true);
    EXPECT_EQ(c.stopAbove, moduleIndex(c.fields, records, above, indexLength));
    EXPECT_EQ(c.stopAbove, inProcessIndex(c.fields, records, above, indexLength));
  }
  EXPECT_EQ("Out of string space at address 000A:0001",
            inProcessIndex(fortyTwo62, letterRecords(500, 42 * 62), specOf({{1, 1}}, true), 88));
}

// Written out by hand: GRP then NAME ascending puts Carl (a) before Anna and Bob (b). An
// entry is two characters from each field's start (GRP's pair runs into NAME) and the record
// number.
TEST(BuiltIndex, GivesTheEntriesInTheOrderAsked) {
  RecordingBuildProgress progress;
  const std::vector<std::string> records = {"bAnna", "bBob ", "aCarl"};
  const BuiltIndex built =
      buildIndexInProcess(fakes::fieldTable({{"GRP", 1}, {"NAME", 4}}),
                          specOf({{1, 1}, {2, 4}}, true), records, 8, progress);
  EXPECT_EQ(3, built.recordCount);
  EXPECT_EQ(fakes::blockOf("aCCa0003bAAn0001bBBo0002\\       "), built.bytes);
}

// Each phase as it begins, the passes of the keys' sort and of each batch's: 501 keys take 4
// passes, the batch of 500 4, the batch of one none.
TEST(BuiltIndex, ReportsEachPhaseAndEverySortsPasses) {
  RecordingBuildProgress progress;
  const std::vector<std::string> records = manyRecords(501);
  buildIndexInProcess(fakes::fieldTable({{"GRP", 1}, {"NAME", 4}}), specOf({{1, 1}}, true), records,
                      8, progress);
  const std::vector<std::string> expected = {"keys",      "sort 501", "4", "3", "2", "1",   "end",
                                             "build 501", "4",        "3", "2", "1", "end", "end"};
  EXPECT_EQ(expected, progress.reports);
}

}  // namespace
}  // namespace vellumo
