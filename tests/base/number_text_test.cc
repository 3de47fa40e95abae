/*
 * Checks the conversions between numbers and text in both directions, mostly with tables of
 * hand-written expectations. Numbers are written with a sign position or without one; texts are
 * read as doubles or as 16-bit whole numbers. The reading and rounding calls take a StopSite, and
 * a value out of range throws a FatalStop whose line names that site.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/fatal_stop.h"
#include "fakes/stop_line.h"

namespace vellumo {
namespace {

// Both halves come back as four hex digits, "0003:00AB", so a matching line also proves that the
// caller's site was reported.
constexpr StopSite TEST_SITE{0x0003, 0x00AB};

TEST(NumberText, WholeNumbers) {
  const struct {
    int16_t value;
    const char* text;
  } cases[] = {{0, " 0"},  {7, " 7"},         {2000, " 2000"},   {-1, "-1"},
               {-5, "-5"}, {32767, " 32767"}, {-32768, "-32768"}};
  // A blank stands where the minus would, so 7 gives " 7". The magnitude of -32768 has no int16_t
  // form, so its digits cannot come from a negation kept in 16 bits.
  for (const auto& c : cases) EXPECT_EQ(c.text, numberText(c.value)) << c.value;
}

TEST(NumberText, SinglePrecision) {
  // Up to seven digits are shown plainly: 9999999 stays whole, 1e7 turns to an exponent. Below
  // one, 1e-7 still fits in seven places, while 1.5e-7 would need eight and becomes 1.5E-07.
  // Negative zero shows no minus.
  const struct {
    float value;
    const char* text;
  } cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {154.0f, " 154"},
      {2000.0f, " 2000"},
      {-5.0f, "-5"},
      {1.0f, " 1"},
      {9999999.0f, " 9999999"},
      {-9999999.0f, "-9999999"},
      {1e7f, " 1E+07"},
      {16777216.0f, " 1.677722E+07"},
      // Not whole: seven digits, the eighth rounding half up.
      {8388607.5f, " 8388608"},
      {12345678.0f, " 1.234568E+07"},
      // Half up on the eighth digit, not ties to even.
      {12345665.0f, " 1.234567E+07"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {1.5f, " 1.5"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {123.456f, " 123.456"},
      {-1234.5f, "-1234.5"},
      // 0.01f is 0.0099999997...: the rounding carries into a new leading digit.
      {0.01f, " .01"},
      {1e-4f, " .0001"},
      {1e-7f, " .0000001"},
      {1.5e-7f, " 1.5E-07"},
      {1e-8f, " 1E-08"},
      {1e11f, " 1E+11"},
      {-2.5e20f, "-2.5E+20"},
      {3.4028235e38f, " 3.402823E+38"},
  };
  // The largest float is really 3.40282347E+38, so its eighth digit is 4 and it rounds down,
  // although the literal in the table ends in 35.
  for (const auto& c : cases) EXPECT_EQ(c.text, numberText(c.value)) << c.value;
}

// A single of a whole value shows as the whole number does.
TEST(NumberText, WholeValuedSinglesShowLikeWholeNumbers) {
  const struct {
    int16_t value;
    const char* text;
  } cases[] = {{0, " 0"},         {1, " 1"},         {9, " 9"},       {10, " 10"},
               {99, " 99"},       {100, " 100"},     {4321, " 4321"}, {9999, " 9999"},
               {10000, " 10000"}, {32767, " 32767"}, {-1, "-1"},      {-32768, "-32768"}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, numberText(c.value)) << c.value;
    // The cast loses nothing: a float holds 24 significant bits, more than an int16_t needs.
    EXPECT_EQ(c.text, numberText(static_cast<float>(c.value))) << c.value << " as a single";
  }
}

TEST(NumberText, WriteFormHasNoSignPosition) {
  const struct {
    int value;
    const char* text;
  } cases[] = {{0, "0"}, {-1, "-1"}, {120, "120"}, {-120, "-120"}, {32768, "32768"}};
  for (const auto& c : cases) EXPECT_EQ(c.text, writeFormNumber(c.value)) << c.value;
}

// What a text reads as; a row with overflow expects the stop instead.
struct ReadCase {
  std::string text;
  // Not looked at in rows that expect the stop; they hold 0.
  double value;
  bool overflow;
};

TEST(NumberReading, ValuesByTheRule) {
  // Blanks, tabs and line ends are skipped, and reading ends at the first character that cannot go
  // on: "12A5" is 12. Hex and octal are signed 16-bit patterns, so &H8000 is -32768. An exponent
  // of 39 stops even with a zero before it, while one far too small gives 0.
  const ReadCase cases[] = {
      {"12", 12, false},
      {" 1 2 ", 12, false},
      {"\t-\n3", -3, false},
      {"+7", 7, false},
      {"12.5", 12.5, false},
      {"1.2.3", 1.2, false},
      {".5", 0.5, false},
      {"007", 7, false},
      {"0.001", 0.001, false},
      {"1E2", 100, false},
      {"1e+2", 100, false},
      {"1D2", 100, false},
      {"1d-2", 0.01, false},
      {"25E-1", 2.5, false},
      {"1 E 2", 100, false},
      {"1E", 1, false},
      {"1E+", 1, false},
      {"1E38", 1e38, false},
      {"1E-55", 1e-55, false},
      {"1E-56", 0, false},
      {"5E-999", 0, false},
      {"12%3", 12, false},
      {"12#4", 12, false},
      {"1.5!9", 1.5, false},
      {"12A5", 12, false},
      {"12,5", 12, false},
      {"abc", 0, false},
      {"", 0, false},
      {"-", 0, false},
      {".", 0, false},
      {"E5", 0, false},
      {"--5", 0, false},
      {"&H10", 16, false},
      {"&hff", 255, false},
      {"& H 1 0", 16, false},
      {"&H7FFF", 32767, false},
      {"&H8000", -32768, false},
      {"&HFFFF", -1, false},
      {"&H0000FFFF", -1, false},
      {"&O17", 15, false},
      {"&o7", 7, false},
      {"&17", 15, false},
      {"&177777", -1, false},
      {"&18", 1, false},
      {"&8", 0, false},
      {"&", 0, false},
      {"&X1", 0, false},
      {"-&H10", -16, false},
      {"0E39", 0, true},
      {"1E39", 0, true},
      {"1E+99999999999", 0, true},
      {"&H10000", 0, true},
      {"&200000", 0, true},
      {"1" + std::string(400, '0'), 0, true},
      {"." + std::string(400, '0') + "1", 0, false},
  };
  for (const auto& c : cases) {
    if (c.overflow) {
      try {
        readNumber(c.text, TEST_SITE);
        // Reached only when readNumber returned; the failure is recorded and the loop goes on to
        // the other rows.
        ADD_FAILURE() << "no stop for \"" << c.text << "\"";
      } catch (const FatalStop& stop) {
        EXPECT_EQ("Overflow at address 0003:00AB", stop.line()) << c.text;
      }
    } else {
      // Equal here means within four units in the last place, so a fraction need not match to the
      // last bit.
      EXPECT_DOUBLE_EQ(c.value, readNumber(c.text, TEST_SITE)) << '"' << c.text << '"';
    }
  }
}

TEST(NumberReading, WholeNumbersRoundHalvesAwayFromZero) {
  const struct {
    const char* text;
    int16_t value;
  } cases[] = {{"12.5", 13},       {"-2.5", -3},       {"2.5", 3},           {"0.49", 0},
               {"-0.49", 0},       {"0.5", 1},         {"-0.5", -1},         {"32767", 32767},
               {"32767.4", 32767}, {"-32768", -32768}, {"-32768.4", -32768}, {"abc", 0},
               {"&HFFFF", -1},     {"3.2767E4", 32767}};
  // Halves separate this rule from ties to even, which would make 2.5 a 2. The range is checked
  // after rounding: 32767.4 comes back to 32767 and is taken.
  for (const auto& c : cases) EXPECT_EQ(c.value, readWholeNumber(c.text, TEST_SITE)) << c.text;
}

TEST(NumberReading, WholeNumbersOutsideSixteenBitsOverflow) {
  // 32767.5 rounds to 32768, one too many. "-&H8000" negates -32768 and so also lands on 32768.
  for (const char* text :
       {"32767.5", "32768", "-32768.5", "-32769", "40000", "1E39", "&H10000", "-&H8000"}) {
    try {
      readWholeNumber(text, TEST_SITE);
      ADD_FAILURE() << "no stop for " << text;
    } catch (const FatalStop& stop) {
      EXPECT_EQ("Overflow at address 0003:00AB", stop.line()) << text;
    }
  }
}

TEST(WholeNumber, ConversionsAreChecked) {
  EXPECT_EQ(3, toWholeNumber(2.5, TEST_SITE));
  EXPECT_EQ(-3, toWholeNumber(-2.5, TEST_SITE));
  EXPECT_EQ(0, toWholeNumber(0.49, TEST_SITE));
  EXPECT_EQ(-32768, toWholeNumber(-32768.49, TEST_SITE));
  // The largest double below a half, and its negative, are not halves.
  EXPECT_EQ(0, toWholeNumber(0.49999999999999994, TEST_SITE));
  // In double arithmetic this magnitude plus 0.5 is exactly 1, so rounding by adding a half and
  // truncating would give -1.
  EXPECT_EQ(0, toWholeNumber(-0.49999999999999994, TEST_SITE));
  EXPECT_EQ(1, toWholeNumber(0.5000000000000001, TEST_SITE));
  EXPECT_EQ(32767, toWholeNumber(32766.5, TEST_SITE));
  const std::string overflow = "Overflow at address 0003:00AB";
  // NaN fails every ordered comparison, so a check that looks only for values below or above the
  // limits would let it through.
  for (const double value :
       {32767.5, -32768.5, 1e9, -1e9, 1e300, std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(overflow, fakes::stopLine([&] { toWholeNumber(value, TEST_SITE); })) << value;
  }
}

}  // namespace
}  // namespace vellumo
