// Whole runs on the fakes over a database of 700 records, with the disk failing at every read,
// every write and every commit of an aside file in turn, once reporting "disk full" and once an
// I/O error.
// Every such run must end in the stop that names the failing file's step, leave the index and
// CHAIN.EZ as they were (or, once the index has been committed, the complete new index), leave
// no aside file and no open file, give the terminal back and never start the main module.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "fakes/forwarding_disk.h"
#include "fakes/index_model.h"
#include "fakes/whole_run.h"

namespace vellumo {
namespace {

using platform::DiskResult;

constexpr int RECORDS = 700;
// 701 index records of 100 bytes are more than two of the index writer's large writes.
constexpr int INDEX_RECORD_LENGTH = 100;

// Built with the sanitizers, a run takes some thirty times as long. There the data-file reads
// are failed at a stride, and next to the ends of both passes over the file; every other call
// is failed all the same. The plain build fails every call.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t DATA_READ_STRIDE = 25;
#else
constexpr size_t DATA_READ_STRIDE = 1;
#endif

using fakes::textBlock;
using fakes::WholeRun;

std::string cell(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

const std::vector<fakes::ModelField> FIELDS = {{"NAME", 12}, {"CITY", 8}, {"AGE#", 3}};

// The texts of the records, NAME 12, CITY 8 and AGE# 3.
const std::vector<std::string>& recordTexts() {
  static const std::vector<std::string> texts = [] {
    static const char* const cities[] = {"Ashby", "Brume", "Corran", "Eskar", "Fallow"};
    std::vector<std::string> records;
    for (int i = 0; i < RECORDS; ++i) {
      records.push_back(cell("Name " + std::to_string(i), 12) + cell(cities[(i * 7) % 5], 8) +
                        cell(std::to_string(1 + (i * 37) % 120), 3));
    }
    return records;
  }();
  return texts;
}

// Records of 23 + 1 bytes, then the end-marker record.
std::string makeDataFile() {
  std::string bytes;
  for (const std::string& record : recordTexts()) bytes += record + '.';
  return fakes::blockOf(bytes + cell("\\", 24));
}

// The file each read and each write of a run goes to, in order, so that a failing call can be
// told apart by the file it touches. Aside files are named "<target> aside".
class TracingDisk : public fakes::ForwardingDisk {
 public:
  using ForwardingDisk::ForwardingDisk;

  std::vector<std::string> reads;
  std::vector<std::string> writes;
  std::vector<std::string> commits;
  // The read or write of this number (counting both, from 1) finds no memory left.
  size_t exhaustMemoryAt = 0;

  DiskResult open(const std::string& name, std::unique_ptr<platform::DiskFile>& file) override {
    const DiskResult result = inner().open(name, file);
    if (file) file = std::make_unique<TracedFile>(*this, name, std::move(file));
    return result;
  }
  DiskResult createAside(const std::string& target,
                         std::unique_ptr<platform::DiskFile>& file) override {
    const DiskResult result = inner().createAside(target, file);
    if (file) file = std::make_unique<TracedFile>(*this, target + " aside", std::move(file));
    return result;
  }
  DiskResult commitAside(const std::string& target) override {
    commits.push_back(target + " commit");
    return inner().commitAside(target);
  }
  platform::Replacement commitAsides(const std::vector<std::string>& targets) override {
    for (const std::string& target : targets) commits.push_back(target + " commit");
    return inner().commitAsides(targets);
  }
  bool stillNamed(const std::string& name, platform::DiskFile& file) override {
    auto* traced = dynamic_cast<TracedFile*>(&file);
    return inner().stillNamed(name, traced != nullptr ? traced->inner() : file);
  }

 private:
  class TracedFile : public platform::DiskFile {
   public:
    TracedFile(TracingDisk& disk, std::string name, std::unique_ptr<platform::DiskFile> inner)
        : disk_(disk), name_(std::move(name)), inner_(std::move(inner)) {}
    DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
      disk_.reads.push_back(name_);
      disk_.spendMemory();
      return inner_->readAt(offset, buffer, n, got);
    }
    DiskResult writeAt(uint64_t offset, const char* data, size_t n) override {
      disk_.writes.push_back(name_);
      disk_.spendMemory();
      return inner_->writeAt(offset, data, n);
    }
    DiskResult size(uint64_t& bytes) override { return inner_->size(bytes); }
    platform::DiskFile& inner() { return *inner_; }

   private:
    TracingDisk& disk_;
    std::string name_;
    std::unique_ptr<platform::DiskFile> inner_;
  };

  void spendMemory() const {
    if (reads.size() + writes.size() == exhaustMemoryAt) throw std::bad_alloc();
  }
};

// The database of RECORDS records, fields NAME 12, CITY 8 and AGE# 3; the answers sort by CITY,
// then AGE#, ascending.
fakes::RunFiles database() {
  static const std::string data = makeDataFile();
  return {.handoff = textBlock("\"PEOPLE\",23," + std::to_string(INDEX_RECORD_LENGTH) + ",80\r\n"),
          .header = textBlock("\"NAME\",12\r\n\"CITY\",8\r\n\"AGE#\",3\r\n"),
          .data = data,
          .oldIndex = textBlock("an index as the main module left it"),
          .answers = "CITY\r8\rAGE#\r3\r\rA\r"};
}

// Runs the module through `through`: the stop line, or "" when control passed to the main
// module.
std::string stopOf(WholeRun& run, platform::Disk& through) {
  const fakes::Ending ending = run.go(through);
  if (ending.handedBack) return "";
  EXPECT_EQ(1, ending.exitStatus);
  return ending.stop.empty() ? "no stop line on the screen" : ending.stop;
}

enum class Call { read, write, commit };

// Whether read n is one of the first or last two of a pass over the data file: reads 1 and 2
// are the text files, then the keys are extracted from records 1 to RECORDS and the end
// marker, and the index is built from records 1 to RECORDS again.
bool nearPassEnd(size_t n) {
  const size_t extractFirst = 3, extractLast = 2 + RECORDS + 1;
  const size_t buildFirst = extractLast + 1, buildLast = extractLast + RECORDS;
  for (const size_t end : {extractFirst, extractLast, buildFirst, buildLast})
    if (n + 1 >= end && n <= end + 1) return true;
  return false;
}

// The stop a failing call gives, by the file it went to. Reading takes no room on the disk, so
// a failing read is an I/O error whatever the disk reports.
std::string expectedStop(const std::string& file, Call call, DiskResult result) {
  const std::string message =
      call != Call::read && result == DiskResult::diskFull ? "Disk full" : "Device I/O Error";
  const struct {
    const char* file;
    const char* site;
  } sites[] = {
      {"CHAIN.EZ", "0002:000B"},          {"PEOPLE.HDR", "0004:0006"},
      {"PEOPLE.DTA", "0005:0006"},        {"PEOPLE.INX aside", "0007:0005"},
      {"PEOPLE.INX commit", "0007:0006"}, {"CHAIN.EZ aside", "0002:0006"},
      {"CHAIN.EZ commit", "0002:0007"},
  };
  for (const auto& s : sites)
    if (file == s.file) return message + " at address " + s.site;
  return "a failure in " + file + " that no stop is known for";
}

TEST(FaultInjection, EveryFailingReadWriteOrCommitStopsTheRunAndKeepsTheFiles) {
  WholeRun clean(database());
  const auto before = clean.disk.files;
  TracingDisk tracing(clean.disk);
  ASSERT_EQ("", stopOf(clean, tracing));
  // CITY, then AGE# right-justified, ascending.
  const std::string newIndex =
      fakes::modelIndex(FIELDS, recordTexts(), {{1, 8}, {2, 3}}, true, INDEX_RECORD_LENGTH);
  ASSERT_EQ(newIndex, clean.disk.contents("PEOPLE.INX"));

  // One read of each text file, and of the header again once the directory is held; every
  // data record and the end marker while the keys are extracted, every data record again
  // while the index is built.
  ASSERT_EQ(static_cast<size_t>(3 + (RECORDS + 1) + RECORDS), tracing.reads.size());
  ASSERT_LE(3u, tracing.writes.size());
  ASSERT_EQ("CHAIN.EZ aside", tracing.writes.back());
  ASSERT_EQ((std::vector<std::string>{"PEOPLE.INX commit", "CHAIN.EZ commit"}), tracing.commits);

  int runs = 0;
  int intact = 0;
  int newIndexKept = 0;
  for (const Call call : {Call::read, Call::write, Call::commit}) {
    const std::vector<std::string>& calls = call == Call::read    ? tracing.reads
                                            : call == Call::write ? tracing.writes
                                                                  : tracing.commits;
    for (const DiskResult result : {DiskResult::diskFull, DiskResult::ioError}) {
      for (size_t n = 1; n <= calls.size(); ++n) {
        const std::string& file = calls[n - 1];
        if (file == "PEOPLE.DTA" && n % DATA_READ_STRIDE != 0 && !nearPassEnd(n)) continue;
        SCOPED_TRACE("call " + std::to_string(n) + " (" + file + "), " +
                     (result == DiskResult::diskFull ? "disk full" : "I/O error"));
        WholeRun run(database());
        const int number = static_cast<int>(n);
        switch (call) {
          case Call::read:
            run.disk.failReadNumber(number, result);
            break;
          case Call::write:
            run.disk.failWriteNumber(number, result);
            break;
          case Call::commit:
            run.disk.failCommitNumber(number, result);
            break;
        }
        ++runs;
        const std::string stop = stopOf(run, run.disk);
        EXPECT_EQ(expectedStop(file, call, result), stop);

        // Once the index is committed, only the hand-off file is still to be replaced: a
        // failure from then on leaves the complete new index and the old CHAIN.EZ.
        const bool afterIndex = file.starts_with("CHAIN.EZ ");
        auto expected = before;
        if (afterIndex) expected["PEOPLE.INX"] = newIndex;
        const bool kept = run.disk.files == expected;
        EXPECT_TRUE(kept) << "files changed";
        EXPECT_TRUE(run.disk.asideFiles().empty());
        EXPECT_TRUE(run.state->files.empty());
        EXPECT_TRUE(run.terminal.released);
        EXPECT_TRUE(run.exec.started.empty());
        if (kept && !stop.empty()) {
          ++intact;
          if (afterIndex) ++newIndexKept;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  // For the report: how many runs were failed, and how many left the files as the rule says.
  std::printf(
      "[ figures  ] a clean run makes %zu reads, %zu writes and %zu commits; %d runs with a "
      "failing call, %d left the files intact (%d of them with the complete new index)\n",
      tracing.reads.size(), tracing.writes.size(), tracing.commits.size(), runs, intact,
      newIndexKept);
  EXPECT_EQ(runs, intact);
}

// Memory outside the text store runs out, while the keys are extracted, while the index is
// built and while it is written: the stop "Out of memory", and the files as they were.
TEST(FaultInjection, MemoryRunningOutStopsTheRunAndKeepsTheFiles) {
  for (const size_t call :
       {size_t{3}, size_t{2 + RECORDS + 1 + 350}, size_t{2 + 2 * RECORDS + 2}}) {
    SCOPED_TRACE("no memory at disk call " + std::to_string(call));
    WholeRun run(database());
    const auto before = run.disk.files;
    TracingDisk disk(run.disk);
    disk.exhaustMemoryAt = call;
    EXPECT_EQ("Out of memory at address 0001:0001", stopOf(run, disk));
    EXPECT_EQ(before, run.disk.files);
    EXPECT_TRUE(run.state->files.empty());
    EXPECT_TRUE(run.terminal.released);
    EXPECT_TRUE(run.exec.started.empty());
  }
}

// Creating the index aside fails: the run stops before anything is written.
TEST(FaultInjection, IndexThatCannotBeCreatedKeepsTheFiles) {
  WholeRun run(database());
  const auto before = run.disk.files;
  run.disk.refuseCreate = true;
  EXPECT_EQ("Too many files at address 0007:0004", stopOf(run, run.disk));
  EXPECT_EQ(before, run.disk.files);
  EXPECT_TRUE(run.terminal.released);
  EXPECT_TRUE(run.exec.started.empty());
}

}  // namespace
}  // namespace vellumo
