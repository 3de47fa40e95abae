// How a failing disk call becomes a stop: one rule for reading and one for writing, which
// every reader and writer of the module's files follows, so that a failure reads the same
// whichever file it hits. The site says which step failed.
#pragma once

#include "base/fatal_stop.h"
#include "platform/disk.h"

namespace vellumo {

// The stops of the two rules below. Requires: result is not ok.
[[noreturn]] void stopForRead(platform::DiskResult result, StopSite site);
[[noreturn]] void stopForWrite(platform::DiskResult result, StopSite site);

// An open for reading or a read: "File not found" when the file is not there, "Device I/O
// Error" for any other failure. Reading takes no room, so a read never stops "Disk full".
inline void stopUnlessRead(platform::DiskResult result, StopSite site) {
  if (result != platform::DiskResult::ok) [[unlikely]]
    stopForRead(result, site);
}

// A create, write or replace: "Too many files" when no file can be created, "Disk full" when
// the disk has no room, "Device I/O Error" for any other failure.
inline void stopUnlessWritten(platform::DiskResult result, StopSite site) {
  if (result != platform::DiskResult::ok) [[unlikely]]
    stopForWrite(result, site);
}

}  // namespace vellumo
