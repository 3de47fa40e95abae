// The fields of `vellumo import NAME FIELD:LENGTH[.DECIMALS][=COLUMN]...` as the command line
// gives them, and the argument that gives a field back, for the line that prints the fields an
// import took.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vellumo::frontend {

// One FIELD:LENGTH[.DECIMALS][=COLUMN] argument.
struct FieldChoice {
  std::string name;  // in code page 437
  int length = 0;
  int decimals = 0;      // digits after the point; 0: the field holds its values as they stand
  std::string column;    // empty: the column after the previous field's; digits: by position;
                         // else the column of that name in the header row
  std::string argument;  // as given
};

// The FIELD:LENGTH arguments. Throws FrontEndError (status EXIT_BAD_ARGUMENTS) naming the
// field for a name the header cannot hold or the dialogue would find twice, a length that is
// not 1 to 32767, decimals that leave no digit before the point or are given for a field whose
// name has no '#', more than MAX_FIELDS fields, or lengths adding up past 32767.
std::vector<FieldChoice> parseFieldArguments(const std::vector<std::string>& arguments);

// A number of 1 to 5 digits, as a length or a column's position is given.
bool parseNumber(std::string_view text, int& number);

// The argument that makes the field again (NAME:LENGTH[.DECIMALS][=COLUMN]), as a shell takes
// it back: quoted where a shell would read it otherwise.
std::string fieldArgument(const FieldChoice& choice);

}  // namespace vellumo::frontend
