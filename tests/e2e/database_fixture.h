// Database files for the end-to-end tests, built from strings, and the index file a run must
// leave, from the tests' own model (fakes/index_model.h).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "fakes/index_model.h"

namespace vellumo::e2e {

using TestField = fakes::ModelField;
using TestSortField = fakes::ModelSortField;

struct TestDatabase {
  std::string name;
  std::vector<TestField> fields;
  // Record texts, each exactly dataRecordLength() characters.
  std::vector<std::string> records;

  int dataRecordLength() const;
  // The header file: one "NAME",20 pair a line, the end-of-file byte, zero bytes to 128.
  std::string headerBytes() const;
  // The data file: each record text and a blank, the end-marker record, zero bytes to whole
  // 128-byte blocks.
  std::string dataBytes() const;
  // The index file a run on the first 2000 records must leave.
  std::string expectedIndex(const std::vector<TestSortField>& sortFields, bool ascending,
                            int indexRecordLength) const;
  // Writes NAME.HDR, NAME.DTA and NAME.INX (an index in record order, as a main module left
  // it) into `directory`.
  void writeTo(const std::filesystem::path& directory) const;
};

// A hand-off file as the main module writes it.
std::string handoffBytes(const std::string& name, int dataRecordLength, int indexRecordLength,
                         int screenWidth);
// The hand-off file the module writes back: the quoted name and the negated record length.
std::string returnedHandoffBytes(const std::string& name, int dataRecordLength);

// A test's directories: db, the database directory the programs run in, and side, for what the
// harness and the stand-in record outside it.
struct RunDirectories {
  RunDirectories();
  TempDir root;
  std::filesystem::path db;
  std::filesystem::path side;
};

// The stand-in main module `vellumo` in db as a script that copies the CHAIN.EZ it finds to
// side/chain_seen and prints nothing. With `hold` it then waits for side/go (at most 5 s), so a
// test can read the screen while the stand-in runs.
void writeStandInScript(const RunDirectories& dirs, bool hold);

// A run laid out as the main module leaves it: the database in dirs.db, the stand-in (see
// writeStandInScript) and the hand-off file for the database with these lengths. Returns the
// hand-off file's bytes.
std::string prepareRun(const RunDirectories& dirs, const TestDatabase& db, int indexRecordLength,
                       int screenWidth, bool hold = false);

// A run of the people database of `records` records (see peopleDatabase) laid out as the main
// module leaves it, for index records of `indexRecordLength` bytes on 80 columns; with
// `standIn`, the stand-in main module (see writeStandInScript) beside it. Keeps what CHAIN.EZ
// and the index hold before the run, and the CHAIN.EZ a complete run hands back.
struct Files {
  Files(int records, int indexRecordLength, bool standIn);
  RunDirectories dirs;
  TestDatabase db;
  std::string handoff;
  std::string returned;
  std::string oldIndex;
};

// The sample database of examples/ as `directory` holds a copy of it: PEOPLE with NAME 20,
// CITY 15, AGE# 3 and ZIP 5, its records read from PEOPLE.DTA up to the end marker.
TestDatabase sampleDatabase(const std::filesystem::path& directory);

// The field texts of `count` invented records, NAME 20, CITY 15, AGE# 3 (left-aligned), ZIP 5:
// few cities and ages, so many records share their sort slices.
TestDatabase peopleDatabase(int count);

// Runs a shell command line in dirs.db in a terminal of its own; returns its exit status (-1
// when it did not end in time) and leaves the screen in `rows`.
int runCommand(const RunDirectories& dirs, const std::string& line,
               std::vector<std::string>* rows = nullptr);

// Names of the files in `directory`, sorted.
std::vector<std::string> directoryNames(const std::filesystem::path& directory);
// Names of the files in `directory` that end in ".tmp": aside files a run left, sorted.
std::vector<std::string> asideFiles(const std::filesystem::path& directory);

// Empty when `actual` holds exactly `expected`; else where and how they first differ, for a
// failure message that a byte dump of two thousand records would bury.
std::string firstDifference(const std::string& expected, const std::optional<std::string>& actual);

}  // namespace vellumo::e2e
