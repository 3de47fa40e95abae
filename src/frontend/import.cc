#include "frontend/import.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>

#include "base/field_rules.h"
#include "base/file_layout.h"
#include "base/item_reader.h"
#include "base/text_file.h"
#include "frontend/counted.h"
#include "frontend/csv.h"
#include "frontend/database.h"
#include "frontend/front_end_error.h"
#include "frontend/key_room.h"
#include "frontend/new_files.h"
#include "frontend/text_codes.h"

namespace vellumo::frontend {

namespace {

[[noreturn]] void refuse(const std::string& line) { throw FrontEndError{line}; }

// `text` in code page 437, or the first character that has no code there.
struct Converted {
  std::string bytes;
  bool ok = true;
  std::string badCharacter;  // UTF-8, empty when the text is not UTF-8 at all
};

Converted toCp437(std::string_view text) {
  Converted out;
  const std::optional<std::u32string> chars = decodeUtf8(text);
  if (!chars) {
    out.ok = false;
    return out;
  }
  for (char32_t c : *chars) {
    const std::optional<unsigned char> code = cp437Code(c);
    if (!code) {
      out.ok = false;
      out.badCharacter = utf8Of(c);
      return out;
    }
    out.bytes += static_cast<char>(*code);
  }
  return out;
}

std::string noCodeLine(const std::string& place, const Converted& converted) {
  if (converted.badCharacter.empty()) return place + ": not UTF-8 text";
  const char32_t c = (*decodeUtf8(converted.badCharacter))[0];
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(c));
  // A control character is named by its number only: shown, it would move the cursor.
  const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
  const std::string shown = control ? "" : "\"" + converted.badCharacter + "\" ";
  return place + ": the character " + shown + "(" + number + ") has no code in code page 437";
}

bool parseLength(const std::string& text, int& length) {
  if (text.empty() || text.size() > 5) return false;
  length = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    length = length * 10 + (c - '0');
  }
  return length >= 1 && length <= MAX_RECORD_LENGTH;
}

}  // namespace

FieldTable parseFieldArguments(const std::vector<std::string>& arguments) {
  if (arguments.empty()) refuse("no field given: import NAME FIELD:LENGTH...");
  if (arguments.size() > static_cast<size_t>(MAX_FIELDS))
    refuse(std::to_string(arguments.size()) + " fields given; a database holds at most " +
           std::to_string(MAX_FIELDS));
  FieldTable table;
  std::set<std::string> names;
  int total = 0;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::string place = "field " + std::to_string(i + 1) + " \"" + argument + "\"";
    const size_t colon = argument.rfind(':');
    if (colon == std::string::npos) refuse(place + " is not FIELD:LENGTH");
    const Converted name = toCp437(argument.substr(0, colon));
    if (!name.ok) refuse(noCodeLine(place, name));
    if (name.bytes.empty()) refuse(place + ": the name is empty");
    if (name.bytes.size() > MAX_ITEM_LENGTH)
      refuse(place + ": a name the header holds is at most 255 characters");
    for (char c : name.bytes) {
      const auto code = static_cast<unsigned char>(c);
      if (code < 32 || code == 127 || c == '"')
        refuse(place + ": the header cannot hold a name with a quotation mark or a control "
                       "character");
    }
    if (!names.insert(name.bytes).second)
      refuse(place + ": another field has this name, and the sort dialogue finds only the first");
    int length = 0;
    if (!parseLength(argument.substr(colon + 1), length))
      refuse(place + ": the length is a whole number from 1 to 32767");
    total += length;
    if (total > MAX_RECORD_LENGTH)
      refuse(place + ": the fields add up to " + std::to_string(total) +
             " characters; a record holds at most 32767");
    FieldEntry& entry = table.fields[++table.fieldCount];
    entry.name = name.bytes;
    entry.startColumn = static_cast<int16_t>(total - length + 1);
    entry.length = static_cast<int16_t>(length);
  }
  return table;
}

