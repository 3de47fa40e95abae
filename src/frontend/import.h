// `vellumo import`: a database made from CSV rows as they come. The header is one
// "NAME",LENGTH line a field with CR LF line ends and the end-of-file byte; the data file holds
// one record a row (the values end to end, each padded with blanks to its field's length, then
// one blank), the end marker record and zero bytes to a whole 128-byte block; the index holds
// only its end marker. A field whose name ends in '#' holds its value right-justified, as the
// module sorts it; given as NAME#:LENGTH.DECIMALS it holds numbers with exactly that many
// digits after the point. Fields are given as arguments or found from the data (names from
// the header row, lengths from the longest values). Every row is checked as it arrives and
// every fault is collected; nothing is written while any stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "frontend/field_arguments.h"
#include "frontend/import_files.h"
#include "frontend/input_text.h"
#include "platform/disk.h"

namespace vellumo::frontend {

struct ImportOptions {
  bool headerRow = false;  // the first row names the columns and is not imported
  bool replace = false;    // an existing database is overwritten
  char delimiter = '\0';   // '\0': found from the first row
  Encoding encoding = Encoding::utf8;
  bool transliterate = false;  // characters code page 437 lacks are stored as their near form
  bool fill = false;    // a row with fewer values than the fields take has the missing ones empty
  char comment = '\0';  // lines beginning with it are skipped; '\0': none
};

// The input, one block at a time.
class InputBlocks {
 public:
  virtual ~InputBlocks() = default;
  // The next bytes; empty only at the end of the input. Throws FrontEndError when the input
  // cannot be read.
  virtual std::string_view next() = 0;
};

struct ImportPlan {
  FieldTable fields;
  DatabaseFiles files;
  std::vector<std::string> summary;   // for standard output before the files are written
  std::vector<std::string> warnings;  // for standard error; they do not stop the import
  std::vector<std::string> faults;    // for standard error; any fault: nothing is written
};

// Reads the input and makes the files, checking every row as it arrives. An existing database
// is refused (FrontEndError) before the input is read, unless options.replace. Also throws
// FrontEndError for an input that cannot be read.
ImportPlan planImport(platform::Disk& disk, const std::string& name,
                      const std::vector<FieldChoice>& choices, InputBlocks& input,
                      const ImportOptions& options);
// The same from the command line's NAME and FIELD arguments, refused first as checkDatabaseName
// and parseFieldArguments refuse them.
ImportPlan planImport(platform::Disk& disk, const std::string& name,
                      const std::vector<std::string>& fieldArguments, InputBlocks& input,
                      const ImportOptions& options);

// Writes NAME.HDR, NAME.DTA and NAME.INX under the directory hold, each aside and renamed into
// place as one replacement, with NAME.ORD made to record no order where there is one (see
// frontend/order_file.h); an existing database is refused there too unless `replace`, so that
// of two imports of one new name only the first is written. Throws FrontEndError.
void writeImport(platform::Disk& disk, const std::string& name, const DatabaseFiles& files,
                 bool replace);

// Lines for standard error that do not stop the import: more rows than a sort indexes, field
// names the sort dialogue cannot take.
std::vector<std::string> importWarnings(const FieldTable& fields, int rows);

}  // namespace vellumo::frontend
