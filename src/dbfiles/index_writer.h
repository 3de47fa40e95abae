// The new index file while it is built. Its records are assembled in memory, in an
// IndexImage, with the bytes the block rules of any record file give (whole 128-byte blocks,
// zero bytes that no record covers), because nobody can see the file before it is complete.
// The module's IndexWriter then writes the image to a file aside in large writes and renames
// that over the old index; until then the old index stays as it was, and a writer that is
// destroyed or discarded uncommitted removes the aside file. A build in the caller's process
// takes the image's bytes for the caller to commit.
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

class IndexImage {
 public:
  // Takes the record buffer from the store. The entry view covers the whole record; a length
  // of 0 means 128.
  IndexImage(int recordLength, TextStore& store);
  ~IndexImage();
  IndexImage(const IndexImage&) = delete;
  IndexImage& operator=(const IndexImage&) = delete;

  // The record length, 0 taken as 128.
  size_t recordLength() const { return length_; }
  // Makes room for that many records at once, so the image is not grown record by record.
  void reserve(int32_t records);
  // Left-aligns the entry in the record, blank-filled or cut, and writes it as record r.
  void writeRecord(int32_t record, std::string_view entry);
  // The file as assembled so far: whole blocks.
  std::string_view bytes() const { return std::string_view(image_).substr(0, fileLength_); }
  // Hands the bytes over and gives back the record buffer's room in the store.
  std::string takeBytes();
  // Gives back the bytes and the record buffer's room in the store.
  void release();

 private:
  TextStore& store_;
  std::string image_;      // the file as assembled so far, then zero bytes
  size_t fileLength_ = 0;  // how much of image_ the file holds
  size_t length_ = 0;      // the record length, 0 taken as 128
  bool holdsBuffer_ = false;
};

class IndexWriter {
 public:
  // The image's record buffer, then the aside file beside `target` (a name already checked
  // by the file-name rule).
  IndexWriter(platform::Disk& disk, std::string target, int recordLength, TextStore& store);
  ~IndexWriter();
  IndexWriter(const IndexWriter&) = delete;
  IndexWriter& operator=(const IndexWriter&) = delete;

  IndexImage& image() { return image_; }
  // Writes the assembled file aside and renames it over the target.
  void commit();
  // Removes the aside file unless committed; the old index stays as it was.
  void discard();

 private:
  IndexImage image_;
  AsideFile aside_;
};

}  // namespace vellumo
