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
  // "delimiter: comma; --delimiter gives another", for the lines about a row's values.
  std::string delimiterNote() const;
  // A fault line for a row of `values` values that should have as many as `reference` says.
  void countFault(int values, int line, const std::string& reference, const std::string& hint);
  // A fault stands: the files will not be written, so nothing more is kept.
  bool keeping() const { return faults.count() == 0; }

  const ImportOptions& options;
  InputText text;
  const CsvReader* reader = nullptr;
  ImportFaults faults;
  DataImage image;
  std::vector<std::string> warnings;
  int replaced = 0;  // characters stored as their near form
  int rows = 0;
  bool stopped = false;

 private:
  std::string_view converted(std::string_view value, int line, int field,
                             InputText::Result& result);

  std::string scratch_;
};

// The rows of given fields.
class GivenRows {
 public:
  // `plans` and `table` the fields; `chosen`: any field takes its column by =COLUMN, and the
  // rows have as many values as the first (`columns`, at `firstLine`).
  GivenRows(ImportWork& work, std::vector<FieldPlan> plans, bool chosen, int columns,
            int firstLine);

  // Given fields are put in place as their values arrive: no copy is kept.
  void value(int column, std::string_view text, bool cut, int line) {
    if (!rowOpen_) openRow();
    const auto at = static_cast<size_t>(column - 1);
    if (at >= fieldsOfColumn_.size()) return;
    for (size_t k : fieldsOfColumn_[at]) putField(k, text, cut, line);
  }
  // `faulty`: the row has a fault of its form.
  void rowEnd(bool faulty, int values, int line);
  // The line for a row with another number of values than the fields take.
  void countFault(int values, int line);

  const std::vector<FieldPlan>& plans() const { return plans_; }
  const FieldTable& table() const { return table_; }
  int recordLength() const { return recordLength_; }
  std::string fieldName(size_t k) const;

 private:
  void openRow();
  void putField(size_t k, std::string_view text, bool cut, int line);
  void warnOrder(size_t k, int line, const std::string& value);

  ImportWork& work_;
  std::vector<FieldPlan> plans_;
  FieldTable table_;
  int recordLength_ = 1;
  bool chosen_;
  int columns_;
  int firstLine_;
  std::vector<std::vector<size_t>> fieldsOfColumn_;  // the fields of each column
  size_t rowStart_ = 0;
  bool rowOpen_ = false;
  std::vector<RowFault> rowFaults_;
  std::string formatted_;
  std::set<size_t> warned_;
};

// The rows of fields found from the data.
class FoundRows {
 public:
  // `columns` the first row's values, at `firstLine`; `headerNames` its names (with --header).
  FoundRows(ImportWork& work, int columns, int firstLine,
            const std::vector<std::string>* headerNames);

  void value(int column, std::string_view text, bool cut, int line) {
    const auto at = static_cast<size_t>(column - 1);
    if (at >= cells_.size()) return;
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
  bool settled() const { return table_.fieldCount > 0; }
  // The name found for the column, or before the end its base name.
  std::string fieldName(size_t k) const;

 private:
  struct Cell {
    std::string text;
    bool cut = false;
    int line = 0;
  };
  void measureRow();

  ImportWork& work_;
  int columns_;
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
};

}  // namespace vellumo::frontend
