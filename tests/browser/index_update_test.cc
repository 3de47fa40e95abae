#include "browser/index_update.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/file_layout.h"
#include "dbfiles/built_index.h"
#include "fakes/fixture_bytes.h"
#include "fakes/record_texts.h"

namespace vellumo::browser {
namespace {

// GRP 1, NAME 4, AGE# 2 (right-justified, as import stores it): record texts of 7, index
// records of 2 * 3 + 4 = 10.
const FieldTable FIELDS = fakes::fieldTable({{"GRP", 1}, {"NAME", 4}, {"AGE#", 2}});
constexpr int WIDTH = 7;
constexpr int INDEX_RECORD = 10;

// The index a build in `spec` gives: the model every case is held to.
std::string built(const SortSpec& spec, const DataRecords& records) {
  UnseenBuildProgress progress;
  return buildIndexInProcess(FIELDS, spec, records, INDEX_RECORD, progress).bytes;
}

// The record numbers by rank in an index of entries of 10 bytes, its last four the number.
std::vector<int> orderOf(const std::string& index) {
  std::vector<int> order;
  for (size_t at = 0; at + INDEX_RECORD <= index.size() && index[at] != END_MARKER;
       at += INDEX_RECORD)
    order.push_back(std::stoi(index.substr(at + INDEX_RECORD - 4, 4)));
  return order;
}

// n records from few letters, so that many keys are equal in each sort field.
std::vector<std::string> records(int n) {
  std::vector<std::string> texts;
  uint32_t seed = 2027;
  const auto next = [&](uint32_t range) {
    seed = static_cast<uint32_t>(uint64_t{seed} * 48271 % 2147483647);
    return seed % range;
  };
  for (int i = 0; i < n; ++i) {
    std::string text;
    text += "ab"[next(2)];
    for (int c = 0; c < 4; ++c) text += "AB "[next(3)];
    const std::string age = std::to_string(1 + next(12));
    text += std::string(2 - age.size(), ' ') + age;
    texts.push_back(text);
  }
  return texts;
}

SortSpec spec(const std::vector<std::pair<int, int>>& slices, bool ascending) {
  SortSpec s;
  for (const auto& [start, length] : slices)
    s.fields[++s.count] = {static_cast<int16_t>(start), static_cast<int16_t>(length)};
  s.ascending = ascending;
  return s;
}

// Every change, in sorts of one field, several, a right-justified key and descending, on
// databases of 1, 2, 30 and 2001 records (the index holds 2000), gives the index a build of
// the changed records gives: laid out again from the order, and for an edit moved in the
// index file before it.
TEST(IndexUpdate, EachChangeGivesTheIndexABuildOfTheChangedRecordsGives) {
  const SortSpec sorts[] = {
      spec({{1, 1}, {2, 4}}, true),   // GRP:1 NAME:4 A
      spec({{2, 2}}, false),          // NAME:2 D: many ties, broken by the record number
      spec({{6, -2}, {1, 1}}, true),  // AGE#:2 (right-justified) GRP:1 A
      spec({{1, 1}}, false),          // GRP:1 D
  };
  const std::string texts[] = {"aAAAA 1", "bBBBB12", "a     9", "bABAB 1"};
  for (const int n : {1, 2, 30, 2001}) {
    const DataImage before = fakes::recordsOf(records(n));
    const int last = n;
    std::vector<RecordChange> changes;
    for (const std::string& text : texts) {
      for (const int record : {1, (last + 1) / 2, std::min(last, 2000), last})
        changes.push_back({ChangeKind::edit, record, text});
      changes.push_back({ChangeKind::add, last + 1, text});
    }
    for (const int record : {1, (last + 1) / 2, std::min(last, 2000), last})
      changes.push_back({ChangeKind::remove, record, ""});
    // The record edited to the text it has: its entry stays where it is.
    changes.push_back({ChangeKind::edit, 1, std::string(before[0])});
    for (const SortSpec& sort : sorts) {
      const std::vector<int> order = orderOf(built(sort, before));
      for (const RecordChange& change : changes) {
        SCOPED_TRACE(std::to_string(n) + " records, " +
                     std::to_string(sort.fields[1].startPosition) +
                     (sort.ascending ? " A, " : " D, ") + "change " +
                     std::to_string(static_cast<int>(change.kind)) + " of " +
                     std::to_string(change.record) + " to \"" + change.text + "\"");
        const ChangedRecords after(before, change);
        const std::optional<std::vector<int>> moved = orderAfterChange(sort, before, order, change);
        ASSERT_TRUE(moved);
        const std::string expected = built(sort, after);
        EXPECT_EQ(expected, indexOfOrder(FIELDS, after, *moved, WIDTH, INDEX_RECORD));
        if (change.kind == ChangeKind::edit && change.record <= MAX_RECORDS) {
          EXPECT_EQ(expected, editedIndex(built(sort, before), FIELDS, WIDTH, INDEX_RECORD, order,
                                          *moved, change.record, change.text));
        }
      }
    }
  }
}

// An index in another order than the one given, or records changed since it was built, leave
// the entry nowhere to move to: a build is needed.
TEST(IndexUpdate, AnIndexNotInTheGivenOrderIsNotMovedInto) {
  const DataImage before = fakes::recordsOf(records(30));
  const SortSpec byGroup = spec({{1, 1}}, true);
  const SortSpec byName = spec({{2, 4}}, true);
  const RecordChange change{ChangeKind::edit, 3, "bAAAA 2"};
  EXPECT_FALSE(orderAfterChange(byName, before, orderOf(built(byGroup, before)), change));
  EXPECT_TRUE(orderAfterChange(byGroup, before, orderOf(built(byGroup, before)), change));
  // The first two by name changed by another program: now the first is last of all by name.
  const std::vector<int> stale = orderOf(built(byName, before));
  std::vector<std::string> changed = records(30);
  changed[static_cast<size_t>(stale[0] - 1)] = "bBBBB 3";
  changed[static_cast<size_t>(stale[1] - 1)] = "a     1";
  EXPECT_FALSE(orderAfterChange(byName, fakes::recordsOf(changed), stale, change));
}

// An index file ends as a build lays it out only with the end marker after its entries and
// zero bytes to the end of that block: the index of 30 records of 10 bytes, 310 bytes in three
// blocks, and the same cut to its records, grown by a block, with a byte after the marker.
TEST(IndexUpdate, AnIndexEndsAsBuiltOnlyWithItsMarkerAndZeroBytes) {
  const std::string index = built(spec({{1, 1}}, true), fakes::recordsOf(records(30)));
  ASSERT_EQ(384u, index.size());
  std::string byte = index;
  byte[320] = 'x';
  const struct {
    const char* what;
    std::string bytes;
    bool asBuilt;
  } cases[] = {{"as built", index, true},
               {"cut to its records", index.substr(0, 310), false},
               {"a block more", index + std::string(128, '\0'), false},
               {"a byte after the marker", byte, false}};
  for (const auto& c : cases)
    EXPECT_EQ(c.asBuilt, endsAsBuilt(c.bytes, 30, INDEX_RECORD)) << c.what;
}

}  // namespace
}  // namespace vellumo::browser
