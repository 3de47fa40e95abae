#include "platform/posix_disk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

namespace vellumo::platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards, with its files read back as a name-to-bytes
// map so a test can compare the whole directory at once.
class PosixDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "posix_disk_XXXXXX").string();
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      std::ifstream in(entry.path(), std::ios::binary);
      all[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return all;
  }
  std::string readAll(DiskFile& file) {
    std::string bytes(1000, '\0');
    size_t got = 0;
    EXPECT_EQ(DiskResult::ok, file.readAt(0, bytes.data(), bytes.size(), got));
    bytes.resize(got);
    return bytes;
  }
  void write(DiskFile& file, uint64_t offset, const std::string& bytes) {
    EXPECT_EQ(DiskResult::ok, file.writeAt(offset, bytes.data(), bytes.size()));
  }

  fs::path dir_;
};

using Files = std::map<std::string, std::string>;

TEST_F(PosixDiskTest, ExistingFileIsFoundWhateverTheCase) {
  put("PEOPLE.HDR", "NAME,10\r\n");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("people.hdr", OpenMode::readOnly, file));
  EXPECT_EQ("NAME,10\r\n", readAll(*file));
  EXPECT_TRUE(disk.exists("People.Hdr"));
  EXPECT_TRUE(disk.exists("PEOPLE.HDR"));
  EXPECT_FALSE(disk.exists("PEOPLE.DTA"));
  EXPECT_FALSE(disk.exists(""));
}

TEST_F(PosixDiskTest, MissingFileForReadingIsNotFoundAndNotCreated) {
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  EXPECT_EQ(DiskResult::notFound, disk.open("CHAIN.EZ", OpenMode::readOnly, file));
  EXPECT_EQ(nullptr, file);
  EXPECT_EQ(Files{}, files());
}

TEST_F(PosixDiskTest, RemoveFindsTheFileWhateverTheCase) {
  put("people.inx", "x");
  put("PEOPLE.DTA", "y");
  PosixDisk disk(dir_.string());
  EXPECT_EQ(DiskResult::ok, disk.remove("PEOPLE.INX"));
  EXPECT_EQ(DiskResult::notFound, disk.remove("PEOPLE.INX"));
  EXPECT_EQ((Files{{"PEOPLE.DTA", "y"}}), files());
}

TEST_F(PosixDiskTest, ReplacedFileKeepsTheNameItHad) {
  put("chain.ez", "old contents, longer than the new");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("CHAIN.EZ", OpenMode::replace, file));
  write(*file, 0, "new");
  file.reset();
  EXPECT_EQ((Files{{"chain.ez", "new"}}), files());
}

TEST_F(PosixDiskTest, NewFileGetsTheNameAsGiven) {
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("Chain.Ez", OpenMode::replace, file));
  write(*file, 0, "a");
  std::unique_ptr<DiskFile> other;
  ASSERT_EQ(DiskResult::ok, disk.open("people.DTA", OpenMode::readWrite, other));
  file.reset();
  other.reset();
  EXPECT_EQ((Files{{"Chain.Ez", "a"}, {"people.DTA", ""}}), files());
}

TEST_F(PosixDiskTest, ReadWriteKeepsWhatIsNotOverwritten) {
  put("PEOPLE.DTA", "abcdef");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("people.dta", OpenMode::readWrite, file));
  write(*file, 2, "XY");
  write(*file, 8, "!");
  uint64_t size = 0;
  EXPECT_EQ(DiskResult::ok, file->size(size));
  EXPECT_EQ(9u, size);
  EXPECT_EQ(DiskResult::ok, file->flush());
  file.reset();
  EXPECT_EQ((Files{{"PEOPLE.DTA", std::string("abXYef\0\0!", 9)}}), files());
}

