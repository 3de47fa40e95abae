// Sort keys: one per data record, its sort slices in the chosen order and its record number
// as four digits. openDataFile opens the data file; extractKeys reads it up to its end, at
// most MAX_RECORDS records, and leaves it open for the index build.
//
// Data file, databaseName + ".DTA", record r at (r - 1) * (dataRecordLength + 1):
//   offset  length              meaning
//   0       dataRecordLength    record text: the fields end to end from column 1
//   dRL     1                   read with the record, never looked at
// The data ends at the first record whose text begins with "\" or the first record that
// begins at or beyond the end of the file, whichever comes first; a record that the end of
// the file cuts short is still a data record, its missing bytes zero.
//
// Sort key of record r: each sort slice in the chosen order (right-justified for a negative
// key length), then fourDigitNumber(r).
// Stops: "File not found" (no data file), "Out of memory",
// "Out of string space", "Illegal function call" for a slice before the first column or a
// negative record text width.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "base/file_layout.h"
#include "base/run_tables.h"
#include "base/text_store.h"
#include "dbfiles/record_file.h"
#include "platform/disk.h"

namespace vellumo {

// Opens the data file for reading, its buffer taken from the store; never creates one, and
// stops "File not found" when there is none. Never returns null.
std::unique_ptr<RecordFile> openDataFile(const HandoffRecord& handoff, platform::Disk& disk,
                                         TextStore& store);

// Whether a record read from the data file ends the data: it begins at or beyond the end of
// the file (`recordBegins` false), or its text begins with the end marker. Every program that
// reads a data file finds its end by this rule.
bool endsData(bool recordBegins, std::string_view recordText);

// The data records an index build reads, by record number from 1, each read once for the keys
// and once more for the index entries: the data file's, or records already in memory. Every
// record text is as wide as the first.
class DataRecords {
 public:
  // Reads record r. False when the data ends before it; else `text` is the record text,
  // valid until the next read.
  virtual bool read(int record, std::string_view& text) const = 0;

 protected:
  ~DataRecords() = default;
};

// The data file's records through its record view, ending where endsData says.
class DataFileRecords final : public DataRecords {
 public:
  explicit DataFileRecords(RecordFile& file) : file_(file) {}
  bool read(int record, std::string_view& text) const override {
    const bool begins = file_.read(record);
    text = file_.view();
    return !endsData(begins, text);
  }

 private:
  RecordFile& file_;
};

// Fills keys[1..n] with the keys of the data records from record 1 on, at most MAX_RECORDS,
// each charged to the store, and returns n, the record count.
int16_t extractKeys(const SortSpec& spec, const DataRecords& data, TextStore& store,
                    KeyArray& keys);
// The same for the data file. Requires: data opened by openDataFile.
int16_t extractKeys(const SortSpec& spec, RecordFile& data, TextStore& store, KeyArray& keys);

// A slice that runs past the end of the record text is cut short there; one that starts
// beyond it is empty.
std::string makeSortKey(const SortSpec& spec, std::string_view recordText, int recordNumber);

// Where the slices of the keys lie in record texts of one width: the same for every record
// of a run, since every record text is as wide as the view.
class KeyLayout {
 public:
  // Stops "Illegal function call" for a slice before the first column.
  KeyLayout(const SortSpec& spec, size_t textWidth);
  size_t keyLength() const { return keyLength_; }
  // Writes makeSortKey(spec, recordText, recordNumber), keyLength() characters, at out and
  // returns the position after it. Requires: recordText is textWidth characters.
  char* put(char* out, std::string_view recordText, int recordNumber) const;

 private:
  struct Slice {
    size_t start;
    size_t length;  // cut short at the end of the record text
    bool justified;
  };
  std::array<Slice, MAX_SORT_FIELDS> slices_;  // the first count_ are set
  int count_ = 0;
  size_t keyLength_ = 0;
};

}  // namespace vellumo
