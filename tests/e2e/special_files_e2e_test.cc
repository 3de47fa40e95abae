// The batch runner on inputs that are no regular files, on huge sparse ones, with too little
// memory and with a standard error that nobody reads: each run ends in its stop line (when it
// can be written) and status 1, promptly, with every file as it was and no aside file left.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "e2e/batch_process.h"
#include "e2e/database_fixture.h"
#include "e2e/held_processes.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

// Every entry of the directory with its kind, and the bytes of the regular ones: reading a
// FIFO or a device here would hang or never end.
std::map<std::string, std::string> entriesOf(const fs::path& directory) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::directory_iterator(directory)) {
    const fs::file_status status = entry.symlink_status();
    std::string& seen = entries[entry.path().filename().string()];
    if (fs::is_symlink(status)) {
      seen = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      seen = readFile(entry.path()).value_or("");
    } else {
      seen = "kind " + std::to_string(static_cast<int>(status.type()));
    }
  }
  return entries;
}

// The same names, each with the same kind and bytes; a difference is shown, not the bytes.
void expectUnchanged(const std::map<std::string, std::string>& before, const fs::path& directory) {
  const std::map<std::string, std::string> after = entriesOf(directory);
  std::vector<std::string> namesBefore;
  std::vector<std::string> namesAfter;
  for (const auto& [name, seen] : before) namesBefore.push_back(name);
  for (const auto& [name, seen] : after) namesAfter.push_back(name);
  EXPECT_EQ(namesBefore, namesAfter);
  for (const auto& [name, seen] : before) {
    const auto found = after.find(name);
    if (found != after.end()) {
      EXPECT_EQ("", firstDifference(seen, found->second)) << name;
    }
  }
}

// The batch runner in dirs.db under the shell's `limits`: its status and standard error.
Outcome runIn(const RunDirectories& dirs, const std::vector<std::string>& arguments,
              const std::string& limits = "") {
  const pid_t pid = startBatch({dirs.db, arguments, dirs.side / "errors", false, limits});
  Outcome o;
  o.status = waitForBatch(pid);
  o.err = readFile(dirs.side / "errors").value_or("");
  return o;
}

const std::vector<std::string> ANSWERS = {"CITY:8", "A"};

TEST(SpecialFilesEndToEnd, AnInputThatIsNoRegularFileStopsTheRunBeforeAnyChange) {
  const struct {
    const char* input;
    const char* line;  // the open of that input names its step
  } inputs[] = {{"CHAIN.EZ", "Device I/O Error at address 0002:0001\n"},
                {"PEOPLE.HDR", "Device I/O Error at address 0004:0001\n"},
                {"PEOPLE.DTA", "Device I/O Error at address 0005:0008\n"}};
  const struct {
    const char* what;
    void (*make)(const fs::path& path, const fs::path& beside);
  } kinds[] = {
      {"a FIFO", [](const fs::path& path, const fs::path&) { ::mkfifo(path.c_str(), 0644); }},
      {"a directory", [](const fs::path& path, const fs::path&) { fs::create_directory(path); }},
      {"a link to /dev/zero",
       [](const fs::path& path, const fs::path&) { fs::create_symlink("/dev/zero", path); }},
      {"a link to a character device (/dev/null)",
       [](const fs::path& path, const fs::path&) { fs::create_symlink("/dev/null", path); }},
      {"a link to a FIFO beside the directory",
       [](const fs::path& path, const fs::path& beside) {
         ::mkfifo((beside / "fifo").c_str(), 0644);
         fs::create_symlink(beside / "fifo", path);
       }},
  };
  for (const auto& input : inputs) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(input.input) + " is " + kind.what);
      RunDirectories dirs;
      prepareRun(dirs, peopleDatabase(50), 12, 80);
      fs::remove(dirs.db / input.input);
      kind.make(dirs.db / input.input, dirs.side);
      const auto before = entriesOf(dirs.db);
      const Outcome o = runIn(dirs, ANSWERS);
      EXPECT_EQ(1, o.status);
      EXPECT_EQ(input.line, o.err);
      expectUnchanged(before, dirs.db);
    }
  }
}

