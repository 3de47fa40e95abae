#include "frontend/index_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/fixture_bytes.h"
#include "fakes/record_texts.h"

namespace vellumo::frontend {
namespace {

// NAME 5, CITY 4, AGE# 3 (right-justified, stored so).
Database people() {
  Database db;
  db.name = "P";
  db.fields = fakes::fieldTable({{"NAME", 5}, {"CITY", 4}, {"AGE#", 3}});
  db.dataRecordLength = 12;
  db.records = fakes::recordsOf(
      {"CARLAOSLO 42", "ADAM ROMA  7", "BEA  OSLO 42", "DORA ROMA101", "ADAM OSLO  7"});
  return db;
}

TEST(IndexOrder, WorksOutTheFieldsAndTheDirection) {
  const Database db = people();
  const struct {
    const char* what;
    std::vector<int> order;  // worked out by hand from the records above
    std::string text;
  } cases[] = {
      {"by name, equal names in record order", {2, 5, 3, 1, 4}, "NAME:5 ascending"},
      {"by name descending: the exact reverse", {4, 1, 3, 5, 2}, "NAME:5 descending"},
      // Ages right-justified: "  7" < " 42" < "101"; equal ages in record order.
      {"by age", {2, 5, 1, 3, 4}, "AGE#:3 ascending"},
      {"by city, then age", {5, 1, 3, 2, 4}, "CITY:4, AGE#:3 ascending"},
      {"by city, then name", {5, 3, 1, 2, 4}, "CITY:4, NAME:5 ascending"},
      {"record order", {1, 2, 3, 4, 5}, "record order"},
      // No field keeps this order read backwards: CARLA comes before ADAM, ROMA before OSLO.
      {"reverse record order", {5, 4, 3, 2, 1}, "reverse record order"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<WorkedOutOrder> order = workOutOrder(db, c.order);
    ASSERT_TRUE(order);
    EXPECT_EQ(c.text, orderText(db, *order));
  }
  // Records 1 and 3 are not in age order, nor in any order of these fields.
  EXPECT_FALSE(workOutOrder(db, {3, 1, 2, 5, 4}));
}

// A sort of records that stand in order already, descending or ascending: its index is the
// reverse of the record order, or the record order, and the order that gives it is still
// named by its field.
TEST(IndexOrder, NamesASortOfRecordsInOrder) {
  Database db;
  db.name = "T";
  db.fields.fieldCount = 2;
  db.fields.fields[1] = FieldEntry{"NAME", 1, 5};
  db.fields.fields[2] = FieldEntry{"N#", 6, 2};
  db.dataRecordLength = 7;
  db.records = fakes::recordsOf({"Ann   3", "Bob   5", "Cid   9"});
  const std::optional<WorkedOutOrder> order = workOutOrder(db, {3, 2, 1});
  ASSERT_TRUE(order);
  EXPECT_EQ("NAME:5 descending", orderText(db, *order));
  // Records that stood in order already: the index in record order is named by its field too.
  const std::optional<WorkedOutOrder> inOrder = workOutOrder(db, {1, 2, 3});
  ASSERT_TRUE(inOrder);
  EXPECT_EQ("NAME:5 ascending", orderText(db, *inOrder));
  db.records = fakes::recordsOf({"Ann   3", "Ann   3", "Ann   3"});
  const std::optional<WorkedOutOrder> equal = workOutOrder(db, {3, 2, 1});
  ASSERT_TRUE(equal);
  EXPECT_EQ("reverse record order", orderText(db, *equal));
  EXPECT_EQ("record order", orderText(db, *workOutOrder(db, {1, 2, 3})));
}

}  // namespace
}  // namespace vellumo::frontend
