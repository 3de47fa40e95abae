#include "frontend/sort_command.h"

#include <algorithm>
#include <new>

#include "base/fatal_stop.h"
#include "base/field_rules.h"
#include "base/file_layout.h"
#include "dbfiles/handoff_file.h"
#include "dbfiles/key_extraction.h"
#include "frontend/counted.h"
#include "frontend/front_end_error.h"
#include "frontend/key_room.h"
#include "frontend/new_files.h"
#include "frontend/order_file.h"
#include "frontend/sort_order.h"

namespace vellumo::frontend {

std::optional<FrontEndError> keysDoNotFit(const Database& db, const SortSpec& spec, int indexed) {
  const KeyRoom room =
      keyRoom(db.fields, db.dataRecordLength, indexRecordLengthOf(db.fields), indexed);
  if (!room.entriesFit)
    return FrontEndError{"the index entries of " + counted(indexed, "record", "records") + " of " +
                         counted(db.fields.fieldCount, "field", "fields") +
                         " do not fit in the sort's text store"};
  const KeyLayout layout(spec, static_cast<size_t>(db.dataRecordLength));
  const int slices = static_cast<int>(layout.keyLength()) - FOUR_DIGITS;
  if (slices > room.sliceCharacters())
    return FrontEndError{"the key lengths add up to " + std::to_string(slices) + "; for " +
                             counted(indexed, "record", "records") + " at most " +
                             std::to_string(std::max(0, room.sliceCharacters())) +
                             " fit in the sort's text store",
                         EXIT_BAD_ARGUMENTS};
  return std::nullopt;
}

int prepareHandoff(platform::Disk& disk, const std::string& name, int screenWidth) {
  const Database db = readDatabase(disk, name);
  const int indexRecordLength = indexRecordLengthOf(db.fields);
  // The database's own files first, then CHAIN.EZ, which is none of them: a failure between
  // the two loses the recorded order, never puts a wrong one in its place.
  NewFiles files(disk);
  const std::string indexName = databaseFile(db.name, INDEX_EXTENSION);
  // The module replaces an existing index only; a database made by hand may have none.
  if (!disk.exists(indexName))
    files.add(indexName, emptyIndex(static_cast<size_t>(indexRecordLength)));
  // Even an index the dialogue leaves byte for byte as it was may be meant in another order.
  const std::string orderName = databaseFile(db.name, ORDER_EXTENSION);
  if (disk.exists(orderName)) files.add(orderName, noOrderFileBytes());
  files.commitAll();
  // Each in range: a record length is checked to be 1 to 32767, an index record length is
  // at most 2 * MAX_FIELDS + 4, and the width is 40 or 80.
  const HandoffRecord handoff{db.name, static_cast<int16_t>(db.dataRecordLength),
                              static_cast<int16_t>(indexRecordLength),
                              static_cast<int16_t>(screenWidth)};
  replaceFile(disk, HANDOFF_FILE, forwardHandoffBytes(handoff));
  return static_cast<int>(db.records.size());
}

BatchAnswers parseOrder(const std::vector<std::string>& words, const std::string& usage) {
  try {
    return parseBatchAnswers(words, usage);
  } catch (const BatchRefusal& refusal) {
    throw FrontEndError{refusal.line, EXIT_BAD_ARGUMENTS};
  }
}

BatchAnswers takeOrder(const BatchAnswers& order, const Database& db, int indexed) {
  BatchAnswers taken;
  try {
    taken = checkBatchAnswers(order, db.fields, NameMatch::anyCase);
  } catch (const BatchRefusal& refusal) {
    throw FrontEndError{refusal.line, EXIT_BAD_ARGUMENTS};
  }
  if (const std::optional<FrontEndError> refusal =
          keysDoNotFit(db, sortSpecOf(taken, db.fields), indexed))
    throw *refusal;
  return taken;
}

BuiltIndex indexInOrder(const Database& db, const BatchAnswers& order) {
  return indexInOrder(db, db.records, order);
}

BuiltIndex indexInOrder(const Database& db, const DataRecords& records, const BatchAnswers& order) {
  UnseenBuildProgress progress;
  try {
    return buildIndexInProcess(db.fields, sortSpecOf(order, db.fields), records,
                               indexRecordLengthOf(db.fields), progress);
  } catch (const FatalStop& stop) {
    throw stopError(stop);
  } catch (const std::bad_alloc&) {
    throw stopError(FatalStop(StopMessage::outOfMemory, site::FRONT_END_SORT_OUT_OF_MEMORY));
  }
}

std::string sortInBatch(platform::Disk& disk, const std::string& name,
                        const std::vector<std::string>& answers,
                        std::vector<std::string>& warnings) {
  const BatchAnswers parsed = parseOrder(
      answers, "sort NAME FIELD:KEYLENGTH... A|D takes 1 to 10 sort fields, then A or D");
  // Held from the reading of the files to the new index, so that the index is built for the
  // header and data read here.
  const platform::DirectoryHold hold(disk);
  const Database db = readDatabase(disk, name);
  const BatchAnswers order = takeOrder(parsed, db, db.indexedCount());
  const BuiltIndex built = indexInOrder(db, order);
  // The order file goes into place with the index it describes.
  NewFiles files(disk);
  files.add(databaseFile(db.name, INDEX_EXTENSION), built.bytes);
  files.add(databaseFile(db.name, ORDER_EXTENSION), orderFileBytes(order, built.bytes));
  files.commitAll();

  const int indexed = db.indexedCount();
  const int total = static_cast<int>(db.records.size());
  if (total > indexed)
    warnings.push_back("only the first " + std::to_string(indexed) + " of " +
                       std::to_string(total) + " records are indexed");
  return db.name + ": " + counted(built.recordCount, "record", "records") + " sorted by " +
         orderText(order) + "; index written";
}

}  // namespace vellumo::frontend
