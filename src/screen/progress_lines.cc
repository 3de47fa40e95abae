#include "screen/progress_lines.h"

namespace vellumo {

void showExtractionLine(TextScreen&) {}
void showSortingLine(int16_t, TextScreen&, platform::Clock&) {}
void showBuildingLine(int16_t, TextScreen&, platform::Clock&) {}
void showEstimate(float, TextScreen&, platform::Clock&) {}
int estimateSeconds(float) { return 0; }
std::string timeText(const platform::TimeOfDay&) { return "00:00:00"; }

}  // namespace vellumo
