// The floor of the batch runner's job: the input and output that a run of vellumo-batch makes,
// through the same disk adapter, and nothing else. It reads CHAIN.EZ and the header once and
// the data file twice, in the adapter's 64 KiB read-ahead windows, then, holding the
// directory as the batch runner does, writes a new index and a new CHAIN.EZ the way the batch
// runner replaces them: each written aside, flushed, renamed over the old one, and the
// directory flushed. Nothing is parsed, sorted or built: the index
// written is as long as the one the batch runner writes (given as an argument) and holds
// blanks. bench/compare times it beside the batch runner; what the batch runner takes above
// it is its own work.
//
// With --sort it also does what the module's sort method costs, on the same records: the
// module's own shellSort of one key per record (the bytes of the slices copied as they
// stand, and the record number), built as the first read of the data file passes each record,
// and, as the second read passes them again in file order, of the batches of BATCH_SIZE
// entries (the rank, the first two bytes at each pair column, and the record number), each
// key and entry copied into its slot with no check, no justification and no text store.
//
//   vellumo-floor NAME INDEXBYTES                         in the database directory; NAME as
//   vellumo-floor NAME INDEXBYTES --sort RECORDBYTES SLICES PAIRS           in CHAIN.EZ
//
// RECORDBYTES: the data record's length with its separator (the record text and one byte);
// SLICES: the key's slices as COLUMN:LENGTH,...; PAIRS: the pairs' columns as COLUMN,...
// (1-based, each within the record text).
//
// Exit status 0, or 1 with a line on standard error when a step fails (or memory runs out),
// or 2 with the usage on standard error for a command line it does not take; no aside file
// is left either way, as with the batch runner. --help and --version answer on standard
// output and touch no file.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/key_array.h"
#include "base/run_tables.h"
#include "base/sort_progress.h"
#include "platform/disk.h"
#include "platform/posix_disk.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"
#include "sort/shell_sort.h"

