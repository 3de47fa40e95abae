#include "sort/shell_sort.h"

namespace vellumo {

void shellSort(KeyArray&, int, TextScreen&) {}

}  // namespace vellumo
