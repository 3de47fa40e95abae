// The data file's bytes after one change of the browser: a record's text replaced, a record
// added after the last one, or a record taken out with the records after it moving up. The
// file is laid out as import writes it (see frontend/import.h): records of the record text and
// one more byte, the end-marker record, zero bytes to a whole 128-byte block. An edit changes
// the bytes of its record's text only; an addition or a removal keeps what follows the end
// marker and pads the file to whole blocks again.
#pragma once

#include <string>
#include <vector>

namespace vellumo::browser {

enum class ChangeKind { edit, add, remove };

struct RecordChange {
  ChangeKind kind = ChangeKind::edit;
  int record = 0;    // 1-based; for add, the number the new record gets
  std::string text;  // the record text for edit and add, as wide as every record's
};

// Requires: `bytes` holds recordCount records of recordLength bytes (the text and one more
// byte) before its end marker, or ends there; for edit and remove record is 1 to
// recordCount; for add record is recordCount + 1; text is recordLength - 1 bytes long.
std::string changedDataFile(std::string bytes, int recordLength, int recordCount,
                            const RecordChange& change);

// The same change on the record texts, records[r - 1] for record r: what reading the changed
// data file gives. Requires: as for changedDataFile, recordCount being records.size().
void applyChange(std::vector<std::string>& records, const RecordChange& change);

}  // namespace vellumo::browser
