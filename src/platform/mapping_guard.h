// Files mapped into memory (see DiskFile::mapWhole) and what a cut short of one by another
// program does to them. A page of a mapping that lies wholly past the file's new end faults
// (SIGBUS), which would end the process. While a mapping is guarded, the handler instead
// puts zero bytes in its place from the faulting page to the mapping's end and lets the read
// go on; a fault anywhere else is left to what handled it before.
// The handler reaches only a fixed table here, read without allocating or locking.
#pragma once

#include <cstddef>

namespace vellumo::platform {

// Guards [start, start + length), a mapping made with mmap. Returns a slot for unguardMapping,
// or -1 when every slot is taken (the caller then does without the mapping).
int guardMapping(const void* start, size_t length);
// Before the mapping is removed.
void unguardMapping(int slot);

}  // namespace vellumo::platform
