// The sort dialogue: the field list in two columns, up to ten sort fields by
// name with their key lengths, each marked in the list, then the direction.
// Stops with "Illegal function call" when field 22 is placed on a 40-column screen.
#pragma once

#include <string>

#include "base/run_tables.h"
#include "screen/console.h"

namespace vellumo {

// Clears the screen, lists the field names and asks for sort fields until at least one is
// chosen. Returns the sort fields and their count (1 to 10); the direction is left ascending.
// A field is chosen by its exact name; its key length is 1 up to the magnitude of the field's
// length (at most 99), negative when the name ends with '#'. A field of length 0 cannot be
// chosen: it beeps and the same sort field is asked again.
SortSpec chooseSortFields(const FieldTable& fields, Console& console);
// Clears the screen and asks for the direction. True for ascending.
bool chooseDirection(Console& console);

}  // namespace vellumo
