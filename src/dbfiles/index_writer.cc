#include "dbfiles/index_writer.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "base/disk_stop.h"
#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "dbfiles/record_file.h"

namespace vellumo {

namespace {

// Bytes per write of the finished file: a whole number of blocks.
constexpr size_t WRITE_CHUNK = 256 * BLOCK_SIZE;

}  // namespace

IndexImage::IndexImage(int recordLength, TextStore& store) : store_(store) {
  // As for any record file: a negative length is a negative view, and the record buffer
  // comes out of the store.
  RecordFile::checkViewWidth(recordLength);
  length_ = static_cast<size_t>(RecordFile::effectiveLength(recordLength));
  store_.takeBuffer(length_);
  holdsBuffer_ = true;
}

IndexImage::~IndexImage() { release(); }

void IndexImage::reserve(int32_t records) {
  // No further than a record may begin, plus that record: a longer index stops before it is
  // written.
  const auto wanted =
      std::min<int64_t>(static_cast<int64_t>(records) * static_cast<int64_t>(length_),
                        MAX_RECORD_OFFSET + static_cast<int64_t>(length_));
  const auto bytes = static_cast<size_t>(wanted);
  image_.reserve(wholeBlocks(bytes));
}

void IndexImage::writeRecord(int32_t record, std::string_view entry) {
  // What the block rules give: the record's bytes in place, the file grown to the end of the
  // block holding its last byte, zero bytes wherever no record has been written.
  const RecordFile::Span span = RecordFile::spanOf(record, length_);
  const auto at = static_cast<size_t>(span.offset);
  const auto blocksEnd = static_cast<size_t>(span.last);
  if (image_.size() < blocksEnd) {
    // Zero bytes ahead of the file's end, as far as the room already taken, so that most
    // records need no growing.
    image_.resize(std::max(blocksEnd, image_.capacity()), '\0');
  }
  fileLength_ = std::max(fileLength_, blocksEnd);
  const size_t kept = std::min(length_, entry.size());
  char* out = image_.data() + at;
  std::copy_n(entry.data(), kept, out);
  std::fill_n(out + kept, length_ - kept, ' ');
}

std::string IndexImage::takeBytes() {
  image_.resize(fileLength_);
  std::string bytes = std::move(image_);
  release();
  return bytes;
}

void IndexImage::release() {
  std::string().swap(image_);
  fileLength_ = 0;
  if (holdsBuffer_) store_.releaseBuffer(length_);
  holdsBuffer_ = false;
}

IndexWriter::IndexWriter(platform::Disk& disk, std::string target, int recordLength,
                         TextStore& store)
    : image_(recordLength, store), aside_(disk, std::move(target)) {
  // The record buffer comes before the aside file, which the record buffer's stop "Out of
  // memory" would otherwise have to remove again.
  stopUnlessWritten(aside_.create(), site::BUILD_INDEX_CREATE);
}

IndexWriter::~IndexWriter() { discard(); }

void IndexWriter::commit() {
  assert(aside_.pending());
  const std::string_view bytes = image_.bytes();
  for (size_t at = 0; at < bytes.size(); at += WRITE_CHUNK) {
    const size_t n = std::min(WRITE_CHUNK, bytes.size() - at);
    stopUnlessWritten(aside_.writeAt(at, bytes.data() + at, n), site::BUILD_INDEX_WRITE);
  }
  stopUnlessWritten(aside_.commit(), site::BUILD_INDEX_REPLACE);
  image_.release();
}

void IndexWriter::discard() {
  aside_.discard();
  image_.release();
}

}  // namespace vellumo
