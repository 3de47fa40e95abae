#include "dbfiles/record_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/fatal_stop.h"
#include "fakes/fake_disk.h"
#include "fakes/stop_line.h"

namespace vellumo {
namespace {

using platform::DiskResult;

using fakes::stopLine;

// T.DAT, made empty when the disk has none.
std::unique_ptr<RecordFile> openFile(fakes::FakeDisk& disk, TextStore& store, int length,
                                     int view) {
  if (!disk.contents("T.DAT")) disk.files["T.DAT"] = "";
  return RecordFile::open(disk, "T.DAT", length, view, store);
}

// A file in memory that lists every read and write it is asked for.
class LoggingFile : public platform::DiskFile {
 public:
  explicit LoggingFile(std::string& bytes) : bytes_(bytes) {}
  DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
    log.push_back({'r', offset, n});
    got = offset < bytes_.size() ? std::min<uint64_t>(n, bytes_.size() - offset) : 0;
    std::copy_n(bytes_.data() + std::min<uint64_t>(offset, bytes_.size()), got, buffer);
    return DiskResult::ok;
  }
  DiskResult writeAt(uint64_t offset, const char* data, size_t n) override {
    log.push_back({'w', offset, n});
    if (bytes_.size() < offset + n) bytes_.resize(offset + n, '\0');
    std::copy_n(data, n, bytes_.begin() + static_cast<std::ptrdiff_t>(offset));
    return DiskResult::ok;
  }
  DiskResult size(uint64_t& bytes) override {
    bytes = bytes_.size();
    return DiskResult::ok;
  }
  struct Call {
    char kind;
    uint64_t offset;
    size_t bytes;
  };
  static inline std::vector<Call> log;

 private:
  std::string& bytes_;
};

// A file that keeps what it reads, as the disk adapter's read-ahead does: a read hands out a
// view of its own memory, which the next call on the file overwrites, so a record file that
// went on showing an old view would show the overwriting bytes instead.
class KeepingFile : public LoggingFile {
 public:
  using LoggingFile::LoggingFile;
  bool viewAt(uint64_t offset, size_t n, std::string_view& bytes, DiskResult& result) override {
    spoil();
    kept_.resize(n);
    size_t got = 0;
    result = LoggingFile::readAt(offset, kept_.data(), n, got);
    bytes = std::string_view(kept_.data(), got);
    return true;
  }
  DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
    spoil();
    return LoggingFile::readAt(offset, buffer, n, got);
  }
  DiskResult writeAt(uint64_t offset, const char* data, size_t n) override {
    spoil();
    return LoggingFile::writeAt(offset, data, n);
  }

 private:
  void spoil() { std::fill(kept_.begin(), kept_.end(), '#'); }
  std::string kept_;
};

// A file that keeps what it reads and one that copies it both give each record as the file
// holds it: inside the file, across blocks, cut short by its end (zero bytes after it) and
// beyond it.
TEST(RecordFile, FilesThatKeepWhatTheyReadShowTheSameRecords) {
  std::string contents;
  for (int i = 0; i < 1000; ++i) contents += static_cast<char>('A' + i % 26);
  for (const int length : {1, 7, 100, 128, 129, 300}) {
    std::string copied = contents;
    std::string kept = contents;
    TextStore store;
    RecordFile plain(std::make_unique<LoggingFile>(copied), store, length, length - 1);
    RecordFile keeping(std::make_unique<KeepingFile>(kept), store, length, length - 1);
    for (int record = 1; (record - 1) * length <= 1100; ++record) {
      const std::string where = std::to_string(length) + " record " + std::to_string(record);
      const size_t start = static_cast<size_t>((record - 1) * length);
      const bool inside = start < contents.size();
      std::string expected = inside ? contents.substr(start, static_cast<size_t>(length)) : "";
      expected.resize(static_cast<size_t>(length - 1), '\0');
      for (RecordFile* file : {&plain, &keeping}) {
        const char* kind = file == &plain ? ", copied" : ", kept";
        EXPECT_EQ(inside, file->read(record)) << where << kind;
        EXPECT_EQ(expected, file->view()) << where << kind;
      }
    }
  }
}

TEST(RecordFile, ReadsGiveZeroBytesBeyondTheEndOfTheFile) {
  const struct {
    const char* name;
    std::string file;
    int length;
    int record;
    std::string expected;
    bool beginsInside;
  } cases[] = {
      {"record 10 of an empty file", "", 20, 10, std::string(20, '\0'), false},
      {"a whole record", "0123456789abcdefghij", 10, 2, "abcdefghij", true},
      {"a record the end of the file cuts short", "0123456789abc", 10, 2,
       std::string("abc") + std::string(7, '\0'), true},
      {"a record that begins at the end of the file", "0123456789", 10, 2, std::string(10, '\0'),
       false},
      {"a record across a block boundary", std::string(125, 'a') + std::string(15, 'b'), 10, 13,
       "aaaaabbbbb", true},
      {"the record after it", std::string(125, 'a') + std::string(15, 'b'), 10, 14, "bbbbbbbbbb",
       true},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files["T.DAT"] = c.file;
    TextStore store;
    auto file = openFile(disk, store, c.length, c.length);
    EXPECT_EQ(c.beginsInside, file->read(c.record)) << c.name;
    EXPECT_EQ(c.expected, std::string(file->view())) << c.name;
    EXPECT_EQ(c.file, *disk.contents("T.DAT")) << c.name << ": a read changes nothing";
  }
}

