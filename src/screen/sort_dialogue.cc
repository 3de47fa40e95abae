#include "screen/sort_dialogue.h"

namespace vellumo {

SortSpec chooseSortFields(const FieldTable&, Console&) { return {}; }
bool chooseDirection(Console&) { return true; }

}  // namespace vellumo
