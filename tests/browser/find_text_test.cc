#include "browser/find_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "fakes/fixture_bytes.h"

namespace vellumo::browser {
namespace {

// NAME 6 and CITY 4.
FieldTable twoFields() {
  FieldTable fields;
  fields.fieldCount = 2;
  fields.fields[1] = {"NAME", 1, 6};
  fields.fields[2] = {"CITY", 7, 4};
  return fields;
}

// A text typed in UTF-8 as its code page 437 bytes, as the browser's Find takes it.
std::string cp437(std::u32string_view text) {
  std::string bytes;
  for (const char32_t c : text) bytes += static_cast<char>(cp437Code(c).value());
  return bytes;
}

TEST(FindText, LettersMatchWithoutCaseOtherCharactersExactly) {
  const struct {
    const char* field;
    const char* text;
    bool holds;
  } cases[] = {{"Bergen", "erg", true},      {"Bergen", "ERG", true},  {"BERGEN", "bergen", true},
               {"Bergen", "Bergenx", false}, {"A-1", "a-1", true},     {"A-1", "a_1", false},
               {"\x82t", "\x90t", true},     {"x\x82T", "\x82t", true}};
  for (const auto& c : cases)
    EXPECT_EQ(c.holds, holdsText(c.field, c.text)) << c.field << " / " << c.text;
  const struct {
    std::u32string_view field;
    std::u32string_view text;
    bool holds;
  } accented[] = {
      {U"Åsa", U"åsa", true},           {U"ÄLVSJÖ", U"älvsjö", true}, {U"Müller", U"MÜLLER", true},
      {U"Ça ÆNEAS", U"ça æneas", true}, {U"Señor", U"SEÑOR", true},   {U"ΣΦ", U"σφ", true},
      {U"Åsa", U"asa", false},          {U"âge", U"Age", false},      {U"ß", U"ss", false},
  };
  for (const auto& c : accented)
    EXPECT_EQ(c.holds, holdsText(cp437(c.field), cp437(c.text)))
        << cp437ToUtf8(cp437(c.field)) << " / " << cp437ToUtf8(cp437(c.text));
}

TEST(FindText, FindsTheNextRowInListOrderAndGoesRound) {
  const FieldTable fields = twoFields();
  // Record texts: the text "ON" stands across the two fields of record 3 only.
  const DataImage records = DataImage::ofBytes(
      fakes::dataFile({"Bo    Oslo", "Ann   Alta", "Jon   Nome", "Tilo  Bern", "Sam  ONord"}, 10),
      10);
  // Listed in the order 4, 2, 5, 1, 3.
  const std::vector<int> rows = {4, 2, 5, 1, 3};
  const struct {
    const char* text;
    int after;
    std::optional<int> row;
    bool wrapped;
    int field;  // the first field holding it
  } cases[] = {
      {"o", 0, 2, false, 1},  // record 5's "Sam  O" (NAME), "Nord" after record 4's own "Tilo"
      {"o", 2, 3, false, 1},  // then record 1, "Bo" before "Oslo"
      {"o", 3, 4, false, 1},  // then record 3 ("Jon", "Nome")
      {"o", 4, 0, true, 1},   // round to record 4 ("Tilo")
      {"alta", 0, 1, false, 2},
      {"alta", 1, 1, true, 2},               // the row itself, after going round
      {"n   N", 0, std::nullopt, false, 0},  // across the field boundary: in no field
      {"zz", 0, std::nullopt, false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<Found> found = findRow(fields, records, rows, c.after, c.text);
    ASSERT_EQ(c.row.has_value(), found.has_value()) << c.text << " after " << c.after;
    if (!found) continue;
    EXPECT_EQ(*c.row, found->row) << c.text << " after " << c.after;
    EXPECT_EQ(c.wrapped, found->wrapped) << c.text << " after " << c.after;
    EXPECT_EQ(c.field, found->field) << c.text << " after " << c.after;
  }
  EXPECT_FALSE(findRow(fields, records, {}, 0, "o"));
}

}  // namespace
}  // namespace vellumo::browser