TEST_F(PosixDiskTest, ReadAtIsShortOnlyAtTheEnd) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>('A' + i % 26);
  put("PEOPLE.DTA", bytes);
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("PEOPLE.DTA", OpenMode::readOnly, file));
  const struct {
    uint64_t offset;
    size_t got;
  } cases[] = {{0, 128}, {128, 128}, {256, 44}, {299, 1}, {300, 0}, {1000, 0}};
  for (const auto& c : cases) {
    std::string block(128, '\0');
    size_t got = 999;
    EXPECT_EQ(DiskResult::ok, file->readAt(c.offset, block.data(), block.size(), got)) << c.offset;
    ASSERT_EQ(c.got, got) << c.offset;
    EXPECT_EQ(bytes.substr(std::min<size_t>(c.offset, 300), c.got), block.substr(0, got))
        << c.offset;
  }
}

// A file opened for reading is read ahead in windows: every read, in any order and of any
// size, must still give exactly the bytes at its offset and be short only at the end.
TEST_F(PosixDiskTest, ReadsOfAFileOpenedForReadingGiveTheBytesAtTheirOffset) {
  std::string bytes(200 * 1024 + 77, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 131 % 251);
  put("BIG.DTA", bytes);
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("BIG.DTA", OpenMode::readOnly, file));
  const struct {
    uint64_t offset;
    size_t n;
  } reads[] = {{0, 256},          {256, 128},        {65408, 256},   {65536, 128},
               {128, 128},        {131072, 70000},   {204800, 256},  {204800 + 77, 128},
               {300000, 128},     {65536 * 3, 1000}, {1000, 65536},  {0, bytes.size() + 10},
               {bytes.size() - 1, 128}};
  for (const auto& r : reads) {
    std::string out(r.n, 'x');
    size_t got = 99;
    ASSERT_EQ(DiskResult::ok, file->readAt(r.offset, out.data(), r.n, got)) << r.offset;
    const std::string expected =
        r.offset >= bytes.size() ? "" : bytes.substr(static_cast<size_t>(r.offset), r.n);
    EXPECT_EQ(expected.size(), got) << r.offset << "+" << r.n;
    EXPECT_TRUE(out.compare(0, got, expected) == 0) << r.offset << "+" << r.n;
  }
}

TEST_F(PosixDiskTest, CommittedAsideReplacesTheTargetUnderItsName) {
  put("people.inx", "old index");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", file));
  write(*file, 0, "new index");
  // Until the commit the target is as it was.
  EXPECT_EQ((Files{{"people.inx", "old index"}, {"people.inx.tmp", "new index"}}), files());
  file.reset();
  ASSERT_EQ(DiskResult::ok, disk.commitAside("PEOPLE.INX"));
  EXPECT_EQ((Files{{"people.inx", "new index"}}), files());
}

TEST_F(PosixDiskTest, AsideCommittedWhileStillOpenKeepsItsBytes) {
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", file));
  write(*file, 0, "index");
  ASSERT_EQ(DiskResult::ok, disk.commitAside("people.inx"));
  file.reset();
  EXPECT_EQ((Files{{"PEOPLE.INX", "index"}}), files());
}

TEST_F(PosixDiskTest, DiscardedAsideLeavesTheTargetAsItWas) {
  put("PEOPLE.INX", "old index");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.createAside("people.inx", file));
  write(*file, 0, "half");
  file.reset();
  disk.discardAside("people.inx");
  EXPECT_EQ((Files{{"PEOPLE.INX", "old index"}}), files());
  EXPECT_EQ(DiskResult::ioError, disk.commitAside("people.inx"));
}

TEST_F(PosixDiskTest, StaleAsideFromAKilledRunIsReplaced) {
  put("PEOPLE.INX.tmp", "left over");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", file));
  write(*file, 0, "new");
  file.reset();
  ASSERT_EQ(DiskResult::ok, disk.commitAside("PEOPLE.INX"));
  EXPECT_EQ((Files{{"PEOPLE.INX", "new"}}), files());
}

TEST_F(PosixDiskTest, AsideNobodyCommittedIsGoneWithTheDisk) {
  put("PEOPLE.INX", "old index");
  {
    PosixDisk disk(dir_.string());
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", file));
    write(*file, 0, "half");
  }
  EXPECT_EQ((Files{{"PEOPLE.INX", "old index"}}), files());
}

