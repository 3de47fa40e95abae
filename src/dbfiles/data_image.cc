#include "dbfiles/data_image.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <utility>

#include "base/file_layout.h"
#include "dbfiles/record_file.h"

namespace vellumo {

std::optional<DataImage> DataImage::read(platform::Disk& disk, const std::string& name,
                                         int textWidth, RecordUse use,
                                         std::optional<size_t> written) {
  assert(textWidth >= 1);
  std::unique_ptr<platform::DiskFile> file = RecordFile::openFile(disk, name);
  if (!file) return std::nullopt;
  DataImage image;
  image.width_ = static_cast<size_t>(textWidth);
  // Taken before anything is read: a change made while the file is read shows as a change.
  if (platform::FileIdentity id; file->identity(id) == platform::DiskResult::ok)
    image.identity_ = id;
  // The pages of a file whose every record is looked at are mapped at once; otherwise as they
  // are looked at, those of records past the index's reach perhaps never (see countRecords).
  if (file->mapWhole(image.mapped_, use == RecordUse::every && !written)) {
    image.file_ = std::move(file);
  } else {
    uint64_t size = 0;
    RecordFile::stopUnlessReadOk(file->size(size));
    image.copy_.resize(static_cast<size_t>(size));
    size_t got = 0;
    RecordFile::stopUnlessReadOk(file->readAt(0, image.copy_.data(), image.copy_.size(), got));
    // A file that another program cut short meanwhile ends where the read ended.
    image.copy_.resize(got);
  }
  if (written) {
    // Never past what the file holds now, whatever happened to it since it was written.
    const size_t length = image.width_ + 1;
    image.count_ = std::min(*written, (image.bytes().size() + length - 1) / length);
  } else {
    image.countRecords(use);
  }
  return image;
}

DataImage DataImage::ofBytes(std::string bytes, int textWidth) {
  assert(textWidth >= 1);
  DataImage image;
  image.copy_ = std::move(bytes);
  image.width_ = static_cast<size_t>(textWidth);
  image.countRecords(RecordUse::every);
  return image;
}

void DataImage::countRecords(RecordUse use) {
  const size_t length = width_ + 1;
  const std::string_view all = bytes();
  const size_t size = all.size();
  const auto reach = static_cast<uint64_t>(MAX_RECORD_OFFSET);
  // Only the first byte of a record decides whether it ends the data. The records an index
  // takes are looked at where they lie; past them the records of a mapped file are only
  // counted, through a read of the file in pieces, which costs less here than mapping in every
  // page of it (most never shown).
  const uint64_t inPlace = file_ && use == RecordUse::shown
                               ? std::min<uint64_t>(reach, uint64_t{MAX_RECORDS} * length)
                               : reach;
  uint64_t offset = 0;
  while (offset < inPlace &&
         !endsData(offset < size, all.substr(std::min<uint64_t>(offset, size), 1))) {
    ++count_;
    offset += length;
  }
  if (offset >= inPlace && offset < reach) countFrom(offset, size);
  if (count_ == 0) return;
  const size_t last = (count_ - 1) * length;
  if (last + width_ > size) {
    cutShort_ = all.substr(last);
    cutShort_.resize(width_, '\0');
  }
}

void DataImage::countFrom(uint64_t offset, size_t size) {
  const size_t length = width_ + 1;
  const size_t perPiece = std::max<size_t>(1, COUNTING_PIECE / length);
  const size_t pieceBytes = perPiece * length;
  // Not cleared: only the bytes the file gives are looked at.
  const auto piece = std::make_unique_for_overwrite<char[]>(pieceBytes);
  const auto reach = static_cast<uint64_t>(MAX_RECORD_OFFSET);
  for (;;) {
    size_t got = 0;
    RecordFile::stopUnlessReadOk(file_->readAt(offset, piece.get(), pieceBytes, got));
    // The records that begin in this piece: in what was read, within the file as it was
    // mapped (a record the file holds now but did not then is none of the image's) and within
    // reach. Each is looked at by its first byte alone, in a loop of a few instructions: with
    // a hundred thousand records this loop is most of a command's work.
    const uint64_t ends = std::min({offset + got, static_cast<uint64_t>(size), reach});
    const size_t begun = ends > offset ? static_cast<size_t>(ends - offset) : 0;
    size_t at = 0;
    for (; at < begun; at += length) {
      if (beginsWithEndMarker(std::string_view(piece.get() + at, 1))) return;
      ++count_;
    }
    // The data ends in this piece, at the end of the file or of the reach.
    if (at < pieceBytes) return;
    offset += pieceBytes;
  }
}

}  // namespace vellumo
