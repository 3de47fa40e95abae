// The in-place Shell sort of KeyArray slots 1 to n in character-code order, reporting each
// pass. Slot 0 stays the empty text; slots above n are never touched. Raises no stop.
#pragma once

#include <vector>

#include "base/key_array.h"
#include "base/run_tables.h"
#include "base/sort_progress.h"

namespace vellumo {

// The gaps of the passes, first pass first; the last is always 1 and there are none for n
// below 2. Requires: 0 <= n <= MAX_RECORDS.
std::vector<int> shellGaps(int n);

// Orders slots 1 to n ascending in character-code order (base/code_order.h; std::string's
// operator< gives the same). The passes work on a table of slot numbers and first characters
// (16 bytes a slot); each key moves once, after the last pass, with one key held out. Each
// pass is reported before it runs, and the end once the keys are in place.
// Requires: 0 <= n <= MAX_RECORDS, keys[0] empty, keys[1..n] non-empty.
void shellSort(KeyArray& keys, int n, SortProgress& progress);

}  // namespace vellumo
