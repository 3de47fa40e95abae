/*
 * Reads a database's files into memory and works out the order its records are listed in. Names
 * come first: canNameDatabase decides what a name may be, and the functions that build file names
 * go through it. readDatabase then takes the header's fields, adds up their lengths and cuts the
 * data file into records by that sum. checkIndex compares the index with those records entry by
 * entry and reports what it finds in an IndexCheck, and listingOrder turns that into an order, a
 * fallback with a note, or an error. A FatalStop from the file reading leaves readFields and
 * readDatabase as a FrontEndError, but becomes the fault text in checkIndex.
 */
#include "frontend/database.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fatal_stop.h"
#include "base/field_rules.h"
#include "base/file_layout.h"
#include "base/file_name.h"
#include "base/four_digits.h"
#include "base/text_store.h"
#include "dbfiles/database_files.h"
#include "dbfiles/header_file.h"
#include "dbfiles/index_builder.h"
#include "dbfiles/record_file.h"
#include "frontend/front_end_error.h"

namespace vellumo::frontend {

namespace {

// Whether the text file holds a line feed that no carriage return comes before, in the part
// the module reads (up to the end-of-file byte; a header is small, so 64 KiB are looked at).
bool hasBareLineFeed(platform::Disk& disk, const std::string& name) {
  // A file that cannot be opened or read counts as having no bare line feed, so this check adds no
  // error of its own.
  std::unique_ptr<platform::DiskFile> file;
  if (disk.open(name, file) != platform::DiskResult::ok) return false;
  std::string bytes(64 * 1024, '\0');
  size_t got = 0;
  if (file->readAt(0, bytes.data(), bytes.size(), got) != platform::DiskResult::ok) return false;
  bytes.resize(got);
  // Without an end-of-file byte, find gives npos and substr keeps everything that was read.
  bytes = bytes.substr(0, bytes.find(END_OF_FILE));
  for (size_t i = 0; i < bytes.size(); ++i)
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return true;
  return false;
}

// The size of a file that opens; 0 for one that does not.
uint64_t fileSize(platform::Disk& disk, const std::string& name) {
  // The 0 for a file that does not open makes checkIndex's cut-short test true for any record
  // number from 1 up.
  std::unique_ptr<platform::DiskFile> file;
  uint64_t bytes = 0;
  if (disk.open(name, file) != platform::DiskResult::ok ||
      file->size(bytes) != platform::DiskResult::ok)
    return 0;
  return bytes;
}

// Returned rather than thrown, so that each caller picks the status: databaseFile passes
// EXIT_FAILED, checkDatabaseName EXIT_BAD_ARGUMENTS.
FrontEndError cannotName(const std::string& name, int status) {
  return FrontEndError{"\"" + name +
                           "\" cannot name a database: 1 to 8 characters, without a point, "
                           "slash, colon, quotation mark, comma or control character",
                       status};
}

}  // namespace

// Records past the limit stay in `records` but are left out here: of 2002 records, 2000 are
// indexed. checkIndex expects exactly this many entries before the end marker.
int Database::indexedCount() const {
  return std::min(static_cast<int>(records.size()), static_cast<int>(MAX_RECORDS));
}

bool canNameDatabase(const std::string& name) {
  // The hand-off file carries the name as one quoted item, which a quotation mark ends; a
  // comma is refused too, as every reading of the items without quotes splits there.
  const bool plain = name.find_first_of(".\",") == std::string::npos;
  // The other rules are diskFileName's: the name passes only when the file name made from it comes
  // back unchanged. The header's extension stands for all the extensions.
  const std::string file = name + HEADER_EXTENSION;
  return plain && diskFileName(file) == file;
}

std::string databaseFile(const std::string& name, const char* extension) {
  if (!canNameDatabase(name)) throw cannotName(name, EXIT_FAILED);
  return name + extension;
}

void checkDatabaseName(const std::string& name) {
  if (!canNameDatabase(name)) throw cannotName(name, EXIT_BAD_ARGUMENTS);
}

bool sameName(std::string_view a, std::string_view b) {
  // Only a to z are folded, by arithmetic and not by locale: 'q' is 113 - 97 + 65 = 81, 'Q'. Bytes
  // above 127 compare as they are.
  const auto folded = [](char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return folded(x) == folded(y); });
}

