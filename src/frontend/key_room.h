// How long the keys of a sort may be: every key of a run is held in the module's text store at
// once, beside the field names and the data file's record buffer, and so are 499 of them when
// the index file's record buffer is taken; then up to BATCH_SIZE index entries. This applies
// the store's cost of a text (TextStore::cost) to what a run of the batch phases takes, so a
// sort that does not fit is refused before anything is changed instead of stopping with
// "Out of string space" after the dialogue.
#pragma once

#include "base/run_tables.h"

namespace vellumo::frontend {

struct KeyRoom {
  // The index entries of a batch fit in the store beside the names and both record buffers.
  bool entriesFit = false;
  // The longest key text (the sort slices and the four digits of the record number) that
  // fits for this many records; below FOUR_DIGITS + 1 when none does.
  int keyCharacters = 0;
  // The most characters the key lengths of one sort may add up to: keyCharacters - 4.
  int sliceCharacters() const;
};

// Requires: recordCount 0 to MAX_RECORDS; dataRecordLength 1 to 32767.
KeyRoom keyRoom(const FieldTable& fields, int dataRecordLength, int indexRecordLength,
                int recordCount);

}  // namespace vellumo::frontend
