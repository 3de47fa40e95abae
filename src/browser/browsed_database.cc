#include "browser/browsed_database.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "base/code_order.h"
#include "base/field_rules.h"
#include "base/file_layout.h"
#include "dbfiles/key_extraction.h"
#include "frontend/counted.h"
#include "frontend/front_end_error.h"
#include "frontend/key_room.h"
#include "frontend/new_files.h"
#include "frontend/sort_command.h"

namespace vellumo::browser {

namespace {

// The whole file as it stands, or nothing when it cannot be read.
std::optional<std::string> fileBytes(platform::Disk& disk, const std::string& name) {
  std::unique_ptr<platform::DiskFile> file;
  if (disk.open(name, file) != platform::DiskResult::ok) return std::nullopt;
  uint64_t size = 0;
  if (file->size(size) != platform::DiskResult::ok) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  size_t got = 0;
  if (file->readAt(0, bytes.data(), bytes.size(), got) != platform::DiskResult::ok)
    return std::nullopt;
  bytes.resize(got);
  return bytes;
}

BrowsedDatabase readUnderHold(platform::Disk& disk, const std::string& name) {
  BrowsedDatabase browsed;
  browsed.db = frontend::readDatabase(disk, name);
  browsed.check = frontend::checkIndex(browsed.db, disk);
  const std::string dataName = frontend::databaseFile(name, DATA_EXTENSION);
  browsed.dataBytes = fileBytes(disk, dataName).value_or("");
  browsed.headerBytes = fileBytes(disk, frontend::databaseFile(name, HEADER_EXTENSION));
  browsed.indexBytes = fileBytes(disk, frontend::databaseFile(name, INDEX_EXTENSION));
  const int indexed = browsed.db.indexedCount();
  if (browsed.sorted()) {
    browsed.rows = browsed.check.order;
    browsed.order = frontend::workOutOrder(browsed.db, browsed.check.order);
  } else {
    for (int r = 1; r <= indexed; ++r) browsed.rows.push_back(r);
  }
  const int total = static_cast<int>(browsed.db.records.size());
  for (int r = indexed + 1; r <= total; ++r) browsed.rows.push_back(r);
  return browsed;
}

// The sort that gives the order again: the fields and key lengths worked out, with the sign
// the dialogue gives a field whose name ends in '#'.
SortSpec specOf(const frontend::Database& db, const frontend::WorkedOutOrder& order) {
  SortSpec spec;
  for (const auto& [field, length] : order.fields)
    spec.fields[++spec.count] = sortFieldOf(db.fields.fields[field], length);
  spec.ascending = order.ascending;
  return spec;
}

int sliceCharacters(const SortSpec& spec) {
  int total = 0;
  for (int i = 1; i <= spec.count; ++i) total += std::abs(spec.fields[i].keyLength);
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
SortSpec fittedSpec(const frontend::Database& db, const std::vector<int>& order, SortSpec spec,
                    int room) {
  for (int i = spec.count; i >= 1 && sliceCharacters(spec) > room; --i) {
    SortField& field = spec.fields[i];
    const int length = std::abs(field.keyLength);
    const int sign = field.keyLength < 0 ? -1 : 1;
    const int excess = sliceCharacters(spec) - room;
    for (int shorter = std::max(1, length - excess); shorter < length; ++shorter) {
      field.keyLength = static_cast<int16_t>(sign * shorter);
      if (givesOrder(db, order, spec)) break;
      field.keyLength = static_cast<int16_t>(sign * length);
    }
  }
  return spec;
}

}  // namespace

std::string BrowsedDatabase::orderText() const {
  if (!sorted()) return "record order";
  if (!order) return "an order not worked out";
  return frontend::orderText(db, *order);
}

std::string BrowsedDatabase::orderText(size_t room) const {
  std::string whole = orderText();
  if (whole.size() <= room || !sorted() || !order || order->fields.empty()) return whole;
  const std::string direction = order->ascending ? " ascending" : " descending";
  for (size_t kept = order->fields.size() - 1; kept >= 1; --kept) {
    frontend::WorkedOutOrder first = *order;
    first.fields.resize(kept);
    std::string text = frontend::orderText(db, first);
    text.insert(text.size() - direction.size(), ", ...");
    if (text.size() <= room) return text;
  }
  return "..." + direction;
}

std::string BrowsedDatabase::indexText() const {
  if (check.noEntries) return "not sorted yet";
  if (check.missing) return "no index file";
  if (sorted()) return "index checks";
  return "index does not check";
}

BrowsedDatabase loadDatabase(platform::Disk& disk, const std::string& name) {
  const platform::DirectoryHold hold(disk);
  return readUnderHold(disk, name);
}

ChangeOutcome changeDatabase(platform::Disk& disk, BrowsedDatabase& database,
                             const RecordChange& change) {
  const std::string name = database.db.name;
  const std::string dataName = frontend::databaseFile(name, DATA_EXTENSION);
  ChangeOutcome outcome;
  const platform::DirectoryHold hold(disk);
  const std::optional<std::string> now = fileBytes(disk, dataName);
  if (!now) {
    outcome.message = dataName + " cannot be read again: nothing was changed";
    return outcome;
  }
  const std::string headerName = frontend::databaseFile(name, HEADER_EXTENSION);
  const std::string indexName = frontend::databaseFile(name, INDEX_EXTENSION);
  const std::string changed = *now != database.dataBytes                             ? dataName
                              : fileBytes(disk, headerName) != database.headerBytes ? headerName
                              : fileBytes(disk, indexName) != database.indexBytes   ? indexName
                                                                                    : "";
  if (!changed.empty()) {
    database = readUnderHold(disk, name);
    outcome.message = changed + " was changed by another program: read again, the change not made";
    return outcome;
  }
  if (!disk.mayWrite(dataName)) {
    outcome.message = dataName + " is read-only for you (its permissions): nothing was changed";
    return outcome;
  }
  const bool rebuild = database.sorted() && !database.check.noEntries;
  SortSpec spec;
  bool fitted = false;  // the key lengths cut to what the text store holds
  if (rebuild) {
    if (!database.order) {
      outcome.message =
          "the index's order cannot be worked out, so it could not be kept: sort (s) first";
      return outcome;
    }
    spec = specOf(database.db, *database.order);
    const int total =
        static_cast<int>(database.db.records.size()) + (change.kind == ChangeKind::add      ? 1
                                                        : change.kind == ChangeKind::remove ? -1
                                                                                            : 0);
    const int indexed = std::min(total, static_cast<int>(MAX_RECORDS));
    const frontend::KeyRoom room =
        frontend::keyRoom(database.db.fields, database.db.dataRecordLength,
                          indexRecordLengthOf(database.db.fields), indexed);
    if (sliceCharacters(spec) > room.sliceCharacters()) {
      spec = fittedSpec(database.db, database.check.order, spec, room.sliceCharacters());
      fitted = true;
    }
    if (!room.entriesFit || sliceCharacters(spec) > room.sliceCharacters()) {
      outcome.message = "the keys of the order " + database.orderText() + " do not fit the " +
                        "sort's text store for " + frontend::counted(indexed, "record", "records") +
                        ": sort (s) with shorter keys first";
      return outcome;
    }
  } else if (!database.check.noEntries && !database.check.missing) {
    outcome.message = "the index does not check, so it could not be kept: sort (s) first";
    return outcome;
  }
  const std::string bytes = changedDataFile(database.dataBytes, database.db.dataRecordLength + 1,
                                            static_cast<int>(database.db.records.size()), change);
  try {
    // The data file and the index built from its new records go into place as one
    // replacement.
    frontend::NewFiles files(disk);
    files.add(dataName, bytes);
    if (rebuild)
      files.add(indexName, frontend::indexInOrder(database.db,
                                                  ChangedRecords(database.db.records, change), spec)
                               .bytes);
    files.commitAll();
  } catch (const frontend::FrontEndError& error) {
    // The line says what is on disk: nothing changed, or, where the disk refused both to
    // complete the replacement and to take it back, which files are new; the screen then
    // shows the files as they stand.
    outcome.message = error.line;
    if (fileBytes(disk, dataName) != database.dataBytes ||
        fileBytes(disk, indexName) != database.indexBytes)
      database = readUnderHold(disk, name);
    return outcome;
  }
  const std::optional<frontend::WorkedOutOrder> had = database.order;
  database = readUnderHold(disk, name);
  // The rebuilt index is in the order it was built in, which therefore stays: worked out again
  // from the new records it could come out as another that gives the same index (equal keys
  // leave several) or as none at all (one record), and the next change would lose the user's.
  if (rebuild && !fitted && had && database.sorted()) database.order = had;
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
  if (rebuild) outcome.message += "; index rebuilt";
  return outcome;
}

}  // namespace vellumo::browser
