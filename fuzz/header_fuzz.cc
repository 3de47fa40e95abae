// The header file over arbitrary bytes: readHeader either stops the defined way or gives a
// table of at most 42 fields whose start columns run on from one another in 16 bits, whose
// names are single items and are all accounted in the text store, with slot 0 and every slot
// above the count empty. The file itself is only read.
// An input whose first byte is below 16 begins with a database name of that many bytes: the
// header PEOPLE.HDR is then read only under a name that is PEOPLE in some case, perhaps after
// a drive letter and a colon, and any other name stops the run.
#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/file_layout.h"
#include "base/item_reader.h"
#include "base/text_store.h"
#include "dbfiles/header_file.h"
#include "fakes/fake_disk.h"
#include "fuzz/fuzz_support.h"

using namespace vellumo;

namespace {

bool emptySlot(const FieldEntry& entry) {
  return entry.name.empty() && entry.startColumn == 0 && entry.length == 0;
}

constexpr size_t NAME_PREFIX_BELOW = 16;

bool namesPeople(std::string_view name) {
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    name.remove_prefix(2);
  if (name.size() != 6) return false;
  for (size_t i = 0; i < name.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(name[i])) != "PEOPLE"[i]) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string databaseName = "PEOPLE";
  if (!input.empty() && static_cast<unsigned char>(input[0]) < NAME_PREFIX_BELOW) {
    const size_t length = std::min<size_t>(static_cast<unsigned char>(input[0]), input.size() - 1);
    databaseName = input.substr(1, length);
    input.remove_prefix(1 + length);
  }
  const std::string content(input);
  fakes::FakeDisk disk;
  disk.files["PEOPLE.HDR"] = content;
  TextStore store;

  FieldTable table;
  bool readTheFile = false;
  const bool read = fuzz::endsDefined([&] {
    try {
      table = readHeader(HandoffRecord{databaseName, 10, 10, 80}, disk, store);
    } catch (const FatalStop& stop) {
      const StopMessage m = stop.message();
      readTheFile = m != StopMessage::badFileNumber && m != StopMessage::fileNotFound;
      throw;
    }
    readTheFile = true;
  });
  fuzz::require(readTheFile == namesPeople(databaseName), "only a name of PEOPLE.HDR reads it");
  fuzz::require(disk.files.size() == 1 && disk.contents("PEOPLE.HDR") == content,
                "reading leaves the header as it was");
  fuzz::require(disk.created.empty() && disk.writes == 0, "reading writes nothing");
  if (!read) return 0;

  fuzz::require(table.fieldCount >= 0 && table.fieldCount <= MAX_FIELDS, "at most 42 fields");
  fuzz::require(emptySlot(table.fields[0]), "slot 0 stays empty");
  int stored = 0;
  int16_t nextStart = 1;
  for (int k = 1; k <= table.fieldCount; ++k) {
    const FieldEntry& entry = table.fields[k];
    fuzz::require(entry.startColumn == nextStart, "each field starts where the last one ends");
    nextStart = static_cast<int16_t>(entry.startColumn + entry.length);
    fuzz::require(entry.name.size() <= MAX_ITEM_LENGTH, "a name is one item");
    fuzz::require(entry.name.find('\0') == std::string::npos &&
                      entry.name.find(END_OF_FILE) == std::string::npos,
                  "zero bytes and what follows the end-of-file byte are not in a name");
    if (!entry.name.empty()) stored += TextStore::cost(entry.name.size());  // "" takes no room
  }
  for (int k = table.fieldCount + 1; k <= MAX_FIELDS; ++k)
    fuzz::require(emptySlot(table.fields[k]), "slots above the count stay empty");
  fuzz::require(store.used() == stored, "every name, and nothing else, is in the text store");
  return 0;
}