TEST(RecordFile, EveryReadCoversWholeBlocks) {
  std::string bytes(300, 'x');
  TextStore store;
  RecordFile file(std::make_unique<LoggingFile>(bytes), store, 100, 100);
  LoggingFile::log.clear();
  file.read(2);  // bytes 100 to 199: blocks 0 and 1
  file.read(3);  // bytes 200 to 299: blocks 1 and 2, both partial
  file.read(5);  // bytes 400 to 499: beyond the end
  const struct {
    uint64_t offset;
    size_t bytes;
  } expected[] = {{0, 256}, {128, 256}, {384, 128}};
  ASSERT_EQ(std::size(expected), LoggingFile::log.size());
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ('r', LoggingFile::log[i].kind) << i;
    EXPECT_EQ(expected[i].offset, LoggingFile::log[i].offset) << i;
    EXPECT_EQ(expected[i].bytes, LoggingFile::log[i].bytes) << i;
  }
}

TEST(RecordFile, ViewShowsOnlyItsBytes) {
  fakes::FakeDisk disk;
  disk.files["T.DAT"] = "ABCDEFGHIJKL";
  TextStore store;
  auto file = openFile(disk, store, 6, 5);
  // The sixth byte of each record is read with it but never shown.
  file->read(1);
  EXPECT_EQ("ABCDE", file->view());
  file->read(2);
  EXPECT_EQ("GHIJK", file->view());
  auto none = openFile(disk, store, 6, 0);
  none->read(1);
  EXPECT_EQ("", none->view());
}

TEST(RecordFile, RecordsBeginLessThanEightMebibytesIn) {
  const struct {
    int length;
    int record;
    bool allowed;
  } cases[] = {
      {128, 65536, true},   // begins at 8,388,480
      {128, 65537, false},  // begins at 8,388,608
      {32767, 257, true},   // begins at 8,388,352
      {32767, 258, false}, {1, 8388608, true}, {1, 8388609, false},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    TextStore store;
    auto file = openFile(disk, store, c.length, 0);
    const std::string line = stopLine([&] { (void)file->read(c.record); });
    EXPECT_EQ(c.allowed ? "" : "Illegal function call at address 0005:0005", line)
        << c.length << " " << c.record;
  }
}

TEST(RecordFile, NegativeViewIsIllegal) {
  fakes::FakeDisk disk;
  TextStore store;
  EXPECT_EQ("Illegal function call at address 0005:0004",
            stopLine([&] { openFile(disk, store, 0, -1); }));
  EXPECT_EQ("Illegal function call at address 0005:0004",
            stopLine([&] { openFile(disk, store, -1, -2); }));
}

// Reading takes no room: whatever the disk says, a failing read is "Device I/O Error".
TEST(RecordFile, DiskFailuresStopTheRun) {
  for (const DiskResult result : {DiskResult::ioError, DiskResult::diskFull}) {
    fakes::FakeDisk disk;
    disk.files["T.DAT"] = std::string(128, 'x');
    TextStore store;
    auto file = openFile(disk, store, 128, 128);
    disk.failReadNumber(1, result);
    EXPECT_EQ("Device I/O Error at address 0005:0006", stopLine([&] { (void)file->read(1); }));
  }
}

TEST(RecordFile, AMissingFileOpensAsNoneAndIsNotCreated) {
  fakes::FakeDisk disk;
  TextStore store;
  EXPECT_EQ(nullptr, RecordFile::open(disk, "NONE.DTA", 10, 10, store));
  EXPECT_TRUE(disk.files.empty());
  EXPECT_EQ(0, store.used());
  disk.files["none.dta"] = "x";
  EXPECT_NE(nullptr, RecordFile::open(disk, "NONE.DTA", 10, 10, store));
}

// A buffer of n bytes takes n + 2 of the store, rounded up to an even number.
TEST(RecordFile, BufferComesFromTheTextStore) {
  fakes::FakeDisk disk;
  TextStore store;
  {
    auto file = openFile(disk, store, 0, 0);
    EXPECT_EQ(130, store.used());
    file->close();
    EXPECT_EQ(0, store.used());
  }
  EXPECT_EQ(0, store.used());
  {
    auto file = openFile(disk, store, 32768, 32767);
    EXPECT_EQ(32770, store.used());
  }
  EXPECT_EQ(0, store.used());
  TextStore small(100);
  EXPECT_EQ("Out of memory at address 000A:0002", stopLine([&] { openFile(disk, small, 99, 0); }));
  EXPECT_EQ(0, small.used());
}

}  // namespace
}  // namespace vellumo
