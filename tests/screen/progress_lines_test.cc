/*
 * Checks what is shown while records are sorted: estimates computed from a record count, the time
 * of day as text, the screens of the phases, and the pass number that the sort reports. Most
 * screen tests start from a screen full of marks, call a display function and compare whole rows,
 * so both missing text and missing clears fail. Where a terminal is attached, the painted images
 * are checked too. The pass number tests run shellSort itself, with the line as the receiver of
 * its reports.
 */
#include "screen/progress_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "base/run_tables.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_terminal.h"
#include "fakes/screen_rows.h"
#include "platform/terminal.h"
#include "screen/text_screen.h"
#include "sort/shell_sort.h"

namespace vellumo {
namespace {

using fakes::blankRow;
using fakes::rowWith;

// Fills every row but its last column (a full bottom row would scroll) so that a missing
// clear shows.
void scribble(TextScreen& screen) {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    screen.moveTo(r, 1);
    screen.write(std::string(static_cast<size_t>(screen.width() - 1), '#'));
  }
  // Leaves the cursor on row 1, so that a final row of 11 or 14 must come from the function
  // tested.
  screen.moveTo(1, 1);
}

// Every row but those given is blank.
void expectOnlyRows(const TextScreen& screen, const std::string (&rows)[4],
                    const std::string& label) {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    // rows[0] stands for row 10 and rows[3] for row 13; on the other rows a leftover mark fails
    // the comparison.
    const std::string expected = (r >= 10 && r <= 13) ? rows[r - 10] : blankRow(screen.width());
    EXPECT_EQ(expected, screen.row(r)) << label << ", row " << r;
  }
}

TEST(ProgressLines, EstimatesForTheListedCounts) {
  const struct {
    int16_t count;
    int sorting;
    int building;
  } cases[] = {
      {0, 0, 4},    {1, 0, 4},     {16, 0, 5},     {49, 0, 8},      {50, 1, 8},
      {100, 2, 12}, {500, 10, 42}, {1000, 20, 79}, {1500, 30, 117}, {2000, 40, 154},
  };
  // Both estimates drop the fraction. For 49 records sorting gives 49 / 50 = 0.98, shown as 0; for
  // 500 records building gives 0.075 * 500 + 4.8 = 42.3, shown as 42.
  for (const auto& c : cases) {
    EXPECT_EQ(c.sorting, estimateSeconds(sortingEstimate(c.count))) << c.count;
    EXPECT_EQ(c.building, estimateSeconds(buildingEstimate(c.count))) << c.count;
  }
}

TEST(ProgressLines, SortingEstimateIsTheCountDividedByFifty) {
  for (int count = 0; count <= MAX_RECORDS; ++count) {
    // Whole-number division is exact, so this finds a single-precision product that lands a hair
    // below a whole number, which at 50 records would show 0 instead of 1.
    ASSERT_EQ(count / 50, estimateSeconds(sortingEstimate(static_cast<int16_t>(count)))) << count;
  }
}

TEST(ProgressLines, BuildingEstimateFallsShortOnlyAtTenCounts) {
  // The single-precision product lands just below a whole number at these counts alone.
  const std::set<int> shortCounts = {16, 96, 256, 416, 616, 1616, 1656, 1696, 1856, 1896};
  for (int count = 0; count <= MAX_RECORDS; ++count) {
    // 0.075 * count + 4.8 rounded down, in exact whole-number arithmetic.
    const int exact = (75 * count + 4800) / 1000;
    // The exact value is whole only at 16, 56, 96 and so on in steps of 40, so only there can a
    // tiny rounding error cost a second, and at ten of these counts it does. At 16 the exact value
    // is (1200 + 4800) / 1000 = 6, but the product is just below 6 and gives 5. A change in the
    // order of the floating-point steps can change this set.
    const int expected = shortCounts.count(count) ? exact - 1 : exact;
    ASSERT_EQ(expected, estimateSeconds(buildingEstimate(static_cast<int16_t>(count)))) << count;
  }
}

