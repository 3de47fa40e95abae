// The data file's bytes after one change of the browser: a record's text replaced, a record
// added after the last one, or a record taken out with the records after it moving up. The
// file is laid out as import writes it (see frontend/import.h): records of the record text and
// one more byte, the end-marker record, zero bytes to a whole 128-byte block. An edit changes
// the bytes of its record's text only; an addition or a removal keeps what follows the end
// marker and pads the file to whole blocks again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "dbfiles/data_image.h"
#include "dbfiles/key_extraction.h"

namespace vellumo::browser {

enum class ChangeKind { edit, add, remove };

struct RecordChange {
  ChangeKind kind = ChangeKind::edit;
  int record = 0;    // 1-based; for add, the number the new record gets
  std::string text;  // the record text for edit and add, as wide as every record's
};

// The changed file held as the parts it is written in, in order: pieces of the file as it
// stood, which are never copied, and the few bytes the change brings.
// Requires: `bytes` holds recordCount records of recordLength bytes (the text and one more
// byte) before its end marker, or ends there; for edit and remove record is 1 to
// recordCount; for add record is recordCount + 1; text is recordLength - 1 bytes long.
// `bytes` must outlive the object.
class ChangedDataFile {
 public:
  ChangedDataFile(std::string_view bytes, int recordLength, int recordCount,
                  const RecordChange& change);
  // Views of the old bytes, of the object's own bytes and of zero bytes, valid while it lives.
  std::vector<std::string_view> parts() const;
  size_t size() const { return size_; }
  std::string joined() const;

 private:
  // A run of the new file: of the old bytes, of added_, or zero bytes, from `offset`.
  struct Piece {
    enum class From { old, added, zeros } from;
    size_t offset;
    size_t length;
  };
  // The index of the piece that begins at `at`, a piece cut in two there where needed.
  // Requires: at <= size_.
  size_t split(size_t at);
  char byteAt(size_t at) const;
  void erase(size_t at, size_t n);
  void insert(size_t at, std::string_view bytes);
  // Cut to n bytes, or zero bytes added to n.
  void resize(size_t n);

  std::string_view old_;
  std::string added_;  // grows only: pieces keep offsets into it
  std::vector<Piece> pieces_;
  size_t size_ = 0;
};

// The same, joined.
std::string changedDataFile(std::string_view bytes, int recordLength, int recordCount,
                            const RecordChange& change);

// The records of `before` with the change made: what reading the changed data file gives,
// shown from `before` and the change without a copy. Both must outlive it.
// Requires: as for changedDataFile, recordCount being before.size().
class ChangedRecords final : public DataRecords {
 public:
  ChangedRecords(const DataImage& before, const RecordChange& change)
      : before_(before), change_(change) {}
  size_t size() const {
    return before_.size() + (change_.kind == ChangeKind::add      ? 1
                             : change_.kind == ChangeKind::remove ? -1
                                                                  : 0);
  }
  // The text of record i + 1. Requires: i < size().
  std::string_view operator[](size_t i) const {
    const auto changed = static_cast<size_t>(change_.record - 1);
    if (change_.kind == ChangeKind::remove) return before_[i < changed ? i : i + 1];
    return i == changed ? std::string_view(change_.text) : before_[i];
  }
  bool read(int record, std::string_view& text) const override {
    if (record < 1 || static_cast<size_t>(record) > size()) return false;
    text = (*this)[static_cast<size_t>(record - 1)];
    return true;
  }

 private:
  const DataImage& before_;
  const RecordChange& change_;
};

}  // namespace vellumo::browser
