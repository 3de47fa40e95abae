#include "dbfiles/database_files.h"

#include <optional>

#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/file_name.h"
#include "dbfiles/header_file.h"

namespace vellumo {

namespace {

bool sameFields(const FieldTable& a, const FieldTable& b) {
  if (a.fieldCount != b.fieldCount) return false;
  for (int k = 1; k <= a.fieldCount; ++k) {
    const FieldEntry& x = a.fields[k];
    const FieldEntry& y = b.fields[k];
    if (x.name != y.name || x.startColumn != y.startColumn || x.length != y.length) return false;
  }
  return true;
}

}  // namespace

void removeDeadAsidesOf(platform::Disk& disk, const std::string& databaseName) {
  for (const char* extension : {HEADER_EXTENSION, DATA_EXTENSION, INDEX_EXTENSION}) {
    const std::optional<std::string> name = diskFileName(databaseName + extension);
    if (name) disk.removeDeadAsides(*name);
  }
}

void confirmFilesUnchanged(const HandoffRecord& handoff, const FieldTable& fields, RecordFile& data,
                           platform::Disk& disk) {
  const std::optional<std::string> dataName = diskFileName(handoff.databaseName + DATA_EXTENSION);
  bool unchanged = dataName && disk.stillNamed(*dataName, data.diskFile());
  if (unchanged) {
    // Read again into a store of its own: the run's store holds the keys, with no room to
    // spare. A header that cannot be read now stops the run as at its first reading.
    TextStore store(UNLIMITED_STORE);
    unchanged = sameFields(fields, readHeader(handoff, disk, store));
  }
  if (!unchanged) fatalStop(StopMessage::databaseChanged, site::BUILD_DATABASE_CHANGED);
}

}  // namespace vellumo