TEST(ProgressLines, EstimateSecondsRoundsTheSingleProductDown) {
  const struct {
    float minutes;
    int seconds;
  } cases[] = {
      {0.0f, 0},
      {0.5f, 30},
      {16.0f / 800.0f + 0.08f, 5},  // 5.9999995 after the product is rounded
      {2000.0f / 800.0f + 0.08f, 154},
      {1.0f / 60.0f, 1},  // 0.016666668 * 60 rounds to exactly 1
  };
  // Minutes are passed in directly, which checks the rounding apart from the formulas for the
  // counts.
  for (const auto& c : cases) EXPECT_EQ(c.seconds, estimateSeconds(c.minutes)) << c.minutes;
}

TEST(ProgressLines, TimeTextRoundsToTheNearestSecond) {
  const struct {
    platform::TimeOfDay time;
    const char* text;
  } cases[] = {
      {{9, 5, 7, 49}, "09:05:07"},    {{9, 5, 7, 50}, "09:05:08"},
      {{9, 5, 59, 50}, "09:06:00"},   {{9, 59, 59, 50}, "10:00:00"},
      {{0, 0, 0, 0}, "00:00:00"},     {{13, 4, 9, 0}, "13:04:09"},
      {{23, 59, 59, 49}, "23:59:59"}, {{23, 59, 59, 50}, "00:00:00"},
      {{23, 59, 59, 99}, "00:00:00"}, {{23, 59, 58, 50}, "23:59:59"},
      {{19, 59, 30, 99}, "19:59:31"},
  };
  // From 50 hundredths on the second goes up, and the carry runs on through minutes and hours:
  // 9:59:59.50 gives 10:00:00, and 23:59:59.50 wraps to 00:00:00, with no hour 24.
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, timeText(c.time))
        << c.time.hour << ":" << c.time.minute << ":" << c.time.second << "." << c.time.hundredths;
  }
}

TEST(ProgressLines, ExtractionLineStandsAloneOnRowTen) {
  TextScreen screen;
  scribble(screen);
  fakes::FakeTerminal terminal;
  // Attached after the marks are written, so that the one paint expected below can only come from
  // showExtractionLine.
  screen.attach(&terminal, nullptr);
  showExtractionLine(screen);
  const std::string rows[4] = {rowWith(10, "EXTRACTING SORT KEYS"), blankRow(), blankRow(),
                               blankRow()};
  expectOnlyRows(screen, rows, "extraction");
  EXPECT_EQ(11, screen.cursorRow());
  EXPECT_EQ(1, screen.cursorColumn());
  EXPECT_EQ(1, terminal.paints);
  // The image counts its rows from 0, so index 9 is row 10.
  EXPECT_EQ(rowWith(10, "EXTRACTING SORT KEYS"), terminal.last.rows[9]);
}

