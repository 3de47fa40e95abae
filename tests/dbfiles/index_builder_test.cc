#include "dbfiles/index_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <string>
#include <vector>

#include "base/fatal_stop.h"
#include "dbfiles/key_extraction.h"
#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "fakes/recording_progress.h"
#include "fakes/slot_texts.h"
#include "fakes/stop_line.h"

namespace vellumo {
namespace {

using platform::DiskResult;

using fakes::stopLine;

FieldTable fieldsOf(std::initializer_list<int> lengths) { return fakes::numberedFields(lengths); }

TEST(IndexEntry, TwoCharactersPerFieldThenTheRecordNumber) {
  // NAME (1-10), AGE# (11-13), X (14); the record text ends at X.
  const FieldTable fields = fieldsOf({10, 3, 1});
  EXPECT_EQ("SM42Y 0012", makeIndexEntry(fields, "SMITH     42 Y", 12));
  const struct {
    const char* name;
    FieldTable fields;
    const char* text;
    const char* entry;
  } cases[] = {
      {"a field of length 1 in the middle takes the next field's first", fieldsOf({2, 1, 3}),
       "ABCDEF", "ABCDDE0007"},
      {"a field of length 1 at the end takes a blank", fieldsOf({5, 1}), "ABCDEF", "ABF 0007"},
      {"a field beyond the record text gives one blank", fieldsOf({3, 3, 2}), "ABCDEF",
       "ABDE 0007"},
      {"fields of length 0 share a start column", fieldsOf({0, 0, 2}), "ABCDEF", "ABABAB0007"},
      {"no fields", fieldsOf({}), "ABCDEF", "0007"},
      {"an empty record text", fieldsOf({1, 1}), "", "  0007"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.entry, makeIndexEntry(c.fields, c.text, 7)) << c.name;
}

TEST(IndexEntry, StartBeforeTheFirstColumnIsIllegal) {
  const FieldTable fields = fieldsOf({5, -9, 2});  // field 3 starts at column -3
  EXPECT_EQ("Illegal function call at address 0007:0003",
            stopLine([&] { makeIndexEntry(fields, "ABCDEF", 1); }));
}

TEST(RankTable, RanksFollowTheSortedKeys) {
  KeyArray keys;
  const char* sorted[] = {"AA0003", "AB0001", "BA0004", "BB0002"};
  for (int p = 1; p <= 4; ++p) keys[p] = sorted[p - 1];
  const RankTable up = buildRankTable(keys, 4, true);
  const RankTable down = buildRankTable(keys, 4, false);
  EXPECT_EQ((std::vector<int16_t>{2, 4, 1, 3}),
            std::vector<int16_t>(up.begin() + 1, up.begin() + 5));
  EXPECT_EQ((std::vector<int16_t>{3, 1, 4, 2}),
            std::vector<int16_t>(down.begin() + 1, down.begin() + 5));
}

// A database of three fields, NAME (1-6), AGE (7-9), X (10), dataRecordLength 10, built in
// the test; the index is computed from the same data by a model of its own.
struct Build {
  fakes::FakeDisk disk;
  TextStore store;
  fakes::RecordingProgress progress;
  KeyArray keys;
  OpenFiles files;
  HandoffRecord handoff{"PEOPLE", 10, 10, 80};
  FieldTable fields = fieldsOf({6, 3, 1});
  SortSpec spec;
  std::vector<std::string> texts;  // record texts, record r at r - 1
  std::string oldIndex = std::string(300, 'O');

  // n records whose 3-character names repeat often, so that many sort slices are equal.
  explicit Build(int n, bool ascending = true, int16_t indexLength = 10) {
    handoff.indexRecordLength = indexLength;
    spec.fields[1] = {1, 3};
    spec.count = 1;
    spec.ascending = ascending;
    unsigned seed = 12345;
    for (int r = 1; r <= n; ++r) {
      seed = seed * 1103515245u + 12345u;
      std::string text = std::string(1, static_cast<char>('A' + (seed >> 16) % 5)) +
                         static_cast<char>('a' + (seed >> 20) % 3) + "x";
      text += "Q" + std::to_string(r % 97);
      text.resize(6, ' ');
      text += std::to_string(r % 1000);
      text.resize(9, ' ');
      text += static_cast<char>('0' + r % 10);
      texts.push_back(text);
    }
    setData(texts);
    disk.files["PEOPLE.INX"] = oldIndex;
  }

  void setData(const std::vector<std::string>& records) {
    texts = records;
    std::string bytes;
    for (const std::string& t : texts) bytes += t + '~';
    bytes += "\\" + std::string(10, ' ');
    disk.files["PEOPLE.DTA"] = bytes;
  }

  // Extraction, then the keys in order (the full sort is not under test here).
  void prepare() {
    files.data = openDataFile(handoff, disk, store);
    const int16_t n = extractKeys(spec, *files.data, store, keys);
    ASSERT_EQ(static_cast<int16_t>(texts.size()), n);
    std::vector<std::string> sorted = fakes::slotTexts(keys, 1, static_cast<size_t>(n) + 1);
    std::sort(sorted.begin(), sorted.end());
    for (int p = 1; p <= n; ++p) keys[p] = sorted[static_cast<size_t>(p - 1)];
  }

  void build() {
    buildIndex(handoff, fields, spec.ascending, static_cast<int16_t>(texts.size()), keys, store,
               disk, files, progress);
  }

  // The record numbers in index order: stable by the sort slice; descending the exact
  // reverse.
  std::vector<int> modelOrder() const {
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return texts[a - 1].substr(0, 3) < texts[b - 1].substr(0, 3);
    });
    if (!spec.ascending) std::reverse(order.begin(), order.end());
    return order;
  }

