// The new index file while it is built. Its records are assembled in memory with the bytes
// the block rules of any record file give (whole 128-byte blocks, zero bytes that no record
// covers), because nobody can see the file before it is complete. commit writes the bytes to a
// file aside in large writes and renames that over the old index; until then the old index
// stays as it was, and a writer that is destroyed or discarded uncommitted removes the aside
// file.
// Stops: "Too many files", "Disk full", "Device I/O Error", "Out of memory" (the record
// buffer), "Illegal function call" (a record 8 MiB or more in, a negative record length).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/aside_file.h"
#include "base/text_store.h"
#include "platform/disk.h"

namespace vellumo {

class IndexWriter {
 public:
  // Creates the aside file beside `target` (a name already checked by the file-name rule) and
  // takes the record buffer from the store. The entry view covers the whole record; a length
  // of 0 means 128.
  IndexWriter(platform::Disk& disk, std::string target, int recordLength, TextStore& store);
  ~IndexWriter();
  IndexWriter(const IndexWriter&) = delete;
  IndexWriter& operator=(const IndexWriter&) = delete;

  // Makes room for that many records at once, so the file is not grown record by record.
  void reserve(int32_t records);
  // Left-aligns the entry in the record, blank-filled or cut, and writes it as record r.
  void writeRecord(int32_t record, std::string_view entry);
  // Writes the assembled file aside and renames it over the target.
  void commit();
  // Removes the aside file unless committed; the old index stays as it was.
  void discard();

 private:
  // Gives back the assembled bytes and the record buffer's room in the store.
  void release();

  TextStore& store_;
  AsideFile aside_;
  std::string image_;      // the file as assembled so far, then zero bytes
  size_t fileLength_ = 0;  // how much of image_ the file holds
  size_t length_ = 0;      // the record length, 0 taken as 128
  bool holdsBuffer_ = false;
};

}  // namespace vellumo
