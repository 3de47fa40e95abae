#include "frontend/import_files.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "base/field_rules.h"
#include "base/file_layout.h"
#include "base/text_file.h"
#include "frontend/import_values.h"

namespace vellumo::frontend {

namespace {

// The most a data file takes: records up to the data limit, the end marker record, the last
// block's padding.
constexpr size_t DATA_ROOM =
    static_cast<size_t>(MAX_RECORD_OFFSET) + MAX_RECORD_LENGTH + 1 + BLOCK_SIZE;
// Bytes kept up to this many grow as a string does; past it they take DATA_ROOM at once, so
// they are copied only while small and never held twice (the room past what is written is
// address space only). A small import takes no more than it needs.
constexpr size_t SMALL_DATA = 64 * 1024;

// Room in `bytes` for `more` bytes, as SMALL_DATA says.
void makeRoom(std::string& bytes, size_t more) {
  const size_t needed = bytes.size() + more;
  if (needed > bytes.capacity() && needed > SMALL_DATA && bytes.capacity() < DATA_ROOM)
    bytes.reserve(std::max(needed, DATA_ROOM));
}

// In the lengths of kept values (see keep), read from the end: a last byte below PREFIXED is
// the length of a value kept whole; PREFIXED + blanks + 4 * zeros (up to 3 of each, but not
// both 3) follows the length byte of a short number; SPELLED_OUT follows the length, blanks
// and zeros in four bytes each.
constexpr unsigned char PREFIXED = 240;
constexpr unsigned char SPELLED_OUT = 255;

}  // namespace

size_t ImportImage::openRecord(size_t length) {
  const size_t start = data_.size();
  makeRoom(data_, length);
  data_.append(length, ' ');
  return start;
}

// The values of fields found from the data are kept end to end at the start of the data
// image, each in no more bytes than its field will take, whatever the column turns out to
// hold. Only a number can go to a field shorter than itself (its leading blanks are left out
// of a # field, its leading zeros out of a decimal form): a number's leading blanks and zeros
// are counted instead, in `lengths_` beside each value's length. So the records can be laid
// out in place.
void ImportImage::keep(std::string_view kept) {
  size_t blanks = 0;
  while (blanks < kept.size() && kept[blanks] == ' ') ++blanks;
  size_t zeros = 0;
  if (plainNumber(kept.substr(blanks))) {
    while (blanks + zeros + 1 < kept.size() && kept[blanks + zeros] == '0') ++zeros;
  } else {
    blanks = 0;
  }
  const std::string_view rest = kept.substr(blanks + zeros);
  makeRoom(data_, rest.size());
  data_.append(rest);
  // Each value takes at least a byte of the data file: as many lengths fit as bytes.
  makeRoom(lengths_, 1 + 3 * sizeof(uint32_t));
  if (blanks == 0 && zeros == 0 && rest.size() < PREFIXED) {
    lengths_ += static_cast<char>(rest.size());
  } else if (blanks <= 3 && zeros <= 3 && blanks + 4 * zeros < 15 && rest.size() <= 255) {
    lengths_ += static_cast<char>(rest.size());
    lengths_ += static_cast<char>(PREFIXED + blanks + 4 * zeros);
  } else {
    for (const size_t n : {rest.size(), blanks, zeros}) {
      const auto number = static_cast<uint32_t>(n);
      lengths_.append(reinterpret_cast<const char*>(&number), sizeof number);
    }
    lengths_ += static_cast<char>(SPELLED_OUT);
  }
}

// The value kept last of those before `end` in `lengths_`, into `value_`; moves `end` and
// `from` (the end of the kept values) before it.
void ImportImage::takeValue(size_t& end, size_t& from) {
  const auto last = static_cast<unsigned char>(lengths_[end - 1]);
  uint32_t length = last;
  uint32_t blanks = 0;
  uint32_t zeros = 0;
  if (last == SPELLED_OUT) {
    end -= 1 + 3 * sizeof(uint32_t);
    std::memcpy(&length, lengths_.data() + end, sizeof length);
    std::memcpy(&blanks, lengths_.data() + end + sizeof length, sizeof blanks);
    std::memcpy(&zeros, lengths_.data() + end + 2 * sizeof length, sizeof zeros);
  } else if (last >= PREFIXED) {
    blanks = (last - PREFIXED) % 4;
    zeros = (last - PREFIXED) / 4;
    end -= 2;
    length = static_cast<unsigned char>(lengths_[end]);
  } else {
    --end;
  }
  from -= length;
  value_.assign(blanks, ' ');
  value_.append(zeros, '0');
  value_.append(data_.data() + from, length);
}

// The records laid out in place from the last value back: each value was kept in no more
// bytes than its field takes, so the values not yet moved all lie before the field a value
// goes to.
void ImportImage::layOut(const std::vector<FieldPlan>& plans, const FieldTable& table, int rows,
                         int recordLength, const std::vector<KeptWidth>& widths) {
  const auto length = static_cast<size_t>(recordLength);
  size_t from = data_.size();
  size_t end = lengths_.size();
  data_.resize(static_cast<size_t>(rows) * length, ' ');
  size_t width = widths.size();
  for (int r = rows - 1; r >= 0; --r) {
    while (width > 0 && widths[width - 1].fromRow > r) --width;
    const auto keptValues = static_cast<size_t>(width > 0 ? widths[width - 1].values : 0);
    char* record = data_.data() + static_cast<size_t>(r) * length;
    record[length - 1] = ' ';
    for (size_t k = plans.size(); k-- > 0;) {
      const FieldPlan& field = plans[k];
      const auto fieldLength = static_cast<size_t>(field.choice.length);
      char* slot = record + (table.fields[k + 1].startColumn - 1);
      // A field past the values kept for the row: it had fewer, and it lies past all of theirs.
      if (k >= keptValues) {
        std::fill(slot, slot + fieldLength, ' ');
        continue;
      }
      takeValue(end, from);
      std::string_view kept = value_;
      if (field.justified) kept = unpadded(kept, true);
      if (field.choice.decimals > 0 && !kept.empty()) {
        formatted_ = decimalForm(kept, field.choice.decimals).text;
        kept = formatted_;
      }
      assert(from <= static_cast<size_t>(slot - data_.data()));
      std::fill(slot, slot + fieldLength, ' ');
      placeInField(slot, fieldLength, kept, field.justified);
    }
  }
  std::string().swap(lengths_);
}

DatabaseFiles ImportImage::files(const std::vector<FieldPlan>& plans, const FieldTable& table,
                                 int rows, int recordLength, const std::vector<KeptWidth>* widths) {
  DatabaseFiles files;
  std::string lines;
  for (int k = 1; k <= table.fieldCount; ++k)
    lines += WriteFormLine().text(table.fields[k].name).number(table.fields[k].length).finished();
  files.header = closedTextFile(lines);
  // The data file whole: the records, the end marker record, the last block's padding.
  const size_t dataBytes =
      wholeBlocks(static_cast<size_t>(rows + 1) * static_cast<size_t>(recordLength));
  makeRoom(data_, dataBytes - std::min(dataBytes, data_.size()));
  if (widths != nullptr) layOut(plans, table, rows, recordLength, *widths);
  files.rows = rows;
  files.data = blockPadded(std::move(data_) + endMarkerRecord(static_cast<size_t>(recordLength)));
  files.index = emptyIndex(static_cast<size_t>(indexRecordLengthOf(table)));
  return files;
}

}  // namespace vellumo::frontend