namespace {

using vellumo::platform::DiskFile;
using vellumo::platform::DiskResult;

constexpr size_t READ_BYTES = 64 * 1024;  // what one look at the file asks for
constexpr size_t HANDOFF_BYTES = 128;     // the new CHAIN.EZ: one block

constexpr const char* USAGE =
    "usage: vellumo-floor NAME INDEXBYTES [--sort RECORDBYTES SLICES PAIRS]\n"
    "       vellumo-floor --help | --version\n";

constexpr const char* HELP =
    "\n"
    "The floor of vellumo-batch's job, for bench/compare: it reads CHAIN.EZ, NAME.HDR and\n"
    "NAME.DTA as the batch runner does and replaces NAME.INX and CHAIN.EZ as it does, with\n"
    "blanks (INDEXBYTES of them for the index), and parses, sorts and builds nothing. It\n"
    "leaves the database unusable: run it on a copy. With --sort it also sorts a key per\n"
    "record (SLICES: COLUMN:LENGTH,...) and the batches of index entries (PAIRS:\n"
    "COLUMN,...) with the module's Shell sort, records of RECORDBYTES bytes.\n"
    "\n"
    "Exit status:\n"
    "  0  done\n"
    "  1  a step failed (a line on standard error says which)\n"
    "  2  a command line it does not take\n";

// A failed step, reported once the disk (and with it any aside file) is gone.
struct Failed {
  std::string what;
};

[[noreturn]] void fail(const std::string& what) { throw Failed{what}; }

// Hands on each record of `recordBytes` bytes in the file, the pass and its number (from 1),
// straight from the window it lies in, or from a copy of its two parts when it spans two.
using RecordVisitor = std::function<void(int pass, int record, const char* text)>;

// Reads the whole file from its start, as often as asked; with a visitor, its records too.
void readWhole(vellumo::platform::Disk& disk, const std::string& name, int times,
               size_t recordBytes = 0, const RecordVisitor& visit = nullptr) {
  std::unique_ptr<DiskFile> file;
  if (disk.open(name, file) != DiskResult::ok) fail("opening " + name);
  std::string spanning;
  for (int t = 0; t < times; ++t) {
    uint64_t at = 0;
    int record = 0;
    spanning.clear();
    for (;;) {
      std::string_view bytes;
      DiskResult result = DiskResult::ok;
      if (!file->viewAt(at, READ_BYTES, bytes, result) || result != DiskResult::ok)
        fail("reading " + name);
      at += bytes.size();
      if (visit) {
        size_t from = 0;
        if (!spanning.empty()) {
          from = std::min(recordBytes - spanning.size(), bytes.size());
          spanning.append(bytes.substr(0, from));
          if (spanning.size() == recordBytes) {
            visit(t + 1, ++record, spanning.data());
            spanning.clear();
          }
        }
        for (; from + recordBytes <= bytes.size(); from += recordBytes)
          visit(t + 1, ++record, bytes.data() + from);
        if (from < bytes.size()) spanning.assign(bytes.substr(from));
      }
      if (bytes.size() < READ_BYTES) break;
    }
  }
}

// Writes the bytes aside and has the disk put them in the target's place for good.
void replaceDurably(vellumo::platform::Disk& disk, const std::string& name,
                    const std::string& bytes) {
  std::unique_ptr<DiskFile> aside;
  if (disk.createAside(name, aside) != DiskResult::ok) fail("creating the file beside " + name);
  if (aside->writeAt(0, bytes.data(), bytes.size()) != DiskResult::ok) fail("writing " + name);
  if (disk.commitAside(name) != DiskResult::ok) fail("replacing " + name);
}

// What --sort is told to sort: where the slices and pairs lie in a record.
struct SortWork {
  size_t recordBytes = 0;
  std::vector<std::pair<size_t, size_t>> slices;  // 0-based start, length
  std::vector<size_t> pairs;                      // 0-based start
};

// COLUMN:LENGTH,... or COLUMN,...; false for anything else.
bool readColumns(const char* text, bool withLengths, SortWork& work) {
  const char* at = text;
  while (*at != '\0') {
    char* end = nullptr;
    const unsigned long column = std::strtoul(at, &end, 10);
    if (end == at || column < 1) return false;
    at = end;
    if (withLengths) {
      if (*at++ != ':') return false;
      const unsigned long length = std::strtoul(at, &end, 10);
      if (end == at || length < 1) return false;
      at = end;
      work.slices.emplace_back(column - 1, length);
    } else {
      work.pairs.push_back(column - 1);
    }
    if (*at == ',') ++at;
  }
  return withLengths ? !work.slices.empty() : !work.pairs.empty();
}

class NoProgress : public vellumo::SortProgress {
 public:
  void passBegins(int) override {}
  void sortEnds() override {}
};

char* putFourDigits(char* out, int value) {
  for (int k = 3; k >= 0; --k, value /= 10) out[k] = static_cast<char>('0' + value % 10);
  return out + 4;
}

int fourDigits(std::string_view text) {
  int value = 0;
  for (char c : text.substr(0, 4)) value = value * 10 + (c - '0');
  return value;
}

// Builds each key as its record is read, sorts them once the data file has been read, then
// builds the batch entries over the keys' slots as the records are read again, in file order,
// and sorts each batch, as the module does. Records past the end marker (a record that begins
// with a backslash) are left out.
class SortAsTheModule {
 public:
  explicit SortAsTheModule(const SortWork& work) : work_(work) {
    keyLength_ = 4;
    for (const auto& slice : work.slices) keyLength_ += slice.second;
    entryLength_ = 4 + 2 * work.pairs.size() + 4;
  }

