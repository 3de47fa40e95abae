#include "dbfiles/index_writer.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "dbfiles/file_layout.h"
#include "run/fatal_stop.h"

namespace vellumo {

using platform::DiskResult;

namespace {

// Bytes per write of the finished file: a whole number of blocks.
constexpr size_t WRITE_CHUNK = 256 * BLOCK_SIZE;

// The file being assembled: bytes in memory, zero bytes beyond their end.
class MemoryFile : public platform::DiskFile {
 public:
  DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
    got = offset < bytes.size() ? std::min<uint64_t>(n, bytes.size() - offset) : 0;
    if (got > 0) std::copy_n(bytes.data() + offset, got, buffer);
    return DiskResult::ok;
  }
  DiskResult writeAt(uint64_t offset, const char* data, size_t n) override {
    if (bytes.size() < offset + n) bytes.resize(offset + n, '\0');
    std::copy_n(data, n, bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    return DiskResult::ok;
  }
  DiskResult size(uint64_t& size) override {
    size = bytes.size();
    return DiskResult::ok;
  }
  DiskResult flush() override { return DiskResult::ok; }

  std::string bytes;
};

StopMessage messageFor(DiskResult result) {
  switch (result) {
    case DiskResult::diskFull:
      return StopMessage::diskFull;
    case DiskResult::cannotCreate:
      return StopMessage::tooManyFiles;
    default:
      return StopMessage::deviceIoError;
  }
}

}  // namespace

IndexWriter::IndexWriter(platform::Disk& disk, std::string target, int recordLength,
                         TextStore& store)
    : disk_(disk), target_(std::move(target)) {
  // The buffer comes first: a constructor that stops after the aside file exists would leave
  // it behind, since no destructor runs for it.
  auto memory = std::make_unique<MemoryFile>();
  image_ = &memory->bytes;
  records_ = std::make_unique<RecordFile>(std::move(memory), store, recordLength,
                                          RecordFile::effectiveLength(recordLength));
  const DiskResult created = disk_.createAside(target_, aside_);
  if (created != DiskResult::ok) fatalStop(messageFor(created), site::BUILD_INDEX_CREATE);
  open_ = true;
}

IndexWriter::~IndexWriter() { discard(); }

void IndexWriter::writeRecord(int32_t record, std::string_view entry) {
  records_->setView(entry);
  records_->write(record);
}

void IndexWriter::commit() {
  assert(open_);
  const std::string& bytes = *image_;
  for (size_t at = 0; at < bytes.size(); at += WRITE_CHUNK) {
    const size_t n = std::min(WRITE_CHUNK, bytes.size() - at);
    const DiskResult written = aside_->writeAt(at, bytes.data() + at, n);
    if (written != DiskResult::ok) fatalStop(messageFor(written), site::BUILD_INDEX_WRITE);
  }
  const DiskResult renamed = disk_.commitAside(target_);
  if (renamed != DiskResult::ok) fatalStop(messageFor(renamed), site::BUILD_INDEX_REPLACE);
  open_ = false;
  aside_.reset();
  records_->close();
  image_ = nullptr;
}

void IndexWriter::discard() {
  // The aside file is dropped before it is removed: nothing is written to it any more.
  aside_.reset();
  if (open_) disk_.discardAside(target_);
  open_ = false;
  if (records_) records_->close();
  image_ = nullptr;
}

}  // namespace vellumo
