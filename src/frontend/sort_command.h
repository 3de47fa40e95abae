// `vellumo sort`: the hand-off file for a database, which the module's dialogue reads; and the
// sort without a terminal, in this process: the answers checked as the dialogue would take
// them, the index built by the module's own phases (dbfiles/built_index.h) and put in place.
#pragma once

#include <string>
#include <vector>

#include "base/run_tables.h"
#include "dbfiles/built_index.h"
#include "frontend/database.h"
#include "platform/disk.h"

namespace vellumo::frontend {

// Everything the module needs before it is started: the database readable, an index to replace
// (one with no entries is made when there is none), and CHAIN.EZ holding
// "NAME",dataRecordLength,indexRecordLength,screenWidth. Throws FrontEndError, with nothing
// changed, when the database cannot be used. Returns the data record count.
// Requires: the directory is held (see platform::DirectoryHold), from before the database is
// read until the module has read CHAIN.EZ (see Disk::keepHoldAcrossExec).
int prepareHandoff(platform::Disk& disk, const std::string& name, int screenWidth);

// The sort of NAME by the answers (FIELD:KEYLENGTH... then A or D; a name in any case when
// exactly one field has it so). Checks the answers and that the keys fit in the text store
// before anything is changed, then builds the index and puts it in place, holding the
// directory from the reading of the files to the new index. Returns the summary line;
// `warnings` gets a line when records are left out of the index. Throws FrontEndError: status
// 2 for answers that the dialogue or the text store would not take, 1 for a database that
// cannot be used, a stop of the build (its line) or an index that cannot be written.
std::string sortInBatch(platform::Disk& disk, const std::string& name,
                        const std::vector<std::string>& answers,
                        std::vector<std::string>& warnings);

// The index of db's records in `spec`'s order, as the module builds it. For a caller that has
// checked that the keys fit (see keyRoom). Throws FrontEndError with the line of a stop.
BuiltIndex indexInOrder(const Database& db, const SortSpec& spec);
// The same for other records of db's fields (db's own records with a change made).
BuiltIndex indexInOrder(const Database& db, const DataRecords& records, const SortSpec& spec);

}  // namespace vellumo::frontend
