#include "frontend/sort_command.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "base/fatal_stop.h"
#include "base/field_rules.h"
#include "base/file_layout.h"
#include "dbfiles/handoff_file.h"
#include "dbfiles/key_extraction.h"
#include "frontend/counted.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/key_room.h"
#include "frontend/new_files.h"
#include "run/batch_answers.h"
#include "run/driver.h"
#include "screen/text_screen.h"

namespace vellumo::frontend {

namespace {

constexpr int BATCH_SCREEN_WIDTH = 80;

// The files as the checks found them; what prepareHandoff writes.
struct Prepared {
  Database db;
  int indexRecordLength = 0;
};

Prepared checkDatabase(platform::Disk& disk, const std::string& name) {
  Prepared prepared{readDatabase(disk, name), 0};
  prepared.indexRecordLength = indexRecordLengthOf(prepared.db.fields);
  return prepared;
}

void writeHandoffFor(platform::Disk& disk, const Prepared& prepared, int screenWidth) {
  const Database& db = prepared.db;
  const std::string indexName = databaseFile(db.name, INDEX_EXTENSION);
  // The module replaces an existing index only; a database made by hand may have none.
  if (!disk.exists(indexName))
    replaceFile(disk, indexName, emptyIndex(static_cast<size_t>(prepared.indexRecordLength)));
  // Each in range: a record length is checked to be 1 to 32767, an index record length is
  // at most 2 * MAX_FIELDS + 4, and the width is 40 or 80.
  const HandoffRecord handoff{db.name, static_cast<int16_t>(db.dataRecordLength),
                              static_cast<int16_t>(prepared.indexRecordLength),
                              static_cast<int16_t>(screenWidth)};
  replaceFile(disk, HANDOFF_FILE, forwardHandoffBytes(handoff));
}

// The answers as the dialogue took them: "NAME:20, AGE#:3 ascending".
std::string answersText(const BatchAnswers& answers) {
  std::string text;
  for (const BatchAnswer& answer : answers.fields) {
    if (!text.empty()) text += ", ";
    text += answer.name + ":" + std::to_string(std::atoi(answer.keyLength.c_str()));
  }
  return text + (answers.ascending ? " ascending" : " descending");
}

// The batch phases on the prepared database with `spec` as the dialogue's answers. Returns the
// records sorted; throws FrontEndError with the stop line.
int runBatchSort(platform::Disk& disk, const Prepared& prepared, const SortSpec& spec,
                 TextScreen& screen) {
  // The caller holds the directory from the reading of the files on (see sortInBatch).
  writeHandoffFor(disk, prepared, BATCH_SCREEN_WIDTH);
  // Held on the heap: the key slots are too large for a stack. Declared before the try, so
  // files are still open while a stop is reported.
  auto run = std::make_unique<RunState>();
  UnseenClock clock;
  try {
    readRunFiles(*run, disk, screen);
    run->sortSpec = spec;
    runBatchPhases(*run, disk, clock, screen);
    run->files.closeAll();
  } catch (const FatalStop& stop) {
    run->files.closeAll();
    throw FrontEndError{stop.line()};
  } catch (const std::bad_alloc&) {
    run->files.closeAll();
    throw FrontEndError{
        FatalStop(StopMessage::outOfMemory, site::FRONT_END_SORT_OUT_OF_MEMORY).line()};
  }
  return run->recordCount;
}

}  // namespace

int prepareHandoff(platform::Disk& disk, const std::string& name, int screenWidth) {
  const Prepared prepared = checkDatabase(disk, name);
  writeHandoffFor(disk, prepared, screenWidth);
  return static_cast<int>(prepared.db.records.size());
}

std::string sortInBatch(platform::Disk& disk, const std::string& name,
                        const std::vector<std::string>& answers,
                        std::vector<std::string>& warnings) {
  BatchAnswers parsed;
  try {
    parsed = parseBatchAnswers(
        answers, "sort NAME FIELD:KEYLENGTH... A|D takes 1 to 10 sort fields, then A or D");
  } catch (const BatchRefusal& refusal) {
    throw FrontEndError{refusal.line, EXIT_BAD_ARGUMENTS};
  }
  // Held from the reading of the files to the end of the batch phases (whose own hold nests in
  // this one) on every way out. The index is then built for the header and data read here,
  // and no other run can put its CHAIN.EZ between the one written here and its reading.
  const platform::DirectoryHold hold(disk);
  const Prepared prepared = checkDatabase(disk, name);
  const Database& db = prepared.db;
  TextScreen screen(BATCH_SCREEN_WIDTH);
  SortSpec spec;
  try {
    spec = answerDialogue(parsed, db.fields, screen);
  } catch (const BatchRefusal& refusal) {
    throw FrontEndError{refusal.line, EXIT_BAD_ARGUMENTS};
  } catch (const FatalStop& stop) {
    throw FrontEndError{stop.line()};
  }
  const int indexed = db.indexedCount();
  const KeyRoom room = keyRoom(db.fields, db.dataRecordLength, prepared.indexRecordLength, indexed);
  if (!room.entriesFit)
    throw FrontEndError{"the index entries of " + counted(indexed, "record", "records") + " of " +
                        counted(db.fields.fieldCount, "field", "fields") +
                        " do not fit in the sort's text store"};
  const KeyLayout layout(spec, static_cast<size_t>(db.dataRecordLength));
  const int slices = static_cast<int>(layout.keyLength()) - FOUR_DIGITS;
  if (slices > room.sliceCharacters())
    throw FrontEndError{"the key lengths add up to " + std::to_string(slices) + "; for " +
                            counted(indexed, "record", "records") + " at most " +
                            std::to_string(std::max(0, room.sliceCharacters())) +
                            " fit in the sort's text store",
                        EXIT_BAD_ARGUMENTS};

  const int sorted = runBatchSort(disk, prepared, spec, screen);
  const int total = static_cast<int>(db.records.size());
  if (total > indexed)
    warnings.push_back("only the first " + std::to_string(indexed) + " of " +
                       std::to_string(total) + " records are indexed");
  return db.name + ": " + counted(sorted, "record", "records") + " sorted by " +
         answersText(parsed) + "; index written";
}

int sortBySpec(platform::Disk& disk, const std::string& name, const SortSpec& spec) {
  const Prepared prepared = checkDatabase(disk, name);
  TextScreen screen(BATCH_SCREEN_WIDTH);
  return runBatchSort(disk, prepared, spec, screen);
}

}  // namespace vellumo::frontend