  void record(int pass, int r, const char* text) {
    if (r > vellumo::MAX_RECORDS || ended_[pass - 1] || text[0] == '\\') {
      ended_[pass - 1] = true;
      return;
    }
    if (pass == 1) {
      char* out = keys_->resize(static_cast<size_t>(r), keyLength_);
      for (const auto& [start, length] : work_.slices) {
        std::memcpy(out, text + start, length);
        out += length;
      }
      putFourDigits(out, r);
      count_ = r;
      return;
    }
    if (r == 1) rankTheKeys();
    char* out = putFourDigits(keys_->resize(static_cast<size_t>(++pending_), entryLength_),
                              rank_[static_cast<size_t>(r)]);
    for (const size_t start : work_.pairs) {
      std::memcpy(out, text + start, 2);
      out += 2;
    }
    putFourDigits(out, r);
    if (pending_ == vellumo::BATCH_SIZE || r == count_) {
      vellumo::shellSort(*keys_, pending_, progress_);
      pending_ = 0;
    }
  }

 private:
  void rankTheKeys() {
    vellumo::shellSort(*keys_, count_, progress_);
    rank_.assign(static_cast<size_t>(count_) + 1, 0);
    for (int slot = 1; slot <= count_; ++slot) {
      const std::string_view key = (*keys_)[static_cast<size_t>(slot)];
      rank_[static_cast<size_t>(fourDigits(key.substr(key.size() - 4)))] = slot;
    }
  }

  const SortWork& work_;
  std::unique_ptr<vellumo::KeyArray> keys_ = std::make_unique<vellumo::KeyArray>();
  NoProgress progress_;
  size_t keyLength_ = 0;
  size_t entryLength_ = 0;
  int count_ = 0;
  int pending_ = 0;
  bool ended_[2] = {false, false};
  std::vector<int> rank_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2)
    if (const std::optional<int> status = vellumo::platform::answerHelpOrVersion(
            "vellumo-floor", argv[1], std::string(USAGE) + HELP))
      return *status;
  // A name never begins with '-', and the lengths are digits alone.
  const auto digits = [](const char* text) {
    return text[0] != '\0' && std::strspn(text, "0123456789") == std::strlen(text);
  };
  SortWork work;
  const bool sorting = argc == 7 && std::strcmp(argv[3], "--sort") == 0;
  if ((argc != 3 && !sorting) || argv[1][0] == '-' || !digits(argv[2]) ||
      (sorting && (!digits(argv[4]) || !readColumns(argv[5], true, work) ||
                   !readColumns(argv[6], false, work)))) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  if (sorting) {
    work.recordBytes = std::strtoul(argv[4], nullptr, 10);
    size_t widest = 0;
    for (const auto& [start, length] : work.slices) widest = std::max(widest, start + length);
    for (const size_t start : work.pairs) widest = std::max(widest, start + 2);
    if (work.recordBytes == 0 || widest >= work.recordBytes) {
      std::fputs(USAGE, stderr);
      return 2;
    }
  }
  const std::string name = argv[1];
  const size_t indexBytes = std::strtoul(argv[2], nullptr, 10);
  vellumo::platform::installStopSignals();
  std::string failed;
  try {
    vellumo::platform::PosixDisk disk;
    readWhole(disk, "CHAIN.EZ", 1);
    readWhole(disk, name + ".HDR", 1);
    if (sorting) {
      SortAsTheModule sort(work);
      readWhole(disk, name + ".DTA", 2, work.recordBytes,
                [&](int pass, int record, const char* text) { sort.record(pass, record, text); });
    } else {
      readWhole(disk, name + ".DTA", 2);
    }
    disk.lockDirectory();
    replaceDurably(disk, name + ".INX", std::string(indexBytes, ' '));
    replaceDurably(disk, "CHAIN.EZ", std::string(HANDOFF_BYTES, ' '));
    disk.unlockDirectory();
    return 0;
  } catch (const Failed& failure) {
    failed = failure.what;
  } catch (const std::bad_alloc&) {
    failed = "finding memory";
  }
  std::fprintf(stderr, "vellumo-floor: %s failed\n", failed.c_str());
  return 1;
}
