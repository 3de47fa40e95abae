#include "frontend/import.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/field_rules.h"
#include "base/file_layout.h"
#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/import_rows.h"
#include "frontend/key_room.h"
#include "frontend/new_files.h"
#include "frontend/order_file.h"

namespace vellumo::frontend {

namespace {

// A value is kept up to the bytes of the longest record in UTF-8, and one more.
constexpr size_t LONGEST_VALUE = 4 * MAX_RECORD_LENGTH + 4;

[[noreturn]] void refuse(const std::string& line) { throw FrontEndError{line}; }

// The reader's values and rows, handed to the rows of given fields or of fields found from the
// data once the first row has told which columns the fields take.
class Importer : public CsvSink {
 public:
  Importer(const std::vector<FieldChoice>& choices, const ImportOptions& options)
      : options_(options), work_(options), choices_(choices) {
    for (const FieldChoice& c : choices) chosen_ = chosen_ || !c.column.empty();
  }

  bool stopped() const { return work_.stopped; }
  void readBy(const CsvReader& reader) { work_.reader = &reader; }

  void value(int column, std::string_view text, bool cut, int line) override {
    if (work_.stopped) return;
    if (!resolved_) {
      firstRow_.push_back({std::string(text), cut, line});
      return;
    }
    // Once resolved and not stopped, the rows have one taker or the other. The values of a
    // row with a fault of its form still count for the lengths of fields found.
    if (given_) {
      if (!rowFault_) given_->value(column, text, cut, line);
    } else {
      found_->value(column, text, cut, line);
    }
  }

  void rowEnd(int values, int line) override {
    if (work_.stopped) return;
    if (!resolved_) {
      resolve(values, line);
      if (work_.stopped || options_.headerRow) {
        // The header row of given fields names their columns, as every row has their values.
        if (!work_.stopped && given_ && !rowFault_) given_->headerRow(values, line);
        rowFault_ = false;
        return;
      }
      for (size_t k = 0; k < firstRow_.size(); ++k)
        value(static_cast<int>(k + 1), firstRow_[k].text, firstRow_[k].cut, firstRow_[k].line);
    }
    const bool faulty = rowFault_;
    rowFault_ = false;
    if (given_)
      given_->rowEnd(faulty, values, line);
    else
      found_->rowEnd(faulty, values, line);
  }

  void blankLines(const LineRuns& lines) override {
    if (work_.stopped) return;
    work_.faults.add(RowFault{FaultKind::form, lines.first(), -1, 0, 0, BLANK_LINE_FAULT}, lines);
  }

  void commentLine(int) override {
    if (!work_.stopped) ++comments_;
  }

  void fault(int line, const std::string& text) override {
    // Once stopped, the rest of the block the reader is in is not looked at, as the blocks
    // after it are not read.
    if (work_.stopped) return;
    work_.faults.add(RowFault{FaultKind::form, line, -1, 0, 0, text});
    rowFault_ = true;
  }

