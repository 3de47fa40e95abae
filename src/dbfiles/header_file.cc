#include "dbfiles/header_file.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "base/fatal_stop.h"
#include "base/file_name.h"
#include "base/text_file.h"

namespace vellumo {

FieldTable readHeader(const HandoffRecord& handoff, platform::Disk& disk, TextStore& store) {
  // The only name of a database file that is checked: the data and index files' names differ
  // from it only in their extensions, which the rule takes alike.
  const std::optional<std::string> name = diskFileName(handoff.databaseName + HEADER_EXTENSION);
  if (!name) fatalStop(StopMessage::badFileNumber, site::READ_HEADER_BAD_NAME);
  ItemReader reader = readTextFile(disk, *name, {site::READ_HEADER_OPEN, site::READ_HEADER_READ});
  FieldTable table;
  int16_t runningTotal = 0;
  while (!reader.atEnd()) {
    std::string name = reader.readTextItem(site::READ_HEADER_NAME);
    // The table has room for MAX_FIELDS and the dialogue lists them on one screen; dropping
    // the rest silently would index by fewer fields than the database has.
    if (table.fieldCount == MAX_FIELDS)
      fatalStop(StopMessage::subscriptOutOfRange, site::READ_HEADER_TOO_MANY);
    store.takeText(name.size());
    FieldEntry& entry = table.fields[++table.fieldCount];
    entry.name = std::move(name);
    // The running total is 16 bits and wraps, as the start columns do.
    entry.startColumn = static_cast<int16_t>(runningTotal + 1);
    entry.length = reader.readIntegerItem(site::READ_HEADER_LENGTH, site::READ_HEADER_LENGTH_RANGE);
    runningTotal = static_cast<int16_t>(runningTotal + entry.length);
  }
  return table;
}

}  // namespace vellumo