std::vector<std::string> databaseNames(const std::vector<std::string>& fileNames) {
  std::vector<std::string> sorted = fileNames;
  // Sorting first decides which spelling is kept when names differ only in case: "LIST.HDR" comes
  // before "list.hdr" in byte order, so "LIST" is returned and "list" is dropped as seen.
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> names;
  const std::string_view extension = HEADER_EXTENSION;
  for (const std::string& file : sorted) {
    // The size test also keeps the subtraction after it from wrapping below zero; a file called
    // just ".HDR" has no base name and is passed over.
    if (file.size() <= extension.size() ||
        !sameName(std::string_view(file).substr(file.size() - extension.size()), extension))
      continue;
    const std::string name = file.substr(0, file.size() - extension.size());
    if (!canNameDatabase(name)) continue;
    if (std::any_of(names.begin(), names.end(),
                    [&](const std::string& seen) { return sameName(seen, name); }))
      continue;
    names.push_back(name);
  }
  return names;
}

std::string shownName(platform::Disk& disk, const std::string& file) {
  // An empty nameOnDisk means that there is no such name to show, and the given one is used.
  const std::string real = disk.nameOnDisk(file);
  return real.empty() ? file : real;
}

std::string shownDatabaseName(platform::Disk& disk, const std::string& name) {
  const std::string header = disk.nameOnDisk(databaseFile(name, HEADER_EXTENSION));
  // "LIST.HDR" has 8 characters and the extension 4, which leaves "LIST". A header that is not on
  // disk gives an empty string, fails the size test and leaves the name as given.
  const size_t extension = std::string(HEADER_EXTENSION).size();
  return header.size() > extension ? header.substr(0, header.size() - extension) : name;
}

FieldTable readFields(platform::Disk& disk, const std::string& name) {
  const std::string header = databaseFile(name, HEADER_EXTENSION);
  if (!disk.exists(header))
    throw FrontEndError{header + " not found: no database " + name +
                        " here (vellumo import makes one)"};
  TextStore store(UNLIMITED_STORE);
  HandoffRecord handoff;
  // readHeader is handed the database by way of a hand-off record, as in a run of the module; only
  // the name is filled in here.
  handoff.databaseName = name;
  FieldTable fields;
  try {
    fields = readHeader(handoff, disk, store);
  } catch (const FatalStop& stop) {
    throw stopError(stop, shownName(disk, header) + " cannot be read");
  }
  // The module reads such a header without a word, but not as its author meant it.
  if (hasBareLineFeed(disk, header)) {
    // The message shows up to three fields as they were read, so that the user can see how the
    // lines ran together: "A 5, B 3, C 2, ..." for a header of four or more.
    std::string seen;
    for (int k = 1; k <= std::min<int>(fields.fieldCount, 3); ++k)
      seen += (k > 1 ? ", " : "") + fields.fields[k].name + " " +
              std::to_string(fields.fields[k].length);
    if (fields.fieldCount > 3) seen += ", ...";
    throw FrontEndError{shownName(disk, header) +
                        " ends lines with a line feed alone, which the module does not take as "
                        "a line end (it reads the fields " +
                        seen +
                        "): end every line with CR LF, or make the database with vellumo import"};
  }
  return fields;
}

int recordLengthOf(const FieldTable& fields, const std::string& name) {
  // With at least one field, and each at least 1 long, the total cannot be below 1; only the upper
  // limit is left to check after the loop.
  if (fields.fieldCount == 0) throw FrontEndError{"the header of " + name + " names no field"};
  int total = 0;
  for (int k = 1; k <= fields.fieldCount; ++k) {
    const FieldEntry& field = fields.fields[k];
    if (field.length < 1)
      throw FrontEndError{"field " + field.name + " of " + name + " has the length " +
                          std::to_string(field.length) + "; a field is at least 1 long"};
    total += field.length;
  }
  if (!fitsInARecord(total)) throw FrontEndError{tooLongForARecord("the fields of " + name, total)};
  return total;
}

