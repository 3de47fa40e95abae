// Record files: fixed-length records read by record number through a record view. Record r of
// length L occupies bytes (r - 1) * L to r * L - 1; every read goes by whole 128-byte blocks,
// and bytes beyond the end of the file read as zero bytes. (No record file is written in
// place: the index, the one record file that is written, is assembled by IndexWriter by the
// same block rules.)
// Stops: "Out of memory" (the record buffer), "Illegal function call" (a
// record 8 MiB or more into the file, a negative view), "Device I/O Error" (any failing read).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/disk_stop.h"
#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/text_store.h"
#include "platform/disk.h"

namespace vellumo {

class RecordFile {
 public:
  // Opens `name` for reading by record number. Returns null when the file does not exist.
  // length 0 means 128; the view covers viewWidth bytes.
  // Requires: `name` is what diskFileName gives (see base/file_name.h); viewWidth <= length
  // after the 0 rule, and length >= 0 unless viewWidth < 0.
  static std::unique_ptr<RecordFile> open(platform::Disk& disk, std::string_view name, int length,
                                          int viewWidth, TextStore& store);
  // The file `name` opened for reading as a record file opens it, for a reader that takes its
  // bytes otherwise (see dbfiles/data_image.h). Null when the file does not exist.
  static std::unique_ptr<platform::DiskFile> openFile(platform::Disk& disk, std::string_view name);
  // The read rule of every record file: stops "Device I/O Error" unless `result` is ok.
  static void stopUnlessReadOk(platform::DiskResult result) {
    stopUnlessRead(result, site::RECORD_FILE_READ);
  }

  // Works on a file already open. Takes the record buffer (zero bytes) from the store.
  // Same requirements as open.
  RecordFile(std::unique_ptr<platform::DiskFile> file, TextStore& store, int length, int viewWidth);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Record length as opened: 0 means 128.
  static int effectiveLength(int length) { return length == 0 ? DEFAULT_RECORD_LENGTH : length; }
  // Stops "Illegal function call" for a negative view width, and so for a negative record
  // length, which comes only with a negative view: for every file of records, the index too.
  static void checkViewWidth(int width);

  // Where record r (r >= 1) of `length` bytes lies: its bytes [offset, end) within the whole
  // blocks [first, last). Stops "Illegal function call" for a record that would begin 8 MiB or
  // more into the file.
  struct Span {
    uint64_t offset;
    uint64_t end;
    uint64_t first;
    uint64_t last;
  };
  static Span spanOf(int32_t record, size_t length) {
    assert(record >= 1);
    const int64_t start = static_cast<int64_t>(record - 1) * static_cast<int64_t>(length);
    if (start >= MAX_RECORD_OFFSET) [[unlikely]]
      beyondTheLimit();
    const auto offset = static_cast<uint64_t>(start);
    const uint64_t end = offset + length;
    return {offset, end, offset / BLOCK_SIZE * BLOCK_SIZE, wholeBlocks(end)};
  }

  // The file read, for the disk's questions about it.
  platform::DiskFile& diskFile() { return *file_; }
  // Reads record r (r >= 1) into the buffer. Returns whether the record begins before the end
  // of the file; bytes at or beyond the end read as zero bytes either way. Done for every
  // record in each phase, so it is worked out where it is called.
  bool read(int32_t record) {
    assert(file_);
    const auto [offset, end, first, last] = spanOf(record, buffer_.size());
    const size_t skip = static_cast<size_t>(offset - first);
    // The blocks the record touches are read in one go, and the record is shown from where
    // they were read to until it is changed or written.
    const std::string_view blocks = readSpan(first, last - first);
    if (blocks.size() >= skip + buffer_.size()) [[likely]] {
      record_ = blocks.data() + skip;
      return true;
    }
    return takeShortRecord(blocks, skip);
  }
  // The first view-width bytes of the record last read.
  std::string_view view() const {
    return std::string_view(record_, static_cast<size_t>(viewWidth_));
  }
  // Gives the buffer back to the store. Nothing is written on closing.
  void close();

 private:
  // Stops "Illegal function call" for a record that begins too far into the file.
  [[noreturn]] static void beyondTheLimit();
  // read() for a record that the end of the file cuts short: what the file holds of it, then
  // zero bytes, in the buffer.
  bool takeShortRecord(std::string_view blocks, size_t skip);
  // What the file holds of bytes [from, from + n) (fewer only at its end): in the file's own
  // memory when it keeps what it reads, else read into the block room. Every record read
  // comes here, so it is worked out where it is called.
  std::string_view readSpan(uint64_t from, size_t n) {
    std::string_view bytes;
    platform::DiskResult result = platform::DiskResult::ok;
    if (!file_->viewAt(from, n, bytes, result)) [[unlikely]]
      bytes = readIntoBlockRoom(from, n, result);
    stopUnlessReadOk(result);
    return bytes;
  }
  // readSpan for a file that keeps nothing.
  std::string_view readIntoBlockRoom(uint64_t from, size_t n, platform::DiskResult& result);
  // The room for the blocks a read touches.
  char* blockRoom();
  // Copies the record into the buffer when it is shown from the file's memory.
  void takeRecordIntoBuffer();

  std::unique_ptr<platform::DiskFile> file_;
  TextStore& store_;
  std::string buffer_;
  // The record last read: buffer_, or where it was read to (the file's own memory or the
  // block room, valid until the next read).
  const char* record_ = nullptr;
  // The blocks a read touches, sized once for the longest span, so that no later call
  // allocates or clears it. Only the record buffer is the record file's own memory in the text
  // store.
  std::vector<char> blocks_;
  int viewWidth_ = 0;
  bool holdsBuffer_ = false;
};

}  // namespace vellumo
