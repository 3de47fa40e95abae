// The rows of an import checked and placed as they arrive: each value of a given field checked
// against its field and put straight into its record; the values of fields found from the data
// measured column by column and kept until the fields are known. A row's faults go to the
// import's faults; once any stands, nothing more is kept.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/run_tables.h"
#include "frontend/csv.h"
#include "frontend/import.h"
#include "frontend/import_columns.h"
#include "frontend/import_files.h"
#include "frontend/import_report.h"
#include "frontend/import_values.h"
#include "frontend/input_text.h"

namespace vellumo::frontend {

// What the rows of one import share.
struct ImportWork {
  explicit ImportWork(const ImportOptions& importOptions)
      : options(importOptions), text(importOptions.encoding, importOptions.transliterate) {}

  // The code page 437 text of a value of field `field`: printable ASCII as it stands, without
  // a copy; else converted, each character without a code gathered as a fault.
  std::string_view codesOf(std::string_view value, int line, int field, InputText::Result& result) {
    if (printableAsciiPrefix(value) == value.size()) {
      result = {};
      return value;
    }
    return converted(value, line, field, result);
  }

  // The fault that ends the reading.
  void stop(int line, std::string text);
  // Counts the row that began at `line`, and stops at the first whose record of
  // `recordLength` bytes would begin past the data limit.
  void countRow(int line, int64_t recordLength);
  // A row of `values` values at `line` where the fields take `needed`, as `reference` says.
  // For a row that begins with # (`hash`, and no --comment), the line names --comment;
  // else --delimiter when the counts suggest another delimiter (a row of one value where more
  // are needed, or `oneValueTaken`: the fields were found from a row of one); else what to do
  // (`otherwise`).
  void countFault(int values, int needed, int line, const std::string& reference,
                  const std::string& otherwise, bool hash, bool oneValueTaken = false);
  // A fault stands: the files will not be written, so nothing more is kept.
  bool keeping() const { return faults.count() == 0; }

  const ImportOptions& options;
  InputText text;
  const CsvReader* reader = nullptr;
  ImportFaults faults;
  ImportImage image;
  std::vector<std::string> warnings;
  int replaced = 0;  // characters stored as their near form
  int rows = 0;
  bool stopped = false;

 private:
  std::string_view converted(std::string_view value, int line, int field,
                             InputText::Result& result);

  std::string scratch_;
};

// The rows of given fields. A row has a value for each field, or with =COLUMN (`chosen`) at
// least up to the last column a field takes; with --fill a row of fewer has the others empty.
class GivenRows {
 public:
  GivenRows(ImportWork& work, std::vector<FieldPlan> plans, bool chosen);

  // Given fields are put in place as their values arrive: no copy is kept.
  void value(int column, std::string_view text, bool cut, int line) {
    if (!rowOpen_) openRow();
    if (column == 1) hashRow_ = text.starts_with('#');
    const auto at = static_cast<size_t>(column - 1);
    if (at >= fieldsOfColumn_.size()) return;
    for (size_t k : fieldsOfColumn_[at]) putField(k, text, cut, line);
  }
  // `faulty`: the row has a fault of its form.
  void rowEnd(bool faulty, int values, int line);
  // The header row of `values` names, which has a name for each column the fields take.
  void headerRow(int values, int line) { takes(values, line, true); }

  const std::vector<FieldPlan>& plans() const { return plans_; }
  const FieldTable& table() const { return table_; }
  int recordLength() const { return recordLength_; }
  std::string fieldName(size_t k) const;
  // The rows that had fewer values than the fields take, filled, and the line of the first.
  int filled() const { return filled_; }
  int firstFilled() const { return firstFilled_; }

 private:
  // Whether a row of `values` values is taken; a fault says why not.
  bool takes(int values, int line, bool header);
  void openRow();
  void putField(size_t k, std::string_view text, bool cut, int line);
  void warnOrder(size_t k, int line, const std::string& value);
  void warnLeadingZero(size_t k, int line, const std::string& value);

