// The sort specification dialogue: the field list in two columns, up to ten sort fields by
// name with their key lengths, each marked in the list, then the direction.
// Stops with "Illegal function call" when field 22 is placed on a 40-column screen.
#pragma once

#include "run/shared_types.h"
#include "screen/console.h"

namespace vellumo {

// Returns the sort fields and their count (at least 1).
SortSpec chooseSortFields(const FieldTable& fields, Console& console);
// True for ascending.
bool chooseDirection(Console& console);

}  // namespace vellumo
