// Whole runs on the fakes over a database of 700 records, with the disk failing at every read
// and at every write of the run in turn, once reporting "disk full" and once an I/O error.
// Every such run must end in the stop that names the failing file's step, leave the index and
// CHAIN.EZ as they were (or, once the index has been committed, the complete new index), leave
// no aside file and no open file, give the terminal back and never start the main module.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fakes/counting_speaker.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_disk.h"
#include "fakes/fake_terminal.h"
#include "fakes/recording_exec.h"
#include "fakes/scripted_keyboard.h"
#include "run/driver.h"

namespace vellumo {
namespace {

using platform::DiskResult;

constexpr int RECORDS = 700;
// 701 index records of 100 bytes are more than two of the index writer's large writes.
constexpr int INDEX_RECORD_LENGTH = 100;

std::string textBlock(const std::string& lines) {
  std::string bytes = lines + '\x1a';
  bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
  return bytes;
}

std::string cell(std::string text, size_t length) {
  text.resize(length, ' ');
  return text;
}

// NAME 12, CITY 8, AGE# 3: records of 23 + 1 bytes, then the end-marker record.
std::string dataFile() {
  static const char* const cities[] = {"Ashby", "Brume", "Corran", "Eskar", "Fallow"};
  std::string bytes;
  for (int i = 0; i < RECORDS; ++i) {
    bytes += cell("Name " + std::to_string(i), 12) + cell(cities[(i * 7) % 5], 8) +
             cell(std::to_string(1 + (i * 37) % 120), 3) + '.';
  }
  bytes += cell("\\", 24);
  bytes.resize((bytes.size() + 127) / 128 * 128, '\0');
  return bytes;
}

// The file each read and each write of a run goes to, in order, so that a failing call can be
// told apart by the file it touches. Aside files are named "<target> aside".
class TracingDisk : public platform::Disk {
 public:
  explicit TracingDisk(platform::Disk& inner) : inner_(inner) {}

  std::vector<std::string> reads;
  std::vector<std::string> writes;

  DiskResult open(const std::string& name, platform::OpenMode mode,
                  std::unique_ptr<platform::DiskFile>& file) override {
    const DiskResult result = inner_.open(name, mode, file);
    if (file) file = std::make_unique<TracedFile>(*this, name, std::move(file));
    return result;
  }
  bool exists(const std::string& name) override { return inner_.exists(name); }
  DiskResult remove(const std::string& name) override { return inner_.remove(name); }
  DiskResult createAside(const std::string& target,
                         std::unique_ptr<platform::DiskFile>& file) override {
    const DiskResult result = inner_.createAside(target, file);
    if (file) file = std::make_unique<TracedFile>(*this, target + " aside", std::move(file));
    return result;
  }
  DiskResult commitAside(const std::string& target) override { return inner_.commitAside(target); }
  void discardAside(const std::string& target) override { inner_.discardAside(target); }

 private:
  class TracedFile : public platform::DiskFile {
   public:
    TracedFile(TracingDisk& disk, std::string name, std::unique_ptr<platform::DiskFile> inner)
        : disk_(disk), name_(std::move(name)), inner_(std::move(inner)) {}
    DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
      disk_.reads.push_back(name_);
      return inner_->readAt(offset, buffer, n, got);
    }
    DiskResult writeAt(uint64_t offset, const char* data, size_t n) override {
      disk_.writes.push_back(name_);
      return inner_->writeAt(offset, data, n);
    }
    DiskResult size(uint64_t& bytes) override { return inner_->size(bytes); }
    DiskResult flush() override { return inner_->flush(); }

   private:
    TracingDisk& disk_;
    std::string name_;
    std::unique_ptr<platform::DiskFile> inner_;
  };

  platform::Disk& inner_;
};

// One run of the module from CHAIN.EZ to the hand-back, as its main runs it.
struct ModuleRun {
  fakes::FakeDisk disk;
  fakes::ScriptedKeyboard keyboard;
  fakes::CountingSpeaker speaker;
  fakes::FakeClock clock;
  fakes::FakeTerminal terminal;
  fakes::RecordingExec exec;
  TextScreen screen{80};
  std::unique_ptr<RunState> state = std::make_unique<RunState>();

  ModuleRun() {
    screen.attach(&terminal, &speaker);
    disk.files["CHAIN.EZ"] =
        textBlock("\"PEOPLE\",23," + std::to_string(INDEX_RECORD_LENGTH) + ",80\r\n");
    disk.files["PEOPLE.HDR"] = textBlock("\"NAME\",12\r\n\"CITY\",8\r\n\"AGE#\",3\r\n");
    disk.files["PEOPLE.DTA"] = dataFile();
    disk.files["PEOPLE.INX"] = textBlock("an index as the main module left it");
    keyboard.type("CITY\r8\rAGE#\r3\r\rA\r");
  }

