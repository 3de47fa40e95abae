#include "dbfiles/header_file.h"

#include <cstdint>
#include <string>
#include <utility>

#include "base/fatal_stop.h"
#include "base/text_file.h"

namespace vellumo {

FieldTable readHeader(const HandoffRecord& handoff, platform::Disk& disk, TextStore& store) {
  ItemReader reader =
      readTextFile(disk, handoff.databaseName + HEADER_EXTENSION,
                   {site::READ_HEADER_BAD_NAME, site::READ_HEADER_OPEN, site::READ_HEADER_READ});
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
