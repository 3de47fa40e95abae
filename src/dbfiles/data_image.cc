#include "dbfiles/data_image.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

#include "base/file_layout.h"
#include "dbfiles/record_file.h"

namespace vellumo {

std::optional<DataImage> DataImage::read(platform::Disk& disk, const std::string& name,
                                         int textWidth) {
  assert(textWidth >= 1);
  const std::unique_ptr<platform::DiskFile> file = RecordFile::openFile(disk, name);
  if (!file) return std::nullopt;
  uint64_t size = 0;
  RecordFile::stopUnlessReadOk(file->size(size));
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  RecordFile::stopUnlessReadOk(file->readAt(0, bytes.data(), bytes.size(), got));
  // A file that another program cut short meanwhile ends where the read ended.
  bytes.resize(got);
  return ofBytes(std::move(bytes), textWidth);
}

DataImage DataImage::ofBytes(std::string bytes, int textWidth) {
  assert(textWidth >= 1);
  DataImage image;
  image.bytes_ = std::move(bytes);
  image.width_ = static_cast<size_t>(textWidth);
  image.countRecords();
  return image;
}

void DataImage::countRecords() {
  const size_t length = width_ + 1;
  const size_t size = bytes_.size();
  size_t offset = 0;
  // Only the first byte of a record decides whether it ends the data.
  while (offset < static_cast<uint64_t>(MAX_RECORD_OFFSET) &&
         !endsData(offset < size, std::string_view(bytes_).substr(std::min(offset, size), 1))) {
    ++count_;
    offset += length;
  }
  if (count_ == 0) return;
  const size_t last = (count_ - 1) * length;
  if (last + width_ > size) {
    cutShort_ = bytes_.substr(last);
    cutShort_.resize(width_, '\0');
  }
}

}  // namespace vellumo
