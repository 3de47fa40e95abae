// The data file of a database in memory, read once as it stands, its records shown in place:
// record r's text is the dataRecordLength bytes at (r - 1) * (dataRecordLength + 1), up to
// the data end that endsData finds (see dbfiles/key_extraction.h), and the records that begin
// before the 8 MiB a record file can reach. The file's own pages are mapped where the disk can
// (see DiskFile::mapWhole), else the file is read into one buffer. Nothing is copied per
// record: only a last record that the end of the file cuts short is kept apart, its missing
// bytes zero.
// Stops: "Device I/O Error" (a failing open or read, at the record files' sites).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dbfiles/key_extraction.h"
#include "platform/disk.h"

namespace vellumo {

// How a reader looks at the records, which decides how the data end is found: `shown`, some
// of them as they are shown (past the first MAX_RECORDS they are counted through reads of the
// file in pieces, and their pages mapped only when looked at); `every`, each in turn (counted
// where they lie, every page mapped at once).
enum class RecordUse { shown, every };

class DataImage final : public DataRecords {
 public:
  // No records.
  DataImage() = default;
  // Reads the file `name` whole, records of textWidth + 1 bytes. Nothing when there is no
  // such file. `written`: the file was just written whole by this process with that many
  // records (and its end marker), which are then taken as they are, not counted, and its pages
  // are mapped as they are looked at, not all at once. Requires: textWidth >= 1; `name` as
  // diskFileName gives it.
  static std::optional<DataImage> read(platform::Disk& disk, const std::string& name, int textWidth,
                                       RecordUse use = RecordUse::shown,
                                       std::optional<size_t> written = {});
  // The records that `bytes`, a data file's bytes, holds.
  static DataImage ofBytes(std::string bytes, int textWidth);

  DataImage(DataImage&&) = default;
  DataImage& operator=(DataImage&&) = default;

  // The data records, size() of them; (*this)[i] is the text of record i + 1, valid while
  // the image lives. Requires: i < size().
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](size_t i) const {
    if (i + 1 == count_ && !cutShort_.empty()) return cutShort_;
    return bytes().substr(i * (width_ + 1), width_);
  }
  // The file as it was read, what follows the data end included.
  std::string_view bytes() const { return file_ ? mapped_ : std::string_view(copy_); }
  size_t textWidth() const { return width_; }
  // The file's identity when it was opened to be read (see platform::FileIdentity), when the
  // disk could tell it.
  const std::optional<platform::FileIdentity>& identity() const { return identity_; }

  bool read(int record, std::string_view& text) const override {
    if (record < 1 || static_cast<size_t>(record) > count_) return false;
    text = (*this)[static_cast<size_t>(record - 1)];
    return true;
  }

 private:
  // Finds the data end.
  void countRecords(RecordUse use);
  // The records from the one at `offset` on counted, the mapped file (`size` bytes when it
  // was mapped) read in pieces.
  void countFrom(uint64_t offset, size_t size);
  static constexpr size_t COUNTING_PIECE = 256 * 1024;

  std::unique_ptr<platform::DiskFile> file_;  // while its pages are mapped
  std::string_view mapped_;
  std::string copy_;  // the file read, when it is not mapped
  std::optional<platform::FileIdentity> identity_;
  std::string cutShort_;  // the last record when the file ends inside it, else empty
  size_t width_ = 0;
  size_t count_ = 0;
};

}  // namespace vellumo
