// The in-place Shell sort of KeyArray slots 1 to n in character-code order, with the pass
// number shown at row 11. Slot 0 stays the empty text; slots above n are never touched.
// Raises no stop of its own (row 11 and columns 18 to 20 are on every screen).
#pragma once

#include <vector>

#include "base/run_tables.h"
#include "screen/text_screen.h"

namespace vellumo {

// The gaps of the passes, first pass first; the last is always 1 and there are none for n
// below 2. Requires: 0 <= n <= MAX_RECORDS.
std::vector<int> shellGaps(int n);

// Orders slots 1 to n ascending in character-code order (std::string's operator<, which
// compares unsigned codes). The passes work on a table of slot numbers and first characters
// (16 bytes a slot); each key is moved once, after the last pass, and never copied. Each pass
// shows its number at row 11 so the digit stands in column 19; the digit is blanked at the end.
// Requires: 0 <= n <= MAX_RECORDS, keys[0] empty, keys[1..n] non-empty.
void shellSort(KeyArray& keys, int n, TextScreen& screen);

}  // namespace vellumo
