#include "browser/browsed_database.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/code_order.h"
#include "base/fatal_stop.h"
#include "base/field_rules.h"
#include "base/file_layout.h"
#include "browser/index_update.h"
#include "dbfiles/key_extraction.h"
#include "frontend/counted.h"
#include "frontend/front_end_error.h"
#include "frontend/key_room.h"
#include "frontend/new_files.h"
#include "frontend/order_file.h"
#include "frontend/sort_command.h"
#include "frontend/sort_order.h"

namespace vellumo::browser {

namespace {

// The whole of a file open for reading, or nothing when it cannot be read.
std::optional<std::string> bytesOf(platform::DiskFile& file) {
  uint64_t size = 0;
  if (file.size(size) != platform::DiskResult::ok) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (file.readAt(0, bytes.data(), bytes.size(), got) != platform::DiskResult::ok)
    return std::nullopt;
  bytes.resize(got);
  return bytes;
}

// The whole file as it stands, or nothing when it cannot be read.
std::optional<std::string> fileBytes(platform::Disk& disk, const std::string& name) {
  std::unique_ptr<platform::DiskFile> file;
  if (disk.open(name, file) != platform::DiskResult::ok) return std::nullopt;
  return bytesOf(*file);
}

BrowsedDatabase readUnderHold(platform::Disk& disk, const std::string& name) {
  BrowsedDatabase browsed;
  browsed.db = frontend::readDatabase(disk, name);
  browsed.check = frontend::checkIndex(browsed.db, disk);
  browsed.headerBytes = fileBytes(disk, frontend::databaseFile(name, HEADER_EXTENSION));
  browsed.indexBytes = fileBytes(disk, frontend::databaseFile(name, INDEX_EXTENSION));
  const int indexed = browsed.db.indexedCount();
  if (browsed.sorted()) {
    browsed.rows = browsed.check.order;
  } else {
    for (int r = 1; r <= indexed; ++r) browsed.rows.push_back(r);
  }
  if (browsed.rebuilds()) {
    browsed.recorded = frontend::recordedOrder(frontend::readOrderFile(disk, name), browsed.db,
                                               browsed.indexBytes.value_or(""), browsed.orderNote);
    if (!browsed.recorded)
      browsed.workedOut = frontend::workOutOrder(browsed.db, browsed.check.order);
  }
  const int total = static_cast<int>(browsed.db.records.size());
  for (int r = indexed + 1; r <= total; ++r) browsed.rows.push_back(r);
  return browsed;
}

// The first of the database's files that is not as the browser read it: the data file no
// longer the very file read, or the header or the index no longer holding the bytes read.
// `readable` false: the file cannot be looked at.
struct Changed {
  std::string file;  // empty: none
  bool readable = true;
};

Changed changedSince(platform::Disk& disk, const BrowsedDatabase& database) {
  const std::string& name = database.db.name;
  const std::string dataName = frontend::databaseFile(name, DATA_EXTENSION);
  platform::FileIdentity now;
  if (disk.identityOf(dataName, now) != platform::DiskResult::ok) return {dataName, false};
  if (database.db.records.identity() != now) return {dataName};
  const std::pair<std::string, const std::optional<std::string>*> small[] = {
      {frontend::databaseFile(name, HEADER_EXTENSION), &database.headerBytes},
      {frontend::databaseFile(name, INDEX_EXTENSION), &database.indexBytes}};
  for (const auto& [file, read] : small) {
    std::unique_ptr<platform::DiskFile> opened;
    const platform::DiskResult result = disk.open(file, opened);
    std::optional<std::string> bytes;
    if (result == platform::DiskResult::ok) {
      bytes = bytesOf(*opened);
      if (!bytes) return {file, false};
    } else if (result != platform::DiskResult::notFound) {
      return {file, false};
    }
    if (bytes != *read) return {file};
  }
  return {};
}

// The database as the files stand after the change the browser made of `before`, from what it
// wrote: the data file mapped again, its records the ones written, not counted again; the
// index and its order as built, in the order kept. Only where a reading would find no entries
// in the index (the last record deleted) is the database, then empty, read again.
BrowsedDatabase afterChange(platform::Disk& disk, BrowsedDatabase before, size_t total,
                            bool rebuilt, std::string index, std::vector<int> order,
                            const std::optional<BatchAnswers>& kept) {
  const std::string name = before.db.name;
  if (rebuilt && order.empty()) return readUnderHold(disk, name);
  BrowsedDatabase after;
  after.db.name = name;
  after.db.fields = before.db.fields;
  after.db.dataRecordLength = before.db.dataRecordLength;
  // The old file's pages go before the new file's are looked at.
  before.db.records = DataImage();
  std::optional<DataImage> records;
  try {
    records = DataImage::read(disk, frontend::databaseFile(name, DATA_EXTENSION),
                              after.db.dataRecordLength, RecordUse::shown, total);
  } catch (const FatalStop&) {
  }
  if (!records) return readUnderHold(disk, name);
  after.db.records = std::move(*records);
  after.headerBytes = std::move(before.headerBytes);
  after.rows.reserve(total);
  if (rebuilt) {
    after.check.entries = static_cast<int>(order.size());
    after.check.order = std::move(order);
    after.indexBytes = std::move(index);
    after.recorded = kept;
    after.madeInRecordedOrder = true;
    after.rows.assign(after.check.order.begin(), after.check.order.end());
  } else {
    // An index without entries, or none, is left as it was.
    after.check = std::move(before.check);
    after.indexBytes = std::move(before.indexBytes);
    for (int r = 1; r <= after.db.indexedCount(); ++r) after.rows.push_back(r);
  }
  for (int r = after.db.indexedCount() + 1; r <= static_cast<int>(total); ++r)
    after.rows.push_back(r);
  return after;
}

int sliceCharacters(const BatchAnswers& order) {
  int total = 0;
  for (const BatchAnswer& field : order.fields) total += std::atoi(field.keyLength.c_str());
  return total;
}

// `spec` sorts the records into `order`: each record's key comes before the next one's (after
// it, for a descending sort), as the module's sort puts them.
bool givesOrder(const frontend::Database& db, const std::vector<int>& order, const SortSpec& spec) {
  std::string previous;
  for (size_t i = 0; i < order.size(); ++i) {
    const int record = order[i];
    std::string key = makeSortKey(spec, db.records[static_cast<size_t>(record - 1)], record);
    if (i > 0 && codeOrderLess(previous, key) != spec.ascending) return false;
    previous = std::move(key);
  }
  return true;
}

// The worked-out order takes each field's longest key length that keeps the index's order,
// which can be more than the text store holds for this many records while the sort that made
// the index took less. The key lengths are cut from the last sort field on, each by as much
// of what is too much as still gives the index's order.
BatchAnswers fittedOrder(const frontend::Database& db, const std::vector<int>& order,
                         BatchAnswers answers, int room) {
  for (size_t i = answers.fields.size(); i >= 1 && sliceCharacters(answers) > room; --i) {
    std::string& keyLength = answers.fields[i - 1].keyLength;
    const int length = std::atoi(keyLength.c_str());
    const int excess = sliceCharacters(answers) - room;
    for (int shorter = std::max(1, length - excess); shorter < length; ++shorter) {
      keyLength = std::to_string(shorter);
      if (givesOrder(db, order, sortSpecOf(answers, db.fields))) break;
      keyLength = std::to_string(length);
    }
  }
  return answers;
}

// What the status line puts before an order worked out from the index, which is no one's
// own words.
constexpr const char* WORKED_OUT = "worked out: ";

}  // namespace

std::string BrowsedDatabase::orderText() const { return orderText(std::string::npos); }

std::string BrowsedDatabase::orderText(size_t room) const {
  if (!sorted()) return "record order";
  if (recorded) return frontend::orderText(*recorded, room);
  if (!workedOut) return "an order not worked out";
  const size_t prefix = std::string(WORKED_OUT).size();
  return WORKED_OUT + frontend::orderText(frontend::orderAnswers(db, *workedOut),
                                          room > prefix ? room - prefix : 0);
}

std::string BrowsedDatabase::indexText() const {
  if (check.noEntries) return "not sorted yet";
  if (check.missing) return "no index file";
  if (sorted()) return "index checks";
  return "index does not check";
}

int BrowsedDatabase::indexedAfter(ChangeKind kind) const {
  const int total = static_cast<int>(db.records.size()) + (kind == ChangeKind::add      ? 1
                                                           : kind == ChangeKind::remove ? -1
                                                                                        : 0);
  return std::min(total, static_cast<int>(MAX_RECORDS));
}

std::string BrowsedDatabase::orderQuestion(int indexed) const {
  if (!workedOut || workedOut->fields.empty()) return "";
  const frontend::KeyRoom room =
      frontend::keyRoom(db.fields, db.dataRecordLength, indexRecordLengthOf(db.fields), indexed);
  return frontend::orderLine(
      fittedOrder(db, check.order, frontend::orderAnswers(db, *workedOut), room.sliceCharacters()));
}

BatchAnswers BrowsedDatabase::takeTypedOrder(const std::string& line, int indexed) const {
  const std::optional<std::vector<std::string>> words = frontend::splitOrderLine(line);
  if (!words) throw frontend::FrontEndError{"a quotation mark is not closed", EXIT_BAD_ARGUMENTS};
  const BatchAnswers order = frontend::parseOrder(
      *words,
      "an order is 1 to 10 sort fields FIELD:KEYLENGTH, then A or D, as vellumo sort "
      "takes them");
  return frontend::takeOrder(order, db, indexed);
}

namespace {

// Why the index cannot be kept in `kept` (the order given or recorded; nothing for none) for a
// change that leaves `indexed` records in it; empty when it can.
std::string keepRefusal(const BrowsedDatabase& database, const std::optional<BatchAnswers>& kept,
                        int indexed) {
  if (!database.rebuilds()) {
    if (database.check.noEntries || database.check.missing) return "";
    return "the index does not check, so it could not be kept: sort (s) first";
  }
  if (!kept) return "no order is recorded for the index, so it could not be kept: sort (s) first";
  // Kept as the header names its fields (a recorded order, or one taken when typed).
  if (frontend::keysDoNotFit(database.db, sortSpecOf(*kept, database.db.fields), indexed))
    return "the keys of the order " + frontend::orderText(*kept) + " do not fit the " +
           "sort's text store for " + frontend::counted(indexed, "record", "records") +
           ": sort (s) with shorter keys first";
  return "";
}

}  // namespace

std::string BrowsedDatabase::refusalOf(ChangeKind kind) const {
  const int indexed = indexedAfter(kind);
  if (asksOrder()) {
    // An order is asked for: one can be taken only where some sort of the records fits.
    const frontend::KeyRoom room =
        frontend::keyRoom(db.fields, db.dataRecordLength, indexRecordLengthOf(db.fields), indexed);
    if (room.entriesFit && room.sliceCharacters() >= 1) return "";
    return "a sort of " + frontend::counted(indexed, "record", "records") + " of " +
           frontend::counted(db.fields.fieldCount, "field", "fields") +
           " does not fit in the sort's text store, so the index could not be kept";
  }
  return keepRefusal(*this, recorded, indexed);
}

BrowsedDatabase loadDatabase(platform::Disk& disk, const std::string& name) {
  const platform::DirectoryHold hold(disk);
  return readUnderHold(disk, name);
}

ChangeOutcome changeDatabase(platform::Disk& disk, BrowsedDatabase& database,
                             const RecordChange& change, const std::optional<BatchAnswers>& order) {
  const std::string name = database.db.name;
  const std::string dataName = frontend::databaseFile(name, DATA_EXTENSION);
  const std::string indexName = frontend::databaseFile(name, INDEX_EXTENSION);
  ChangeOutcome outcome;
  const platform::DirectoryHold hold(disk);
  if (const Changed changed = changedSince(disk, database); !changed.file.empty()) {
    if (!changed.readable) {
      outcome.message = changed.file + " cannot be read again: nothing was changed";
      return outcome;
    }
    database = readUnderHold(disk, name);
    outcome.message =
        changed.file + " was changed by another program: read again, the change not made";
    return outcome;
  }
  if (!disk.mayWrite(dataName)) {
    outcome.message = dataName + " is read-only for you (its permissions): nothing was changed";
    return outcome;
  }
  const bool rebuild = database.rebuilds();
  // The order kept: the one given for this change, or the one recorded; never a guess.
  const std::optional<BatchAnswers> kept = order ? order : database.recorded;
  const int indexed = database.indexedAfter(change.kind);
  outcome.message = keepRefusal(database, kept, indexed);
  if (!outcome.message.empty()) return outcome;
  const frontend::Database& db = database.db;
  const ChangedDataFile data(db.records.bytes(), db.dataRecordLength + 1,
                             static_cast<int>(db.records.size()), change);
  const ChangedRecords after(db.records, change);
  std::string index;
  std::vector<int> indexOrder;
  if (rebuild) {
    const SortSpec spec = sortSpecOf(*kept, db.fields);
    const int indexRecordLength = indexRecordLengthOf(db.fields);
    const bool known = !order && database.madeInRecordedOrder;
    if (std::optional<std::vector<int>> moved =
            orderAfterChange(spec, db.records, database.check.order, change, known)) {
      indexOrder = std::move(*moved);
      // Where the index read is the one the order recorded for it gives (no order given for
      // this change, and laid out as a build lays it out), a change past its reach leaves it
      // as it is, and an edit moves one entry in it.
      const bool asRecorded =
          !order && database.indexBytes &&
          endsAsBuilt(*database.indexBytes, database.check.order.size(), indexRecordLength);
      if (asRecorded && change.record > MAX_RECORDS)
        index = *database.indexBytes;
      else if (asRecorded && change.kind == ChangeKind::edit)
        index = editedIndex(*database.indexBytes, db.fields, db.dataRecordLength, indexRecordLength,
                            database.check.order, indexOrder, change.record, change.text);
      else
        index = indexOfOrder(db.fields, after, indexOrder, db.dataRecordLength, indexRecordLength);
    } else {
      index = frontend::indexInOrder(db, after, *kept).bytes;
      indexOrder = orderOfIndex(db.fields, db.dataRecordLength, indexRecordLength, index, indexed);
    }
  }
  // An index the change leaves as it was (a record past the index's reach, a field no key or
  // entry takes), in the order recorded for it, stays with its order file as they are.
  const bool indexAsItWas = rebuild && !order && database.indexBytes == index;
  try {
    // The data file, the index of its new records and the order file that records the order
    // kept go into place as one replacement.
    frontend::NewFiles files(disk);
    files.add(dataName, data.parts());
    if (rebuild && !indexAsItWas) {
      files.add(indexName, index);
      files.add(frontend::databaseFile(name, ORDER_EXTENSION),
                frontend::orderFileBytes(*kept, index));
    }
    files.commitAll();
  } catch (const frontend::FrontEndError& error) {
    // The line says what is on disk: nothing changed, or, where the disk refused both to
    // complete the replacement and to take it back, which files are new; the screen then
    // shows the files as they stand.
    outcome.message = error.line;
    if (!changedSince(disk, database).file.empty()) database = readUnderHold(disk, name);
    return outcome;
  }
  const size_t total = after.size();
  database = afterChange(disk, std::move(database), total, rebuild, std::move(index),
                         std::move(indexOrder), kept);
  outcome.made = true;
  outcome.record = change.kind == ChangeKind::remove ? 0 : change.record;
  switch (change.kind) {
    case ChangeKind::edit:
      outcome.message = "record " + std::to_string(change.record) + " saved";
      break;
    case ChangeKind::add:
      outcome.message = "record " + std::to_string(change.record) + " added";
      if (change.record > MAX_RECORDS)
        outcome.message += "; a sort indexes only the first " + std::to_string(MAX_RECORDS);
      break;
    case ChangeKind::remove:
      outcome.message = "record " + std::to_string(change.record) + " deleted";
      break;
  }
  // Said as it is on disk: an index the change left as it was is not rebuilt.
  if (rebuild) outcome.message += indexAsItWas ? "; index unchanged" : "; index rebuilt";
  return outcome;
}

}  // namespace vellumo::browser
