// The header file, databaseName + ".HDR": pairs of field name (text item) and field length
// (integer item) up to the end of the file, read into the FieldTable. There is no count and no
// terminator; the end of the file is tested only before a name.
// Stops: "Bad file number", "File not found", "Device I/O Error", "Input past end",
// "Overflow", and "Subscript out of range" when a 43rd name is read.
#pragma once

#include "base/file_layout.h"
#include "base/run_tables.h"
#include "base/text_store.h"
#include "platform/disk.h"

namespace vellumo {

// Slot k holds the k-th pair; startColumn is 1 plus the lengths before it, summed in 16 bits
// that wrap without an error. Lengths are taken as read: 0 and negative ones are no error.
// Every name is accounted in `store`.
FieldTable readHeader(const HandoffRecord& handoff, platform::Disk& disk, TextStore& store);

}  // namespace vellumo
