// Stand-in for the application's main module, enough to drive the sort module and to look at
// what it leaves behind.
//
//   vellumo NAME [--width 40|80]   writes CHAIN.EZ for the database NAME in the current
//                                  directory and passes control to vellumo-sort, which is
//                                  looked for beside this program's own file.
//   vellumo                        after the sort module has run (CHAIN.EZ holds a negative
//                                  record length): checks NAME.INX against NAME.DTA, prints a
//                                  summary line and the data records in index order.
//
// Exit status: 0 when the index checks out, 1 when it does not or a file cannot be used, 2 for
// a command line that fits neither form.
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/file_name.h"
#include "base/item_reader.h"
#include "base/run_tables.h"
#include "base/text_file.h"

namespace {

using vellumo::StopSite;

// The stand-in's own places of failure, in a unit the sort module never uses.
constexpr StopSite HANDOFF_ITEM{0x00F0, 0x0001};
constexpr StopSite HANDOFF_NUMBER{0x00F0, 0x0002};
constexpr StopSite HEADER_ITEM{0x00F0, 0x0003};
constexpr StopSite HEADER_NUMBER{0x00F0, 0x0004};

constexpr const char* SORT_MODULE = "vellumo-sort";

void usage() {
  std::fprintf(stderr,
               "usage: vellumo NAME [--width 40|80]   (in the database directory)\n"
               "       vellumo                        (after the sort module has run)\n");
}

// A problem that ends the stand-in with exit status 1.
struct Failure {
  std::string text;
};

// The name of an entry of the current directory equal to `name` but for the case of its
// letters, as the sort module's disk finds files.
std::optional<std::string> findFile(const std::string& name) {
  DIR* dir = opendir(".");
  if (dir == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (const dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      if (name == entry->d_name) break;
    }
  }
  closedir(dir);
  return found;
}

std::string readWholeFile(const std::string& name) {
  const std::optional<std::string> found = findFile(name);
  if (!found) throw Failure{name + " not found"};
  std::ifstream in(*found, std::ios::binary);
  if (!in) throw Failure{name + " cannot be read"};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file name of the database file NAME + extension, checked as the sort module checks it.
std::string databaseFile(const std::string& databaseName, const char* extension) {
  const std::optional<std::string> name = vellumo::diskFileName(databaseName + extension);
  if (!name) throw Failure{"\"" + databaseName + "\" cannot name a database file"};
  return *name;
}

struct Field {
  std::string name;
  int startColumn = 0;
  int length = 0;
};

// The header's pairs by the same item rules the sort module reads them with.
std::vector<Field> readFields(const std::string& databaseName) {
  vellumo::ItemReader reader(readWholeFile(databaseFile(databaseName, vellumo::HEADER_EXTENSION)));
  std::vector<Field> fields;
  int column = 1;
  while (!reader.atEnd()) {
    Field field;
    field.name = reader.readTextItem(HEADER_ITEM);
    field.length = reader.readIntegerItem(HEADER_ITEM, HEADER_NUMBER);
    field.startColumn = column;
    column += field.length;
    fields.push_back(field);
  }
  return fields;
}

// Makes the hand-off file for `databaseName` and passes control to the sort module.
int startSort(const std::string& databaseName, int screenWidth) {
  const std::vector<Field> fields = readFields(databaseName);
  if (fields.empty()) throw Failure{"the header of " + databaseName + " names no field"};
  int dataRecordLength = 0;
  for (const Field& field : fields) dataRecordLength += field.length;
  const int indexRecordLength = 2 * static_cast<int>(fields.size()) + 4;
  if (dataRecordLength < 1 || dataRecordLength > 32767) {
    throw Failure{"the fields of " + databaseName + " do not make a usable record length"};
  }

  const std::string handoff = vellumo::closedTextFile(vellumo::WriteFormLine()
                                                          .text(databaseName)
                                                          .number(dataRecordLength)
                                                          .number(indexRecordLength)
                                                          .number(screenWidth)
                                                          .finished());
  {
    std::ofstream out(vellumo::HANDOFF_FILE, std::ios::binary | std::ios::trunc);
    out.write(handoff.data(), static_cast<std::streamsize>(handoff.size()));
    out.close();
    if (!out) throw Failure{std::string(vellumo::HANDOFF_FILE) + " cannot be written"};
  }

  // The sort module stops when it finds no old index to replace, so there must be one.
  const std::string indexName = databaseFile(databaseName, vellumo::INDEX_EXTENSION);
  if (!findFile(indexName)) {
    const int fd = open(indexName.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) throw Failure{indexName + " cannot be created: " + std::strerror(errno)};
    close(fd);
  }

  char self[4096];
  const ssize_t got = readlink("/proc/self/exe", self, sizeof self - 1);
  if (got <= 0) throw Failure{"cannot find this program's own file"};
  std::string path(self, static_cast<size_t>(got));
  path = path.substr(0, path.rfind('/') + 1) + SORT_MODULE;
  char* const argv[] = {const_cast<char*>(SORT_MODULE), nullptr};
  execv(path.c_str(), argv);
  throw Failure{path + " cannot be started: " + std::strerror(errno)};
}

// Bytes [offset, offset + length) of `bytes`, zero bytes where the file has ended.
std::string slice(const std::string& bytes, size_t offset, size_t length) {
  std::string part(length, '\0');
  if (offset < bytes.size()) bytes.copy(part.data(), length, offset);
  return part;
}

// The index entry the sort module writes for a record: two characters per field from its start
// column (a blank making up a short pair, one blank beyond the record text), then the record
// number as four digits.
std::string indexEntry(const std::string& recordText, const std::vector<Field>& fields,
                       int recordNumber) {
  std::string entry;
  for (const Field& field : fields) {
    const size_t start = static_cast<size_t>(field.startColumn - 1);
    std::string pair = start < recordText.size() ? recordText.substr(start, 2) : "";
    pair += ' ';
    entry += pair.substr(0, 2);
  }
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d", recordNumber);
  return entry + digits;
}

// Checks the index that the sort module left and prints it; 0 when it checks out.
int checkIndex(const std::string& databaseName, int dataRecordLength) {
  const std::vector<Field> fields = readFields(databaseName);
  const std::string data = readWholeFile(databaseFile(databaseName, vellumo::DATA_EXTENSION));
  const std::string index = readWholeFile(databaseFile(databaseName, vellumo::INDEX_EXTENSION));
  const size_t dataLength = static_cast<size_t>(dataRecordLength) + 1;
  const size_t indexLength = 2 * fields.size() + 4;

  std::vector<std::string> records;  // records[r - 1] is the record text of data record r
  while (records.size() < static_cast<size_t>(vellumo::MAX_RECORDS)) {
    const std::string text =
        slice(data, records.size() * dataLength, static_cast<size_t>(dataRecordLength));
    if (!text.empty() && text[0] == vellumo::END_MARKER) break;
    records.push_back(text);
  }
  const int count = static_cast<int>(records.size());

  std::vector<int> order;
  std::set<int> seen;
  std::string problem;
  for (int n = 1; n <= count && problem.empty(); ++n) {
    const std::string entry = slice(index, static_cast<size_t>(n - 1) * indexLength, indexLength);
    const std::string digits = entry.substr(indexLength - 4);
    int recordNumber = 0;
    for (char c : digits) {
      recordNumber = c >= '0' && c <= '9' ? recordNumber * 10 + (c - '0') : -1;
      if (recordNumber < 0) break;
    }
    std::ostringstream what;
    what << "index record " << n;
    if (recordNumber < 1 || recordNumber > count) {
      what << " names no data record";
    } else if (!seen.insert(recordNumber).second) {
      what << " names record " << recordNumber << " a second time";
    } else if (entry != indexEntry(records[static_cast<size_t>(recordNumber - 1)], fields,
                                   recordNumber)) {
      what << " does not match data record " << recordNumber;
    } else {
      order.push_back(recordNumber);
      continue;
    }
    problem = what.str();
  }
  if (problem.empty()) {
    const std::string marker =
        slice(index, static_cast<size_t>(count) * indexLength, indexLength);
    if (marker != std::string(1, vellumo::END_MARKER) + std::string(indexLength - 1, ' ')) {
      std::ostringstream what;
      what << "no end marker at index record " << count + 1;
      problem = what.str();
    }
  }

  std::printf("%s: %d records, %s\n", databaseName.c_str(), count,
              problem.empty() ? "index in order" : problem.c_str());
  if (!problem.empty()) return 1;
  for (int recordNumber : order) {
    const std::string& text = records[static_cast<size_t>(recordNumber - 1)];
    std::string line;
    for (const Field& field : fields) {
      if (!line.empty()) line += ' ';
      line += slice(text, static_cast<size_t>(field.startColumn - 1),
                    static_cast<size_t>(field.length));
    }
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

// Control came back from the sort module when CHAIN.EZ holds a negative record length.
int afterSort() {
  if (!findFile(vellumo::HANDOFF_FILE)) return -1;
  vellumo::ItemReader reader(readWholeFile(vellumo::HANDOFF_FILE));
  const std::string databaseName = reader.readTextItem(HANDOFF_ITEM);
  const int recordLength = reader.readIntegerItem(HANDOFF_ITEM, HANDOFF_NUMBER);
  if (recordLength >= 0) return -1;
  return checkIndex(databaseName, -recordLength);
}

int run(int argc, char** argv) {
  if (argc == 1) return afterSort();
  int screenWidth = 80;
  if (argc == 4 && std::strcmp(argv[2], "--width") == 0) {
    if (std::strcmp(argv[3], "40") == 0) {
      screenWidth = 40;
    } else if (std::strcmp(argv[3], "80") != 0) {
      return -1;
    }
  } else if (argc != 2) {
    return -1;
  }
  if (argv[1][0] == '-') return -1;
  return startSort(argv[1], screenWidth);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const int status = run(argc, argv);
    if (status >= 0) return status;
    usage();
    return 2;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "vellumo: %s\n", failure.text.c_str());
    return 1;
  } catch (const vellumo::FatalStop& stop) {
    std::fprintf(stderr, "vellumo: %s\n", stop.line().c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("vellumo: Out of memory\n", stderr);
    return 1;
  }
}
