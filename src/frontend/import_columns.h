// Which column of the rows each field of an import takes, and what it is called: fields given
// take their columns by position or by the header row's names; fields found from the data take
// one column each, named after the header row's names (or F1, F2, ...) in the characters the
// sort dialogue takes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "frontend/field_arguments.h"

namespace vellumo::frontend {

struct FieldPlan {
  FieldChoice choice;
  int column = 0;  // 1-based
  bool justified = false;
};

// A fault that stops the import, and the line of the input it stands on (0: none).
struct ColumnFault {
  int line = 0;
  std::string text;  // empty: no fault
};

// The columns of the fields given: `plans` gets one a field, in order. A field chosen by name
// needs the header row (`headerNames`, its names as UTF-8, at `line`), which must hold that
// name once.
ColumnFault resolveGivenColumns(const std::vector<FieldChoice>& choices,
                                const std::vector<std::string>* headerNames, int line,
                                std::vector<FieldPlan>& plans);

// A column's name as letters, digits and '_' (for each run of anything else), without a '#' at
// its end, which the column's values decide; F and the column's number for none.
std::string baseName(int column, std::string_view source);

// The names of fields found from the data, one a column: each base name cut to what the sort
// dialogue takes (one character less before the '#' of a column of numbers), made unique with
// _2, _3, ... . With a header row (`headerNames`), `renames` gets a line for each column
// whose name changed.
std::vector<std::string> foundNames(const std::vector<std::string>& baseNames,
                                    const std::vector<bool>& numbers,
                                    const std::vector<std::string>* headerNames,
                                    std::vector<std::string>& renames);

// The field table of the plans, each field after the one before; marks the right-justified
// ones. Returns the record length: the fields' lengths and the blank after them.
int buildFieldTable(std::vector<FieldPlan>& plans, FieldTable& table);

}  // namespace vellumo::frontend
