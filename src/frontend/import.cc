#include "frontend/import.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "base/field_rules.h"
#include "base/file_layout.h"
#include "base/item_reader.h"
#include "base/text_file.h"
#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/key_room.h"
#include "frontend/new_files.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

// A value is kept up to the bytes of the longest record in UTF-8, and one more.
constexpr size_t LONGEST_VALUE = 4 * MAX_RECORD_LENGTH + 4;
// Characters without a code are counted one by one up to this many different ones.
constexpr size_t MOST_MISSING_KINDS = 1000;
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

[[noreturn]] void refuse(const std::string& line) { throw FrontEndError{line}; }
[[noreturn]] void refuseArgument(const std::string& line) {
  throw FrontEndError{line, EXIT_BAD_ARGUMENTS};
}

std::string hex(char32_t c) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
  return number;
}

// A character for a message: shown between quotation marks, except a control or format
// character, which would move the cursor or turn the text around.
std::string shownCharacter(char32_t c) {
  const bool hidden = c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0x200B && c <= 0x200F) ||
                      (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
  if (c == U'\n' || c == U'\r') return "(" + hex(c) + ", a line break)";
  if (c == U'\t') return "(" + hex(c) + ", a tab)";
  return hidden ? "(" + hex(c) + ")" : "\"" + utf8Of(c) + "\" (" + hex(c) + ")";
}

bool parseNumber(std::string_view text, int& number) {
  if (text.empty() || text.size() > 5) return false;
  number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// In the lengths of kept values (see keepValue), a nibble each: the longest length a nibble
// holds alone, and the marks of a length with a number's leading blanks and zeros, and of the
// three spelled out.
constexpr unsigned SHORT_LENGTH = 13;
constexpr unsigned PREFIXED = 14;
constexpr unsigned SPELLED_OUT = 15;

// Digits with at most one point among or after them, as a number's value stands.
bool plainNumber(std::string_view text) {
  bool digit = false;
  bool point = false;
  for (char c : text) {
    if (c == '.' && !point)
      point = true;
    else if (isDigit(c))
      digit = true;
    else
      return false;
  }
  return digit;
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number of zero or more digits before a point and of digits after it, as a # field with
// decimals stores it: no leading zeros but one before the point, exactly `decimals` digits
// after it. Nothing when `text` is no such number or has more decimals.
struct DecimalForm {
  bool number = false;
  bool tooManyDecimals = false;
  bool negative = false;
  std::string text;
};

DecimalForm decimalForm(std::string_view text, int decimals) {
  DecimalForm form;
  std::string_view rest = text;
  if (!rest.empty() && rest[0] == '-') {
    form.negative = true;
    rest.remove_prefix(1);
  }
  const size_t point = rest.find('.');
  std::string_view whole = rest.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : rest.substr(point + 1);
  const bool digits =
      (whole.empty() || allDigits(whole)) && (fraction.empty() || allDigits(fraction));
  if (!digits || (whole.empty() && fraction.empty())) return form;
  form.number = true;
  if (fraction.size() > static_cast<size_t>(decimals)) {
    form.tooManyDecimals = true;
    return form;
  }
  while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
  form.text = (form.negative ? "-" : "") + std::string(whole.empty() ? "0" : whole) + "." +
              std::string(fraction) +
              std::string(static_cast<size_t>(decimals) - fraction.size(), '0');
  return form;
}

// A value that reads as a number but is no whole number of zero or more: a sign, a point or a
// thousands separator among digits.
bool numberOutOfOrder(std::string_view text) {
  if (text.empty() || allDigits(text)) return false;
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != '-' && c != '+' && c != '.' && c != ',' && c != '\'')
      return false;
  }
  return digit;
}

// A letter or digit for a field name made from a column's name: ASCII as it is, a letter
// with an accent without it; 0 for anything else.
char nameCharacter(char32_t c) {
  if (c < 0x80) return std::isalnum(static_cast<int>(c)) ? static_cast<char>(c) : '\0';
  static constexpr std::pair<char, const char*> ACCENTED[] = {
      {'A', "ÄÅ"},   {'a', "àáâäåæ"}, {'C', "Ç"}, {'c', "ç"}, {'E', "É"},    {'e', "éêëè"},
      {'i', "ïîìí"}, {'N', "Ñ"},      {'n', "ñ"}, {'O', "Ö"}, {'o', "ôöòó"}, {'U', "Ü"},
      {'u', "üûùú"}, {'y', "ÿ"},      {'s', "ß"}, {'A', "Æ"}};
  for (const auto& [ascii, chars] : ACCENTED) {
    const std::string_view text(chars);
    size_t i = 0;
    while (i < text.size())
      if (nextUtf8(text, i) == c) return ascii;
  }
  const char near = nearForm(c);
  return std::isalnum(static_cast<unsigned char>(near)) ? near : '\0';
}

