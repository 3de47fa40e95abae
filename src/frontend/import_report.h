// What an import says: the faults it collects as the rows arrive (each with its line of the
// input; characters without a code and values not in the encoding once a kind, with their
// count and first place), the lines that show them, and the summary printed before writing.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/field_arguments.h"
#include "frontend/input_text.h"
#include "frontend/line_runs.h"

namespace vellumo::frontend {

// Most lines of faults shown; a line after them counts the faults of the others.
inline constexpr int FAULTS_SHOWN = 20;

enum class FaultKind {
  alone,            // a line of its own, never one of a group: `text` is the whole line
  form,             // a fault of the input's form the reader found: `text` says what
  valueCount,       // a row of `number` values, where the fields take as `text` says
  tooLong,          // a value of `number` characters (past 32767: cut) in a field of `limit`
  notANumber,       // `text`, in a field of numbers with decimals
  tooManyDecimals,  // `text`, with more decimals than the `limit` of its field
  endMarker,        // the first field's value begins with the end marker
};

// One fault of the rows. Faults of one kind and cause (the same field, the same limit, the same
// count of values) are shown as one line.
struct RowFault {
  FaultKind kind = FaultKind::alone;
  int line = 0;    // of the input; 0: of the input as a whole, shown after the others
  int field = -1;  // 0-based, for the faults of a field's value
  int number = 0;
  int limit = 0;
  std::string text;
};

// A field's name for a fault line, by its place (0-based).
using FieldNames = std::function<std::string(int)>;

class ImportFaults {
 public:
  void add(RowFault fault);
  // A fault of one kind on every line of `lines`: `fault.line` is the first.
  void add(RowFault fault, const LineRuns& lines);
  // A fault that is a line of its own.
  void add(int line, std::string text) {
    add(RowFault{FaultKind::alone, line, -1, 0, 0, std::move(text)});
  }
  // Faults added so far (not those gathered once a kind until gather).
  int count() const { return count_; }

  // A character of field `field` at `line` that code page 437 has no code for.
  void missingCharacter(char32_t c, int line, int field);
  // A value of field `field` at `line` that is no text in the encoding.
  void notEncoded(int line, int field);
  // Adds the faults gathered once a kind, each with what to do about it.
  void gather(Encoding encoding, bool transliterate, const FieldNames& names);

  // A line for each kind and cause in the order of their first lines, at most FAULTS_SHOWN,
  // then how many faults more, then the count line. Requires: count() > 0.
  std::vector<std::string> lines(bool headerRow, const FieldNames& names) const;

 private:
  struct Group {
    RowFault first;
    LineRuns lines;
    int longest = 0;  // tooLong: the most characters, and where
    int longestLine = 0;
  };
  // Faults that stand once a kind, with how often and where first.
  struct Gathered {
    int count = 0;
    int line = 0;
    int field = 0;
  };
  // Characters without a code are counted one by one up to this many different ones.
  static constexpr size_t MOST_MISSING_KINDS = 1000;

  std::vector<Group> groups_;  // at most FAULTS_SHOWN, in the order their first faults came
  int count_ = 0;
  int others_ = 0;  // faults of kinds past those kept
  Gathered notEncoded_;
  std::map<char32_t, Gathered> missing_;
  int missingOthers_ = 0;
};

// What the summary says, in the order it says it.
struct ImportSummary {
  std::vector<FieldChoice> fields;
  std::vector<std::string> renames;  // of the columns found from the data
  int lengthsFrom = 0;  // when the reading stopped early: the lines the lengths found come from
  int lengthsTo = 0;
  Encoding encoding = Encoding::utf8;
  char delimiter = ',';
  bool delimiterFound = false;  // found in the first row
  bool ambiguous = false;       // the first row held more than one delimiter
  int filled = 0;               // rows of fewer values than the fields, filled (--fill)
  int firstFilled = 0;          // the line of the first
  char comment = '\0';          // lines beginning with it are skipped (--comment)
  int comments = 0;             // and how many were
  int indexed = 0;              // the records a sort takes
  int keyCharacters = -1;       // what the key lengths may add up to; -1: not worked out
};
std::vector<std::string> summaryLines(const ImportSummary& summary);

}  // namespace vellumo::frontend
