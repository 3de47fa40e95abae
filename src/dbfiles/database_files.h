// The three files of a database (NAME.HDR, NAME.DTA, NAME.INX) as one set, which every run
// reads and replaces whole while the directory is held (see platform::DirectoryHold):
// - replaced together: AsideFile::commitTogether, the aside files of the three renamed as one
//   replacement, which the next hold completes when a kill or a failure cut it short;
// - what a run killed outright left aside for them removed before they are read;
// - a run that read them before it held the directory makes sure, once it holds it, that
//   they are still the ones it read. Stops: "Database changed".
#pragma once

#include <string>

#include "base/run_tables.h"
#include "base/text_store.h"
#include "dbfiles/record_file.h"
#include "platform/disk.h"

namespace vellumo {

// Removes the aside files of the database's three files that no live run owns.
// Requires: the directory is held.
void removeDeadAsidesOf(platform::Disk& disk, const std::string& databaseName);

// Stops with "Database changed" unless the header still gives `fields` and the data file's
// name still leads to `data`, the file the keys were taken from, unchanged. Nothing is
// written before the stop: the old index stays.
// Requires: the directory is held.
void confirmFilesUnchanged(const HandoffRecord& handoff, const FieldTable& fields, RecordFile& data,
                           platform::Disk& disk);

}  // namespace vellumo
