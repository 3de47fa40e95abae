// The hand-off file CHAIN.EZ, the only thing passed between the main module and this one.
// Read at the start: a text and three integer items (databaseName, dataRecordLength,
// indexRecordLength, screenWidth). Written at the end as one 128-byte block:
//
//   offset   length        content
//   0        1             '"'
//   1        n             databaseName, byte for byte
//   n+1      1             '"'
//   n+2      1             ','
//   n+3      k             -dataRecordLength in the write form ("-120", "0")
//   n+k+3    2             13 10
//   n+k+5    1             26, end-of-file byte
//   n+k+6    128-(n+k+6)   zero bytes
//
// The new file is written aside and renamed over the old one, so there is always a valid
// CHAIN.EZ. Stops: "File not found", "Input past end", "Overflow", "Illegal function call",
// "Too many files", "Disk full", "Device I/O Error".
#pragma once

#include <string>

#include "platform/disk.h"
#include "run/shared_types.h"
#include "screen/text_screen.h"

namespace vellumo {

HandoffRecord readHandoff(platform::Disk& disk);
// Switches the screen to 40 or 80 columns when that differs from its width.
void applyScreenWidth(const HandoffRecord& handoff, TextScreen& screen);
// The 128 bytes written for `handoff`.
std::string handoffBytes(const HandoffRecord& handoff);
void writeHandoff(const HandoffRecord& handoff, platform::Disk& disk);

}  // namespace vellumo
