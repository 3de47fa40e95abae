// The record of a replacement over arbitrary bytes: whatever a file named like a record holds,
// the next lock of the directory renames or removes nothing but the files of the database it
// is named after (its header, data and index file, their aside files of the process the name
// gives and the second names that process kept old ones under, and the record itself),
// follows no link, and leaves every other entry of the
// directory, of a directory in it and of the directory beside it as it was. Each file of that
// database ends up holding its old bytes or the bytes of its aside file, and an aside file
// goes only where its target took its bytes.
//
// The first byte of an input picks the record's name and whether the record's first line is
// put before the rest, which is the record's text.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "fakes/directory_entries.h"
#include "fuzz/fuzz_support.h"
#include "platform/posix_disk.h"

using namespace vellumo;

namespace {

namespace fs = std::filesystem;

using Entries = std::map<std::string, std::string>;

constexpr const char* FIRST_LINE = "vellumo replacement record 1\n";

// The record's name, and the database whose files it may touch.
const struct {
  const char* name;
  const char* database;
} RECORDS[] = {
    {"P.INX.77.set", "P"}, {"P.HDR.77.set", "P"},        {"p.dta.77.set", "P"},
    {"Q.DTA.77.set", "Q"}, {"CHAIN.EZ.77.set", "CHAIN"}, {"P.77.set", "P"},
    {"P.INX.78.set", "P"}, {".INX.77.set", ""},
};

Entries entriesOf(const fs::path& dir) { return fakes::directoryEntries(dir); }

void put(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string upper(std::string name) {
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name;
}

// The files of P and Q with aside files of process 77 (and one of 78) and second names of old
// files as process 77 keeps them, the hand-off file with its own, files that belong to no
// database, a directory, a FIFO and links to the directory beside, which holds files of the
// same names.
void plant(const fs::path& db, const fs::path& beside) {
  const Entries files = {{"P.HDR", "old h"},
                         {"P.HDR.77.tmp", "new h"},
                         {"p.dta", "old d"},
                         {"p.dta.77.tmp", "new d"},
                         {"P.INX", "old i"},
                         {"P.INX.77.tmp", "new i"},
                         {"P.DTA.78.tmp", "78's d"},
                         {"Q.DTA", "q d"},
                         {"Q.DTA.77.tmp", "new q"},
                         {"CHAIN.EZ", "chain"},
                         {"CHAIN.EZ.77.tmp", "chain cut"},
                         {"notes.txt", "notes"},
                         {"P.EZ.77.tmp", "new ez"},
                         {"P.EZ", "ez"}};
  for (const auto& [name, bytes] : files) put(db / name, bytes);
  fs::create_directory(db / "sub");
  put(db / "sub" / "P.DTA", "sub d");
  put(db / "sub" / "P.DTA.77.tmp", "sub new d");
  (void)::mkfifo((db / "P.INX.77.old").c_str(), 0600);
  put(db / "P.DTA.77.old", "kept d");
  put(db / "Q.DTA.77.old", "kept q");
  fs::create_symlink(beside / "P.DTA", db / "L.DTA");
  fs::create_symlink(beside / "P.DTA.77.tmp", db / "L.DTA.77.tmp");
  put(beside / "P.DTA", "beside d");
  put(beside / "P.DTA.77.tmp", "beside new d");
}

// A file of `database`'s own: its header, data or index file (in any case), or one of their
// aside files of process 77, or the second name under which process 77 kept an old one.
bool ownFile(const std::string& name, const std::string& database) {
  if (database.empty()) return false;
  std::string target = upper(name);
  if (target.ends_with(".77.TMP") || target.ends_with(".77.OLD")) target.resize(target.size() - 7);
  for (const char* extension : {".HDR", ".DTA", ".INX"})
    if (target == database + extension) return true;
  return false;
}

// The directory the runs work in, removed when the process ends.
const fs::path& root() {
  static const struct Root {
    Root() {
      std::string pattern = (fs::temp_directory_path() / "record_fuzz_XXXXXX").string();
      fuzz::require(::mkdtemp(pattern.data()) != nullptr, "a directory to work in");
      path = pattern;
    }
    ~Root() { fs::remove_all(path); }
    fs::path path;
  } made;
  return made.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& record = RECORDS[data[0] % std::size(RECORDS)];
  const bool firstLine = (data[0] & 0x80) != 0;
  const std::string text = (firstLine ? std::string(FIRST_LINE) : std::string()) +
                           std::string(reinterpret_cast<const char*>(data) + 1, size - 1);

  const fs::path db = root() / "db";
  const fs::path beside = root() / "beside";
  // Most records are carried out by nobody: the files the last run left as planted are kept,
  // and only its record is taken away.
  static bool planted = false;
  static std::string lastRecord;
  if (planted) {
    fs::remove(db / lastRecord);
  } else {
    fs::remove_all(db);
    fs::remove_all(beside);
    fs::create_directory(db);
    fs::create_directory(beside);
    plant(db, beside);
  }
  put(db / record.name, text);
  lastRecord = record.name;
  const Entries before = entriesOf(db);
  const Entries sub = entriesOf(db / "sub");
  const Entries besideBefore = entriesOf(beside);

  {
    platform::PosixDisk disk(db.string());
    disk.lockDirectory();
  }

  const Entries after = entriesOf(db);
  fuzz::require(entriesOf(db / "sub") == sub, "the directory inside stays as it was");
  fuzz::require(entriesOf(beside) == besideBefore, "the directory beside stays as it was");
  for (const auto& [name, bytes] : after)
    fuzz::require(before.count(name) == 1, "no entry appears");
  for (const auto& [name, bytes] : before) {
    const auto now = after.find(name);
    if (name == record.name) {
      fuzz::require(now == after.end() || now->second == bytes, "the record stays or goes whole");
      continue;
    }
    if (!ownFile(name, record.database)) {
      fuzz::require(now != after.end() && now->second == bytes,
                    "a file of no database the record may touch stays as it was");
      continue;
    }
    const bool aside = upper(name).ends_with(".77.TMP");
    if (upper(name).ends_with(".77.OLD")) {
      // The second name of an old file goes with the record; its target is never missing.
      fuzz::require(now == after.end() || now->second == bytes, "a kept file stays or goes");
    } else if (aside) {
      // Gone only into its target, which then holds its bytes.
      if (now == after.end()) {
        const std::string target = name.substr(0, name.size() - 7);
        fuzz::require(after.count(target) == 1 && after.at(target) == bytes,
                      "an aside file goes only into its target");
      } else {
        fuzz::require(now->second == bytes, "an aside file left is as it was");
      }
    } else {
      fuzz::require(now != after.end(), "a file of the database is never removed");
      const auto asideBefore = before.find(name + ".77.tmp");
      fuzz::require(now->second == bytes ||
                        (asideBefore != before.end() && now->second == asideBefore->second),
                    "a file of the database holds its old bytes or its aside file's");
    }
  }
  // Whether the files stand as planted, the record aside.
  Entries asLeft = after;
  Entries asPlanted = before;
  asLeft.erase(record.name);
  asPlanted.erase(record.name);
  planted = asLeft == asPlanted;
  return 0;
}
