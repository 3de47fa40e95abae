// `vellumo sort`: the hand-off file for a database, which the module's dialogue reads; and the
// sort without a terminal, in this process: the answers checked as the dialogue would take
// them, the index built by the module's own phases (dbfiles/built_index.h) and put in place
// with the order file that records the order (frontend/order_file.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/run_tables.h"
#include "dbfiles/built_index.h"
#include "dbfiles/sort_answers.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "platform/disk.h"

namespace vellumo::frontend {

// Everything the module needs before it is started: the database readable, an index to replace
// (one with no entries is made when there is none), and CHAIN.EZ holding
// "NAME",dataRecordLength,indexRecordLength,screenWidth; an order file, where there is one,
// then records no order, since nothing the dialogue writes back says what was answered. Throws
// FrontEndError, with nothing changed, when the database cannot be used. Returns the data record
// count. Requires: the directory is held (see platform::DirectoryHold), from before the database is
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

// The words of an order (FIELD:KEYLENGTH... then A or D) as the questions take them. Throws
// FrontEndError, status 2, with the line that says why not; `usage` is the line for a count of
// words that is no order.
BatchAnswers parseOrder(const std::vector<std::string>& words, const std::string& usage);
// The order as the dialogue takes it for db's fields (a field name also in another case when
// exactly one field has it so), with keys that the module's text store holds for `indexed`
// records. Throws FrontEndError with the line that says why not: status 2, or 1 when the
// index entries themselves do not fit.
BatchAnswers takeOrder(const BatchAnswers& order, const Database& db, int indexed);

// Why the keys of `spec` could not be held in the module's text store for `indexed` records of
// db, with how many characters fit (status 2; 1 when the index entries themselves do not fit);
// nothing when they fit.
std::optional<FrontEndError> keysDoNotFit(const Database& db, const SortSpec& spec, int indexed);

// The index of db's records in `order`, as the module builds it. For an order takeOrder took.
// Throws FrontEndError with the line of a stop.
BuiltIndex indexInOrder(const Database& db, const BatchAnswers& order);
// The same for other records of db's fields (db's own records with a change made).
BuiltIndex indexInOrder(const Database& db, const DataRecords& records, const BatchAnswers& order);

}  // namespace vellumo::frontend
