/*
 * Builds the data file after one change as a list of pieces that point into the old bytes, into a
 * small buffer of added bytes, or stand for zeros. The constructor does all the editing through
 * erase, insert and resize, which rely on split to put piece borders where they cut. Afterwards
 * parts gives the pieces as views for writing, and joined copies them into one string.
 */
#include "browser/data_change.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "base/file_layout.h"

namespace vellumo::browser {

namespace {

// What a run of zero bytes is written from, a block at a time.
constexpr char ZERO_BYTES[BLOCK_SIZE] = {};

}  // namespace

ChangedDataFile::ChangedDataFile(std::string_view bytes, int recordLength, int recordCount,
                                 const RecordChange& change)
    : old_(bytes), size_(bytes.size()) {
  // An empty file starts with no piece at all.
  if (!bytes.empty()) pieces_.push_back({Piece::From::old, 0, bytes.size()});
  const size_t length = static_cast<size_t>(recordLength);
  assert(change.text.size() + 1 == length || change.kind == ChangeKind::remove);
  // A file that ends without an end marker reads as if its records went on in zero bytes.
  if (size_ < static_cast<size_t>(recordCount) * length)
    resize(static_cast<size_t>(recordCount) * length);
  const size_t at = static_cast<size_t>(change.record - 1) * length;
  switch (change.kind) {
    case ChangeKind::edit:
      assert(change.record >= 1 && change.record <= recordCount);
      // The record's last byte stays as it was. The size does not change either, so the end marker
      // and padding need no work and the case returns at once.
      erase(at, length - 1);
      insert(at, change.text);
      return;
    case ChangeKind::add:
      assert(change.record == recordCount + 1);
      // The last byte of a record, which nothing reads, is a blank as import writes it.
      insert(at, change.text + ' ');
      ++recordCount;
      break;
    case ChangeKind::remove:
      assert(change.record >= 1 && change.record <= recordCount);
      erase(at, length);
      --recordCount;
      break;
  }
  const size_t end = static_cast<size_t>(recordCount) * length;
  // The size is tested first because byteAt needs a position inside the file. Without a marker at
  // the end of the records, whatever follows them is dropped and a marker record laid.
  if (size_ <= end || byteAt(end) != END_MARKER) {
    resize(end);
    insert(end, endMarkerRecord(length));
  }
  // The zero bytes that filled the last block are laid again for the new length.
  size_t kept = size_;
  while (kept > end + length && byteAt(kept - 1) == '\0') --kept;
  // With 50-byte records, adding a fourth to a 256-byte file makes 306 bytes. If only zeros follow
  // the marker record, trimming stops at its end, 250, and padding gives 256 again; without
  // trimming, it would give 384.
  resize(kept);
  resize(wholeBlocks(size_));
}

// With pieces of 100 and 20 bytes, split(30) leaves 30, 70 and 20 and returns 1. At the file's end
// it returns the piece count, which makes insert append.
size_t ChangedDataFile::split(size_t at) {
  assert(at <= size_);
  size_t start = 0;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    if (start == at) return i;
    Piece& piece = pieces_[i];
    if (at < start + piece.length) {
      const size_t cut = at - start;
      Piece tail{piece.from, piece.offset + cut, piece.length - cut};
      // The piece is shortened before the insertion, which may move the vector's elements and
      // leave the reference dangling.
      piece.length = cut;
      pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, tail);
      return i + 1;
    }
    start += piece.length;
  }
  return pieces_.size();
}

char ChangedDataFile::byteAt(size_t at) const {
  for (const Piece& piece : pieces_) {
    if (at < piece.length) {
      switch (piece.from) {
        case Piece::From::old:
          return old_[piece.offset + at];
        case Piece::From::added:
          return added_[piece.offset + at];
        case Piece::From::zeros:
          return '\0';
      }
    }
    // From here on the position counts from the start of the next piece.
    at -= piece.length;
  }
  assert(false);
  return '\0';
}

void ChangedDataFile::erase(size_t at, size_t n) {
  const size_t first = split(at);
  // The later border is split second: a cut behind the first one cannot shift its index.
  const size_t last = split(at + n);
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first),
                pieces_.begin() + static_cast<std::ptrdiff_t>(last));
  size_ -= n;
}

void ChangedDataFile::insert(size_t at, std::string_view bytes) {
  // Taken before appending, as this is where the new bytes will start.
  const size_t offset = added_.size();
  added_ += bytes;
  const size_t i = split(at);
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i),
                 Piece{Piece::From::added, offset, bytes.size()});
  size_ += bytes.size();
}

void ChangedDataFile::resize(size_t n) {
  if (n < size_) {
    erase(n, size_ - n);
  } else if (n > size_) {
    // Growth stores only a length; no zero bytes are allocated.
    pieces_.push_back({Piece::From::zeros, 0, n - size_});
    size_ = n;
  }
}

std::vector<std::string_view> ChangedDataFile::parts() const {
  std::vector<std::string_view> parts;
  for (const Piece& piece : pieces_) {
    switch (piece.from) {
      case Piece::From::old:
        parts.push_back(old_.substr(piece.offset, piece.length));
        break;
      case Piece::From::added:
        parts.push_back(std::string_view(added_).substr(piece.offset, piece.length));
        break;
      case Piece::From::zeros:
        // A long run becomes several views of the same block: 300 zeros give 128, 128 and 44
        // bytes.
        for (size_t left = piece.length; left > 0;) {
          const size_t n = std::min(left, sizeof ZERO_BYTES);
          parts.emplace_back(ZERO_BYTES, n);
          left -= n;
        }
        break;
    }
  }
  return parts;
}

std::string ChangedDataFile::joined() const {
  std::string bytes;
  bytes.reserve(size_);
  for (const std::string_view part : parts()) bytes += part;
  return bytes;
}

std::string changedDataFile(std::string_view bytes, int recordLength, int recordCount,
                            const RecordChange& change) {
  // The joined string owns its bytes, so it outlives the temporary object.
  return ChangedDataFile(bytes, recordLength, recordCount, change).joined();
}

}  // namespace vellumo::browser
