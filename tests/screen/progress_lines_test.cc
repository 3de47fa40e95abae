#include "screen/progress_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "fakes/fake_clock.h"
#include "fakes/fake_terminal.h"
#include "run/shared_types.h"
#include "screen/text_screen.h"

namespace vellumo {
namespace {

// A row of 80 blanks with `text` from `column` on.
std::string rowWith(int column, const std::string& text, int width = 80) {
  std::string row(static_cast<size_t>(width), ' ');
  row.replace(static_cast<size_t>(column - 1), text.size(), text);
  return row;
}

std::string blankRow(int width = 80) { return std::string(static_cast<size_t>(width), ' '); }

// Fills every row but its last column (a full bottom row would scroll) so that a missing
// clear shows.
void scribble(TextScreen& screen) {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
    screen.moveTo(r, 1);
    screen.write(std::string(static_cast<size_t>(screen.width() - 1), '#'));
  }
  screen.moveTo(1, 1);
}

// Every row but those given is blank.
void expectOnlyRows(const TextScreen& screen, const std::string (&rows)[4],
                    const std::string& label) {
  for (int r = 1; r <= SCREEN_ROWS; ++r) {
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
  for (const auto& c : cases) {
    EXPECT_EQ(c.sorting, estimateSeconds(sortingEstimate(c.count))) << c.count;
    EXPECT_EQ(c.building, estimateSeconds(buildingEstimate(c.count))) << c.count;
  }
}

TEST(ProgressLines, SortingEstimateIsTheCountDividedByFifty) {
  for (int count = 0; count <= MAX_RECORDS; ++count) {
    ASSERT_EQ(count / 50, estimateSeconds(sortingEstimate(static_cast<int16_t>(count)))) << count;
  }
}

TEST(ProgressLines, BuildingEstimateFallsShortOnlyAtTenCounts) {
  // The single-precision product lands just below a whole number at these counts alone.
  const std::set<int> shortCounts = {16, 96, 256, 416, 616, 1616, 1656, 1696, 1856, 1896};
  for (int count = 0; count <= MAX_RECORDS; ++count) {
    // 0.075 * count + 4.8 rounded down, in exact whole-number arithmetic.
    const int exact = (75 * count + 4800) / 1000;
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
  for (const auto& c : cases) {
    EXPECT_EQ(c.text, timeText(c.time))
        << c.time.hour << ":" << c.time.minute << ":" << c.time.second << "." << c.time.hundredths;
  }
}

TEST(ProgressLines, ExtractionLineStandsAloneOnRowTen) {
  TextScreen screen;
  scribble(screen);
  fakes::FakeTerminal terminal;
  screen.attach(&terminal, nullptr);
  showExtractionLine(screen);
  const std::string rows[4] = {rowWith(10, "EXTRACTING SORT KEYS"), blankRow(), blankRow(),
                               blankRow()};
  expectOnlyRows(screen, rows, "extraction");
  EXPECT_EQ(11, screen.cursorRow());
  EXPECT_EQ(1, screen.cursorColumn());
  EXPECT_EQ(1, terminal.paints);
  EXPECT_EQ(rowWith(10, "EXTRACTING SORT KEYS"), terminal.last.rows[9]);
}

}  // namespace
}  // namespace vellumo
