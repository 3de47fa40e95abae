/*
 * Lays out database, index, hand-off and script files under a temporary root, runs command lines
 * on them in a tmux session, and reports what a run left. Record texts carry no separators, so the
 * field lengths alone decide where a field starts and what record length the hand-off file states.
 * The files must be written into the directories that RunDirectories creates before runCommand
 * starts a program there.
 */
#include "e2e/database_fixture.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "e2e/tmux_session.h"
#include "fakes/fixture_bytes.h"

namespace vellumo::e2e {

namespace {

std::string fourDigits(int n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", n);
  return digits;
}

// Cuts as well as pads, so the result has exactly `length` characters and the columns after it
// stay in place. A negative length would turn into a huge size.
std::string leftAligned(std::string text, int length) {
  text.resize(static_cast<size_t>(length), ' ');
  return text;
}

}  // namespace

int TestDatabase::dataRecordLength() const {
  int length = 0;
  for (const TestField& field : fields) length += field.length;
  return length;
}

std::string TestDatabase::headerBytes() const {
  std::string lines;
  for (const TestField& field : fields) {
    lines += "\"" + field.name + "\"," + std::to_string(field.length) + "\r\n";
  }
  return fakes::textBlock(lines);
}

std::string TestDatabase::dataBytes() const {
  std::string bytes;
  for (const std::string& record : records) bytes += record + ' ';
  // The end marker is as long as a record with its blank: field lengths 20, 15, 3 and 5 give a
  // backslash and 43 blanks, 44 bytes.
  bytes += '\\' + std::string(static_cast<size_t>(dataRecordLength()), ' ');
  return fakes::blockOf(bytes);
}

std::string TestDatabase::expectedIndex(const std::vector<TestSortField>& sortFields,
                                        bool ascending, int indexRecordLength) const {
  return fakes::modelIndex(fields, records, sortFields, ascending, indexRecordLength);
}

// root is declared before db and side, so it is set up before their paths are taken from it.
RunDirectories::RunDirectories() : db(root.path() / "db"), side(root.path() / "side") {
  std::filesystem::create_directory(db);
  std::filesystem::create_directory(side);
}

void writeStandInScript(const RunDirectories& dirs, bool hold) {
  std::string body = "cp CHAIN.EZ '" + (dirs.side / "chain_seen").string() + "'\n";
  if (hold) {
    body += "i=0\nwhile [ ! -e '" + (dirs.side / "go").string() +
            "' ] && [ $i -lt 250 ]; do sleep 0.02; i=$((i+1)); done\n";
  }
  writeScript(dirs.db / "vellumo", body);
}

std::string prepareRun(const RunDirectories& dirs, const TestDatabase& db, int indexRecordLength,
                       int screenWidth, bool hold) {
  db.writeTo(dirs.db);
  writeStandInScript(dirs, hold);
  // indexRecordLength reaches only the hand-off file: the index that writeTo has just written
  // takes its entry length from the number of fields.
  std::string handoff =
      handoffBytes(db.name, db.dataRecordLength(), indexRecordLength, screenWidth);
  writeFile(dirs.db / "CHAIN.EZ", handoff);
  return handoff;
}

void TestDatabase::writeTo(const std::filesystem::path& directory) const {
  writeFile(directory / (name + ".HDR"), headerBytes());
  writeFile(directory / (name + ".DTA"), dataBytes());
  // An index in record order, as a fresh database has it: each entry the first two characters
  // of every field, then the record number.
  std::string index;
  // Two characters a field and four digits: four fields give entries of 12 bytes.
  const int indexRecordLength = 2 * static_cast<int>(fields.size()) + 4;
  for (size_t r = 0; r < records.size(); ++r) {
    std::string entry;
    size_t start = 0;
    // With lengths 20, 15, 3 and 5 the fields start at 0, 20, 35 and 38. A record that ends before
    // a start makes substr throw.
    for (const TestField& field : fields) {
      entry += leftAligned(records[r].substr(start, 2), 2);
      start += static_cast<size_t>(field.length);
    }
    // Record numbers count from 1 and must stay within 9999, as a fifth digit would be cut off
    // here.
    index += leftAligned(entry + fourDigits(static_cast<int>(r) + 1), indexRecordLength);
  }
  writeFile(directory / (name + ".INX"),
            fakes::blockOf(index + leftAligned("\\", indexRecordLength)));
}

std::string handoffBytes(const std::string& name, int dataRecordLength, int indexRecordLength,
                         int screenWidth) {
  return fakes::textBlock("\"" + name + "\"," + std::to_string(dataRecordLength) + "," +
                          std::to_string(indexRecordLength) + "," + std::to_string(screenWidth) +
                          "\r\n");
}

std::string returnedHandoffBytes(const std::string& name, int dataRecordLength) {
  return fakes::textBlock("\"" + name + "\"," + std::to_string(-dataRecordLength) + "\r\n");
}

TestDatabase sampleDatabase(const std::filesystem::path& directory) {
  TestDatabase db{"PEOPLE", {{"NAME", 20}, {"CITY", 15}, {"AGE#", 3}, {"ZIP", 5}}, {}};
  const std::string data = readFile(directory / "PEOPLE.DTA").value_or("");
  const size_t length = static_cast<size_t>(db.dataRecordLength()) + 1;
  // Stops at the marker, or when less than a whole record is left. At 44 bytes a step, 40 records
  // put the marker at byte 1760.
  for (size_t at = 0; at + length <= data.size() && data[at] != '\\'; at += length)
    db.records.push_back(data.substr(at, length - 1));
  return db;
}

TestDatabase peopleDatabase(int count) {
  static const char* const given[] = {"Ada", "Bram", "Cleo", "Dov", "Esme", "Fitz", "Gala"};
  static const char* const family[] = {"Quarrel", "Rusk",   "Sallow", "Thorne", "Umber", "Vell",
                                       "Wick",    "Yarrow", "Zell",   "Ombry",  "Pike"};
  static const char* const cities[] = {"Ashby", "Brume", "Corran", "Delft Hollow", "Eskar"};
  TestDatabase db{"PEOPLE", {{"NAME", 20}, {"CITY", 15}, {"AGE#", 3}, {"ZIP", 5}}, {}};
  for (int i = 0; i < count; ++i) {
    // The given name changes with each record, the family name every seven: i = 8 gives "Bram Rusk
    // 8". The number keeps the names distinct.
    const std::string name =
        std::string(given[i % 7]) + " " + family[(i / 7) % 11] + " " + std::to_string(i);
    // Ages run from 1 to 120 and repeat after 120 records: i = 3 gives 112, i = 4 gives 29.
    const int age = 1 + (i * 37) % 120;
    // Three neighbours share a city. The ZIP is four digits of i * 7, then the last digit of i: i
    // = 12 gives 00842.
    db.records.push_back(leftAligned(name, 20) + leftAligned(cities[(i / 3) % 5], 15) +
                         leftAligned(std::to_string(age), 3) + fourDigits((i * 7) % 10000) +
                         std::to_string(i % 10));
  }
  return db;
}

Files::Files(int records, int indexRecordLength, bool standIn)
    : db(peopleDatabase(records)),
      handoff(handoffBytes(db.name, db.dataRecordLength(), indexRecordLength, 80)),
      returned(returnedHandoffBytes(db.name, db.dataRecordLength())) {
  db.writeTo(dirs.db);
  if (standIn) writeStandInScript(dirs, false);
  writeFile(dirs.db / "CHAIN.EZ", handoff);
  oldIndex = readFile(dirs.db / (db.name + ".INX")).value_or("");
}

int runCommand(const RunDirectories& dirs, const std::string& line,
               std::vector<std::string>* rows) {
  // Numbering the status files keeps a second command in the same directories from meeting the
  // first one's status.
  static int count = 0;
  TmuxSession session(dirs.db, line, dirs.side / ("status" + std::to_string(++count)));
  const std::optional<int> status = session.waitForExit();
  if (rows != nullptr) *rows = session.screen();
  return status.value_or(-1);
}

std::vector<std::string> directoryNames(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // directory_iterator promises no order, so only sorted names can be compared with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> asideFiles(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.ends_with(".tmp")) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string firstDifference(const std::string& expected, const std::optional<std::string>& actual) {
  if (!actual) return "the file is missing";
  if (expected == *actual) return "";
  size_t at = 0;
  while (at < expected.size() && at < actual->size() && expected[at] == (*actual)[at]) ++at;
  // `at` is at most the shorter size, so substr cannot start past either end, and the test against
  // 16 keeps the unsigned subtraction from wrapping. A difference at byte 20 shows bytes 4 to 43.
  auto around = [at](const std::string& bytes) {
    const size_t from = at < 16 ? 0 : at - 16;
    return "'" + bytes.substr(from, 40) + "'";
  };
  return "first difference at byte " + std::to_string(at) + " of " +
         std::to_string(expected.size()) + " expected, " + std::to_string(actual->size()) +
         " found: expected " + around(expected) + ", found " + around(*actual);
}

}  // namespace vellumo::e2e