TEST_F(PosixDiskTest, SecondAsideForATargetReplacesTheFirst) {
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> first;
  std::unique_ptr<DiskFile> second;
  ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", first));
  write(*first, 0, "first");
  ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", second));
  write(*second, 0, "second");
  ASSERT_EQ(DiskResult::ok, disk.commitAside("PEOPLE.INX"));
  EXPECT_EQ((Files{{"PEOPLE.INX", "second"}}), files());
}

// A file opened for reading hands out what it has read ahead without a copy: the same bytes a
// copying read gives, across the end of what it read ahead and at the end of the file.
TEST_F(PosixDiskTest, FilesOpenedForReadingShowWhatTheyReadAhead) {
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7 % 251);
  put("DATA.DTA", bytes);
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> viewed;
  std::unique_ptr<DiskFile> copied;
  ASSERT_EQ(DiskResult::ok, disk.open("DATA.DTA", OpenMode::readOnly, viewed));
  ASSERT_EQ(DiskResult::ok, disk.open("DATA.DTA", OpenMode::readOnly, copied));
  const struct {
    uint64_t offset;
    size_t n;
  } reads[] = {{0, 256},   {128, 128},   {65408, 256}, {65500, 256},
               {256, 128}, {69888, 256}, {70000, 128}, {90000, 128}};
  for (const auto& r : reads) {
    std::string_view view;
    DiskResult result = DiskResult::ioError;
    ASSERT_TRUE(viewed->viewAt(r.offset, r.n, view, result)) << r.offset;
    EXPECT_EQ(DiskResult::ok, result) << r.offset;
    std::string copy(r.n, '\0');
    size_t got = 0;
    EXPECT_EQ(DiskResult::ok, copied->readAt(r.offset, copy.data(), r.n, got));
    copy.resize(got);
    EXPECT_EQ(copy, std::string(view)) << r.offset;
    EXPECT_EQ(bytes.substr(std::min<size_t>(r.offset, bytes.size()), r.n), copy) << r.offset;
  }
  // A file opened for writing keeps nothing and is read by copying.
  std::unique_ptr<DiskFile> written;
  ASSERT_EQ(DiskResult::ok, disk.open("DATA.DTA", OpenMode::readWrite, written));
  std::string_view view;
  DiskResult result = DiskResult::ok;
  EXPECT_FALSE(written->viewAt(0, 128, view, result));
}

TEST_F(PosixDiskTest, FilesInAMissingDirectoryCannotBeMade) {
  PosixDisk disk((dir_ / "gone").string());
  std::unique_ptr<DiskFile> file;
  EXPECT_EQ(DiskResult::notFound, disk.open("CHAIN.EZ", OpenMode::replace, file));
  EXPECT_EQ(DiskResult::notFound, disk.createAside("PEOPLE.INX", file));
  EXPECT_FALSE(disk.exists("CHAIN.EZ"));
}

TEST(DiskResultOf, ErrnoValues) {
  const struct {
    int error;
    bool creating;
    DiskResult result;
  } cases[] = {
      {ENOENT, false, DiskResult::notFound},    {ENOENT, true, DiskResult::notFound},
      {ENOSPC, false, DiskResult::diskFull},    {EDQUOT, true, DiskResult::diskFull},
      {EACCES, true, DiskResult::cannotCreate}, {EMFILE, true, DiskResult::cannotCreate},
      {EROFS, true, DiskResult::cannotCreate},  {EEXIST, true, DiskResult::cannotCreate},
      {EIO, false, DiskResult::ioError},        {EACCES, false, DiskResult::ioError},
      {EISDIR, false, DiskResult::ioError},     {EFBIG, false, DiskResult::diskFull},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, diskResultOf(c.error, c.creating))
        << "errno " << c.error << (c.creating ? " creating" : "");
}

}  // namespace
}  // namespace vellumo::platform
