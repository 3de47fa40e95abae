#include "dbfiles/record_file.h"

#include <algorithm>
#include <cassert>
#include <optional>
#include <utility>
#include <vector>

#include "base/disk_stop.h"
#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/file_name.h"

namespace vellumo {

using platform::DiskResult;

void RecordFile::checkViewWidth(int width) {
  if (width < 0) fatalStop(StopMessage::illegalFunctionCall, site::RECORD_FILE_VIEW);
}

std::unique_ptr<platform::DiskFile> RecordFile::openFile(platform::Disk& disk,
                                                         std::string_view name) {
  std::unique_ptr<platform::DiskFile> file;
  const DiskResult result = disk.open(std::string(name), file);
  if (result == DiskResult::notFound) return nullptr;
  stopUnlessRead(result, site::RECORD_FILE_OPEN);
  return file;
}

std::unique_ptr<RecordFile> RecordFile::open(platform::Disk& disk, std::string_view name,
                                             int length, int viewWidth, TextStore& store) {
  std::unique_ptr<platform::DiskFile> file = openFile(disk, name);
  if (!file) return nullptr;
  return std::make_unique<RecordFile>(std::move(file), store, length, viewWidth);
}

RecordFile::RecordFile(std::unique_ptr<platform::DiskFile> file, TextStore& store, int length,
                       int viewWidth)
    : file_(std::move(file)), store_(store) {
  // The view is checked before the buffer is sized: a negative record length comes only with
  // a negative view.
  checkViewWidth(viewWidth);
  const int bytes = effectiveLength(length);
  assert(bytes > 0 && viewWidth <= bytes);
  store_.takeBuffer(static_cast<size_t>(bytes));
  holdsBuffer_ = true;
  buffer_.assign(static_cast<size_t>(bytes), '\0');
  record_ = buffer_.data();
  viewWidth_ = viewWidth;
}

RecordFile::~RecordFile() { close(); }

void RecordFile::beyondTheLimit() {
  fatalStop(StopMessage::illegalFunctionCall, site::RECORD_FILE_POSITION);
}

std::string_view RecordFile::readIntoBlockRoom(uint64_t from, size_t n,
                                               platform::DiskResult& result) {
  size_t got = 0;
  result = file_->readAt(from, blockRoom(), n, got);
  return std::string_view(blocks_.data(), got);
}

bool RecordFile::takeShortRecord(std::string_view blocks, size_t skip) {
  const size_t held = blocks.size() > skip ? blocks.size() - skip : 0;
  if (held > 0) std::copy_n(blocks.data() + skip, held, buffer_.begin());
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(held), buffer_.end(), '\0');
  record_ = buffer_.data();
  return held > 0;
}

char* RecordFile::blockRoom() {
  // The most blocks a record can touch: its length in blocks, and one more where it does not
  // begin at a block's start. Taken at the first use, which a file that keeps what it reads
  // never makes.
  if (blocks_.empty()) blocks_.resize(wholeBlocks(buffer_.size()) + BLOCK_SIZE);
  return blocks_.data();
}

void RecordFile::takeRecordIntoBuffer() {
  if (record_ == buffer_.data()) return;
  std::copy_n(record_, buffer_.size(), buffer_.begin());
  record_ = buffer_.data();
}

void RecordFile::close() {
  takeRecordIntoBuffer();
  file_.reset();
  if (holdsBuffer_) store_.releaseBuffer(buffer_.size());
  holdsBuffer_ = false;
}

}  // namespace vellumo