// The phase's line on row 10, a blank row, the estimate and the time it started (rounded to
// the second), and nothing else; the cursor below them, and the screen painted once.
TEST(ProgressLines, SortingAndBuildingScreens) {
  enum class Phase { sorting, building };
  // Both times end in half a second, so the started line must show the rounded time, at midnight
  // with a wrap to 00:00:00.
  const platform::TimeOfDay morning = {9, 5, 59, 50};
  const platform::TimeOfDay midnight = {23, 59, 59, 50};
  const struct {
    Phase phase;
    int16_t count;
    platform::TimeOfDay time;
    std::string rows[4];
  } cases[] = {
      {Phase::sorting,
       0,
       morning,
       {rowWith(10, "SORTING 0 Records"), blankRow(), rowWith(10, "Estimate 0 Seconds."),
        rowWith(10, "Started at 09:06:00")}},
      {Phase::sorting,
       1,
       morning,
       {rowWith(10, "SORTING 1 Records"), blankRow(), rowWith(10, "Estimate 0 Seconds."),
        rowWith(10, "Started at 09:06:00")}},
      {Phase::sorting,
       50,
       morning,
       {rowWith(10, "SORTING 50 Records"), blankRow(), rowWith(10, "Estimate 1 Seconds."),
        rowWith(10, "Started at 09:06:00")}},
      {Phase::sorting,
       2000,
       morning,
       {rowWith(10, "SORTING 2000 Records"), blankRow(), rowWith(10, "Estimate 40 Seconds."),
        rowWith(10, "Started at 09:06:00")}},
      {Phase::building,
       0,
       midnight,
       {rowWith(13, "BUILDING INDEX"), blankRow(), rowWith(10, "Estimate 4 Seconds."),
        rowWith(10, "Started at 00:00:00")}},
      {Phase::building,
       16,
       midnight,
       {rowWith(13, "BUILDING INDEX"), blankRow(), rowWith(10, "Estimate 5 Seconds."),
        rowWith(10, "Started at 00:00:00")}},
      {Phase::building,
       500,
       midnight,
       {rowWith(13, "BUILDING INDEX"), blankRow(), rowWith(10, "Estimate 42 Seconds."),
        rowWith(10, "Started at 00:00:00")}},
      {Phase::building,
       2000,
       midnight,
       {rowWith(13, "BUILDING INDEX"), blankRow(), rowWith(10, "Estimate 154 Seconds."),
        rowWith(10, "Started at 00:00:00")}},
  };
  for (const auto& c : cases) {
    const std::string label =
        std::string(c.phase == Phase::sorting ? "sorting " : "building ") + std::to_string(c.count);
    TextScreen screen;
    scribble(screen);
    fakes::FakeClock clock;
    clock.time = c.time;
    fakes::FakeTerminal terminal;
    screen.attach(&terminal, nullptr);
    if (c.phase == Phase::sorting) {
      showSortingLine(c.count, screen, clock);
    } else {
      showBuildingLine(c.count, screen, clock);
    }
    expectOnlyRows(screen, c.rows, label);
    EXPECT_EQ(14, screen.cursorRow()) << label;
    EXPECT_EQ(1, screen.cursorColumn()) << label;
    EXPECT_EQ(1, terminal.paints) << label;
    // The painted image is compared as well as the screen: a single paint made before the last
    // line was written would leave the screen right and the terminal wrong.
    for (int r = 10; r <= 13; ++r)
      EXPECT_EQ(c.rows[r - 10], terminal.last.rows[static_cast<size_t>(r - 1)])
          << label << ", painted row " << r;
  }
}

TEST(ProgressLines, LinesFitAFortyColumnScreen) {
  TextScreen screen(40);
  // No time is set, so the 09:05:07 expected below is the time a FakeClock starts with.
  fakes::FakeClock clock;
  showBuildingLine(2000, screen, clock);
  const std::string rows[4] = {rowWith(13, "BUILDING INDEX", 40), blankRow(40),
                               rowWith(10, "Estimate 154 Seconds.", 40),
                               rowWith(10, "Started at 09:05:07", 40)};
  expectOnlyRows(screen, rows, "building on 40 columns");
  // Drawn over the building screen, so the shorter estimate of 40 seconds must leave no tail of
  // the one of 154.
  showSortingLine(2000, screen, clock);
  const std::string sortingRows[4] = {rowWith(10, "SORTING 2000 Records", 40), blankRow(40),
                                      rowWith(10, "Estimate 40 Seconds.", 40),
                                      rowWith(10, "Started at 09:05:07", 40)};
  expectOnlyRows(screen, sortingRows, "sorting on 40 columns");
}