Database readDatabase(platform::Disk& disk, const std::string& name, RecordUse use) {
  Database db;
  db.name = name;
  // Called only for its check: a name that cannot be used throws here, before any aside file is
  // removed.
  databaseFile(name, HEADER_EXTENSION);
  // A run killed outright leaves its aside files; the hand-off file's and the order file's go
  // with the database's.
  removeDeadAsidesOf(disk, name);
  disk.removeDeadAsides(databaseFile(name, ORDER_EXTENSION));
  disk.removeDeadAsides(HANDOFF_FILE);
  // The fields have to come before the data file, since their total length is what divides that
  // file into records.
  db.fields = readFields(disk, name);
  db.dataRecordLength = recordLengthOf(db.fields, name);
  const std::string dataName = databaseFile(name, DATA_EXTENSION);
  try {
    std::optional<DataImage> data = DataImage::read(disk, dataName, db.dataRecordLength, use);
    if (!data) throw FrontEndError{dataName + " not found"};
    db.records = std::move(*data);
  } catch (const FatalStop& stop) {
    throw stopError(stop, shownName(disk, dataName) + " cannot be read");
  }
  return db;
}

IndexCheck checkIndex(const Database& db, platform::Disk& disk) {
  IndexCheck check;
  const std::string indexName = databaseFile(db.name, INDEX_EXTENSION);
  // This length divides the index file into records. It can exceed the layout's entry length; the
  // rest of an index record is then blanks.
  const int length = indexRecordLengthOf(db.fields);
  const int count = db.indexedCount();
  const EntryLayout layout(db.fields, static_cast<size_t>(db.dataRecordLength));
  const size_t entryLength = layout.entryLength();
  const std::string marker = endMarkerRecord(static_cast<size_t>(length));
  TextStore store(UNLIMITED_STORE);
  try {
    const std::unique_ptr<RecordFile> index =
        RecordFile::open(disk, indexName, length, length, store);
    if (!index) {
      // `missing` and `fault` are both set, so a caller that treats a missing index as unsorted
      // has to test `missing` first.
      check.missing = true;
      check.fault = indexName + " not found";
      return check;
    }
    // A record past the end of the file reads as zero bytes, which would pass for a damaged
    // entry: an index cut short is said to be so.
    const uint64_t bytes = fileSize(disk, indexName);
    // Record n needs n * length bytes. With a length of 20 and a file of 50 bytes, record 2 ends
    // at 40 and is whole, while record 3 would end at 60 and is cut short.
    const auto cutShortAt = [&](int n) {
      return static_cast<uint64_t>(n) * static_cast<uint64_t>(length) > bytes;
    };
    const auto cutShortLine = [&](int n) {
      return shownName(disk, indexName) + " is cut short: it ends inside index record " +
             std::to_string(n) + " (vellumo sort " + db.name + " rebuilds it)";
    };
    // How many entries stand before the end marker, for the counts shown.
    for (int n = 1; n <= MAX_RECORDS + 1; ++n) {
      const bool begins = index->read(n);
      if (!begins || index->view() == marker) break;
      check.entries = n;
    }
    // One slot more than there are records, so that record numbers from 1 index it directly.
    std::vector<bool> seen(static_cast<size_t>(count) + 1, false);
    // The entry each record makes, padded with blanks to the index record length.
    std::string expected(static_cast<size_t>(length), ' ');
    for (int n = 1; n <= count; ++n) {
      index->read(n);
      // Valid until the next read.
      const std::string_view entry = index->view();
      // A marker in first place means an index not yet sorted, not a damaged one; it gets its own
      // flag because listingOrder accepts it. With no data records the loop does not run, and the
      // marker is checked after it.
      if (n == 1 && entry == marker) {
        check.noEntries = true;
        check.fault = shownName(disk, indexName) +
                      " holds no entries yet: sort the database (vellumo sort " + db.name + ")";
        return check;
      }
      // An entry ends with its record number in four digits. Text that is no such number becomes
      // -1, which the range test below refuses.
      const int record =
          readFourDigits(entry.substr(entryLength - FOUR_DIGITS, FOUR_DIGITS)).value_or(-1);
      const auto where = [n] { return "index record " + std::to_string(n); };
      // The order of these tests matters: a cut-short record is named as such before its content
      // is judged, and the number is known to be in range before it indexes `seen` and `records`.
      if (cutShortAt(n)) {
        check.fault = cutShortLine(n);
      } else if (entry == marker) {
        // Records were added to the data file after the last sort.
        check.fault = "the index ends after " + std::to_string(n - 1) + " of the " +
                      std::to_string(count) + " records";
      } else if (record < 1 || record > count) {
        check.fault = where() + " names no data record";
      } else if (seen[static_cast<size_t>(record)]) {
        check.fault = where() + " names record " + std::to_string(record) + " a second time";
      } else {
        // `count` entries with different numbers from 1 to `count` must name every record once, so
        // no later search for records left out is needed.
        seen[static_cast<size_t>(record)] = true;
        const std::string_view text = db.records[static_cast<size_t>(record - 1)];
        // A record of full length is laid straight into the reused buffer, whose blank tail is
        // already there. Any other goes through makeIndexEntry, and the result is brought to the
        // index record length again.
        if (text.size() == static_cast<size_t>(db.dataRecordLength) &&
            entryLength <= expected.size()) {
          layout.put(expected.data(), text, record);
        } else {
          expected = makeIndexEntry(db.fields, text, record);
          expected.resize(static_cast<size_t>(length), ' ');
        }
        if (entry != expected)
          check.fault = where() + " does not match data record " + std::to_string(record);
      }
      // The first fault ends the check, and the order is emptied so that no caller gets part of
      // one.
      if (!check.fault.empty()) {
        check.order.clear();
        return check;
      }
      check.order.push_back(record);
    }
    // The end marker must follow the last entry directly. With 3 records it is index record 4.
    index->read(count + 1);
    if (cutShortAt(count + 1)) {
      check.fault = cutShortLine(count + 1);
      check.order.clear();
    } else if (index->view() != marker) {
      check.fault = "no end marker at index record " + std::to_string(count + 1);
      check.order.clear();
    }
    index->close();
  } catch (const FatalStop& stop) {
    // A stop can come after entries were already accepted, so the order is emptied here too.
    check.fault = stopError(stop, shownName(disk, indexName) + " cannot be read").line;
    check.order.clear();
  }
  return check;
}

