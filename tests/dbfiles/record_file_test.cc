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
using platform::OpenMode;

using fakes::stopLine;

std::unique_ptr<RecordFile> openFile(fakes::FakeDisk& disk, TextStore& store, int length,
                                     int view) {
  return RecordFile::open(disk, "T.DAT", OpenMode::readWrite, length, view, store);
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
  DiskResult flush() override { return DiskResult::ok; }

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

// Records read through a file that keeps what it reads are the records read through one that
// copies them: inside the file, across blocks, cut short by its end and beyond it.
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
      EXPECT_EQ(plain.read(record), keeping.read(record)) << where;
      EXPECT_EQ(plain.view(), keeping.view()) << where;
    }
  }
}

// A record shown from the file's memory is the record that is changed and written: its bytes
// after the view go back as they were read, also when the view is not changed at all.
TEST(RecordFile, ARecordReadFromTheFilesMemoryIsWrittenWhole) {
  std::string bytes(256, 'x');
  bytes.replace(10, 10, "0123456789");
  TextStore store;
  RecordFile file(std::make_unique<KeepingFile>(bytes), store, 10, 8);
  file.read(2);
  file.setView("AB");
  EXPECT_EQ("AB      ", file.view());
  file.write(2);
  EXPECT_EQ("AB      89", bytes.substr(10, 10));
  file.read(1);
  file.write(3);
  EXPECT_EQ("xxxxxxxxxx", bytes.substr(20, 10));
  file.read(2);
  file.write(4);
  EXPECT_EQ("AB      89", bytes.substr(30, 10));
  EXPECT_EQ(std::string(216, 'x'), bytes.substr(40));
}

