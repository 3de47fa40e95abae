/*
 * Checks the rows of an import as their values arrive and turns them into records or kept columns.
 * A row's values come first and rowEnd then judges it as a whole, so what hangs on the count of
 * values waits until then. GivenRows writes values straight into a blank record of the shared
 * image; FoundRows holds one row in cells, measures it, and builds its fields in settle() after
 * the last row. Both work through one ImportWork, whose fault count decides whether anything more
 * is stored: after a fault the rows are still checked, but not kept.
 */
#include "frontend/import_rows.h"

#include <algorithm>

#include "base/field_rules.h"
#include "base/file_layout.h"
#include "frontend/counted.h"

namespace vellumo::frontend {

// Only sets a flag beside the fault: control comes back to the caller, which must return by itself
// where the rest of its work no longer makes sense.
void ImportWork::stop(int line, std::string text) {
  faults.add(line, std::move(text));
  stopped = true;
}

void ImportWork::countRow(int line, int64_t recordLength) {
  ++rows;
  // The rows so far, this one included, are held against the length given now, which for found
  // fields can grow from row to row. With a limit of 1001 and records of 100 bytes, 1000 / 100
  // lets 10 rows pass and the 11th stops. `recordLength` must be at least 1.
  if (rows > (MAX_RECORD_OFFSET - 1) / recordLength)
    stop(line, "line " + std::to_string(line) + ": the data file can hold at most " +
                   std::to_string((MAX_RECORD_OFFSET - 1) / recordLength) + " records of " +
                   std::to_string(recordLength) + " bytes");
}

void ImportWork::countFault(int values, int needed, int line, const std::string& reference,
                            const std::string& otherwise, bool hash, bool oneValueTaken) {
  std::string what = reference;
  // The order of the cases matters: a row "# note" has one value too, but is more likely a comment
  // than a sign of a wrong delimiter.
  if (hash && options.comment == '\0')
    what += ": a line that begins with # is skipped with --comment '#'";
  else if ((values == 1 && needed > 1) || oneValueTaken)
    what += std::string(" (delimiter: ") + delimiterName(reader->delimiter()) +
            "; --delimiter gives another)";
  else
    what += ": " + otherwise;
  // The line number goes into the fault and not into its text, so that rows with the same count of
  // values can share one line of the report.
  faults.add(RowFault{FaultKind::valueCount, line, -1, values, 0, what});
}

std::string_view ImportWork::converted(std::string_view value, int line, int field,
                                       InputText::Result& result) {
  // One buffer serves all conversions, so the view returned holds only until the next value is
  // converted; a caller must be done with it, or have copied it, by then.
  scratch_.clear();
  result =
      text.convert(value, scratch_, [&](char32_t c) { faults.missingCharacter(c, line, field); });
  replaced += result.replaced;
  if (!result.encoded) faults.notEncoded(line, field);
  return scratch_;
}

GivenRows::GivenRows(ImportWork& work, std::vector<FieldPlan> plans, bool chosen)
    : work_(work), plans_(std::move(plans)), chosen_(chosen) {
  // The table comes first because needed_ starts as its count of fields; =COLUMN then replaces it
  // with the last column taken. Fields on columns 2, 5 and 3 give widest_ 1 and needed_ 5, and
  // columns 1 and 4 get empty lists, so their values are passed over.
  recordLength_ = buildFieldTable(plans_, table_);
  needed_ = table_.fieldCount;
  for (size_t k = 0; k < plans_.size(); ++k) {
    const auto at = static_cast<size_t>(plans_[k].column - 1);
    if (fieldsOfColumn_.size() <= at) fieldsOfColumn_.resize(at + 1);
    fieldsOfColumn_[at].push_back(k);
    if (chosen_ && (k == 0 || plans_[k].column > plans_[widest_].column)) widest_ = k;
  }
  if (chosen_ && !plans_.empty()) needed_ = plans_[widest_].column;
}

std::string GivenRows::fieldName(size_t k) const { return cp437ToUtf8(plans_[k].choice.name); }

void GivenRows::rowEnd(bool faulty, int values, int line) {
  // A row may end without any value having arrived; it still needs a record of its own, or the cut
  // below would use the start of an earlier row.
  if (!rowOpen_) openRow();
  rowOpen_ = false;
  // A fault of form hides the check of the count, so that one bad row is not reported twice.
  if (faulty || !takes(values, line, false)) {
    // takes() may just have added a fault, and then nothing is cut, as nothing will be written.
    // The test also guards rowStart_, which openRow sets only while records are kept.
    if (work_.keeping()) work_.image.cutTo(rowStart_);
  } else {
    // Held back until here because in a row with a wrong count the values may stand in the wrong
    // fields, and their faults would mislead. Characters without a code and warnings do not wait:
    // they go to the import at once.
    for (RowFault& fault : rowFaults_) work_.faults.add(std::move(fault));
  }
  rowFaults_.clear();
  work_.countRow(line, recordLength_);
}

bool GivenRows::takes(int values, int line, bool header) {
  if (values < needed_ && work_.options.fill) {
    // The record was opened blank: the fields of the missing values stay empty.
    if (!header && filled_++ == 0) firstFilled_ = line;
    return true;
  }
  // Without =COLUMN the count must match exactly; with it, values past the last column taken are
  // ignored. Where 3 are needed, a row of 4 is taken only with =COLUMN, and a row of 2 only with
  // --fill.
  if (values == needed_ || (chosen_ && values > needed_)) return true;
  const std::string reference =
      chosen_ ? "field " + fieldName(widest_) + " takes column " + std::to_string(needed_)
              : "the fields take " + std::to_string(needed_);
  work_.countFault(values, needed_, line, reference,
                   values < needed_ ? "--fill takes such rows, the missing values empty"
                                    : "FIELD:LENGTH=COLUMN chooses the columns to take",
                   hashRow_ && !header);
  return false;
}

// A blank record at the end of the data for the row whose values arrive.
void GivenRows::openRow() {
  // Set even when nothing is kept, so that the row's later values do not open it again.
  rowOpen_ = true;
  if (!work_.keeping()) return;
  rowStart_ = work_.image.openRecord(static_cast<size_t>(recordLength_));
}

// A value of field k into the row's record; its faults stand only if the row has as many
// values as it should.
void GivenRows::putField(size_t k, std::string_view text, bool cut, int line) {
  const FieldPlan& field = plans_[k];
  // The faults go to the row, not to the import, and each use returns at once, so a value gives at
  // most one of them.
  const auto fault = [&](FaultKind kind, int number, int limit, std::string text) {
    rowFaults_.push_back(RowFault{kind, line, static_cast<int>(k), number, limit, std::move(text)});
  };
  InputText::Result result;
  const std::string_view codes = work_.codesOf(text, line, static_cast<int>(k), result);
  // The conversion has already gathered this fault; the checks below would judge a text that is
  // not the whole value.
  if (!result.encoded || result.missingCount > 0) return;
  std::string_view kept = unpadded(codes, field.justified);
  const auto length = static_cast<size_t>(field.choice.length);
  if (field.choice.decimals > 0 && !kept.empty()) {
    const DecimalForm form = decimalForm(kept, field.choice.decimals);
    if (!form.number) return fault(FaultKind::notANumber, 0, 0, cp437ToUtf8(kept));
    if (form.tooManyDecimals)
      return fault(FaultKind::tooManyDecimals, 0, field.choice.decimals, cp437ToUtf8(kept));
    if (form.negative) warnOrder(k, line, cp437ToUtf8(kept));
    // Copied to a member because `kept` is only a view and is used after `form` is gone. The
    // length check below therefore measures the formatted number, not the one typed.
    formatted_ = form.text;
    kept = formatted_;
  } else if (field.justified && numberOutOfOrder(kept)) {
    warnOrder(k, line, cp437ToUtf8(kept));
  } else if (field.justified && leadingZero(kept)) {
    warnLeadingZero(k, line, cp437ToUtf8(kept));
  }
  // The true length of a cut value is unknown, so it is reported as one more than the longest
  // record.
  if (cut || kept.size() > length)
    return fault(FaultKind::tooLong, cut ? MAX_RECORD_LENGTH + 1 : static_cast<int>(kept.size()),
                 field.choice.length, "");
  // The record's text begins with the first field's value, but for a right-justified one
  // shorter than its field, which blanks come before.
  if (k == 0 && (!field.justified || kept.size() == length) && beginsWithEndMarker(kept))
    return fault(FaultKind::endMarker, 0, 0, "");
  if (!work_.keeping()) return;
  // Plan k is entry k + 1 of the table, and start columns count from 1: a field at column 2 begins
  // 1 byte into the record.
  char* slot = work_.image.at(rowStart_) + (table_.fields[k + 1].startColumn - 1);
  placeInField(slot, length, kept, field.justified);
}

void GivenRows::warnOrder(size_t k, int line, const std::string& value) {
  // The set lets each field give this warning once; the flag keeps it apart from the one on
  // leading zeros, so a field can give both.
  if (!warned_.insert({k, false}).second) return;
  const FieldPlan& field = plans_[k];
  std::string w = "field " + fieldName(k) + ": values such as \"" + value + "\" (line " +
                  std::to_string(line) + ") do not sort by size: a # field orders whole " +
                  "numbers of 0 or more";
  w += field.choice.decimals > 0 ? " and, with decimals, numbers of 0 or more"
                                 : " (NAME#:LENGTH.DECIMALS holds decimals of 0 or more)";
  work_.warnings.push_back(w);
}

// The values are stored as typed, right-justified: "007" comes after "  8" and " 10".
void GivenRows::warnLeadingZero(size_t k, int line, const std::string& value) {
  if (!warned_.insert({k, true}).second) return;
  work_.warnings.push_back("field " + fieldName(k) + ": values such as \"" + value + "\" (line " +
                           std::to_string(line) +
                           ") keep their leading zeros and do not sort by size: such a value "
                           "comes after every number of fewer digits (without the # the field "
                           "holds them as text)");
}

FoundRows::FoundRows(ImportWork& work, int columns, int firstLine,
                     const std::vector<std::string>* headerNames)
    : work_(work),
      columns_(0),
      firstColumns_(columns),
      firstLine_(firstLine),
      headerRow_(headerNames != nullptr) {
  // Must come before widen(), which takes the base names from these.
  if (headerNames != nullptr) headerNames_ = *headerNames;
  widen(columns, firstLine);
}

bool FoundRows::widen(int values, int line) {
  if (values > MAX_FIELDS) {
    // columns_ is 0 only for the first row, so a first row with too many values stops the reading,
    // while a later one without --fill is just a faulty row.
    if (!work_.options.fill && columns_ > 0) {
      // A row of another count, a fault: the fields shown take the first MAX_FIELDS values.
      values = MAX_FIELDS;
    } else {
      work_.stop(line, "line " + std::to_string(line) + " has " + std::to_string(values) +
                           " values, and a database holds at most " + std::to_string(MAX_FIELDS) +
                           " fields: choose the columns to take (FIELD:LENGTH=COLUMN, by name or "
                           "number)");
      return false;
    }
  }
  for (int k = columns_ + 1; k <= values; ++k)
    baseNames_.push_back(baseName(k, k <= static_cast<int>(headerNames_.size())
                                         ? headerNames_[static_cast<size_t>(k - 1)]
                                         : std::string()));
  columns_ = values;
  // Grown but never shrunk: value() may have made cells for the row now ending, and they still
  // hold its values.
  if (cells_.size() < static_cast<size_t>(values)) cells_.resize(static_cast<size_t>(values));
  stats_.resize(static_cast<size_t>(values));
  // The row now ending is not yet counted, so work_.rows is its 0-based place: growing from 3 to 5
  // fields at the tenth row adds {9, 5} after the first entry {0, 3}.
  keptWidths_.push_back({work_.rows, values});
  return true;
}

std::string FoundRows::fieldName(size_t k) const {
  return names_.empty() ? baseNames_[k] : names_[k];
}

void FoundRows::rowEnd(bool faulty, int values, int line) {
  const bool fill = work_.options.fill;
  // Every row read counts for the fields shown, a row of another count too: they are the
  // fields --fill would make.
  if (values > columns_ && !widen(values, line)) return;
  // Compared with the first row and not with columns_, which a faulty longer row also raises:
  // after a first row of 3 and a row of 5, rows of 3 are still the right ones.
  const bool taken = !faulty && (fill || values == firstColumns_);
  if (!faulty && !taken)
    work_.countFault(values, firstColumns_, line,
                     "line " + std::to_string(firstLine_) + " has " + std::to_string(firstColumns_),
                     values < firstColumns_
                         ? "--fill takes such rows, the missing values empty"
                         : "--fill takes every row, a field for each value of the longest and "
                           "the missing values empty",
                     cells_[0].text.starts_with('#'), firstColumns_ == 1);
  if (taken && fill) {
    // Which rows count as filled is known only at the end, since a longer row may still come, so
    // they are tallied by width for settle().
    if (rowsOfWidth_.size() <= static_cast<size_t>(values))
      rowsOfWidth_.resize(static_cast<size_t>(values) + 1);
    auto& [rows, first] = rowsOfWidth_[static_cast<size_t>(values)];
    if (rows++ == 0) first = line;
  }
  measureRow(values, taken);
  if (measured_++ == 0) firstMeasured_ = line;
  lastMeasured_ = line;
  // Starts at 1 for the byte a record has besides its fields, and an empty column still takes 1:
  // longest values of 8, 0 and 4 give 1 + 8 + 1 + 4 = 14.
  int64_t length = 1;
  for (const ColumnStats& s : stats_) length += std::max(1, s.longest);
  work_.countRow(line, length);
}

// The row's values measured and, when it is `taken`, checked and kept; those it lacks (--fill)
// kept empty.
void FoundRows::measureRow(int values, bool taken) {
  for (size_t k = 0; k < static_cast<size_t>(columns_); ++k) {
    // Past `values` the cells may still hold text of an earlier row, so they are not read. An
    // empty entry keeps the column's place: a row of 3 among 5 columns adds two.
    if (k >= static_cast<size_t>(values)) {
      if (taken && work_.keeping()) work_.image.keep({});
      continue;
    }
    const Cell& cell = cells_[k];
    InputText::Result result;
    const std::string_view codes = work_.codesOf(cell.text, cell.line, static_cast<int>(k), result);
    if (!result.encoded) {
      // Its length as bytes, as a file in another encoding of one byte a character has it.
      stats_[k].addUnreadable(unpadded(cell.text, false).size(), cell.cut);
      continue;
    }
    const std::string_view kept = unpadded(codes, false);
    // Measured before the test of `taken`, so that rows of another count widen the fields too.
    stats_[k].add(kept, result.missingCount, cell.cut);
    if (!taken) continue;
    if (k == 0 && beginsWithEndMarker(kept))
      work_.faults.add(RowFault{FaultKind::endMarker, cell.line, 0, 0, 0, ""});
    if (!work_.keeping()) continue;
    work_.image.keep(kept);
  }
}

// To be called once, after the last row: it adds to filled_ and plans_ without clearing them.
void FoundRows::settle() {
  for (size_t values = 0; values < rowsOfWidth_.size() && values < static_cast<size_t>(columns_);
       ++values) {
    const auto [rows, first] = rowsOfWidth_[values];
    if (rows == 0) continue;
    // The widths are visited by size and not by line, so the earliest line has to be searched for.
    // With rows of 3, 3 and 5 values, the two of 3 are the filled ones.
    if (filled_ == 0 || first < firstFilled_) firstFilled_ = first;
    filled_ += rows;
  }
  std::vector<bool> numbers;
  std::vector<ColumnStats::Field> fields;
  for (const ColumnStats& s : stats_) {
    fields.push_back(s.field());
    numbers.push_back(fields.back().number);
  }
  names_ = foundNames(baseNames_, numbers, headerRow_ ? &headerNames_ : nullptr, renames_);
  int total = 0;
  for (size_t k = 0; k < fields.size(); ++k) {
    FieldPlan field;
    field.column = static_cast<int>(k) + 1;
    field.choice.name = names_[k];
    field.choice.decimals = fields[k].decimals;
    field.choice.length = fields[k].length;
    total += field.choice.length;
    plans_.push_back(field);
  }
  // The plans and names are complete by now and can be shown with the fault, but the table is not
  // built and recordLength_ stays 1.
  if (!fitsInARecord(total)) {
    work_.faults.add(0, tooLongForARecord("the longest values of the columns", total) +
                            ": choose fewer columns (FIELD:LENGTH=COLUMN)");
    return;
  }
  recordLength_ = buildFieldTable(plans_, table_);
}

}  // namespace vellumo::frontend
