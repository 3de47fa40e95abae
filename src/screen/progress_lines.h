// The lines that tell the user what the module is doing after the dialogue: extraction,
// sorting and building, each estimate in seconds and the time the phase started.
#pragma once

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "screen/text_screen.h"

namespace vellumo {

void showExtractionLine(TextScreen& screen);
// Requires: 0 <= count <= MAX_RECORDS.
void showSortingLine(int16_t count, TextScreen& screen, platform::Clock& clock);
void showBuildingLine(int16_t count, TextScreen& screen, platform::Clock& clock);
void showEstimate(float estimateMinutes, TextScreen& screen, platform::Clock& clock);

// Whole seconds shown for an estimate in minutes, in single-precision arithmetic.
int estimateSeconds(float estimateMinutes);
// "hh:mm:ss", rounded to the nearest second.
std::string timeText(const platform::TimeOfDay& time);

}  // namespace vellumo
