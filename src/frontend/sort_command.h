// `vellumo sort`: the hand-off file for a database, and the sort without a terminal through the
// module's own batch phases (readRunFiles, the dialogue answered from the arguments,
// runBatchPhases), the code the batch runner runs.
#pragma once

#include <string>
#include <vector>

#include "base/run_tables.h"
#include "platform/disk.h"

namespace vellumo::frontend {

// Everything the module needs before it is started: the database readable, an index to replace
// (one with no entries is made when there is none), and CHAIN.EZ holding
// "NAME",dataRecordLength,indexRecordLength,screenWidth. Throws FrontEndError, with nothing
// changed, when the database cannot be used. Returns the data record count.
// Requires: the directory is held (see platform::DirectoryHold), from before the database is
// read until the module has read CHAIN.EZ (see Disk::keepHoldAcrossExec).
int prepareHandoff(platform::Disk& disk, const std::string& name, int screenWidth);

// The sort of NAME by the answers (FIELD:KEYLENGTH... then A or D). Checks the answers and
// that the keys fit in the text store before anything is changed, then hands off and runs the
// batch phases, holding the directory from the hand-off to the new CHAIN.EZ. Returns the summary line; `warnings` gets a line when records are left out of
// the index. Throws FrontEndError: status 2 for answers that the dialogue or the text store
// would not take, 1 for a database that cannot be used or a stop of the run (its line).
std::string sortInBatch(platform::Disk& disk, const std::string& name,
                        const std::vector<std::string>& answers,
                        std::vector<std::string>& warnings);

// The batch phases on NAME with `spec` as the dialogue's answers (a count of 0 sorts by the
// record number alone: record order), from a new hand-off file to the one the phases write
// back. For a caller that works the order out itself and has checked that the keys fit (see
// keyRoom). Returns the records sorted. Throws FrontEndError: 1 for a database that cannot be
// used or a stop of the run (its line).
// Requires: the directory is held (see platform::DirectoryHold); the phases' own hold nests
// in the caller's, so it is still held when this returns or throws.
int sortBySpec(platform::Disk& disk, const std::string& name, const SortSpec& spec);

}  // namespace vellumo::frontend
