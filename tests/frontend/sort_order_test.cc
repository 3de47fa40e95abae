/*
 * Checks the forms a sort order takes as text. orderWords gives one word for each field and a last
 * one for the direction, orderLine quotes and joins them into a line, and splitOrderLine takes
 * such a line apart again. orderText makes the wording for people, shortened to the room it is
 * given.
 */
#include "frontend/sort_order.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vellumo::frontend {
namespace {

BatchAnswers orderOf(const std::vector<std::pair<std::string, std::string>>& fields,
                     bool ascending) {
  BatchAnswers order;
  for (const auto& [name, length] : fields) order.fields.push_back({name, length});
  order.ascending = ascending;
  return order;
}

// Each order's line written out as a shell takes it, and read back into the same words.
TEST(SortOrder, TheLineQuotesWhatAShellWouldSplitAndReadsBackAsTheWords) {
  // Single quotes cannot hold an apostrophe, so for IT'S:2 they close, the apostrophe goes in
  // double quotes, and they open again.
  const struct {
    BatchAnswers order;
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {orderOf({{"GRP", "1"}, {"NAME", "4"}}, true), "GRP:1 NAME:4 A", {"GRP:1", "NAME:4", "A"}},
      {orderOf({{"AGE#", "3"}}, false), "AGE#:3 D", {"AGE#:3", "D"}},
      {orderOf({{"MY NAME", "12"}}, true), "'MY NAME:12' A", {"MY NAME:12", "A"}},
      {orderOf({{"IT'S", "2"}}, true), "'IT'\"'\"'S:2' A", {"IT'S:2", "A"}},
      {orderOf({{"SAY \"HI\"", "5"}}, true), "'SAY \"HI\":5' A", {"SAY \"HI\":5", "A"}},
      {orderOf({{" X ", "1"}}, false), "' X :1' D", {" X :1", "D"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.words, orderWords(c.order)) << c.line;
    EXPECT_EQ(c.line, orderLine(c.order));
    EXPECT_EQ(c.words, splitOrderLine(c.line)) << c.line;
  }
}

TEST(SortOrder, SplittingTakesBlanksAndQuotesAsAShellDoes) {
  // An empty line is a valid list of no words, while an unclosed quotation mark gives no list at
  // all. Quotes do not end a word: what touches them joins it.
  const struct {
    const char* line;
    std::optional<std::vector<std::string>> words;
  } cases[] = {
      {"  GRP:1   NAME:4  A ", std::vector<std::string>{"GRP:1", "NAME:4", "A"}},
      {"\"MY NAME\":4 A", std::vector<std::string>{"MY NAME:4", "A"}},
      {"MY' 'NAME:4 a", std::vector<std::string>{"MY NAME:4", "a"}},
      {"'':1 A", std::vector<std::string>{":1", "A"}},
      {"", std::vector<std::string>{}},
      {"'MY NAME:4 A", std::nullopt},
      {"NAME:4 \"A", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.words, splitOrderLine(c.line)) << c.line;
}

TEST(SortOrder, TheTextGivesWayFieldByFieldButKeepsTheDirection) {
  const BatchAnswers order = orderOf({{"SURNAME", "10"}, {"GIVEN", "8"}, {"YEAR#", "4"}}, false);
  // The full text is 39 characters long, so 38 drops YEAR#. With the dots it takes 35, so 34 drops
  // GIVEN too. The last form is kept even when it exceeds the room.
  const struct {
    size_t room;
    const char* text;
  } cases[] = {
      {100, "SURNAME:10, GIVEN:8, YEAR#:4 descending"},
      {39, "SURNAME:10, GIVEN:8, YEAR#:4 descending"},
      {38, "SURNAME:10, GIVEN:8, ... descending"},
      {35, "SURNAME:10, GIVEN:8, ... descending"},
      {34, "SURNAME:10, ... descending"},
      {25, "... descending"},
      {0, "... descending"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, orderText(order, c.room)) << c.room;
  // With no sort fields there is nothing to drop, so the wording stays whole even in a room of 3.
  EXPECT_EQ("record order", orderText(orderOf({}, true)));
  EXPECT_EQ("reverse record order", orderText(orderOf({}, false), 3));
}

}  // namespace
}  // namespace vellumo::frontend
