/*
 * Turns the hand-off record into the bytes of CHAIN.EZ and back, in both forms. The two byte
 * builders touch no disk; writeHandoff puts the returned form in place through an aside file. Both
 * readers take the items strictly in file order, and the sign of the first number tells the forms
 * apart.
 */
#include "dbfiles/handoff_file.h"

#include "base/aside_file.h"
#include "base/disk_stop.h"
#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/text_file.h"

namespace vellumo {

std::string forwardHandoffBytes(const HandoffRecord& handoff) {
  return closedTextFile(WriteFormLine()
                            .text(handoff.databaseName)
                            .number(handoff.dataRecordLength)
                            .number(handoff.indexRecordLength)
                            .number(handoff.screenWidth)
                            .finished());
}

HandoffRecord readHandoff(platform::Disk& disk) {
  ItemReader reader =
      readTextFile(disk, HANDOFF_FILE, {site::READ_HANDOFF_OPEN, site::READ_HANDOFF_READ});
  HandoffRecord handoff;
  handoff.databaseName = reader.readTextItem(site::READ_HANDOFF_ITEM);
  // The three lengths must be read in the order forwardHandoffBytes writes them: nothing in the
  // file labels them, so swapped reads would exchange their values unnoticed.
  handoff.dataRecordLength =
      reader.readIntegerItem(site::READ_HANDOFF_DATA_LENGTH, site::READ_HANDOFF_NUMBER);
  handoff.indexRecordLength =
      reader.readIntegerItem(site::READ_HANDOFF_INDEX_LENGTH, site::READ_HANDOFF_INDEX_NUMBER);
  handoff.screenWidth =
      reader.readIntegerItem(site::READ_HANDOFF_WIDTH, site::READ_HANDOFF_WIDTH_NUMBER);
  return handoff;
}

std::string handoffBytes(const HandoffRecord& handoff) {
  const int negatedLength = 0 - static_cast<int>(handoff.dataRecordLength);
  return closedTextFile(
      WriteFormLine().text(handoff.databaseName).number(negatedLength).finished());
}

void writeHandoff(const HandoffRecord& handoff, platform::Disk& disk) {
  const std::string bytes = handoffBytes(handoff);
  // A stop before the commit leaves no stray file and the old CHAIN.EZ untouched.
  AsideFile file(disk, HANDOFF_FILE);
  // Each step is reached only if the one before succeeded, so the rename never publishes a
  // half-written file.
  stopUnlessWritten(file.create(), site::WRITE_HANDOFF_CREATE);
  stopUnlessWritten(file.writeAt(0, bytes.data(), bytes.size()), site::WRITE_HANDOFF_WRITE);
  stopUnlessWritten(file.commit(), site::WRITE_HANDOFF_REPLACE);
}

std::optional<ReturnedHandoff> readReturnedHandoff(platform::Disk& disk) {
  if (!disk.exists(HANDOFF_FILE)) return std::nullopt;
  try {
    ItemReader reader =
        readTextFile(disk, HANDOFF_FILE, {site::READ_RETURNED_OPEN, site::READ_RETURNED_READ});
    ReturnedHandoff handoff;
    handoff.databaseName = reader.readTextItem(site::READ_RETURNED_NAME);
    const int length =
        reader.readIntegerItem(site::READ_RETURNED_LENGTH_ITEM, site::READ_RETURNED_LENGTH);
    // A forward form such as "NAME",120,64,80 gives 120 here and counts as not returned; so does
    // 0. "NAME",-120 passes and yields 120.
    if (length >= 0) return std::nullopt;
    handoff.dataRecordLength = -length;
    return handoff;
  } catch (const FatalStop&) {
    // A file that vanishes after the exists check, or is malformed, also ends here.
    return std::nullopt;
  }
}

}  // namespace vellumo
