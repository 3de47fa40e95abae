// The index file, databaseName + ".INX": record n (indexRecordLength bytes) holds the index
// entry of the data record ranked n-th, left-aligned and blank-filled or cut; record
// recordCount + 1 is the end marker ("\" and blanks). The new index is written aside and
// renamed over the old one only when complete, so a failure leaves the old index as it was.
// Stops: "File not found" (no old index), "Bad file name", "Disk full", "Device I/O Error",
// "Out of string space", "Illegal function call" for a pair before the first column.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "dbfiles/open_files.h"
#include "platform/disk.h"
#include "run/shared_types.h"
#include "run/text_store.h"
#include "screen/text_screen.h"

namespace vellumo {

// Rank of record r at slot r (slots 1 to recordCount).
using RankTable = std::array<int16_t, MAX_RECORDS + 1>;

RankTable buildRankTable(const KeyArray& keys, int16_t recordCount, bool ascending);

// Two characters of the record text at every field's start column, then the record number.
std::string makeIndexEntry(const FieldTable& fields, std::string_view recordText,
                           int recordNumber);

// Writes the index and closes files.data and the index file; the finished index replaces the
// old one.
void buildIndex(const HandoffRecord& handoff, const FieldTable& fields, const SortSpec& spec,
                int16_t recordCount, KeyArray& keys, TextStore& store, platform::Disk& disk,
                TextScreen& screen, OpenFiles& files);

}  // namespace vellumo
