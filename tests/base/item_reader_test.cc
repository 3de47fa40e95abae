/*
 * Drives an ItemReader over given texts and checks how it splits them into text and integer items,
 * what counts as the end of the text, and which stop a failed read raises. A row of cases holds a
 * content, a string of kinds and the expected result; expectCases hands it to readAll, which takes
 * one item per letter from a single reader. Each read therefore begins where the one before it
 * left off, and a row often asks for a further item just to show how much the earlier one
 * consumed.
 */
#include "base/item_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/fatal_stop.h"
#include "fakes/whole_text.h"

namespace vellumo {
namespace {

// The two sites differ, so a stop line shows whether the read ran past the end or the number was
// too large.
constexpr StopSite PAST_END{0x0003, 0x00E1};
constexpr StopSite OVERFLOW_SITE{0x0003, 0x00E2};

// Reads one item per letter of `kinds` ('t' text, 'i' integer). Returns what was read, integers
// as decimal text, and the stop line when a read stopped (nothing is read after it).
struct Outcome {
  std::vector<std::string> items;
  std::string stop;
};

// An item is added only after its read has returned, so when a read stops, the outcome still holds
// the items before it and none for the failing read.
Outcome readAll(const std::string& content, const std::string& kinds) {
  ItemReader reader = fakes::itemReaderOf(content);
  Outcome outcome;
  try {
    for (char kind : kinds) {
      if (kind == 't')
        outcome.items.push_back(reader.readTextItem(PAST_END));
      else
        outcome.items.push_back(std::to_string(reader.readIntegerItem(PAST_END, OVERFLOW_SITE)));
    }
  } catch (const FatalStop& stop) {
    outcome.stop = stop.line();
  }
  return outcome;
}

// The stop line gives both parts of the site as four hexadecimal digits, here those of PAST_END.
const std::string PAST_END_LINE = "Input past end at address 0003:00E1";
const std::string OVERFLOW_LINE = "Overflow at address 0003:00E2";

struct ItemCase {
  const char* name;
  std::string content;
  std::string kinds;
  std::vector<std::string> items;
  std::string stop;  // empty: every read succeeds
};

// Items and stop are compared separately. In a row that expects a stop, `items` is shorter than
// `kinds`, because the stopping read gives no item.
void expectCases(const std::vector<ItemCase>& cases) {
  for (const auto& c : cases) {
    const Outcome outcome = readAll(c.content, c.kinds);
    EXPECT_EQ(c.items, outcome.items) << c.name;
    EXPECT_EQ(c.stop, outcome.stop) << c.name;
  }
}

// The separator belongs to the item it ends, together with the line feed behind a carriage return.
// A line feed inside an unquoted item vanishes and takes one following carriage return with it: in
// "A\n\r\rB" the first carriage return is dropped, the second ends "A", and "B" comes next. After
// a closing quote, blanks and one separator are consumed, but another character stays for the next
// read, so "\"A\"B,C" gives "A" and then "B".
TEST(ItemReader, TextItems) {
  expectCases({
      {"quoted item keeps its blanks", "\"  A B  \",x", "tt", {"  A B  ", "x"}, ""},
      {"blanks before a quoted item are skipped", "   \"  A\"", "t", {"  A"}, ""},
      {"unquoted item loses outer blanks", "   A B  \r\nC", "tt", {"A B", "C"}, ""},
      {"unquoted item loses leading tabs, keeps trailing ones", "\t A\t,B", "tt", {"A\t", "B"}, ""},
      {"blanks do not end a text item", "A B C", "t", {"A B C"}, ""},
      {"commas and line ends belong to a quoted item",
       "\"A,B\r\nC\"\r\nD",
       "tt",
       {"A,B\r\nC", "D"},
       ""},
      {"quoted item keeps line feeds", "\"A\nB\"", "t", {"A\nB"}, ""},
      {"quoted item runs to the end of the file", "\"ABC", "tt", {"ABC"}, PAST_END_LINE},
      {"a quotation mark inside an unquoted item is ordinary", "AB\"C,D", "tt", {"AB\"C", "D"}, ""},
      {"commas and line ends separate items", "A,B\r\nC", "ttt", {"A", "B", "C"}, ""},
      {"an empty line is an empty item", "A\r\n\r\nB", "ttt", {"A", "", "B"}, ""},
      {"empty items between commas", ",,A", "ttt", {"", "", "A"}, ""},
      {"a line end after a comma is one more empty item", "A,\r\nB", "ttt", {"A", "", "B"}, ""},
      {"a carriage return alone ends an item", "A\rB", "tt", {"A", "B"}, ""},
      {"a line feed inside an unquoted item is dropped", "A\nB,C", "tt", {"AB", "C"}, ""},
      {"a carriage return after line feeds is dropped", "A\n\n\rB\r\nC", "tt", {"AB", "C"}, ""},
      {"only the first carriage return after line feeds is dropped",
       "A\n\r\rB",
       "tt",
       {"A", "B"},
       ""},
      {"leading line feeds and blanks behind them go", "\n  A", "t", {"A"}, ""},
      {"zero bytes are dropped everywhere",
       std::string("A\0B,\"C\0D\"\0,E", 12),
       "ttt",
       {"AB", "CD", "E"},
       ""},
      {"after a closing quote blanks are skipped, then a comma",
       "\"A\"   ,B",
       "tt",
       {"A", "B"},
       ""},
      {"after a closing quote blanks are skipped, then a line end",
       "\"A\"  \r\nB",
       "tt",
       {"A", "B"},
       ""},
      {"after a closing quote another character begins the next item",
       "\"A\"B,C",
       "tt",
       {"A", "B"},
       ""},
      {"an item that ended at the closing quote at the end", "\"A\"", "tt", {"A"}, PAST_END_LINE},
  });
}

// Zero bytes are dropped from items, yet they are still text to be read: after "A\r\n" they yield
// one empty item before the reader runs past the end. The literals are split after \x1a because a
// following B or C would be taken as a further hexadecimal digit.
TEST(ItemReader, EndOfText) {
  expectCases({
      {"empty text", "", "t", {}, PAST_END_LINE},
      {"the last item ends the text", "A", "tt", {"A"}, PAST_END_LINE},
      {"the last line end ends the text", "A\r\n", "tt", {"A"}, PAST_END_LINE},
      {"zero bytes after the last line give one more empty item",
       std::string("A\r\n\0\0\0", 6),
       "ttt",
       {"A", ""},
       PAST_END_LINE},
      {"the end-of-file byte ends the text",
       "A\r\n\x1a"
       "B\r\n",
       "tt",
       {"A"},
       PAST_END_LINE},
      {"nothing after the end-of-file byte is read, not even inside quotes",
       "\"AB\x1a"
       "CD\"",
       "tt",
       {"AB"},
       PAST_END_LINE},
      {"a lone blank is one empty item", " ", "tt", {""}, PAST_END_LINE},
  });
}

// An item is cut by length without consuming a separator, unless one follows directly. For a
// quoted item of 256 characters the first read takes 255; the next starts in the middle of the
// quotes and reads as unquoted, so the closing quote becomes part of its text and it returns x" up
// to the comma.
TEST(ItemReader, LongItemsAreCutAt255Characters) {
  const std::string x255(255, 'x');
  expectCases({
      {"the 256th character begins the next item", x255 + "yz,W", "ttt", {x255, "yz", "W"}, ""},
      {"a comma right after 255 characters still ends the item",
       x255 + ",W",
       "tt",
       {x255, "W"},
       ""},
      {"a quoted item of 255 characters closes normally",
       "\"" + x255 + "\",W",
       "tt",
       {x255, "W"},
       ""},
      {"the rest of a longer quoted item is read unquoted",
       "\"" + x255 + "x\",W",
       "ttt",
       {x255, "x\"", "W"},
       ""},
      {"dropped bytes do not count", std::string(100, '\0') + x255 + "\n,W", "tt", {x255, "W"}, ""},
  });
}

// Unlike a text item, an integer item ends at a blank, and a quotation mark has no special
// meaning, so "\"12\"" starts with a character that is no digit and reads as 0. Halves are rounded
// before the result is returned, and a value outside -32768 to 32767 stops at the overflow site
// instead of the past-end site.
TEST(ItemReader, IntegerItems) {
  expectCases({
      {"one per line", "120\r\n60\r\n80\r\n", "iii", {"120", "60", "80"}, ""},
      {"a blank ends an integer item", "12 34,5", "iii", {"12", "34", "5"}, ""},
      {"blanks then a comma after an integer", "12   ,5", "ii", {"12", "5"}, ""},
      {"blanks then a line end after an integer", "12  \r\n5", "ii", {"12", "5"}, ""},
      {"halves round away from zero", "12.5,-2.5,0.49", "iii", {"13", "-3", "0"}, ""},
      {"letters only read as 0", "ABC,7", "ii", {"0", "7"}, ""},
      {"an empty item reads as 0", ",5", "ii", {"0", "5"}, ""},
      {"tabs and line feeds inside are ignored", "1\t2\n3,4", "ii", {"123", "4"}, ""},
      {"an integer item is never quoted", "\"12\",5", "ii", {"0", "5"}, ""},
      {"hexadecimal and exponents", "&HFFFF,1E2,3D1", "iii", {"-1", "100", "30"}, ""},
      {"32767 is the largest", "32767", "i", {"32767"}, ""},
      {"32768 overflows", "32768", "i", {}, OVERFLOW_LINE},
      {"-32769 overflows", "x,-32769", "ti", {"x"}, OVERFLOW_LINE},
      {"an exponent above 38 overflows", "1E39", "i", {}, OVERFLOW_LINE},
      {"an integer at the end of the text", "7", "ii", {"7"}, PAST_END_LINE},
  });
}

TEST(ItemReader, MixedItemsOnOneLineOrManyGiveTheSameValues) {
  const std::vector<std::string> expected = {"PEOPLE", "120", "64", "80"};
  // In the last two contents "64 80" and "64\r\n80" must both give two integers: the first relies
  // on the blank ending an integer item. The outer blanks around PEOPLE are lost because it is
  // unquoted there.
  for (const std::string content : {"\"PEOPLE\",120,64,80\r\n", "PEOPLE\r\n120\r\n64\r\n80\r\n",
                                    "PEOPLE,120\r\n64 80", "  PEOPLE  ,  120  ,64\r\n80"}) {
    const Outcome outcome = readAll(content, "tiii");
    EXPECT_EQ(expected, outcome.items) << content;
    EXPECT_EQ("", outcome.stop) << content;
  }
}

}  // namespace
}  // namespace vellumo