// A hand-off or header file of hundreds of MiB of zero bytes (a sparse file, no end-of-file
// byte) is read through in a few MiB of memory: far less than the file.
TEST(SpecialFilesEndToEnd, HugeSparseTextFilesAreReadInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any such limit";
#endif
  constexpr auto HUGE_SIZE = static_cast<std::uintmax_t>(128) << 20;
  const struct {
    const char* file;
    std::string start;  // what the file holds before its zero bytes
    const char* line;
  } cases[] = {
      // The name item runs over every zero byte to the end; the next item is missing.
      {"CHAIN.EZ", "", "Input past end at address 0002:000C\n"},
      {"PEOPLE.HDR", "\"NAME\",20\r\n", "Input past end at address 0004:0003\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(50), 12, 80);
    writeFile(dirs.db / c.file, c.start);
    fs::resize_file(dirs.db / c.file, HUGE_SIZE);
    const auto before = entriesOf(dirs.db);
    const Outcome o = runIn(dirs, {"NAME:3", "A"}, "ulimit -v 16384");
    EXPECT_EQ(1, o.status);
    EXPECT_EQ(c.line, o.err);
    expectUnchanged(before, dirs.db);
  }
}

// An index too large for the memory left (8 MB of index records of 4000 bytes): the module's
// "Out of memory" stop, status 1, the old files and no aside file. Under the same limit an
// index of short records is made.
TEST(SpecialFilesEndToEnd, MemoryRunningOutIsTheOutOfMemoryStop) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any such limit";
#endif
  for (const int indexRecordLength : {4000, 12}) {
    SCOPED_TRACE("index records of " + std::to_string(indexRecordLength) + " bytes");
    RunDirectories dirs;
    prepareRun(dirs, peopleDatabase(2000), indexRecordLength, 80);
    const auto before = entriesOf(dirs.db);
    const Outcome o = runIn(dirs, ANSWERS, "ulimit -v 8000");
    if (indexRecordLength == 12) {
      EXPECT_EQ(0, o.status) << o.err;
      continue;
    }
    EXPECT_EQ(1, o.status);
    EXPECT_EQ("Out of memory at address 0001:0001\n", o.err);
    expectUnchanged(before, dirs.db);
  }
}

// A run that fails with its aside file written, its standard error a pipe nobody reads: the
// stop line is lost, the clean-up is not.
TEST(SpecialFilesEndToEnd, AStopLineThatCannotBeWrittenStillCleansUp) {
  RunDirectories dirs;
  prepareRun(dirs, peopleDatabase(2000), 256, 80);
  const auto before = entriesOf(dirs.db);
  // 100 blocks of 512 bytes: the index of 512 KiB cannot be written aside.
  const pid_t pid = startBatch({dirs.db, ANSWERS, {}, true, "ulimit -f 100"});
  EXPECT_EQ(1, waitForBatch(pid));
  expectUnchanged(before, dirs.db);
}

// Names that look like aside files but are the user's: a directory of the earlier aside name
// and of this form stays; a run that another run left an aside file for removes it.
TEST(SpecialFilesEndToEnd, OnlyAsideFilesLeftByRunsAreRemoved) {
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(50);
  prepareRun(dirs, db, 12, 80);
  // The id of a run that has ended.
  const std::string ended = std::to_string(endedProcess());
  fs::create_directory(dirs.db / "PEOPLE.INX.tmp");
  fs::create_directory(dirs.db / "PEOPLE.INX.123.tmp");
  writeFile(dirs.db / ("PEOPLE.INX." + ended + ".tmp"), "left by a killed run");
  writeFile(dirs.db / ("CHAIN.EZ." + ended + ".tmp"), "left by a killed run");
  // A run that still runs (process 1) may be writing its own.
  writeFile(dirs.db / "PEOPLE.INX.1.tmp", "being written");
  writeFile(dirs.db / "PEOPLE.INX.old.tmp", "the user's");
  const Outcome o = runIn(dirs, ANSWERS);
  EXPECT_EQ(0, o.status) << o.err;
  EXPECT_EQ(db.expectedIndex({{1, 8}}, true, 12), readFile(dirs.db / "PEOPLE.INX"));
  const auto after = entriesOf(dirs.db);
  EXPECT_EQ(0u, after.count("PEOPLE.INX." + ended + ".tmp"));
  EXPECT_EQ(0u, after.count("CHAIN.EZ." + ended + ".tmp"));
  EXPECT_EQ("being written", readFile(dirs.db / "PEOPLE.INX.1.tmp"));
  EXPECT_TRUE(fs::is_directory(dirs.db / "PEOPLE.INX.tmp"));
  EXPECT_TRUE(fs::is_directory(dirs.db / "PEOPLE.INX.123.tmp"));
  EXPECT_EQ("the user's", readFile(dirs.db / "PEOPLE.INX.old.tmp"));
}

// A replaced index and CHAIN.EZ keep their modes; a private database stays private.
TEST(SpecialFilesEndToEnd, ReplacedFilesKeepTheirModes) {
  RunDirectories dirs;
  prepareRun(dirs, peopleDatabase(50), 12, 80);
  fs::permissions(dirs.db / "PEOPLE.INX", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(dirs.db / "CHAIN.EZ",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(0, runIn(dirs, ANSWERS).status);
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
            fs::status(dirs.db / "PEOPLE.INX").permissions());
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
            fs::status(dirs.db / "CHAIN.EZ").permissions());
}

}  // namespace
}  // namespace vellumo::e2e
