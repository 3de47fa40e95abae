// Sort keys: one per data record, its sort slices in the chosen order and its record number
// as four digits. extractKeys reads the data file (databaseName + ".DTA", records of
// dataRecordLength + 1 bytes) up to its end marker, at most MAX_RECORDS records, and leaves it
// open for the index build.
// Stops: "Bad file number", "File not found", "Out of memory", "Out of string space",
// "Illegal function call" for a slice before the first column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "dbfiles/open_files.h"
#include "platform/disk.h"
#include "run/shared_types.h"
#include "run/text_store.h"
#include "screen/text_screen.h"

namespace vellumo {

// Fills keys[1..n] and returns n, the record count.
int16_t extractKeys(const HandoffRecord& handoff, const SortSpec& spec, platform::Disk& disk,
                    TextStore& store, TextScreen& screen, KeyArray& keys, OpenFiles& files);

std::string makeSortKey(const SortSpec& spec, std::string_view recordText, int recordNumber);
// Moves trailing blanks to the front, one at a time: "42 " -> " 42".
std::string rightJustify(std::string_view slice);
// Requires: 0 <= n <= 9999. 12 -> "0012".
std::string fourDigitNumber(int n);

}  // namespace vellumo
