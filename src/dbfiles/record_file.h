// Record files: fixed-length records read and written by record number through a record view.
// Record r of length L occupies bytes (r - 1) * L to r * L - 1; every read and write goes by
// whole 128-byte blocks, bytes beyond the end of the file read as zero bytes, and the file is
// always a whole number of blocks long.
// Stops: "Illegal function call" (a record 8 MiB or more into the file, a negative view),
// "Disk full", "Device I/O Error", and "Out of memory" for the record buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/disk.h"
#include "run/text_store.h"

namespace vellumo {

class RecordFile {
 public:
  // Requires: length > 0 (a length of 0 has been turned into 128 by the caller's open).
  // Takes the record buffer from the store (zero bytes).
  RecordFile(std::unique_ptr<platform::DiskFile> file, TextStore& store, int length);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Record length as opened: 0 means 128.
  static int effectiveLength(int16_t length) { return length == 0 ? 128 : length; }

  int length() const { return static_cast<int>(buffer_.size()); }
  void defineView(int width);
  void read(int32_t record);
  // The first view-width bytes of the buffer.
  std::string_view view() const;
  void setView(std::string_view text);
  void write(int32_t record);
  // Nothing is written on closing.
  void close();

 private:
  std::unique_ptr<platform::DiskFile> file_;
  TextStore& store_;
  std::string buffer_;
  int viewWidth_ = 0;
};

}  // namespace vellumo