DatabaseFiles makeDatabaseFiles(const FieldTable& fields, std::string_view csv,
                                bool headerRow) {
  const int width = recordLengthOf(fields, "the database");
  const size_t recordLength = static_cast<size_t>(width) + 1;
  // The end marker must begin before 8 MiB too, or no record file can read it.
  const int64_t mostRecords = (MAX_RECORD_OFFSET - 1) / static_cast<int64_t>(recordLength);
  DatabaseFiles files;
  std::string lines;
  for (int k = 1; k <= fields.fieldCount; ++k)
    lines += WriteFormLine().text(fields.fields[k].name).number(fields.fields[k].length).finished();
  files.header = closedTextFile(lines);

  const std::vector<CsvRow> rows = readCsv(csv);
  for (size_t i = 0; i < rows.size(); ++i) {
    const CsvRow& row = rows[i];
    const std::string rowPlace = "row " + std::to_string(row.number);
    if (row.values.size() != static_cast<size_t>(fields.fieldCount))
      refuse(rowPlace + " has " + counted(static_cast<int>(row.values.size()), "value", "values") +
             "; the database has " + counted(fields.fieldCount, "field", "fields"));
    if (headerRow && i == 0) continue;
    if (files.rows >= mostRecords)
      refuse(rowPlace + ": the data file can hold at most " + std::to_string(mostRecords) +
             " records of " + std::to_string(recordLength) + " bytes");
    std::string record;
    for (int k = 1; k <= fields.fieldCount; ++k) {
      const FieldEntry& field = fields.fields[k];
      const std::string place = rowPlace + ", field " + field.name;
      const Converted value = toCp437(row.values[static_cast<size_t>(k - 1)]);
      if (!value.ok) refuse(noCodeLine(place, value));
      const bool justified = rightJustified(field.name);
      const std::string_view kept = unpadded(value.bytes, justified);
      const auto length = static_cast<size_t>(field.length);
      if (kept.size() > length)
        refuse(place + ": the value has " + std::to_string(kept.size()) +
               " characters; the field holds " + std::to_string(length));
      record += padded(kept, length, justified);
    }
    if (record.front() == END_MARKER)
      refuse(rowPlace + ", field " + fields.fields[1].name +
             ": a record cannot begin with \\, which ends the data");
    files.data += record + ' ';
    ++files.rows;
  }
  files.data = blockPadded(files.data + endMarkerRecord(recordLength));
  files.index = emptyIndex(static_cast<size_t>(indexRecordLengthOf(fields)));

  const int indexed = std::min(files.rows, static_cast<int>(MAX_RECORDS));
  const KeyRoom room = keyRoom(fields, width, indexRecordLengthOf(fields), indexed);
  if (!room.entriesFit || room.sliceCharacters() < 1)
    refuse("a sort of " + counted(indexed, "record", "records") + " of " +
           counted(fields.fieldCount, "field", "fields") +
           " does not fit in the sort's text store: use fewer or shorter fields");
  return files;
}

std::vector<std::string> importWarnings(const FieldTable& fields, int rows) {
  std::vector<std::string> warnings;
  if (rows > MAX_RECORDS)
    warnings.push_back(std::to_string(rows) + " records written; a sort indexes only the first " +
                       std::to_string(MAX_RECORDS));
  for (int k = 1; k <= fields.fieldCount; ++k) {
    const std::string& name = fields.fields[k].name;
    if (!dialogueCanTake(name))
      warnings.push_back("field " + cp437ToUtf8(name) +
                         " cannot be chosen in the sort dialogue, which takes names of 1 to 12 "
                         "characters from ' ' to 'z'");
  }
  return warnings;
}

int importDatabase(platform::Disk& disk, const std::string& name,
                   const std::vector<std::string>& fieldArguments, std::string_view csv,
                   const ImportOptions& options, std::vector<std::string>& warnings) {
  const std::string header = databaseFile(name, HEADER_EXTENSION);
  const std::string data = databaseFile(name, DATA_EXTENSION);
  const std::string index = databaseFile(name, INDEX_EXTENSION);
  const FieldTable fields = parseFieldArguments(fieldArguments);
  if (!options.replace) {
    for (const std::string& file : {header, data, index})
      if (disk.exists(file))
        refuse(file + " exists: " + name + " is a database already (--replace overwrites it)");
  }
  const DatabaseFiles files = makeDatabaseFiles(fields, csv, options.headerRow);
  // A run on the directory holds it from the check of the old index to its new CHAIN.EZ, so
  // the files are not replaced under it; and a run that holds it removes the aside files it
  // finds, as left by runs killed outright, so none may be written while it is not held.
  // Made before the files, it is given up after the aside files of a failed write are gone.
  const platform::DirectoryHold hold(disk);
  NewFiles written(disk);
  written.add(index, files.index);
  written.add(data, files.data);
  written.add(header, files.header);
  written.commitAll();
  warnings = importWarnings(fields, files.rows);
  return files.rows;
}

}  // namespace vellumo::frontend
