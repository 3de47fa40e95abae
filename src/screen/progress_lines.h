// The lines that tell the user what the module is doing after the dialogue: extraction,
// sorting and building, each estimate in seconds and the time the phase started, and the
// number of each sort pass. Raises no stop: every line lies in rows 10 to 13 and fits in a
// 40-column row.
#pragma once

#include <cstdint>
#include <string>

#include "base/sort_progress.h"
#include "platform/clock.h"
#include "screen/text_screen.h"

namespace vellumo {

// Clears the screen and shows "EXTRACTING SORT KEYS" at row 10, column 10.
void showExtractionLine(TextScreen& screen);
// Clears the screen, shows "SORTING <count> Records" at row 10, column 10, then the sorting
// estimate and the start time. Requires: 0 <= count <= MAX_RECORDS.
void showSortingLine(int16_t count, TextScreen& screen, platform::Clock& clock);
// Clears the screen, shows "BUILDING INDEX" at row 10, column 13, then the building estimate
// and the start time. Requires: 0 <= count <= MAX_RECORDS.
void showBuildingLine(int16_t count, TextScreen& screen, platform::Clock& clock);
// "Estimate <seconds> Seconds." at row 12 and "Started at hh:mm:ss" at row 13, both from
// column 10; the time is the clock's now.
void showEstimate(float estimateMinutes, TextScreen& screen, platform::Clock& clock);

// Shows each pass of a sort at row 11 so that its digit stands in column 19, painting at once
// (a pass may take seconds), and blanks the digit when the sort ends. Columns 18 to 20 are
// written, nothing else of the row.
class PassNumberLine final : public SortProgress {
 public:
  explicit PassNumberLine(TextScreen& screen) : screen_(screen) {}
  void passBegins(int pass) override;
  void sortEnds() override;

 private:
  TextScreen& screen_;
};

// The estimates in minutes, in single-precision arithmetic: count / 3000 for sorting,
// count / 800 + 0.08 for building.
float sortingEstimate(int16_t count);
float buildingEstimate(int16_t count);
// Whole seconds shown for an estimate in minutes: the single-precision product with 60,
// rounded down.
int estimateSeconds(float estimateMinutes);
// "hh:mm:ss", rounded to the nearest second; the last half second of the day shows as
// "00:00:00".
std::string timeText(const platform::TimeOfDay& time);

}  // namespace vellumo