std::string unindexedNote(int total) {
  assert(total > MAX_RECORDS);
  // The first record outside the index; a total equal to it means that just one is left out.
  const std::string first = std::to_string(MAX_RECORDS + 1);
  if (total == MAX_RECORDS + 1)
    return "record " + first + " is in no index: it follows in record order";
  return "records " + first + " to " + std::to_string(total) +
         " are in no index: they follow in record order";
}

std::vector<int> listingOrder(const Database& db, platform::Disk& disk,
                              std::vector<std::string>& notes) {
  const IndexCheck check = checkIndex(db, disk);
  std::vector<int> order;
  // Tested before `fault`, because checkIndex sets a fault text in both of these cases too; the
  // other way round, an unsorted database would end in an error.
  if (check.noEntries || check.missing) {
    notes.push_back(db.name + " is not sorted yet" +
                    (check.missing ? " (" + check.fault + ")" : std::string()) +
                    ": records in record order");
    for (int r = 1; r <= db.indexedCount(); ++r) order.push_back(r);
  } else if (!check.fault.empty()) {
    throw FrontEndError{db.name + ": " + check.fault + "; vellumo sort " + db.name +
                        " rebuilds the index"};
  } else {
    order = check.order;
  }
  // Done for either order above, so the result names every record once: with 2002 records, 2001
  // and 2002 are added at the end.
  const int total = static_cast<int>(db.records.size());
  if (total > MAX_RECORDS) {
    notes.push_back(unindexedNote(total));
    for (int r = MAX_RECORDS + 1; r <= total; ++r) order.push_back(r);
  }
  return order;
}

}  // namespace vellumo::frontend
