// The in-place Shell sort of KeyArray slots 1 to n in character-code order, with the pass
// number shown at row 11. Slot 0 stays the empty text; slots above n are never touched.
#pragma once

#include "run/shared_types.h"
#include "screen/text_screen.h"

namespace vellumo {

// Requires: 0 <= n <= MAX_RECORDS, keys[0] empty, keys[1..n] non-empty.
void shellSort(KeyArray& keys, int n, TextScreen& screen);

}  // namespace vellumo