  ImportWork& work_;
  std::vector<FieldPlan> plans_;
  FieldTable table_;
  int recordLength_ = 1;
  bool chosen_;
  int needed_ = 0;     // the values a row needs
  size_t widest_ = 0;  // with =COLUMN: the field of the last column taken
  std::vector<std::vector<size_t>> fieldsOfColumn_;  // the fields of each column
  size_t rowStart_ = 0;
  bool rowOpen_ = false;
  bool hashRow_ = false;  // the row's first value begins with #
  std::vector<RowFault> rowFaults_;
  std::string formatted_;
  std::set<std::pair<size_t, bool>> warned_;  // a field's warning given: of leading zeros?
  int filled_ = 0;
  int firstFilled_ = 0;
  int measured_ = 0;
  int firstMeasured_ = 0;
  int lastMeasured_ = 0;
};

// The rows of fields found from the data: a field for each value of the first row; with
// --fill, for each value of the longest row, a row of fewer having the others empty. Every row
// read counts for the lengths, one with a fault too, so that the fields shown after a fault
// hold every value read.
class FoundRows {
 public:
  // `columns` the first row's values, at `firstLine`; `headerNames` its names (with --header).
  FoundRows(ImportWork& work, int columns, int firstLine,
            const std::vector<std::string>* headerNames);

  void value(int column, std::string_view text, bool cut, int line) {
    const auto at = static_cast<size_t>(column - 1);
    if (at >= cells_.size()) {
      // A longer row makes more columns once it has ended (see rowEnd).
      if (at >= static_cast<size_t>(MAX_FIELDS)) return;
      cells_.resize(at + 1);
    }
    Cell& cell = cells_[at];
    cell.text.assign(text);
    cell.cut = cut;
    cell.line = line;
  }
  void rowEnd(bool faulty, int values, int line);

  // The fields the values make, once the input has ended: names, lengths and the table.
  void settle();
  const std::vector<FieldPlan>& plans() const { return plans_; }
  const std::vector<std::string>& renames() const { return renames_; }
  const FieldTable& table() const { return table_; }
  int recordLength() const { return recordLength_; }
  // The row from which each number of values was kept (see ImportImage::files).
  const std::vector<KeptWidth>& keptWidths() const { return keptWidths_; }
  // The name found for the column, or before the end its base name.
  std::string fieldName(size_t k) const;
  // Once settled: the rows with fewer values than the fields, filled, and the first's line.
  int filled() const { return filled_; }
  int firstFilled() const { return firstFilled_; }
  // The lines of the first and the last row the lengths come from.
  int firstMeasured() const { return firstMeasured_; }
  int lastMeasured() const { return lastMeasured_; }

 private:
  struct Cell {
    std::string text;
    bool cut = false;
    int line = 0;
  };
  // Columns for a row of `values` values (--fill); false, and the reading stopped, past
  // MAX_FIELDS.
  bool widen(int values, int line);
  void measureRow(int values, bool taken);

  ImportWork& work_;
  int columns_;       // the values of the longest row
  int firstColumns_;  // of the first, which the others have without --fill
  int firstLine_;
  std::vector<std::string> headerNames_;
  bool headerRow_;
  std::vector<Cell> cells_;
  std::vector<ColumnStats> stats_;
  std::vector<std::string> baseNames_;
  std::vector<std::string> names_;
  std::vector<std::string> renames_;
  std::vector<FieldPlan> plans_;
  FieldTable table_;
  int recordLength_ = 1;
  std::vector<KeptWidth> keptWidths_;
  // With --fill: the rows taken of each number of values, and the line of the first.
  std::vector<std::pair<int, int>> rowsOfWidth_;
  int filled_ = 0;
  int firstFilled_ = 0;
  int measured_ = 0;
  int firstMeasured_ = 0;
  int lastMeasured_ = 0;
};

}  // namespace vellumo::frontend