TEST(ProgressLines, ShowEstimateRewritesOnlyRowsTwelveAndThirteen) {
  TextScreen screen;
  scribble(screen);
  fakes::FakeClock clock;
  clock.time = {7, 0, 0, 0};
  showEstimate(0.5f, screen, clock);
  // The last column was left blank by scribble, hence 79 marks and one blank.
  const std::string hashes = std::string(79, '#') + " ";
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    if (r == 12 || r == 13) continue;
    EXPECT_EQ(hashes, screen.row(r)) << r;
  }
  // The marks on both sides must survive, since showEstimate overwrites without clearing: 9 marks,
  // 20 characters of text from column 10, 50 marks and the blank make 80.
  EXPECT_EQ(std::string(9, '#') + "Estimate 30 Seconds." + std::string(50, '#') + " ",
            screen.row(12));
  EXPECT_EQ(std::string(9, '#') + "Started at 07:00:00" + std::string(51, '#') + " ",
            screen.row(13));
}

// Keeps columns 18 to 20 of row 11 as they were at every paint.
class PassRowTerminal : public platform::Terminal {
 public:
  int startWidth() const override { return 80; }
  void show(const platform::ScreenImage& image) override {
    // Index 10 is row 11 and offset 17 is column 18. The three columns hold a blank, the digit and
    // a blank.
    passFields.push_back(image.rows[10].substr(17, 3));
    lastImage = image;
  }
  void release() override {}

  // One entry for each paint in order, so an extra, missing or misplaced paint fails the
  // comparison.
  std::vector<std::string> passFields;
  platform::ScreenImage lastImage;
};

// n keys in descending order, so that every pass of the sort has keys to move.
KeyArray keysDescending(int n) {
  KeyArray keys;
  // Keys are numbered from 1, and element 0 is left alone. For r up to 9000 the number keeps four
  // digits, so the order as text is the order of the numbers: A9999, A9998 and so on down.
  for (int r = 1; r <= n; ++r) keys[static_cast<size_t>(r)] = "A" + std::to_string(10000 - r);
  return keys;
}

// The line as the sort reports to it: the passes are those of n keys.
TEST(PassNumberLine, ShowsEachPassNumberAtRowElevenThenBlanksIt) {
  // Pass numbers count down to 1, and one more paint blanks the field. With 0 or 1 keys there is
  // no pass, yet the blanking paint still comes.
  const struct {
    int n;
    std::vector<std::string> paints;  // columns 18 to 20 of row 11 at every paint
  } cases[] = {
      {0, {"   "}},
      {1, {"   "}},
      {2, {" 1 ", "   "}},
      {9, {" 1 ", "   "}},
      {10, {" 2 ", " 1 ", "   "}},
      {500, {" 4 ", " 3 ", " 2 ", " 1 ", "   "}},
      {2000, {" 5 ", " 4 ", " 3 ", " 2 ", " 1 ", "   "}},
  };
  for (const auto& c : cases) {
    KeyArray keys = keysDescending(c.n);
    TextScreen screen;
    PassRowTerminal terminal;
    screen.attach(&terminal, nullptr);
    PassNumberLine passes(screen);
    shellSort(keys, c.n, passes);

    EXPECT_EQ(c.paints, terminal.passFields) << "n = " << c.n;
    // Nothing else on the screen is written, and the cursor ends at the start of row 12.
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
      EXPECT_EQ(std::string(80, ' '), screen.row(r)) << "n = " << c.n << " row " << r;
    }
    EXPECT_EQ(12, terminal.lastImage.cursorRow) << "n = " << c.n;
    EXPECT_EQ(1, terminal.lastImage.cursorColumn) << "n = " << c.n;
  }
}

TEST(PassNumberLine, BlankAtTheEndLeavesTheRestOfRowElevenAsItWas) {
  TextScreen screen;
  screen.moveTo(11, 1);
  screen.write(std::string(80, '#'));
  KeyArray keys = keysDescending(2);
  // No terminal is attached here, so the line is checked by the screen's own rows alone.
  PassNumberLine passes(screen);
  shellSort(keys, 2, passes);
  // The pass number wrote columns 18 to 20; the final blank cleared its digit in column 19.
  EXPECT_EQ(std::string(17, '#') + "   " + std::string(60, '#'), screen.row(11));
  EXPECT_EQ(std::string(80, ' '), screen.row(12));
}

}  // namespace
}  // namespace vellumo