  // Called once the input has ended.
  ImportPlan finish(const CsvReader& reader) {
    ImportPlan plan;
    if (!resolved_ && work_.faults.count() == 0) {
      if (choices_.empty() || chosen_)
        work_.faults.add(0, "the input holds no rows, so no fields can be found from it");
      else
        resolveEmpty();
    }
    if (found_) found_->settle();
    const std::vector<FieldPlan>* plans = nullptr;
    const FieldTable* table = nullptr;
    int recordLength = 1;
    if (given_) {
      plans = &given_->plans();
      table = &given_->table();
      recordLength = given_->recordLength();
    } else if (found_) {
      plans = &found_->plans();
      table = &found_->table();
      recordLength = found_->recordLength();
    }
    if (table != nullptr) plan.fields = *table;
    int keyCharacters = -1;
    if (table != nullptr && work_.faults.count() == 0)
      keyCharacters = checkKeyRoom(*table, recordLength);
    const FieldNames names = [&](int k) {
      const auto at = static_cast<size_t>(k);
      return given_ ? given_->fieldName(at) : found_ ? found_->fieldName(at) : std::string();
    };
    work_.faults.gather(options_.encoding, options_.transliterate, names);
    if (plans != nullptr && !plans->empty()) {
      ImportSummary summary;
      for (const FieldPlan& field : *plans) summary.fields.push_back(field.choice);
      if (found_) summary.renames = found_->renames();
      summary.encoding = options_.encoding;
      summary.delimiter = reader.delimiter();
      summary.delimiterFound = reader.delimiterFound();
      summary.ambiguous = reader.ambiguous();
      summary.comment = options_.comment;
      summary.comments = comments_;
      summary.indexed = std::min(work_.rows, static_cast<int>(MAX_RECORDS));
      if (given_) {
        summary.filled = given_->filled();
        summary.firstFilled = given_->firstFilled();
      } else if (found_) {
        summary.filled = found_->filled();
        summary.firstFilled = found_->firstFilled();
        // Lengths from part of the input: the fields may not hold the rest.
        if (work_.stopped) {
          summary.lengthsFrom = found_->firstMeasured();
          summary.lengthsTo = found_->lastMeasured();
        }
      }
      if (work_.faults.count() == 0) summary.keyCharacters = keyCharacters;
      plan.summary = summaryLines(summary);
    }
    if (work_.faults.count() > 0) {
      plan.faults = work_.faults.lines(options_.headerRow, names);
      return plan;
    }
    plan.files = work_.image.files(*plans, *table, work_.rows, recordLength,
                                   found_ ? &found_->keptWidths() : nullptr);
    plan.warnings = work_.warnings;
    if (work_.replaced > 0)
      plan.warnings.push_back(counted(work_.replaced, "character", "characters") +
                              " stored as the near form that --translit gives");
    for (const std::string& w : importWarnings(*table, plan.files.rows)) plan.warnings.push_back(w);
    return plan;
  }

 private:
  struct Cell {
    std::string text;
    bool cut = false;
    int line = 0;
  };

  int firstLine() const { return firstRow_.empty() ? 1 : firstRow_.front().line; }

  // The fields, once the first row is known.
  void resolve(int values, int line) {
    resolved_ = true;
    std::vector<std::string> headerNames;
    if (options_.headerRow)
      for (const Cell& cell : firstRow_) headerNames.push_back(work_.text.utf8(cell.text));
    const std::vector<std::string>* names = options_.headerRow ? &headerNames : nullptr;
    if (choices_.empty()) {
      found_ = std::make_unique<FoundRows>(work_, values, firstLine(), names);
      return;
    }
    std::vector<FieldPlan> plans;
    const ColumnFault fault = resolveGivenColumns(choices_, names, line, plans);
    if (!fault.text.empty()) {
      work_.stop(fault.line, fault.text);
      return;
    }
    given_ = std::make_unique<GivenRows>(work_, std::move(plans), chosen_);
  }

  // Fields given, no row read: the files of an empty database.
  void resolveEmpty() {
    resolved_ = true;
    std::vector<FieldPlan> plans;
    int column = 0;
    for (const FieldChoice& choice : choices_) {
      FieldPlan field;
      field.choice = choice;
      field.column = ++column;
      plans.push_back(field);
    }
    given_ = std::make_unique<GivenRows>(work_, std::move(plans), false);
  }

  // The key characters a sort of the rows read can take; a fault when none fits.
  int checkKeyRoom(const FieldTable& table, int recordLength) {
    const int indexed = std::min(work_.rows, static_cast<int>(MAX_RECORDS));
    const KeyRoom room = keyRoom(table, recordLength - 1, indexRecordLengthOf(table), indexed);
    if (!room.entriesFit || room.sliceCharacters() < 1)
      work_.faults.add(0, "a sort of " + counted(indexed, "record", "records") + " of " +
                              counted(table.fieldCount, "field", "fields") +
                              " does not fit in the sort's text store: use fewer or shorter "
                              "fields");
    return room.sliceCharacters();
  }

