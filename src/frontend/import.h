// `vellumo import`: a database made from CSV rows. The header is one "NAME",LENGTH line a field
// with CR LF line ends and the end-of-file byte; the data file holds one record a row (the
// values end to end, each padded with blanks to its field's length, then one blank), the end
// marker record and zero bytes to a whole 128-byte block; the index holds only its end marker.
// A field whose name ends in '#' holds its value right-justified, as the module sorts it.
// Every value is checked before any file is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "platform/disk.h"

namespace vellumo::frontend {

struct ImportOptions {
  bool headerRow = false;  // the first row names the columns and is not imported
  bool replace = false;    // an existing database is overwritten
};

struct DatabaseFiles {
  std::string header;
  std::string data;
  std::string index;
  int rows = 0;  // records written
};

// The fields of FIELD:LENGTH arguments, names in code page 437. Throws FrontEndError naming
// the field for a name the header cannot hold or the dialogue would find twice, a length that
// is not 1 to 32767, more than MAX_FIELDS fields, or lengths adding up past 32767.
FieldTable parseFieldArguments(const std::vector<std::string>& arguments);

// The three files for the rows of `csv`. Throws FrontEndError naming the row and field of the
// first value that does not fit, has no code in code page 437, or would begin a record with the
// end marker; or the row whose record the data file cannot hold.
DatabaseFiles makeDatabaseFiles(const FieldTable& fields, std::string_view csv,
                                bool headerRow);

// Lines for standard error that do not stop the import: more rows than a sort indexes, field
// names the sort dialogue cannot take.
std::vector<std::string> importWarnings(const FieldTable& fields, int rows);

// Checks everything, then writes NAME.HDR, NAME.DTA and NAME.INX, each aside and renamed into
// place. Returns the number of records written.
int importDatabase(platform::Disk& disk, const std::string& name,
                   const std::vector<std::string>& fieldArguments, std::string_view csv,
                   const ImportOptions& options, std::vector<std::string>& warnings);

}  // namespace vellumo::frontend
