#include "browser/data_change.h"

#include <cassert>
#include <utility>

#include "base/file_layout.h"

namespace vellumo::browser {

std::string changedDataFile(std::string bytes, int recordLength, int recordCount,
                            const RecordChange& change) {
  const size_t length = static_cast<size_t>(recordLength);
  assert(change.text.size() + 1 == length || change.kind == ChangeKind::remove);
  // A file that ends without an end marker reads as if its records went on in zero bytes.
  if (bytes.size() < static_cast<size_t>(recordCount) * length)
    bytes.resize(static_cast<size_t>(recordCount) * length, '\0');
  const size_t at = static_cast<size_t>(change.record - 1) * length;
  switch (change.kind) {
    case ChangeKind::edit:
      assert(change.record >= 1 && change.record <= recordCount);
      bytes.replace(at, length - 1, change.text);
      return bytes;
    case ChangeKind::add:
      assert(change.record == recordCount + 1);
      // The last byte of a record, which nothing reads, is a blank as import writes it.
      bytes.insert(at, change.text + ' ');
      ++recordCount;
      break;
    case ChangeKind::remove:
      assert(change.record >= 1 && change.record <= recordCount);
      bytes.erase(at, length);
      --recordCount;
      break;
  }
  const size_t end = static_cast<size_t>(recordCount) * length;
  if (bytes.size() <= end || bytes[end] != END_MARKER) {
    bytes.resize(end);
    bytes += endMarkerRecord(length);
  }
  // The zero bytes that filled the last block are laid again for the new length.
  size_t kept = bytes.size();
  while (kept > end + length && bytes[kept - 1] == '\0') --kept;
  bytes.resize(kept);
  return blockPadded(std::move(bytes));
}

}  // namespace vellumo::browser