  // The stop line, or "" when control passed to the main module.
  std::string go(platform::Disk& through) {
    platform::Platform io{terminal, keyboard, speaker, clock, through, exec};
    try {
      EXPECT_EQ(1, runToExit(*state, io, screen));
    } catch (const fakes::ProgramStarted&) {
      return "";
    }
    for (int row = 1; row <= 25; ++row) {
      const std::string shown = screen.row(row);
      if (shown.find(" at address ") != std::string::npos)
        return shown.substr(0, shown.find_last_not_of(' ') + 1);
    }
    return "no stop line on the screen";
  }
};

// The stop a failing call gives, by the file it went to.
std::string expectedStop(const std::string& file, bool write, DiskResult result) {
  const std::string message =
      write && result == DiskResult::diskFull ? "Disk full" : "Device I/O Error";
  const struct {
    const char* file;
    bool write;
    const char* site;
  } sites[] = {
      {"CHAIN.EZ", false, "0002:000B"},      {"PEOPLE.HDR", false, "0004:0006"},
      {"PEOPLE.DTA", false, "0005:0006"},    {"PEOPLE.INX aside", true, "0007:0005"},
      {"CHAIN.EZ aside", true, "0002:0006"},
  };
  for (const auto& s : sites)
    if (file == s.file && write == s.write) return message + " at address " + s.site;
  return "a failure in " + file + " that no stop is known for";
}

TEST(FaultInjection, EveryFailingReadOrWriteStopsTheRunAndKeepsTheFiles) {
  ModuleRun clean;
  const auto before = clean.disk.files;
  TracingDisk tracing(clean.disk);
  ASSERT_EQ("", clean.go(tracing));
  const std::optional<std::string> newIndex = clean.disk.contents("PEOPLE.INX");
  ASSERT_NE(before.at("PEOPLE.INX"), newIndex);

  // One read of each text file; every data record and the end marker while the keys are
  // extracted, every data record again while the index is built.
  ASSERT_EQ(static_cast<size_t>(2 + (RECORDS + 1) + RECORDS), tracing.reads.size());
  ASSERT_LE(3u, tracing.writes.size());
  ASSERT_EQ("CHAIN.EZ aside", tracing.writes.back());

  int runs = 0;
  int intact = 0;
  int newIndexKept = 0;
  for (const bool write : {false, true}) {
    const std::vector<std::string>& calls = write ? tracing.writes : tracing.reads;
    for (const DiskResult result : {DiskResult::diskFull, DiskResult::ioError}) {
      for (size_t n = 1; n <= calls.size(); ++n) {
        const std::string& file = calls[n - 1];
        SCOPED_TRACE((write ? "write " : "read ") + std::to_string(n) + " (" + file + "), " +
                     (result == DiskResult::diskFull ? "disk full" : "I/O error"));
        ModuleRun run;
        if (write) {
          run.disk.failWriteNumber(static_cast<int>(n), result);
        } else {
          run.disk.failReadNumber(static_cast<int>(n), result);
        }
        ++runs;
        const std::string stop = run.go(run.disk);
        EXPECT_EQ(expectedStop(file, write, result), stop);

        // Only the hand-off file is written after the index has been committed.
        auto expected = before;
        if (file == "CHAIN.EZ aside") expected["PEOPLE.INX"] = *newIndex;
        const bool kept = run.disk.files == expected;
        EXPECT_TRUE(kept) << "files changed";
        EXPECT_TRUE(run.disk.asideFiles().empty());
        EXPECT_TRUE(run.state->files.empty());
        EXPECT_TRUE(run.terminal.released);
        EXPECT_TRUE(run.exec.started.empty());
        if (kept && !stop.empty()) {
          ++intact;
          if (file == "CHAIN.EZ aside") ++newIndexKept;
        }
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
  // For the report: how many runs were failed, and how many left the files as the rule says.
  std::printf(
      "[ figures  ] %d reads and %zu writes in a clean run; %d runs with a failing call, "
      "%d left the old files (%d of them with the complete new index)\n",
      static_cast<int>(tracing.reads.size()), tracing.writes.size(), runs, intact, newIndexKept);
  EXPECT_EQ(runs, intact);
}

// Creating the index aside fails: the run stops before anything is written.
TEST(FaultInjection, IndexThatCannotBeCreatedKeepsTheFiles) {
  ModuleRun run;
  const auto before = run.disk.files;
  run.disk.refuseCreate = true;
  EXPECT_EQ("Too many files at address 0007:0004", run.go(run.disk));
  EXPECT_EQ(before, run.disk.files);
  EXPECT_TRUE(run.terminal.released);
  EXPECT_TRUE(run.exec.started.empty());
}

}  // namespace
}  // namespace vellumo
