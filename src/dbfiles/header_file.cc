#include "dbfiles/header_file.h"

namespace vellumo {

FieldTable readHeader(const HandoffRecord&, platform::Disk&, TextStore&) { return {}; }

}  // namespace vellumo