  // The whole index file as the format gives it.
  std::string modelIndex() const {
    const size_t length = handoff.indexRecordLength == 0 ? 128 : handoff.indexRecordLength;
    std::string bytes;
    auto put = [&](std::string record) {
      record.resize(length, ' ');
      bytes += record;
    };
    for (const int r : modelOrder()) {
      const std::string& t = texts[r - 1];
      char number[12];  // room for any int, so the compiler need not prove r has four digits
      std::snprintf(number, sizeof number, "%04d", r);
      put(t.substr(0, 2) + t.substr(6, 2) + t.substr(9, 1) + " " + number);
    }
    put("\\");
    return fakes::blockOf(bytes);
  }
};

TEST(BuildIndex, WritesEveryRecordAtItsRank) {
  for (const int n : {0, 1, 499, 500, 501, 1000, 2000}) {
    for (const bool ascending : {true, false}) {
      for (const int16_t length : {10, 16, 7, 0, 200, 1}) {
        Build b(n, ascending, length);
        b.prepare();
        b.build();
        const std::string where = std::to_string(n) + (ascending ? " up" : " down") +
                                  ", index records of " + std::to_string(length);
        EXPECT_EQ(b.modelIndex(), b.disk.contents("PEOPLE.INX")) << where;
        EXPECT_TRUE(b.files.empty()) << where;
        EXPECT_TRUE(b.disk.asideFiles().empty()) << where;
      }
    }
  }
}

// Each batch of at most 500 entries is sorted on its own, and its passes are reported as the
// sort's own are.
TEST(BuildIndex, ReportsThePassesOfEachBatchSort) {
  const std::vector<int> fullBatch = {4, 3, 2, 1, 0};
  const struct {
    int n;
    std::vector<int> reports;
  } cases[] = {
      {0, {}},
      {1, {0}},
      {12, {2, 1, 0}},
      {500, fullBatch},
      {501, {4, 3, 2, 1, 0, 0}},
      {1010, {4, 3, 2, 1, 0, 4, 3, 2, 1, 0, 2, 1, 0}},
  };
  for (const auto& c : cases) {
    Build b(c.n);
    b.prepare();
    b.build();
    EXPECT_EQ(c.reports, b.progress.reports) << c.n;
  }
}

TEST(BuildIndex, DescendingIsTheExactReverseOfAscending) {
  std::vector<std::string> runs[2];
  for (const bool ascending : {true, false}) {
    Build b(600, ascending);
    b.prepare();
    b.build();
    const std::string bytes = *b.disk.contents("PEOPLE.INX");
    EXPECT_EQ(b.modelIndex(), bytes) << (ascending ? "up" : "down");
    std::vector<std::string>& records = runs[ascending ? 0 : 1];
    for (int r = 0; r < 600; ++r) records.push_back(bytes.substr(static_cast<size_t>(r) * 10, 10));
    EXPECT_EQ("\\         ", bytes.substr(6000, 10));
  }
  std::reverse(runs[1].begin(), runs[1].end());
  EXPECT_EQ(runs[0], runs[1]);
}

TEST(BuildIndex, EqualSortSlicesKeepRecordOrderOrItsReverse) {
  for (const bool ascending : {true, false}) {
    Build b(0, ascending);
    std::vector<std::string> texts(10);
    for (int r = 1; r <= 10; ++r)
      texts[r - 1] = "M" + std::to_string(r - 1) + "x   " + "  " + std::to_string(r - 1) + "z";
    texts[2] = "EQUAL 033A";
    texts[8] = "EQUAL 099B";
    for (std::string& t : texts) t.resize(10, ' ');
    b.setData(texts);
    b.prepare();
    b.build();
    const std::string bytes = *b.disk.contents("PEOPLE.INX");
    const std::string first = ascending ? "EQ03A 0003" : "EQ09B 0009";
    const std::string second = ascending ? "EQ09B 0009" : "EQ03A 0003";
    const size_t at = ascending ? 0 : 80;
    EXPECT_EQ(first + second, bytes.substr(at, 20)) << (ascending ? "up" : "down");
    EXPECT_EQ(b.modelIndex(), bytes);
  }
}

TEST(BuildIndex, KeysFromSlotFiveHundredUpAreReleasedBeforeTheFirstEntry) {
  // Room for 2000 keys of 8 characters (10 bytes each) and the buffers of 11 and 10 bytes (14
  // and 12), and a little more: the entries of 14 characters fit only when the keys they no
  // longer need are given back first.
  Build b(2000);
  b.store = TextStore(2000 * 10 + 14 + 12 + 100);
  b.prepare();
  b.build();
  EXPECT_EQ(b.modelIndex(), b.disk.contents("PEOPLE.INX"));
  for (int slot = BATCH_SIZE + 1; slot <= MAX_RECORDS; ++slot) EXPECT_EQ("", b.keys[slot]) << slot;
  // What is left are the last batch's 500 entries; both files' buffers are given back.
  for (int slot = 1; slot <= BATCH_SIZE; ++slot) EXPECT_EQ(14u, b.keys[slot].size()) << slot;
  EXPECT_EQ(500 * 16, b.store.used());
}

TEST(BuildIndex, MissingOldIndexStopsBeforeAnythingIsWritten) {
  Build b(5);
  b.disk.files.erase("PEOPLE.INX");
  b.prepare();
  const auto before = b.disk.files;
  EXPECT_EQ("File not found at address 0007:0001", stopLine([&] { b.build(); }));
  b.files.closeAll();
  EXPECT_EQ(before, b.disk.files);
  EXPECT_EQ(0, b.disk.writes);
}

// Fails the n-th write or read of the build, n = 1, 2, ... until the build completes: every
// failing run stops with its line and leaves the old index as it was and no aside file.
TEST(BuildIndex, FailingWritesAndReadsKeepTheOldIndex) {
  const struct {
    const char* what;
    bool reads;
    DiskResult result;
    const char* line;
  } cases[] = {
      {"disk full", false, DiskResult::diskFull, "Disk full at address 0007:0005"},
      {"write error", false, DiskResult::ioError, "Device I/O Error at address 0007:0005"},
      {"read error", true, DiskResult::ioError, "Device I/O Error at address 0005:0006"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Reads: one per data record, over two batches. Writes: 2001 index records of 40 bytes
    // take several large writes.
    const int records = c.reads ? 501 : 2000;
    int n = 1;
    for (;; ++n) {
      Build b(records, true, 40);
      b.prepare();
      if (c.reads) {
        b.disk.failReadNumber(n, c.result);
      } else {
        b.disk.failWriteNumber(n, c.result);
      }
      const std::string stopped = stopLine([&] { b.build(); });
      b.files.closeAll();
      if (stopped.empty()) {
        EXPECT_EQ(b.modelIndex(), b.disk.contents("PEOPLE.INX"));
        break;
      }
      EXPECT_EQ(c.line, stopped) << n;
      EXPECT_EQ(b.oldIndex, b.disk.contents("PEOPLE.INX")) << n;
      EXPECT_TRUE(b.disk.asideFiles().empty()) << n;
      ASSERT_LT(n, 3000);
    }
    EXPECT_GT(n, c.reads ? records : 2);
  }
}

TEST(BuildIndex, FullTextStoreKeepsTheOldIndex) {
  // Room for the keys of 8 characters and the buffers, not for entries of 14.
  Build probe(100);
  probe.prepare();
  const int needed = probe.store.used();
  Build b(100);
  b.store = TextStore(needed + 12 + 40);  // the index buffer of 10 bytes takes 12
  b.prepare();
  EXPECT_EQ("Out of string space at address 000A:0001", stopLine([&] { b.build(); }));
  b.files.closeAll();
  EXPECT_EQ(b.oldIndex, b.disk.contents("PEOPLE.INX"));
  EXPECT_TRUE(b.disk.asideFiles().empty());
}

TEST(BuildIndex, UnusableIndexFileStopsBeforeItIsCreated) {
  {
    Build b(5);
    b.disk.refuseCreate = true;
    b.prepare();
    EXPECT_EQ("Too many files at address 0007:0004", stopLine([&] { b.build(); }));
    b.files.closeAll();
    EXPECT_EQ(b.oldIndex, b.disk.contents("PEOPLE.INX"));
  }
  {
    Build b(5, true, -1);
    b.prepare();
    EXPECT_EQ("Illegal function call at address 0005:0004", stopLine([&] { b.build(); }));
    b.files.closeAll();
    EXPECT_TRUE(b.disk.asideFiles().empty());
    EXPECT_EQ(b.oldIndex, b.disk.contents("PEOPLE.INX"));
  }
  {
    // Index records of 32767 bytes: record 258 would begin more than 8 MiB in.
    Build b(257, true, 32767);
    b.prepare();
    EXPECT_EQ("Illegal function call at address 0005:0005", stopLine([&] { b.build(); }));
    b.files.closeAll();
    EXPECT_TRUE(b.disk.asideFiles().empty());
    EXPECT_EQ(b.oldIndex, b.disk.contents("PEOPLE.INX"));
  }
}

}  // namespace
}  // namespace vellumo