// An argument as a shell takes it back.
std::string shellWord(const std::string& word) {
  const bool plain =
      !word.empty() && word[0] != '#' && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("_#:.=-+/,%@").find(c) != std::string_view::npos;
      });
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a column's values are, for a field found from the data.
struct ColumnStats {
  int longest = 0;        // code page 437 characters, trailing blanks left out
  int longestNumber = 0;  // of the values with leading blanks left out too
  bool values = false;    // a non-empty value was seen
  bool whole = true;      // every non-empty value is a whole number of zero or more
  bool decimal = true;    // every non-empty value is a number of zero or more with a point or not
  int wholeDigits = 1;    // digits before the point, leading zeros left out
  int decimals = 0;       // most digits after the point
  bool cut = false;       // a value longer than any record
};

struct FieldPlan {
  FieldChoice choice;
  int column = 0;  // 1-based
  bool justified = false;
};

// Faults that stand once a kind, with how often and where first.
struct Gathered {
  int count = 0;
  int line = 0;
  std::string field;
};

class Importer : public CsvSink {
 public:
  Importer(const std::vector<FieldChoice>& choices, const ImportOptions& options)
      : options_(options), text_(options.encoding, options.transliterate), choices_(choices) {
    inferred_ = choices.empty();
    for (const FieldChoice& c : choices) chosen_ = chosen_ || !c.column.empty();
  }

  bool stopped() const { return stopped_; }
  void readBy(const CsvReader& reader) { reader_ = &reader; }

  void value(int column, std::string_view text, bool cut, int line) override {
    if (stopped_) return;
    if (!resolved_) {
      firstRow_.push_back({std::string(text), cut, line});
      return;
    }
    if (rowFault_) return;
    const auto at = static_cast<size_t>(column - 1);
    if (inferred_) {
      if (at >= cells_.size()) return;
      Cell& cell = cells_[at];
      cell.text.assign(text);
      cell.cut = cut;
      cell.line = line;
      return;
    }
    // Given fields are put in place as their values arrive: no copy is kept.
    if (!rowOpen_) openRow();
    if (at >= fieldsOfColumn_.size()) return;
    for (size_t k : fieldsOfColumn_[at]) putField(k, text, cut, line);
  }

  void rowEnd(int values, int line) override {
    if (stopped_) return;
    if (!resolved_) {
      resolve(values, line);
      if (stopped_ || options_.headerRow) {
        // The header row of given fields has one name a field, as every row has a value.
        if (!stopped_ && !inferred_ && !chosen_ && !rowFault_ && values != table_.fieldCount)
          countFault(values, line);
        rowFault_ = false;
        return;
      }
      if (!inferred_) {
        for (size_t k = 0; k < firstRow_.size(); ++k)
          value(static_cast<int>(k + 1), firstRow_[k].text, firstRow_[k].cut, firstRow_[k].line);
      } else {
        for (size_t k = 0; k < firstRow_.size() && k < cells_.size(); ++k) cells_[k] = firstRow_[k];
      }
    }
    const bool faulty = rowFault_;
    rowFault_ = false;
    if (inferred_) {
      if (faulty) {
        countRow(line);
        return;
      }
      dataRow(values, line);
      return;
    }
    if (!rowOpen_) openRow();
    rowOpen_ = false;
    const bool wrongCount = values != (chosen_ ? columns_ : table_.fieldCount);
    if (faulty || wrongCount) {
      if (!faulty) countFault(values, line);
      if (!dataStopped_) data_.resize(rowStart_);
    } else {
      for (auto& [at, text] : rowFaults_) addFault(at, std::move(text));
    }
    rowFaults_.clear();
    countRow(line);
  }

  void fault(int line, const std::string& text) override {
    // Once stopped, the rest of the block the reader is in is not looked at, as the blocks
    // after it are not read.
    if (stopped_) return;
    addFault(line, "line " + std::to_string(line) + ": " + text);
    rowFault_ = true;
  }

