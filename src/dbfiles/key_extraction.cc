#include "dbfiles/key_extraction.h"

#include <cassert>
#include <cstdlib>

#include "dbfiles/file_layout.h"
#include "dbfiles/record_file.h"
#include "run/fatal_stop.h"
#include "screen/progress_lines.h"

namespace vellumo {

int16_t extractKeys(const HandoffRecord& handoff, const SortSpec& spec, platform::Disk& disk,
                    TextStore& store, TextScreen& screen, KeyArray& keys, OpenFiles& files) {
  // The data file is only read: a missing one is an error, never created. The record length
  // is one more than the text width, worked out in int (32767 + 1 does not fit 16 bits).
  const int textWidth = handoff.dataRecordLength;
  files.data = RecordFile::open(disk, handoff.databaseName + DATA_EXTENSION,
                                platform::OpenMode::readOnly, textWidth + 1, textWidth, store);
  if (!files.data) fatalStop(StopMessage::fileNotFound, site::EXTRACT_DATA_MISSING);
  RecordFile& data = *files.data;
  showExtractionLine(screen);
  int16_t count = 0;
  while (count < MAX_RECORDS) {
    const int record = count + 1;
    if (!data.read(record)) break;
    const std::string_view text = data.view();
    if (!text.empty() && text.front() == END_MARKER) break;
    storeKey(keys, store, record, makeSortKey(spec, text, record));
    count = static_cast<int16_t>(record);
  }
  return count;
}

std::string makeSortKey(const SortSpec& spec, std::string_view recordText, int recordNumber) {
  // The key is built in place: one allocation per key, none per slice.
  size_t keyLength = FOUR_DIGITS;
  for (int i = 1; i <= spec.count; ++i)
    keyLength += static_cast<size_t>(std::abs(static_cast<int>(spec.fields[i].keyLength)));
  std::string key;
  key.reserve(keyLength);
  for (int i = 1; i <= spec.count; ++i) {
    const SortField& field = spec.fields[i];
    if (field.startPosition < 1)
      fatalStop(StopMessage::illegalFunctionCall, site::EXTRACT_SLICE_POSITION);
    const size_t start = static_cast<size_t>(field.startPosition - 1);
    const size_t length = static_cast<size_t>(std::abs(static_cast<int>(field.keyLength)));
    const std::string_view slice =
        start < recordText.size() ? recordText.substr(start, length) : std::string_view();
    if (field.keyLength < 0) {
      appendRightJustified(key, slice);
    } else {
      key += slice;
    }
  }
  appendFourDigits(key, recordNumber);
  return key;
}

std::string rightJustify(std::string_view slice) {
  std::string justified;
  justified.reserve(slice.size());
  appendRightJustified(justified, slice);
  return justified;
}

void appendRightJustified(std::string& text, std::string_view slice) {
  size_t kept = slice.size();
  while (kept > 0 && slice[kept - 1] == ' ') --kept;
  text.append(slice.size() - kept, ' ');
  text += slice.substr(0, kept);
}

std::string fourDigitNumber(int n) {
  std::string digits;
  appendFourDigits(digits, n);
  return digits;
}

void appendFourDigits(std::string& text, int n) {
  assert(n >= 0 && n <= 9999);
  char digits[FOUR_DIGITS];
  for (int i = FOUR_DIGITS - 1; i >= 0; --i, n /= 10)
    digits[static_cast<size_t>(i)] = static_cast<char>('0' + n % 10);
  text.append(digits, FOUR_DIGITS);
}

}  // namespace vellumo