  const ImportOptions& options_;
  ImportWork work_;
  std::vector<FieldChoice> choices_;
  bool chosen_ = false;
  bool resolved_ = false;
  bool rowFault_ = false;  // the row being read has a fault of its form
  int comments_ = 0;       // comment lines skipped
  std::vector<Cell> firstRow_;
  std::unique_ptr<GivenRows> given_;
  std::unique_ptr<FoundRows> found_;
};

void refuseExisting(platform::Disk& disk, const std::string& name) {
  for (const char* extension : {HEADER_EXTENSION, DATA_EXTENSION, INDEX_EXTENSION}) {
    const std::string file = databaseFile(name, extension);
    if (disk.exists(file))
      refuse(shownName(disk, file) + " exists: " + name +
             " is a database already (--replace overwrites it)");
  }
}

}  // namespace

ImportPlan planImport(platform::Disk& disk, const std::string& name,
                      const std::vector<std::string>& fieldArguments, InputBlocks& input,
                      const ImportOptions& options) {
  checkDatabaseName(name);
  return planImport(disk, name, parseFieldArguments(fieldArguments), input, options);
}

ImportPlan planImport(platform::Disk& disk, const std::string& name,
                      const std::vector<FieldChoice>& choices, InputBlocks& input,
                      const ImportOptions& options) {
  if (!options.replace) refuseExisting(disk, name);
  Importer importer(choices, options);
  CsvReader reader(importer, options.delimiter, LONGEST_VALUE, options.comment);
  importer.readBy(reader);
  // A UTF-8 byte-order mark may come split over the first blocks.
  std::string head;
  bool headRead = options.encoding != Encoding::utf8;
  bool ended = false;
  for (;;) {
    const std::string_view block = input.next();
    std::string_view bytes = block;
    if (!headRead) {
      head.append(block);
      if (head.size() < 3 && !block.empty()) continue;
      if (head.starts_with("\xEF\xBB\xBF")) head.erase(0, 3);
      headRead = true;
      bytes = head;
    }
    if (!bytes.empty() && (!reader.feed(bytes) || importer.stopped())) break;
    if (block.empty()) {
      ended = true;
      break;
    }
  }
  if (ended) reader.finish();
  return importer.finish(reader);
}

void writeImport(platform::Disk& disk, const std::string& name, const DatabaseFiles& files,
                 bool replace) {
  const std::string header = databaseFile(name, HEADER_EXTENSION);
  const std::string data = databaseFile(name, DATA_EXTENSION);
  const std::string index = databaseFile(name, INDEX_EXTENSION);
  // A run on the directory holds it from the check of the old index to its new CHAIN.EZ, so
  // the files are not replaced under it; and a run that holds it removes the aside files it
  // finds, as left by runs killed outright, so none may be written while it is not held.
  // Made before the files, it is given up after the aside files of a failed write are gone.
  const platform::DirectoryHold hold(disk);
  // Checked again under the hold: another import of the same new name may have been written
  // since the check before the input was read.
  if (!replace) refuseExisting(disk, name);
  NewFiles written(disk);
  written.add(index, files.index);
  written.add(data, files.data);
  written.add(header, files.header);
  // An order file there describes an index that the replacement takes away: it is replaced
  // with the others by one that records no order, so that no stale one stays.
  const std::string order = databaseFile(name, ORDER_EXTENSION);
  if (disk.exists(order)) written.add(order, noOrderFileBytes());
  written.commitAll();
}

std::vector<std::string> importWarnings(const FieldTable& fields, int rows) {
  std::vector<std::string> warnings;
  if (rows > MAX_RECORDS)
    warnings.push_back(std::to_string(rows) + " records written; a sort indexes only the first " +
                       std::to_string(MAX_RECORDS));
  for (int k = 1; k <= fields.fieldCount; ++k) {
    const std::string& name = fields.fields[k].name;
    if (!dialogueCanTake(name))
      warnings.push_back("field " + cp437ToUtf8(name) +
                         " cannot be chosen in the sort dialogue, which takes names of 1 to 12 "
                         "characters from ' ' to 'z'");
  }
  return warnings;
}

}  // namespace vellumo::frontend