TEST(RecordFile, WritesLayRecordsOutInWholeBlocks) {
  const std::string r20 = "ABCDEFGHIJKLMNOPQRST";
  const std::string r50(50, 'R'), r100(100, 'R'), r128(128, 'R');
  const struct {
    const char* name;
    std::string before;  // file bytes before the write
    int length;
    int record;
    std::string text;
    std::string expected;  // whole file afterwards
  } cases[] = {
      {"record 1 of 20 into an empty file", "", 20, 1, r20, r20 + std::string(108, '\0')},
      {"record 3 of 100 into an empty file", std::string(), 100, 3, r100,
       std::string(200, '\0') + r100 + std::string(84, '\0')},
      {"length 0 means 128", "", 0, 2, r128, std::string(128, '\0') + r128},
      {"a partial block keeps its neighbours", std::string(256, 'x'), 50, 2, r50,
       std::string(50, 'x') + r50 + std::string(156, 'x')},
      {"a record across a block boundary", std::string(384, 'x'), 100, 2, r100,
       std::string(100, 'x') + r100 + std::string(184, 'x')},
      {"a write past a short file pads its block with zeros", std::string(10, 'x'), 20, 2, r20,
       std::string(10, 'x') + std::string(10, '\0') + r20 + std::string(88, '\0')},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files["T.DAT"] = c.before;
    TextStore store;
    auto file = openFile(disk, store, c.length, RecordFile::effectiveLength(c.length));
    file->setView(c.text);
    file->write(c.record);
    EXPECT_EQ(c.expected, *disk.contents("T.DAT")) << c.name;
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

TEST(RecordFile, EveryReadAndWriteCoversWholeBlocks) {
  std::string bytes(300, 'x');
  TextStore store;
  RecordFile file(std::make_unique<LoggingFile>(bytes), store, 100, 100);
  LoggingFile::log.clear();
  file.read(2);   // bytes 100 to 199: blocks 0 and 1
  file.write(3);  // bytes 200 to 299: blocks 1 and 2, both partial
  file.write(5);  // bytes 400 to 499: blocks 3, partial at both ends
  for (const auto& call : LoggingFile::log) {
    EXPECT_EQ(0u, call.offset % 128) << call.kind << call.offset;
    EXPECT_EQ(0u, call.bytes % 128) << call.kind << call.offset;
  }
  EXPECT_EQ(0u, bytes.size() % 128);
  EXPECT_EQ(std::string(100, 'x') + std::string(100, 'x') + std::string(100, 'x') +
                std::string(100, '\0') + std::string(100, 'x') + std::string(12, '\0'),
            bytes);
}

TEST(RecordFile, ViewShowsAndSetsOnlyItsBytes) {
  fakes::FakeDisk disk;
  disk.files["T.DAT"] = "ABCDEFGHIJKL";
  TextStore store;
  auto file = openFile(disk, store, 6, 5);
  file->read(1);
  EXPECT_EQ("ABCDE", file->view());
  file->setView("xy");
  EXPECT_EQ("xy   ", file->view());
  file->write(2);
  file->setView("12345678");
  EXPECT_EQ("12345", file->view());
  file->write(3);
  // The sixth byte of each record is written with it but never shown.
  EXPECT_EQ(std::string("ABCDEFxy   F12345F") + std::string(110, '\0'), *disk.contents("T.DAT"));
  file->defineView(0);
  EXPECT_EQ("", file->view());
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
    for (const bool writing : {false, true}) {
      fakes::FakeDisk disk;
      TextStore store;
      auto file = openFile(disk, store, c.length, 0);
      const std::string line =
          stopLine([&] { writing ? file->write(c.record) : (void)file->read(c.record); });
      EXPECT_EQ(c.allowed ? "" : "Illegal function call at address 0005:0005", line)
          << c.length << " " << c.record << (writing ? " write" : " read");
    }
  }
}

TEST(RecordFile, NegativeViewIsIllegal) {
  fakes::FakeDisk disk;
  TextStore store;
  EXPECT_EQ("Illegal function call at address 0005:0004",
            stopLine([&] { openFile(disk, store, 0, -1); }));
  EXPECT_EQ("Illegal function call at address 0005:0004",
            stopLine([&] { openFile(disk, store, -1, -2); }));
  auto file = openFile(disk, store, 10, 10);
  EXPECT_EQ("Illegal function call at address 0005:0004", stopLine([&] { file->defineView(-1); }));
}

TEST(RecordFile, DiskFailuresStopTheRun) {
  const struct {
    bool failRead;
    DiskResult result;
    const char* line;
  } cases[] = {
      {false, DiskResult::diskFull, "Disk full at address 0005:0007"},
      {false, DiskResult::ioError, "Device I/O Error at address 0005:0007"},
      {true, DiskResult::ioError, "Device I/O Error at address 0005:0006"},
      {true, DiskResult::diskFull, "Device I/O Error at address 0005:0006"},
  };
  for (const auto& c : cases) {
    fakes::FakeDisk disk;
    disk.files["T.DAT"] = std::string(128, 'x');
    TextStore store;
    auto file = openFile(disk, store, 128, 128);
    if (c.failRead)
      disk.failReadNumber(1, c.result);
    else
      disk.failWriteNumber(1, c.result);
    EXPECT_EQ(c.line, stopLine([&] { c.failRead ? (void)file->read(1) : file->write(1); }));
    EXPECT_EQ(std::string(128, 'x'), *disk.contents("T.DAT"));
  }
}

// A record that covers part of a block is written with its neighbours' bytes, read first; a
// failing read of them stops at a site of its own, before anything is written.
TEST(RecordFile, FailingReadBeforeAPartialWriteStops) {
  fakes::FakeDisk disk;
  disk.files["T.DAT"] = std::string(128, 'x');
  TextStore store;
  auto file = openFile(disk, store, 10, 10);
  disk.failReadNumber(1);
  EXPECT_EQ("Device I/O Error at address 0005:0009", stopLine([&] { file->write(2); }));
  EXPECT_EQ(0, disk.writes);
  EXPECT_EQ(std::string(128, 'x'), *disk.contents("T.DAT"));
}

TEST(RecordFile, OpeningFollowsTheMode) {
  fakes::FakeDisk disk;
  TextStore store;
  EXPECT_EQ(nullptr, RecordFile::open(disk, "NONE.DTA", OpenMode::readOnly, 10, 10, store));
  EXPECT_TRUE(disk.created.empty());
  EXPECT_EQ(0, store.used());
  EXPECT_NE(nullptr, RecordFile::open(disk, "NEW.DTA", OpenMode::readWrite, 10, 10, store));
  EXPECT_EQ(std::vector<std::string>{"NEW.DTA"}, disk.created);
  EXPECT_EQ("", *disk.contents("NEW.DTA"));
  disk.refuseCreate = true;
  EXPECT_EQ("Too many files at address 0005:0002", stopLine([&] {
              RecordFile::open(disk, "OTHER.DTA", OpenMode::readWrite, 10, 10, store);
            }));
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
