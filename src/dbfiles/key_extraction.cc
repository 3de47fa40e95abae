#include "dbfiles/key_extraction.h"

#include <algorithm>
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
  std::string key;  // built here, then copied into its slot: its room serves every record
  while (count < MAX_RECORDS) {
    const int record = count + 1;
    if (!data.read(record)) break;
    const std::string_view text = data.view();
    if (!text.empty() && text.front() == END_MARKER) break;
    makeSortKeyInto(key, spec, text, record);
    storeKey(keys, store, record, key);
    count = static_cast<int16_t>(record);
  }
  return count;
}

std::string makeSortKey(const SortSpec& spec, std::string_view recordText, int recordNumber) {
  std::string key;
  makeSortKeyInto(key, spec, recordText, recordNumber);
  return key;
}

void makeSortKeyInto(std::string& key, const SortSpec& spec, std::string_view recordText,
                     int recordNumber) {
  const auto sliceOf = [&](const SortField& field) {
    if (field.startPosition < 1)
      fatalStop(StopMessage::illegalFunctionCall, site::EXTRACT_SLICE_POSITION);
    const size_t start = static_cast<size_t>(field.startPosition - 1);
    const size_t length = static_cast<size_t>(std::abs(static_cast<int>(field.keyLength)));
    return start < recordText.size() ? recordText.substr(start, length) : std::string_view();
  };
  // The slices are measured first, so the key is sized once and written in place.
  size_t keyLength = FOUR_DIGITS;
  for (int i = 1; i <= spec.count; ++i) keyLength += sliceOf(spec.fields[i]).size();
  key.resize(keyLength);
  char* out = key.data();
  for (int i = 1; i <= spec.count; ++i) {
    const std::string_view slice = sliceOf(spec.fields[i]);
    if (spec.fields[i].keyLength < 0) {
      out = putRightJustified(out, slice);
    } else {
      out = std::copy(slice.begin(), slice.end(), out);
    }
  }
  putFourDigits(out, recordNumber);
}

std::string rightJustify(std::string_view slice) {
  std::string justified;
  justified.reserve(slice.size());
  appendRightJustified(justified, slice);
  return justified;
}

void appendRightJustified(std::string& text, std::string_view slice) {
  const size_t at = text.size();
  text.resize(at + slice.size());
  putRightJustified(text.data() + at, slice);
}

std::string fourDigitNumber(int n) {
  std::string digits;
  appendFourDigits(digits, n);
  return digits;
}

void appendFourDigits(std::string& text, int n) {
  char digits[FOUR_DIGITS];
  putFourDigits(digits, n);
  text.append(digits, FOUR_DIGITS);
}

char* putFourDigits(char* out, int n) {
  assert(n >= 0 && n <= 9999);
  out[0] = static_cast<char>('0' + n / 1000);
  out[1] = static_cast<char>('0' + n / 100 % 10);
  out[2] = static_cast<char>('0' + n / 10 % 10);
  out[3] = static_cast<char>('0' + n % 10);
  return out + FOUR_DIGITS;
}

char* putRightJustified(char* out, std::string_view slice) {
  size_t kept = slice.size();
  while (kept > 0 && slice[kept - 1] == ' ') --kept;
  out = std::fill_n(out, slice.size() - kept, ' ');
  return std::copy_n(slice.begin(), kept, out);
}

}  // namespace vellumo
