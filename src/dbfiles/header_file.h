// The header file, databaseName + ".HDR": pairs of field name (text item) and field length
// (integer item) up to the end of the file, read into the FieldTable.
// Stops: "Bad file number", "File not found", "Input past end", "Overflow", and
// "Subscript out of range" for a 43rd pair.
#pragma once

#include "platform/disk.h"
#include "run/shared_types.h"
#include "run/text_store.h"

namespace vellumo {

FieldTable readHeader(const HandoffRecord& handoff, platform::Disk& disk, TextStore& store);

}  // namespace vellumo
