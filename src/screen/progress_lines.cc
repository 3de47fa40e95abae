/*
 * Paints the progress of the batch phases at fixed rows and works out their estimates from the
 * record count. The sorting and building lines each clear the screen, write their heading and
 * leave the rest to showEstimate, which also presents the result. PassNumberLine then writes into
 * the row left free between heading and estimate without clearing, so both stay visible while the
 * passes run.
 */
#include "screen/progress_lines.h"

#include <cassert>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <string>

#include "base/run_tables.h"

namespace vellumo {

// The estimates shown must be those of single-precision arithmetic, each operation rounded to
// binary32; wider intermediates (x87) would change the seconds shown for some counts.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must not use excess precision");

namespace {

constexpr int PHASE_ROW = 10;
constexpr int ESTIMATE_ROW = 12;
constexpr int STARTED_ROW = 13;
constexpr int PASS_ROW = 11;
constexpr int PASS_COLUMN = 18;  // the sign position; the digit stands in the next column
constexpr int LINE_COLUMN = 10;
constexpr int BUILDING_COLUMN = 13;

constexpr float SORTED_PER_MINUTE = 3000.0f;
constexpr float BUILT_PER_MINUTE = 800.0f;
constexpr float BUILD_EXTRA_MINUTES = 0.08f;
constexpr float SECONDS_PER_MINUTE = 60.0f;

constexpr int SECONDS_PER_DAY = 24 * 60 * 60;

}  // namespace

float sortingEstimate(int16_t count) {
  // 1500 records give 0.5 minutes, shown as 30 seconds.
  const float minutes = static_cast<float>(count) / SORTED_PER_MINUTE;
  return minutes;
}

float buildingEstimate(int16_t count) {
  // The fixed part keeps the estimate above zero: no records give 0.08 minutes, shown as 4
  // seconds, and 800 give 1.08, shown as 64.
  const float perRecord = static_cast<float>(count) / BUILT_PER_MINUTE;
  const float minutes = perRecord + BUILD_EXTRA_MINUTES;
  return minutes;
}

int estimateSeconds(float estimateMinutes) {
  const float seconds = estimateMinutes * SECONDS_PER_MINUTE;
  const float whole = std::floor(seconds);
  return static_cast<int>(whole);
}

std::string timeText(const platform::TimeOfDay& time) {
  int total = (time.hour * 60 + time.minute) * 60 + time.second;
  // 12:34:56.50 is 45296 seconds and becomes 45297, so the carry into minutes and hours needs no
  // code of its own.
  if (time.hundredths >= 50) ++total;
  // Rounding up from 23:59:59.50 reaches the next day's midnight.
  total %= SECONDS_PER_DAY;
  // "hh:mm:ss", each part two digits.
  std::string text = "00:00:00";
  // For 45297 the parts are 12, 34 and 57.
  const int parts[] = {total / 3600, total / 60 % 60, total % 60};
  for (size_t i = 0; i < std::size(parts); ++i) {
    // Part i starts at position 3 * i, which leaves the colons at positions 2 and 5 of the
    // template untouched.
    text[3 * i] = static_cast<char>('0' + parts[i] / 10);
    text[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
  }
  return text;
}

void showExtractionLine(TextScreen& screen) {
  screen.clear();
  screen.moveTo(PHASE_ROW, LINE_COLUMN);
  screen.write("EXTRACTING SORT KEYS");
  screen.lineEnd();
  // Painted at once, because the extraction that follows would otherwise run with the old screen
  // showing.
  screen.present();
}

void showSortingLine(int16_t count, TextScreen& screen, platform::Clock& clock) {
  assert(count >= 0 && count <= MAX_RECORDS);
  screen.clear();
  screen.moveTo(PHASE_ROW, LINE_COLUMN);
  screen.write("SORTING");
  screen.writeNumber(count);
  screen.write("Records");
  screen.lineEnd();
  // No present is needed before this call: heading and estimate appear in one paint.
  showEstimate(sortingEstimate(count), screen, clock);
}

void showBuildingLine(int16_t count, TextScreen& screen, platform::Clock& clock) {
  assert(count >= 0 && count <= MAX_RECORDS);
  screen.clear();
  screen.moveTo(PHASE_ROW, BUILDING_COLUMN);
  screen.write("BUILDING INDEX");
  screen.lineEnd();
  showEstimate(buildingEstimate(count), screen, clock);
}

void PassNumberLine::passBegins(int pass) {
  // A pass number of one digit is what lets sortEnds wipe it with a single blank.
  assert(pass >= 1 && pass <= 9);
  screen_.moveTo(PASS_ROW, PASS_COLUMN);
  screen_.writeNumber(static_cast<int16_t>(pass));
  screen_.lineEnd();
  screen_.present();
}

void PassNumberLine::sortEnds() {
  screen_.moveTo(PASS_ROW, PASS_COLUMN + 1);
  screen_.write(" ");
  screen_.lineEnd();
  screen_.present();
}

void showEstimate(float estimateMinutes, TextScreen& screen, platform::Clock& clock) {
  const float seconds = static_cast<float>(estimateSeconds(estimateMinutes));
  screen.moveTo(ESTIMATE_ROW, LINE_COLUMN);
  screen.write("Estimate");
  screen.writeNumber(seconds);
  screen.write("Seconds.");
  screen.lineEnd();
  screen.moveTo(STARTED_ROW, LINE_COLUMN);
  screen.write("Started at ");
  // The clock is read before the phase itself runs, so this is its start and not its end.
  screen.write(timeText(clock.now()));
  screen.lineEnd();
  screen.present();
}

}  // namespace vellumo