  // Called once the input has ended.
  ImportPlan finish(const CsvReader& reader) {
    ImportPlan plan;
    if (!resolved_ && faultCount_ == 0) {
      if (inferred_ || chosen_) {
        addFault(0, "the input holds no rows, so no fields can be found from it");
      } else {
        resolveEmpty();
      }
    }
    if (resolved_ && inferred_) settleInferred();
    if (resolved_) plan.fields = table_;
    if (resolved_ && faultCount_ == 0) checkKeyRoom();
    gatherFaults();
    if (resolved_ && !plans_.empty() &&
        (inferred_ || chosen_ || reader.delimiter() != ',' || options_.encoding != Encoding::utf8))
      plan.summary = summary(reader);
    if (faultCount_ > 0) {
      std::stable_sort(faults_.begin(), faults_.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (size_t k = 0; k < faults_.size() && k < FAULTS_SHOWN; ++k)
        plan.faults.push_back(faults_[k].second);
      if (faultCount_ > FAULTS_SHOWN)
        plan.faults.push_back("and " +
                              counted(faultCount_ - FAULTS_SHOWN, "more fault", "more faults"));
      plan.faults.push_back(
          counted(faultCount_, "fault", "faults") + ", nothing written (" +
          (options_.headerRow ? "lines counted from the top of the input: the header row is line 1"
                              : "lines counted from 1 at the top of the input") +
          ")");
      return plan;
    }
    plan.files = makeFiles();
    plan.warnings = warnings_;
    if (replaced_ > 0)
      plan.warnings.push_back(counted(replaced_, "character", "characters") +
                              " stored as the near form that --translit gives");
    for (const std::string& w : importWarnings(table_, plan.files.rows)) plan.warnings.push_back(w);
    return plan;
  }

 private:
  struct Cell {
    std::string text;
    bool cut = false;
    int line = 0;
  };

  void addFault(int line, std::string text) {
    ++faultCount_;
    dataStopped_ = true;
    // Faults come in line order, except those gathered at the end: the first ones are enough.
    if (faults_.size() < FAULTS_SHOWN)
      faults_.emplace_back(line == 0 ? INT32_MAX : line, std::move(text));
  }

  void stop(int line, std::string text) {
    addFault(line, std::move(text));
    stopped_ = true;
  }

  std::string delimiterNote() const {
    return std::string("delimiter: ") + delimiterName(reader_->delimiter()) +
           (options_.delimiter == '\0' ? "; --delimiter gives another" : "");
  }

  // The fields, once the first row is known.
  void resolve(int values, int line) {
    resolved_ = true;
    columns_ = values;
    std::vector<std::string> headerNames;
    if (options_.headerRow)
      for (const Cell& cell : firstRow_) headerNames.push_back(text_.utf8(cell.text));
    if (inferred_) {
      if (values > MAX_FIELDS) {
        stop(line, "line " + std::to_string(line) + " has " + std::to_string(values) +
                       " values, and a database holds at most " + std::to_string(MAX_FIELDS) +
                       " fields: choose the columns to take (FIELD:LENGTH=COLUMN, by name or "
                       "number) (" +
                       delimiterNote() + ")");
        return;
      }
      for (int k = 1; k <= values; ++k) {
        FieldPlan field;
        field.column = k;
        plans_.push_back(field);
      }
      stats_.resize(static_cast<size_t>(values));
      headerNames_ = headerNames;
      for (int k = 1; k <= values; ++k)
        baseNames_.push_back(baseName(k, k <= static_cast<int>(headerNames.size())
                                             ? headerNames[static_cast<size_t>(k - 1)]
                                             : std::string()));
    } else {
      int previous = 0;
      for (const FieldChoice& choice : choices_) {
        FieldPlan field;
        field.choice = choice;
        int number = 0;
        if (choice.column.empty()) {
          field.column = previous + 1;
        } else if (parseNumber(choice.column, number)) {
          field.column = number;
        } else if (!options_.headerRow) {
          stop(0, "field " + choice.argument +
                      " names its column, which takes --header (or give the column's number)");
          return;
        } else {
          std::vector<int> named;
          for (size_t k = 0; k < headerNames.size(); ++k)
            if (headerNames[k] == choice.column) named.push_back(static_cast<int>(k) + 1);
          if (named.empty()) {
            stop(line, "field " + choice.argument + ": no column of the header row (line " +
                           std::to_string(line) + ") is named \"" + choice.column + "\"");
            return;
          }
          if (named.size() > 1) {
            std::string columns;
            std::string numbers;
            for (size_t k = 0; k < named.size(); ++k) {
              const std::string n = std::to_string(named[k]);
              const char* between = k == 0 ? "" : k + 1 == named.size() ? " and " : ", ";
              columns += between + n;
              numbers += (k == 0 ? "=" : k + 1 == named.size() ? " or =" : ", =") + n;
            }
            stop(line, "field " + choice.argument + ": columns " + columns +
                           " of the header row (line " + std::to_string(line) + ") are " +
                           (named.size() == 2 ? "both" : "all") + " named \"" + choice.column +
                           "\": give the column's number (" + numbers + ")");
            return;
          }
          field.column = named.front();
        }
        if (chosen_ && (field.column < 1 || field.column > values)) {
          const std::string rows = " (" + delimiterNote() + ")";
          if (choice.column.empty())
            stop(line,
                 "field " + choice.argument + " takes column " + std::to_string(field.column) +
                     ", the one after the previous field's, and line " + std::to_string(line) +
                     " has " + counted(values, "column", "columns") + rows);
          else
            stop(line, "field " + choice.argument + " names column " +
                           std::to_string(field.column) + ", and line " + std::to_string(line) +
                           " has " +
                           (values == 1   ? std::string("column 1 only")
                            : values == 2 ? std::string("columns 1 and 2")
                                          : "columns 1 to " + std::to_string(values)) +
                           rows);
          return;
        }
        previous = field.column;
        plans_.push_back(field);
      }
      buildTable();
    }
    if (inferred_) {
      cells_.resize(plans_.size());
      return;
    }
    for (size_t k = 0; k < plans_.size(); ++k) {
      const auto at = static_cast<size_t>(plans_[k].column - 1);
      if (fieldsOfColumn_.size() <= at) fieldsOfColumn_.resize(at + 1);
      fieldsOfColumn_[at].push_back(k);
    }
  }

  // Fields given, no row read: the files of an empty database.
  void resolveEmpty() {
    resolved_ = true;
    int column = 0;
    for (const FieldChoice& choice : choices_) {
      FieldPlan field;
      field.choice = choice;
      field.column = ++column;
      plans_.push_back(field);
    }
    buildTable();
  }

  void buildTable() {
    int total = 0;
    for (FieldPlan& field : plans_) {
      FieldEntry& entry = table_.fields[++table_.fieldCount];
      entry.name = field.choice.name;
      entry.startColumn = static_cast<int16_t>(total + 1);
      entry.length = static_cast<int16_t>(field.choice.length);
      field.justified = rightJustified(entry.name);
      total += field.choice.length;
    }
    recordLength_ = total + 1;
  }

  // Converts a cell to code page 437 into `out`; gathers the faults of its characters.
  InputText::Result convert(std::string_view text, int line, size_t field, std::string& out) {
    out.clear();
    const InputText::Result result = text_.convert(text, out, [&](char32_t c) {
      auto it = missing_.find(c);
      if (it == missing_.end()) {
        if (missing_.size() >= MOST_MISSING_KINDS) {
          ++missingOthers_;
          return;
        }
        it = missing_.emplace(c, Gathered{0, line, fieldName(field)}).first;
      }
      ++it->second.count;
    });
    replaced_ += result.replaced;
    if (!result.encoded) {
      if (notEncoded_.count++ == 0) {
        notEncoded_.line = line;
        notEncoded_.field = fieldName(field);
      }
    }
    return result;
  }

  // The value's code page 437 text: printable ASCII as it stands, without a copy.
  std::string_view codesOf(std::string_view text, int line, size_t field,
                           InputText::Result& result) {
    if (printableAsciiPrefix(text) == text.size()) {
      result = {};
      return text;
    }
    result = convert(text, line, field, scratch_);
    return scratch_;
  }

  static bool stored(const InputText::Result& result) {
    return result.encoded && result.missingCount == 0;
  }

  std::string fieldName(size_t k) const {
    if (inferred_) return names_.empty() ? baseNames_[k] : names_[k];
    return cp437ToUtf8(plans_[k].choice.name);
  }

  void countFault(int values, int line) {
    addFault(line,
             "line " + std::to_string(line) + " has " + counted(values, "value", "values") + "; " +
                 (inferred_ || chosen_
                      ? "line " + std::to_string(firstLine()) + " has " + std::to_string(columns_)
                      : "the database has " + counted(table_.fieldCount, "field", "fields")) +
                 " (" + delimiterNote() + ")" +
                 (!inferred_ && !chosen_ && values > table_.fieldCount
                      ? ": FIELD:LENGTH=COLUMN takes chosen columns"
                      : ""));
  }

  // The rows of fields found from the data.
  void dataRow(int values, int line) {
    if (values != columns_)
      countFault(values, line);
    else
      inferRow(line);
    countRow(line);
  }

  // A blank record at the end of the data for the row whose values arrive.
  void openRow() {
    rowOpen_ = true;
    rowStart_ = data_.size();
    if (dataStopped_) return;
    makeRoom(data_, static_cast<size_t>(recordLength_));
    data_.append(static_cast<size_t>(recordLength_), ' ');
  }

  int firstLine() const { return firstRow_.empty() ? 1 : firstRow_.front().line; }

  // The data limit, checked as rows arrive: the end marker must begin before 8 MiB.
  void countRow(int line) {
    ++rows_;
    int64_t length = recordLength_;
    if (inferred_) {
      length = 1;
      for (const ColumnStats& s : stats_) length += std::max(1, s.longest);
    }
    if (rows_ > (MAX_RECORD_OFFSET - 1) / length)
      stop(line, "line " + std::to_string(line) + ": the data file can hold at most " +
                     std::to_string((MAX_RECORD_OFFSET - 1) / length) + " records of " +
                     std::to_string(length) + " bytes");
  }

  // A value of field k into the row's record; its faults stand only if the row has as many
  // values as it should.
  void putField(size_t k, std::string_view text, bool cut, int line) {
    const FieldPlan& field = plans_[k];
    // Made only for a fault: most values have none.
    const auto place = [&] { return "line " + std::to_string(line) + ", field " + fieldName(k); };
    const auto fault = [&](std::string what) { rowFaults_.emplace_back(line, place() + what); };
    InputText::Result result;
    const std::string_view codes = codesOf(text, line, k, result);
    if (!stored(result)) return;
    std::string_view kept = unpadded(codes, field.justified);
    const auto length = static_cast<size_t>(field.choice.length);
    if (field.choice.decimals > 0 && !kept.empty()) {
      const DecimalForm form = decimalForm(kept, field.choice.decimals);
      if (!form.number) return fault(": \"" + cp437ToUtf8(kept) + "\" is not a number");
      if (form.tooManyDecimals)
        return fault(": \"" + cp437ToUtf8(kept) + "\" has more than " +
                     counted(field.choice.decimals, "decimal", "decimals") +
                     ", which the field holds");
      if (form.negative) warnOrder(k, line, cp437ToUtf8(kept));
      formatted_ = form.text;
      kept = formatted_;
    } else if (field.justified && numberOutOfOrder(kept)) {
      warnOrder(k, line, cp437ToUtf8(kept));
    }
    if (cut || kept.size() > length)
      return fault(": the value has " +
                   (cut ? std::string("more than 32767") : std::to_string(kept.size())) +
                   " characters; the field holds " + std::to_string(length));
    if (k == 0 && (field.justified ? kept.size() == length : !kept.empty()) &&
        kept[0] == END_MARKER)
      return fault(": a record cannot begin with \\, which ends the data");
    if (dataStopped_) return;
    char* slot = data_.data() + rowStart_ + (table_.fields[k + 1].startColumn - 1);
    placeInField(slot, length, kept, field.justified);
  }

  void warnOrder(size_t k, int line, const std::string& value) {
    if (warned_.insert(k).second) {
      const FieldPlan& field = plans_[k];
      std::string w = "field " + fieldName(k) + ": values such as \"" + value + "\" (line " +
                      std::to_string(line) + ") do not sort by size: a # field orders whole " +
                      "numbers of 0 or more";
      w += field.choice.decimals > 0 ? " and, with decimals, numbers of 0 or more"
                                     : " (NAME#:LENGTH.DECIMALS holds decimals of 0 or more)";
      warnings_.push_back(w);
    }
  }

  void inferRow(int line) {
    for (size_t k = 0; k < plans_.size(); ++k) {
      const Cell& cell = cells_[k];
      ColumnStats& s = stats_[k];
      InputText::Result result;
      const std::string_view codes = codesOf(cell.text, cell.line, k, result);
      if (!result.encoded) continue;
      // A character without a code counts as one, for the lengths shown with the faults.
      const std::string_view kept = unpadded(codes, false);
      if (cell.cut) s.cut = true;
      s.longest = std::max(s.longest, static_cast<int>(kept.size()) + result.missingCount);
      const std::string_view number = unpadded(codes, true);
      s.longestNumber =
          std::max(s.longestNumber, static_cast<int>(number.size()) + result.missingCount);
      if (!number.empty()) {
        s.values = true;
        if (!allDigits(number)) s.whole = false;
        const size_t point = number.find('.');
        if (point == std::string_view::npos) {
          if (!allDigits(number))
            s.decimal = false;
          else
            s.wholeDigits = std::max(s.wholeDigits, static_cast<int>(number.size()));
        } else {
          // As decimalForm takes them: ".5" and "5." are numbers, "." is not.
          const std::string_view before = number.substr(0, point);
          const std::string_view after = number.substr(point + 1);
          if ((!before.empty() && !allDigits(before)) || (!after.empty() && !allDigits(after)) ||
              (before.empty() && after.empty())) {
            s.decimal = false;
          } else {
            std::string_view digits = before;
            while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
            s.wholeDigits = std::max(s.wholeDigits, static_cast<int>(digits.size()));
            s.decimals = std::max(s.decimals, static_cast<int>(after.size()));
          }
        }
      }
      if (k == 0 && !kept.empty() && kept[0] == END_MARKER)
        addFault(line, "line " + std::to_string(cell.line) + ", field " + fieldName(k) +
                           ": a record cannot begin with \\, which ends the data");
      if (dataStopped_) continue;
      keepValue(kept);
    }
  }

  // The values of fields found from the data are kept end to end at the start of the data
  // image, each in no more bytes than its field will take, whatever the column turns out to
  // hold. Only a number can go to a field shorter than itself (its leading blanks are left
  // out of a # field, its leading zeros out of a decimal form): a number's leading blanks and
  // zeros are counted instead, in `lengths_` beside each value's length. So the records can
  // be laid out in place.
  void keepValue(std::string_view kept) {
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
    makeRoom(lengths_, 13);
    // Read from the end, a nibble at a time. A last nibble up to SHORT_LENGTH is the length
    // of a value kept whole; PREFIXED follows the length (two nibbles) and blanks + 4 * zeros
    // (up to 3 of each, but not both 3); SPELLED_OUT follows the length, blanks and zeros in
    // eight nibbles each.
    if (blanks == 0 && zeros == 0 && rest.size() <= SHORT_LENGTH) {
      putNibble(static_cast<unsigned>(rest.size()));
    } else if (blanks <= 3 && zeros <= 3 && blanks + 4 * zeros < 15 && rest.size() <= 255) {
      putNumber(static_cast<uint32_t>(rest.size()), 2);
      putNibble(static_cast<unsigned>(blanks + 4 * zeros));
      putNibble(PREFIXED);
    } else {
      for (const size_t n : {rest.size(), blanks, zeros}) putNumber(static_cast<uint32_t>(n), 8);
      putNibble(SPELLED_OUT);
    }
  }

  void putNibble(unsigned nibble) {
    if (nibbles_ % 2 == 0)
      lengths_ += static_cast<char>(nibble);
    else
      lengths_.back() =
          static_cast<char>(static_cast<unsigned char>(lengths_.back()) | nibble << 4);
    ++nibbles_;
  }

  void putNumber(uint32_t number, int nibbles) {
    for (int k = 0; k < nibbles; ++k) putNibble((number >> (4 * k)) & 15);
  }

  unsigned nibbleAt(size_t at) const {
    return (static_cast<unsigned char>(lengths_[at / 2]) >> (at % 2 * 4)) & 15;
  }

  uint32_t numberAt(size_t at, int nibbles) const {
    uint32_t number = 0;
    for (int k = 0; k < nibbles; ++k)
      number |= static_cast<uint32_t>(nibbleAt(at + static_cast<size_t>(k))) << (4 * k);
    return number;
  }

  // The value kept last of those before nibble `end` of `lengths_`, into `value_`; moves
  // `end` and `from` (the end of the kept values) before it.
  void takeValue(size_t& end, size_t& from) {
    const unsigned last = nibbleAt(end - 1);
    uint32_t length = last;
    uint32_t blanks = 0;
    uint32_t zeros = 0;
    if (last == SPELLED_OUT) {
      end -= 1 + 3 * 8;
      length = numberAt(end, 8);
      blanks = numberAt(end + 8, 8);
      zeros = numberAt(end + 16, 8);
    } else if (last == PREFIXED) {
      end -= 4;
      length = numberAt(end, 2);
      blanks = nibbleAt(end + 2) % 4;
      zeros = nibbleAt(end + 2) / 4;
    } else {
      --end;
    }
    from -= length;
    value_.assign(blanks, ' ');
    value_.append(zeros, '0');
    value_.append(data_.data() + from, length);
  }

  // A column's name as letters, digits and '_' (for each run of anything else), without a
  // '#' at its end, which the column's values decide; F and the column's number for none.
  static std::string baseName(int column, std::string_view source) {
    if (rightJustified(source)) source.remove_suffix(1);
    std::string base;
    bool gap = false;
    size_t i = 0;
    while (i < source.size()) {
      const char c = nameCharacter(nextUtf8(source, i));
      if (c == '\0') {
        gap = !base.empty();
        continue;
      }
      if (gap) base += '_';
      gap = false;
      base += c;
    }
    return base.empty() ? "F" + std::to_string(column) : base;
  }

  // The names and lengths found from the data.
  void settleInferred() {
    std::set<std::string> taken;
    int total = 0;
    for (size_t k = 0; k < plans_.size(); ++k) {
      ColumnStats& s = stats_[k];
      FieldPlan& field = plans_[k];
      const bool decimals = s.values && s.decimal && !s.whole && s.decimals > 0;
      const bool number = s.values && (s.whole || decimals);
      const std::string source = k < headerNames_.size() ? headerNames_[k] : std::string();
      const std::string& base = baseNames_[k];
      const size_t room = MAX_NAME_ANSWER - (number ? 1 : 0);
      std::string name;
      for (int n = 1;; ++n) {
        // Not "_" + to_string(n): GCC 12 warns falsely (-Wrestrict) on that sum.
        const std::string suffix = n == 1 ? "" : std::string("_") + std::to_string(n);
        std::string cut = base.substr(0, room - std::min(room, suffix.size()));
        while (!cut.empty() && cut.back() == '_') cut.pop_back();
        name = cut + suffix + (number ? "#" : "");
        if (taken.insert(name).second) break;
      }
      if (options_.headerRow && name != source)
        renames_.push_back(
            "column " + std::to_string(k + 1) + " " +
            (source.empty() ? std::string("(no name in the header row)") : "\"" + source + "\"") +
            " is named " + name);
      names_.push_back(name);
      field.choice.name = name;
      field.choice.argument.clear();
      field.choice.decimals = decimals ? s.decimals : 0;
      int length = number ? s.longestNumber : s.longest;
      if (decimals) length = s.wholeDigits + 1 + s.decimals;
      field.choice.length = std::max(1, length);
      if (s.cut) field.choice.length = MAX_RECORD_LENGTH + 1;
      total += field.choice.length;
    }
    if (total > MAX_RECORD_LENGTH) {
      addFault(0, "the longest values of the columns add up to " + std::to_string(total) +
                      " characters; a record holds at most 32767: choose fewer columns "
                      "(FIELD:LENGTH=COLUMN)");
      return;
    }
    buildTable();
  }

  void checkKeyRoom() {
    const int indexed = std::min(rows_, static_cast<int>(MAX_RECORDS));
    const KeyRoom room = keyRoom(table_, recordLength_ - 1, indexRecordLengthOf(table_), indexed);
    keyCharacters_ = room.sliceCharacters();
    if (!room.entriesFit || room.sliceCharacters() < 1)
      addFault(0, "a sort of " + counted(indexed, "record", "records") + " of " +
                      counted(table_.fieldCount, "field", "fields") +
                      " does not fit in the sort's text store: use fewer or shorter fields");
  }

  void gatherFaults() {
    if (notEncoded_.count > 0) {
      const std::string hint =
          options_.encoding == Encoding::utf8
              ? ": a file in another encoding is read with --encoding latin1, cp1252 or cp437"
              : "";
      addFault(notEncoded_.line,
               "line " + std::to_string(notEncoded_.line) + ", field " + notEncoded_.field +
                   ": not " + encodingName(options_.encoding) + " text (" +
                   counted(notEncoded_.count, "value", "values") + " in all)" + hint);
    }
    for (const auto& [c, seen] : missing_) {
      const char near = nearForm(c);
      std::string line = "the character " + shownCharacter(c) +
                         " has no code in code page 437: " + counted(seen.count, "time", "times") +
                         ", first at line " + std::to_string(seen.line) + ", field " + seen.field;
      if (near != '\0' && !options_.transliterate)
        line += std::string(" (--translit stores it as ") + near + ")";
      else if (near == '\0')
        line +=
            ", and it has no near form: change it in the file, or leave its column out "
            "(FIELD:LENGTH=COLUMN)";
      addFault(seen.line, line);
    }
    if (missingOthers_ > 0)
      addFault(0, counted(missingOthers_, "more character", "more characters") +
                      " without a code in code page 437, of other kinds");
  }

  std::vector<std::string> summary(const CsvReader& reader) const {
    std::vector<std::string> lines;
    std::string arguments;
    for (const FieldPlan& field : plans_) {
      const FieldChoice& c = field.choice;
      std::string argument = cp437ToUtf8(c.name) + ":" + std::to_string(c.length);
      if (c.decimals > 0) argument += "." + std::to_string(c.decimals);
      if (!c.column.empty()) argument += "=" + c.column;
      arguments += (arguments.empty() ? "" : " ") + shellWord(argument);
    }
    lines.push_back("fields: " + arguments);
    for (const std::string& rename : renames_) lines.push_back(rename);
    std::string read = std::string("read as ") + encodingName(options_.encoding) +
                       ", values separated by " + delimiterName(reader.delimiter());
    if (reader.delimiterFound())
      read += " (found in the first row)";
    else if (reader.ambiguous())
      read +=
          " (the first row holds more than one of comma, semicolon, tab and bar: "
          "--delimiter chooses)";
    lines.push_back(read);
    if (faultCount_ == 0) {
      const int indexed = std::min(rows_, static_cast<int>(MAX_RECORDS));
      lines.push_back("a sort of " + counted(indexed, "record", "records") +
                      " takes key lengths adding up to at most " + std::to_string(keyCharacters_));
    }
    return lines;
  }

  DatabaseFiles makeFiles() {
    DatabaseFiles files;
    std::string lines;
    for (int k = 1; k <= table_.fieldCount; ++k)
      lines +=
          WriteFormLine().text(table_.fields[k].name).number(table_.fields[k].length).finished();
    files.header = closedTextFile(lines);
    // The data file whole: the records, the end marker record, the last block's padding.
    const size_t dataBytes =
        wholeBlocks(static_cast<size_t>(rows_ + 1) * static_cast<size_t>(recordLength_));
    makeRoom(data_, dataBytes - std::min(dataBytes, data_.size()));
    if (inferred_) {
      // The records laid out in place from the last value back: each value was kept in no
      // more bytes than its field takes, so the values not yet moved all lie before the
      // field a value goes to.
      const auto recordLength = static_cast<size_t>(recordLength_);
      size_t from = data_.size();
      size_t end = nibbles_;
      data_.resize(static_cast<size_t>(rows_) * recordLength, ' ');
      for (int r = rows_ - 1; r >= 0; --r) {
        char* record = data_.data() + static_cast<size_t>(r) * recordLength;
        record[recordLength - 1] = ' ';
        for (size_t k = plans_.size(); k-- > 0;) {
          const FieldPlan& field = plans_[k];
          const auto length = static_cast<size_t>(field.choice.length);
          takeValue(end, from);
          std::string_view kept = value_;
          if (field.justified) kept = unpadded(kept, true);
          if (field.choice.decimals > 0 && !kept.empty()) {
            formatted_ = decimalForm(kept, field.choice.decimals).text;
            kept = formatted_;
          }
          char* slot = record + (table_.fields[k + 1].startColumn - 1);
          assert(from <= static_cast<size_t>(slot - data_.data()));
          std::fill(slot, slot + length, ' ');
          placeInField(slot, length, kept, field.justified);
        }
      }
      std::string().swap(lengths_);
    }
    files.rows = rows_;
    files.data =
        blockPadded(std::move(data_) + endMarkerRecord(static_cast<size_t>(recordLength_)));
    files.index = emptyIndex(static_cast<size_t>(indexRecordLengthOf(table_)));
    return files;
  }

  const ImportOptions& options_;
  InputText text_;
  std::vector<FieldChoice> choices_;
  bool inferred_ = false;
  bool chosen_ = false;

  const CsvReader* reader_ = nullptr;
  bool resolved_ = false;
  bool stopped_ = false;
  bool dataStopped_ = false;  // a fault stands: no more data is kept
  bool rowFault_ = false;     // the row being read has a fault of its form
  int columns_ = 0;
  std::vector<Cell> firstRow_;
  std::vector<std::string> headerNames_;
  std::vector<FieldPlan> plans_;
  std::vector<Cell> cells_;
  std::vector<ColumnStats> stats_;
  std::vector<std::string> names_;
  std::vector<std::string> baseNames_;
  std::vector<std::string> renames_;
  FieldTable table_;
  int recordLength_ = 1;
  int rows_ = 0;
  int keyCharacters_ = 0;
  std::vector<std::vector<size_t>> fieldsOfColumn_;  // given fields: the fields of each column
  size_t rowStart_ = 0;
  bool rowOpen_ = false;
  std::vector<std::pair<int, std::string>> rowFaults_;
  std::string data_;
  std::string lengths_;  // of the values of fields found from the data, as keepValue keeps them
  size_t nibbles_ = 0;   // in lengths_
  std::string value_;
  std::string scratch_;
  std::string formatted_;
  std::vector<std::pair<int, std::string>> faults_;
  int faultCount_ = 0;
  Gathered notEncoded_;
  std::map<char32_t, Gathered> missing_;
  int missingOthers_ = 0;
  int replaced_ = 0;
  std::set<size_t> warned_;
  std::vector<std::string> warnings_;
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

std::vector<FieldChoice> parseFieldArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() > static_cast<size_t>(MAX_FIELDS))
    refuseArgument(std::to_string(arguments.size()) + " fields given; a database holds at most " +
                   std::to_string(MAX_FIELDS) +
                   " (FIELD:LENGTH=COLUMN chooses the columns to take)");
  std::vector<FieldChoice> choices;
  std::set<std::string> names;
  int total = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string place = "field " + std::to_string(i + 1) + " \"" + argument + "\"";
    // NAME:LENGTH[.DECIMALS][=COLUMN]; a name may hold colons, a column name anything.
    size_t colon = std::string::npos;
    size_t equals = std::string::npos;
    for (size_t c = argument.find(':'); c != std::string::npos; c = argument.find(':', c + 1)) {
      size_t e = c + 1;
      while (e < argument.size() && argument[e] >= '0' && argument[e] <= '9') ++e;
      if (e < argument.size() && argument[e] == '.') {
        ++e;
        while (e < argument.size() && argument[e] >= '0' && argument[e] <= '9') ++e;
      }
      if (e == argument.size() || argument[e] == '=') {
        colon = c;
        equals = e;
        break;
      }
    }
    if (colon == std::string::npos) {
      colon = argument.rfind(':');
      equals = argument.find('=', colon == std::string::npos ? 0 : colon);
      if (equals == std::string::npos) equals = argument.size();
    }
    if (colon == std::string::npos) refuseArgument(place + " is not FIELD:LENGTH");
    FieldChoice choice;
    choice.argument = argument;
    std::string converted;
    const InputText utf8(Encoding::utf8, false);
    const std::string nameText = argument.substr(0, colon);
    char32_t lacking = 0;
    const InputText::Result result = utf8.convert(nameText, converted, [&](char32_t c) {
      if (lacking == 0) lacking = c;
    });
    if (!result.encoded) refuseArgument(place + ": not UTF-8 text");
    if (lacking != 0)
      refuseArgument(place + ": the character " + shownCharacter(lacking) +
                     " has no code in code page 437: name the field in characters it has");
    choice.name = converted;
    if (choice.name.empty()) refuseArgument(place + ": the name is empty");
    if (choice.name.size() > MAX_ITEM_LENGTH)
      refuseArgument(place + ": a name the header holds is at most 255 characters");
    for (char c : choice.name) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code == 127 || c == '"')
        refuseArgument(place +
                       ": the header cannot hold a name with a quotation mark or a control "
                       "character");
    }
    if (!names.insert(choice.name).second)
      refuseArgument(place +
                     ": another field has this name, and the sort dialogue finds only the first");
    const std::string size = argument.substr(colon + 1, equals - colon - 1);
    const size_t point = size.find('.');
    if (!parseNumber(size.substr(0, point), choice.length) || choice.length < 1 ||
        choice.length > MAX_RECORD_LENGTH)
      refuseArgument(place + ": the length is a whole number from 1 to 32767");
    if (point != std::string::npos) {
      if (!rightJustified(choice.name))
        refuseArgument(place + ": only a field whose name ends in # holds decimals (NAME#:8.2)");
      if (!parseNumber(size.substr(point + 1), choice.decimals) || choice.decimals < 1 ||
          choice.decimals > choice.length - 2)
        refuseArgument(place +
                       ": the decimals are a whole number from 1 to the length less 2 (a digit "
                       "and the point)");
    }
    if (equals < argument.size()) {
      choice.column = argument.substr(equals + 1);
      if (choice.column.empty()) refuseArgument(place + ": no column after =");
    }
    total += choice.length;
    if (total > MAX_RECORD_LENGTH)
      refuseArgument(place + ": the fields add up to " + std::to_string(total) +
                     " characters; a record holds at most 32767");
    choices.push_back(choice);
  }
  return choices;
}

void checkImportName(const std::string& name) {
  try {
    databaseFile(name, HEADER_EXTENSION);
  } catch (FrontEndError& error) {
    error.status = EXIT_BAD_ARGUMENTS;
    throw;
  }
}

ImportPlan planImport(platform::Disk& disk, const std::string& name,
                      const std::vector<std::string>& fieldArguments, InputBlocks& input,
                      const ImportOptions& options) {
  checkImportName(name);
  return planImport(disk, name, parseFieldArguments(fieldArguments), input, options);
}

ImportPlan planImport(platform::Disk& disk, const std::string& name,
                      const std::vector<FieldChoice>& choices, InputBlocks& input,
                      const ImportOptions& options) {
  if (!options.replace) refuseExisting(disk, name);
  Importer importer(choices, options);
  CsvReader reader(importer, options.delimiter, LONGEST_VALUE);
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
