// The hand-off file CHAIN.EZ, the only thing passed between the main module and this one, in
// both its forms: every program reads and writes it through here.
// The forward form, as the main module writes it and the module reads it at the start by the
// item rules: a text and three integer items (databaseName, dataRecordLength,
// indexRecordLength, screenWidth), on one line or many; the main module writes them on one
// line in the write form, in a closed text file.
// The returned form, written by the module at the end and read by the main module when
// control comes back, as one 128-byte block:
//
//   offset   length        content
//   0        1             '"'
//   1        n             databaseName, byte for byte, nothing doubled or escaped
//   n+1      1             '"'
//   n+2      1             ','
//   n+3      k             0 - dataRecordLength in the write form ("-120", "0", "32768")
//   n+k+3    2             13 10
//   n+k+5    1             26, end-of-file byte
//   n+k+6    128-(n+k+6)   zero bytes
//
// (A name longer than the block leaves room for fills a second block the same way.)
// The new file is written aside and renamed over the old one, so there is always a valid
// CHAIN.EZ: a failed write leaves the old one as it was.
// The module applies the screen width it carries (run/handoff.h).
// Stops: "File not found", "Input past end", "Overflow", "Device I/O Error" (reading);
// "Too many files", "Disk full", "Device I/O Error" (writing).
#pragma once

#include <optional>
#include <string>

#include "base/run_tables.h"
#include "platform/disk.h"

namespace vellumo {

// The forward form's bytes: "NAME",dataRecordLength,indexRecordLength,screenWidth on one line.
std::string forwardHandoffBytes(const HandoffRecord& handoff);
// Reads the forward form from CHAIN.EZ and closes it; whatever follows the fourth item is not
// read.
HandoffRecord readHandoff(platform::Disk& disk);
// The returned form's bytes for `handoff`. The negated length is worked out in int, so a
// dataRecordLength of -32768 is written as 32768 rather than wrapping round.
std::string handoffBytes(const HandoffRecord& handoff);
// Replaces CHAIN.EZ with handoffBytes in one step.
void writeHandoff(const HandoffRecord& handoff, platform::Disk& disk);

// The returned form as read back: the database name and the record length (negated in the
// file).
struct ReturnedHandoff {
  std::string databaseName;
  int dataRecordLength = 0;
};
// Nothing when CHAIN.EZ is missing or does not hold a name and a negative record length (then
// the module has not run since the forward form was written). Never stops.
std::optional<ReturnedHandoff> readReturnedHandoff(platform::Disk& disk);

}  // namespace vellumo
