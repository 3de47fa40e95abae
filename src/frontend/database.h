// A database of the current directory as the front end sees it, read by the module's own
// rules: the files found by the disk's lookup (see platform/disk.h), the header by readHeader,
// the data file through a record file up to the data end that endsData finds, the index
// checked entry by entry against makeIndexEntry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/run_tables.h"
#include "dbfiles/data_image.h"
#include "platform/disk.h"

namespace vellumo::frontend {

struct Database {
  std::string name;
  FieldTable fields;
  int dataRecordLength = 0;
  // Every data record's text, records[r - 1] for record r, also those past MAX_RECORDS: the
  // data file read once, its records shown where they lie in it.
  DataImage records;

  // The records a run takes into the index: at most MAX_RECORDS.
  int indexedCount() const;
};

// Whether NAME can name a database's files: 1 to 8 characters, none of them a point, slash,
// colon, quotation mark, comma or control character (the hand-off file could not carry it
// whole).
bool canNameDatabase(const std::string& name);
// NAME + extension, when canNameDatabase(NAME). Throws FrontEndError otherwise.
std::string databaseFile(const std::string& name, const char* extension);
// For a NAME given on a command line: throws FrontEndError, status EXIT_BAD_ARGUMENTS, with
// databaseFile's line, unless canNameDatabase(NAME).
void checkDatabaseName(const std::string& name);

// Whether two names name the same file, as the disk finds files: whatever the case of their
// letters (a to z).
bool sameName(std::string_view a, std::string_view b);

// The names of the databases whose header files are among `fileNames`: each file name ending
// in ".HDR" (in any case) whose base name can name a database, once each whatever its case,
// in byte order.
std::vector<std::string> databaseNames(const std::vector<std::string>& fileNames);

// A file's name for a message: the name it has on disk when it is there ("PEOPLE.HDR" for
// "people.HDR"), else `file` as given.
std::string shownName(platform::Disk& disk, const std::string& file);

// A database's name for a line that names it: as its header's file is named on disk ("LIST"
// for "list" where the header is LIST.HDR), else `name` as given.
std::string shownDatabaseName(platform::Disk& disk, const std::string& name);

// The header's fields as the module reads them. Throws FrontEndError for a missing header or
// one the module stops on.
FieldTable readFields(platform::Disk& disk, const std::string& name);

// The record length the fields make: their lengths added up. Throws FrontEndError when that is
// not 1 to 32767 or a field's length is below 1.
int recordLengthOf(const FieldTable& fields, const std::string& name);

// The header and every data record, after the aside files that runs killed outright left for
// them, for the order file and for CHAIN.EZ are removed. Throws FrontEndError for a missing or
// unreadable file. Requires: the directory is held (see platform::DirectoryHold), so that the three
// files are one set: none half replaced, none replaced while they are read.
// `use`: how the records will be looked at (see RecordUse).
Database readDatabase(platform::Disk& disk, const std::string& name,
                      RecordUse use = RecordUse::shown);

struct IndexCheck {
  int entries = 0;         // index records before the first end marker, at most MAX_RECORDS + 1
  bool noEntries = false;  // the index holds only its end marker, as import leaves it
  bool missing = false;    // there is no index file
  std::vector<int> order;  // the record numbers in index order, when the index checks
  std::string fault;       // the first fault, empty when the index checks
};

// Index record n (1 to indexedCount) must be the entry of a data record not named before, as
// the module writes it; record indexedCount + 1 the end marker.
IndexCheck checkIndex(const Database& db, platform::Disk& disk);

// The note for the records past MAX_RECORDS of `total`, which no index holds: "record 2001 is
// in no index: ...", "records 2001 to 2002 are in no index: ...". Requires: total > MAX_RECORDS.
std::string unindexedNote(int total);

// The records in the order the front end lists and exports them: index order when the index
// checks, record order while it holds no entries or is missing; records past MAX_RECORDS, which no
// index holds, follow in record order. `notes` gets a line for either exception. Throws
// FrontEndError when the index does not check.
std::vector<int> listingOrder(const Database& db, platform::Disk& disk,
                              std::vector<std::string>& notes);

}  // namespace vellumo::frontend
