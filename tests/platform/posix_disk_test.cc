#include "platform/posix_disk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fakes/directory_entries.h"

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
  std::map<std::string, std::string> files() const { return filesIn(dir_); }
  static std::map<std::string, std::string> filesIn(const fs::path& dir) {
    return fakes::directoryEntries(dir);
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

// The name this process's aside file for `target` has.
std::string asideOf(const std::string& target) {
  return target + "." + std::to_string(getpid()) + ".tmp";
}

// The line a record of a replacement begins with.
const std::string RECORD_FIRST_LINE = "vellumo replacement record 1\n";

ino_t inodeOf(const fs::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The id of a process that has ended: a child that exits at once, waited for.
pid_t endedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

TEST_F(PosixDiskTest, ExistingFileIsFoundWhateverTheCase) {
  put("PEOPLE.HDR", "NAME,10\r\n");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("people.hdr", file));
  EXPECT_EQ("NAME,10\r\n", readAll(*file));
  EXPECT_TRUE(disk.exists("People.Hdr"));
  EXPECT_TRUE(disk.exists("PEOPLE.HDR"));
  EXPECT_FALSE(disk.exists("PEOPLE.DTA"));
  EXPECT_FALSE(disk.exists(""));
}

TEST_F(PosixDiskTest, OfSeveralCaseVariantsTheExactNameWinsThenTheFirstInByteOrder) {
  for (const char* name : {"club.HDR", "CLUB.hdr", "Club.dta", "club.DTA", "CLUB.inx"})
    put(name, name);
  PosixDisk disk(dir_.string());
  const struct {
    const char* asked;
    const char* found;
  } cases[] = {{"CLUB.HDR", "CLUB.hdr"}, {"CLUB.DTA", "Club.dta"}, {"CLUB.INX", "CLUB.inx"},
               {"club.DTA", "club.DTA"}, {"club.dta", "Club.dta"}, {"club.HDR", "club.HDR"}};
  for (const auto& c : cases) {
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk.open(c.asked, file)) << c.asked;
    EXPECT_EQ(c.found, readAll(*file)) << c.asked;
  }
}

TEST_F(PosixDiskTest, MissingFileForReadingIsNotFoundAndNotCreated) {
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  EXPECT_EQ(DiskResult::notFound, disk.open("CHAIN.EZ", file));
  EXPECT_EQ(nullptr, file);
  EXPECT_EQ(Files{}, files());
}

TEST_F(PosixDiskTest, ReadAtIsShortOnlyAtTheEnd) {
  std::string bytes;
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>('A' + i % 26);
  put("PEOPLE.DTA", bytes);
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("PEOPLE.DTA", file));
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
  ASSERT_EQ(DiskResult::ok, disk.open("BIG.DTA", file));
  const struct {
    uint64_t offset;
    size_t n;
  } reads[] = {{0, 256},
               {256, 128},
               {65408, 256},
               {65536, 128},
               {128, 128},
               {131072, 70000},
               {204800, 256},
               {204800 + 77, 128},
               {300000, 128},
               {65536 * 3, 1000},
               {1000, 65536},
               {0, bytes.size() + 10},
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

// One aside file of PEOPLE.INX, written and then ended in each way: until its end the
// target is as it was beside the aside file (named after the target's name on disk, in any
// case asked for); after it the target holds the new bytes only when committed, under the
// name it had, and no aside file stays.
TEST_F(PosixDiskTest, AnAsideFileEndsAsTheNewTargetOrLeavesNothing) {
  enum class End { commitClosed, commitOpen, discard, diskGone, secondAsideCommitted };
  const struct {
    const char* what;
    Files old;
    const char* asked;  // the name the aside file is made and ended by
    End end;
    Files during;
    Files after;
  } cases[] = {
      {"committed once closed",
       {{"people.inx", "old"}},
       "PEOPLE.INX",
       End::commitClosed,
       {{"people.inx", "old"}, {asideOf("people.inx"), "new"}},
       {{"people.inx", "new"}}},
      {"committed while still open",
       {},
       "PEOPLE.INX",
       End::commitOpen,
       {{asideOf("PEOPLE.INX"), "new"}},
       {{"PEOPLE.INX", "new"}}},
      {"discarded",
       {{"PEOPLE.INX", "old"}},
       "people.inx",
       End::discard,
       {{"PEOPLE.INX", "old"}, {asideOf("PEOPLE.INX"), "new"}},
       {{"PEOPLE.INX", "old"}}},
      {"gone with the disk, never committed",
       {{"PEOPLE.INX", "old"}},
       "PEOPLE.INX",
       End::diskGone,
       {{"PEOPLE.INX", "old"}, {asideOf("PEOPLE.INX"), "new"}},
       {{"PEOPLE.INX", "old"}}},
      // A second aside file of the target takes the first one's place.
      {"a second aside file committed",
       {},
       "PEOPLE.INX",
       End::secondAsideCommitted,
       {{asideOf("PEOPLE.INX"), "second"}},
       {{"PEOPLE.INX", "second"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    for (const auto& [name, bytes] : c.old) put(name, bytes);
    std::optional<PosixDisk> disk(std::in_place, dir_.string());
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk->createAside(c.asked, file));
    std::unique_ptr<DiskFile> second;
    if (c.end == End::secondAsideCommitted) {
      write(*file, 0, "first");
      ASSERT_EQ(DiskResult::ok, disk->createAside(c.asked, second));
      write(*second, 0, "second");
    } else {
      write(*file, 0, "new");
    }
    EXPECT_EQ(c.during, files());
    if (c.end != End::commitOpen) {
      file.reset();
      second.reset();
    }
    switch (c.end) {
      case End::commitClosed:
      case End::commitOpen:
      case End::secondAsideCommitted:
        EXPECT_EQ(DiskResult::ok, disk->commitAside(c.asked));
        break;
      case End::discard:
        disk->discardAside(c.asked);
        // Nothing is left to commit.
        EXPECT_EQ(DiskResult::ioError, disk->commitAside(c.asked));
        break;
      case End::diskGone:
        disk.reset();
        break;
    }
    file.reset();
    EXPECT_EQ(c.after, files());
  }
}

// What a run killed outright left aside for the target goes once the directory's lock is
// held, and only then: without it, another live run could be writing it. Names that merely
// look alike, and a directory of an aside file's name, stay.
TEST_F(PosixDiskTest, StaleAsidesAreRemovedOnlyUnderTheLock) {
  const std::string ended = std::to_string(endedProcess());
  const std::vector<std::string> stale = {"PEOPLE.INX.tmp", "people.inx." + ended + ".tmp",
                                          "PEOPLE.INX." + ended + ".TMP", asideOf("PEOPLE.INX")};
  // Process 1 runs, so its aside file may still be written; the parent of this test runs too.
  const Files kept = {
      {"PEOPLE.INX.abc.tmp", "k"}, {"PEOPLE.INX.12.tmp.bak", "k"},
      {"OTHER.INX.5.tmp", "k"},    {"PEOPLE.INX5.tmp", "k"},
      {"PEOPLE.INX..tmp", "k"},    {"XPEOPLE.INX.5.tmp", "k"},
      {"PEOPLE.INX.1.tmp", "k"},   {"PEOPLE.INX." + std::to_string(getppid()) + ".tmp", "k"}};
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked ? "locked" : "not locked");
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    put("PEOPLE.INX", "old");
    for (const std::string& name : stale) put(name, "left over");
    for (const auto& [name, bytes] : kept) put(name, bytes);
    fs::create_directory(dir_ / "PEOPLE.INX.99.tmp");
    PosixDisk disk(dir_.string());
    if (locked) disk.lockDirectory();
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", file));
    write(*file, 0, "new");
    ASSERT_EQ(DiskResult::ok, disk.commitAside("PEOPLE.INX"));
    Files expected = kept;
    expected["PEOPLE.INX"] = "new";
    expected["PEOPLE.INX.99.tmp"] = "<directory>";
    if (!locked) {
      // This process's own name is taken over in any case: no live run has its id.
      for (const std::string& name : stale)
        if (name != asideOf("PEOPLE.INX")) expected[name] = "left over";
    }
    EXPECT_EQ(expected, files());
  }
}

// The lock is flock on the directory itself: while one disk holds it nobody else gets it, and
// it adds no file.
TEST_F(PosixDiskTest, DirectoryLockIsHeldUntilGivenUp) {
  const auto othersCanLock = [&] {
    const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    const bool got = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return got;
  };
  {
    PosixDisk disk(dir_.string());
    disk.lockDirectory();
    disk.lockDirectory();  // a second call holds it once
    EXPECT_FALSE(othersCanLock());
    EXPECT_EQ(Files{}, files());
    disk.unlockDirectory();
    EXPECT_TRUE(othersCanLock());
    disk.lockDirectory();
    EXPECT_FALSE(othersCanLock());
  }
  // Given up with the disk, as when the process ends.
  EXPECT_TRUE(othersCanLock());
  // A directory that cannot be opened leaves the run unlocked, not stopped.
  PosixDisk gone((dir_ / "gone").string());
  gone.lockDirectory();
  gone.unlockDirectory();
}

// A second disk on the same directory, as a second run, waits in lockDirectory until the
// first gives the lock up.
TEST_F(PosixDiskTest, SecondRunWaitsForTheLock) {
  PosixDisk first(dir_.string());
  first.lockDirectory();
  std::atomic<pid_t> secondThread{0};
  std::atomic<bool> secondHolds{false};
  std::thread second([&] {
    secondThread = gettid();
    PosixDisk disk(dir_.string());
    disk.lockDirectory();
    secondHolds = true;
    disk.unlockDirectory();
  });
  // The second is seen waiting in flock(2), which it leaves only with the lock.
  const auto waitsInFlock = [&] {
    std::ifstream call("/proc/self/task/" + std::to_string(secondThread.load()) + "/syscall");
    long number = -1;
    return secondThread != 0 && (call >> number) && number == SYS_flock;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!waitsInFlock() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(waitsInFlock()) << "the second run never came to wait for the lock";
  EXPECT_FALSE(secondHolds);
  first.unlockDirectory();
  second.join();
  EXPECT_TRUE(secondHolds);
}

// A file put under the aside file's name by anyone else is not renamed over the target.
TEST_F(PosixDiskTest, CommitRenamesOnlyTheFileItWrote) {
  put("PEOPLE.INX", "old");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", file));
  write(*file, 0, "new");
  put("other", "planted");
  fs::rename(dir_ / "other", dir_ / asideOf("PEOPLE.INX"));
  EXPECT_EQ(DiskResult::ioError, disk.commitAside("PEOPLE.INX"));
  EXPECT_EQ("old", files().at("PEOPLE.INX"));
}

mode_t modeOf(const fs::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A replaced file keeps its permission bits, including what a link to it led to; the aside
// file is never readable by more than the old file while it is written. A new file gets the
// default: 0666 less the umask, as does one that takes the place of a FIFO or of a link to a
// device, whose bits (/dev/null's 0666) are no file's to keep.
TEST_F(PosixDiskTest, ReplacedFileKeepsItsPermissionBits) {
  const mode_t mask = ::umask(022);
  enum class Old { none, file, link, fifo, deviceLink };
  const struct {
    const char* what;
    mode_t old;
    Old kind;
    mode_t expected;
  } cases[] = {{"private", 0600, Old::file, 0600},
               {"group readable", 0640, Old::file, 0640},
               {"read-only", 0444, Old::file, 0444},
               {"executable", 0751, Old::file, 0751},
               {"set-user-id dropped", 04755, Old::file, 0755},
               {"through a link", 0600, Old::link, 0600},
               {"a FIFO in its place", 0622, Old::fifo, 0644},
               {"a link to /dev/null in its place", 0, Old::deviceLink, 0644},
               {"new file", 0, Old::none, 0644}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    const fs::path target = dir_ / "PEOPLE.INX";
    switch (c.kind) {
      case Old::none:
        break;
      case Old::file:
      case Old::link: {
        const fs::path file = c.kind == Old::link ? dir_ / "led to" : target;
        put(file.filename().string(), "old");
        ASSERT_EQ(0, ::chmod(file.c_str(), c.old));
        if (c.kind == Old::link) fs::create_symlink("led to", target);
        break;
      }
      case Old::fifo:
        ASSERT_EQ(0, ::mkfifo(target.c_str(), 0600));
        ASSERT_EQ(0, ::chmod(target.c_str(), c.old));
        break;
      case Old::deviceLink:
        fs::create_symlink("/dev/null", target);
        break;
    }
    PosixDisk disk(dir_.string());
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk.createAside("PEOPLE.INX", file));
    write(*file, 0, "new");
    EXPECT_EQ(0, modeOf(dir_ / asideOf("PEOPLE.INX")) & ~(c.expected | 0600) & 0777);
    ASSERT_EQ(DiskResult::ok, disk.commitAside("PEOPLE.INX"));
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(c.expected, modeOf(target));
    EXPECT_EQ("new", files().at("PEOPLE.INX"));
  }
  ::umask(mask);
}

// A file whose owner has no write permission may not be replaced, root or not (the test's
// process owns the file, and root counts as its owner), whoever else may write it.
TEST_F(PosixDiskTest, AFileMadeReadOnlyMayNotBeWritten) {
  const struct {
    const char* what;
    mode_t mode;
    bool mayWrite;
  } cases[] = {{"the owner's", 0644, true},
               {"read-only", 0444, false},
               {"no bits", 0, false},
               {"others' only", 0402, false},
               {"the group's only", 0464, false},
               {"the group's and others'", 0466, false},
               {"the owner's only", 0200, true}};
  PosixDisk disk(dir_.string());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("PEOPLE.DTA", "old");
    ASSERT_EQ(0, ::chmod((dir_ / "PEOPLE.DTA").c_str(), c.mode));
    EXPECT_EQ(c.mayWrite, disk.mayWrite("PEOPLE.DTA"));
    EXPECT_EQ(c.mayWrite, disk.mayWrite("people.dta"));
    ASSERT_EQ(0, ::chmod((dir_ / "PEOPLE.DTA").c_str(), 0644));
  }
  EXPECT_TRUE(disk.mayWrite("CLUB.DTA"));
}

// The owner and group of a replaced file pass to the new one where the process may set them
// (always for root, which these tests may or may not be).
TEST_F(PosixDiskTest, ReplacedFileKeepsItsOwnerWherePermitted) {
  put("CHAIN.EZ", "old");
  const uid_t other = ::geteuid() == 0 ? 4321 : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? 4322 : ::getegid();
  ASSERT_EQ(0, ::chown((dir_ / "CHAIN.EZ").c_str(), other, group));
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.createAside("CHAIN.EZ", file));
  write(*file, 0, "new");
  ASSERT_EQ(DiskResult::ok, disk.commitAside("CHAIN.EZ"));
  struct stat st;
  ASSERT_EQ(0, ::stat((dir_ / "CHAIN.EZ").c_str(), &st));
  EXPECT_EQ(other, st.st_uid);
  EXPECT_EQ(group, st.st_gid);
  EXPECT_EQ("new", files().at("CHAIN.EZ"));
}

// Only regular files open, at once and without reading: a FIFO with no writer would hold
// open() for ever, /dev/zero would never end.
TEST_F(PosixDiskTest, NamesOfOtherThanRegularFilesDoNotOpen) {
  ASSERT_EQ(0, ::mkfifo((dir_ / "FIFO.DTA").c_str(), 0600));
  fs::create_directory(dir_ / "DIR.DTA");
  fs::create_symlink("/dev/zero", dir_ / "ZERO.DTA");
  fs::create_symlink("/dev/null", dir_ / "NULL.DTA");
  put("led to", "bytes");
  fs::create_symlink("led to", dir_ / "LINK.DTA");
  PosixDisk disk(dir_.string());
  for (const char* name : {"FIFO.DTA", "DIR.DTA", "ZERO.DTA", "NULL.DTA"}) {
    std::unique_ptr<DiskFile> file;
    EXPECT_EQ(DiskResult::ioError, disk.open(name, file)) << name;
    EXPECT_EQ(nullptr, file) << name;
  }
  // A link to a regular file is that file.
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("link.dta", file));
  EXPECT_EQ("bytes", readAll(*file));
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
  ASSERT_EQ(DiskResult::ok, disk.open("DATA.DTA", viewed));
  ASSERT_EQ(DiskResult::ok, disk.open("DATA.DTA", copied));
  const struct {
    uint64_t offset;
    size_t n;
  } reads[] = {{0, 256},   {128, 128},   {65408, 128}, {65408, 256}, {65500, 256},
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
}

TEST_F(PosixDiskTest, FilesInAMissingDirectoryCannotBeMade) {
  PosixDisk disk((dir_ / "gone").string());
  std::unique_ptr<DiskFile> file;
  EXPECT_EQ(DiskResult::notFound, disk.createAside("PEOPLE.INX", file));
  EXPECT_FALSE(disk.exists("CHAIN.EZ"));
}

// The aside files of runs that have ended are removed for a target under the lock; those of a
// run that still runs stay, whoever holds the lock.
TEST_F(PosixDiskTest, DeadAsidesOfATargetGoOnlyUnderTheLock) {
  const std::string ended = std::to_string(endedProcess());
  const Files before = {{"P.DTA", "data"},
                        {"P.DTA." + ended + ".tmp", "left by a killed import"},
                        {"P.HDR." + ended + ".tmp", "left by a killed import"},
                        {"P.DTA." + std::to_string(getppid()) + ".tmp", "being written"}};
  for (const auto& [name, bytes] : before) put(name, bytes);
  PosixDisk disk(dir_.string());
  disk.removeDeadAsides("p.dta");
  EXPECT_EQ(before, files());
  disk.lockDirectory();
  disk.removeDeadAsides("p.dta");
  disk.removeDeadAsides("P.HDR");
  EXPECT_EQ(
      (Files{{"P.DTA", "data"}, {"P.DTA." + std::to_string(getppid()) + ".tmp", "being written"}}),
      files());
}

// Three files replaced as one: every target new, nothing left beside them.
TEST_F(PosixDiskTest, FilesCommittedTogetherAreReplacedTogether) {
  put("P.INX", "old i");
  put("p.dta", "old d");
  PosixDisk disk(dir_.string());
  disk.lockDirectory();
  for (const char* name : {"P.INX", "P.DTA", "P.HDR"}) {
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk.createAside(name, file));
    write(*file, 0, std::string("new ") + name);
  }
  const Replacement done = disk.commitAsides({"P.INX", "P.DTA", "P.HDR"});
  EXPECT_EQ(DiskResult::ok, done.result);
  EXPECT_EQ((std::vector<std::string>{"P.INX", "P.DTA", "P.HDR"}), done.replaced);
  EXPECT_EQ((Files{{"P.INX", "new P.INX"}, {"p.dta", "new P.DTA"}, {"P.HDR", "new P.HDR"}}),
            files());
}

// A directory in one target's place: refused before anything is renamed.
TEST_F(PosixDiskTest, ATargetThatCannotBeReplacedStopsTheReplacementBeforeItBegins) {
  put("P.INX", "old i");
  put("P.HDR", "old h");
  fs::create_directory(dir_ / "P.DTA");
  PosixDisk disk(dir_.string());
  disk.lockDirectory();
  for (const char* name : {"P.INX", "P.DTA", "P.HDR"}) {
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk.createAside(name, file));
    write(*file, 0, "new");
  }
  const Replacement refused = disk.commitAsides({"P.INX", "P.DTA", "P.HDR"});
  EXPECT_EQ(DiskResult::ioError, refused.result);
  EXPECT_EQ(std::vector<std::string>{}, refused.replaced);
  for (const char* name : {"P.INX", "P.DTA", "P.HDR"}) disk.discardAside(name);
  EXPECT_EQ((Files{{"P.INX", "old i"}, {"P.HDR", "old h"}, {"P.DTA", "<directory>"}}), files());
}

// The disk with renames that fail, counted from the first (the record's, then one per file,
// then those of taking a replacement back or completing it), and perhaps no second names for
// files, as on a file system without hard links.
class FailingRenames : public PosixDisk {
 public:
  using PosixDisk::PosixDisk;
  std::set<int> failing;  // these renames fail with EIO
  int failingFrom = 0;    // and this one and all after it (0: none)
  bool noLinks = false;

 protected:
  int renameFile(const std::string& from, const std::string& to) const override {
    ++renames_;
    if (failing.count(renames_) > 0 || (failingFrom > 0 && renames_ >= failingFrom)) {
      errno = EIO;
      return -1;
    }
    return PosixDisk::renameFile(from, to);
  }
  int linkFile(const std::string& from, const std::string& to) const override {
    if (noLinks) {
      errno = EPERM;
      return -1;
    }
    return PosixDisk::linkFile(from, to);
  }

 private:
  mutable int renames_ = 0;
};

bool stopSignalsHeld() {
  sigset_t mask;
  sigprocmask(SIG_BLOCK, nullptr, &mask);
  return sigismember(&mask, SIGTERM) == 1 && sigismember(&mask, SIGHUP) == 1;
}

// A replacement of an index and a data file that exist and a header that is new, with its
// renames failing at each point, then taken back or completed: it ends all old (the very files
// that were there, under their names) or all new, and leaves no record, no aside file and no
// second name behind; refused both ways, it is left to the next lock, which completes it.
TEST_F(PosixDiskTest, AReplacementCutShortIsTakenBackExactlyOrCompleted) {
  const std::string pid = std::to_string(getpid());
  const Files oldSet = {{"P.INX", "old i"}, {"P.DTA", "old d"}};
  const Files newSet = {{"P.INX", "new i"}, {"P.DTA", "new d"}, {"P.HDR", "new h"}};
  const Files asides = {
      {asideOf("P.INX"), "new i"}, {asideOf("P.DTA"), "new d"}, {asideOf("P.HDR"), "new h"}};
  const std::string record = "P.INX." + pid + ".set";
  enum class Then { nothing, takeBack, complete, takeBackThenComplete };
  const struct {
    const char* what;
    std::set<int> failing;
    bool noLinks;
    std::vector<std::string> replaced;  // as the failed commit leaves them
    Then then;
    Files after;  // once the asides left pending are discarded
  } cases[] = {
      {"the record's rename fails", {1}, false, {}, Then::nothing, oldSet},
      {"the first file's rename fails", {2}, false, {}, Then::nothing, oldSet},
      {"the second file's, taken back", {3}, false, {"P.INX"}, Then::takeBack, oldSet},
      {"the second file's, completed", {3}, false, {"P.INX"}, Then::complete, newSet},
      {"the new file's, taken back", {4}, false, {"P.INX", "P.DTA"}, Then::takeBack, oldSet},
      {"the new file's, completed", {4}, false, {"P.INX", "P.DTA"}, Then::complete, newSet},
      // Taking back the data file (renames 5, 6) fails at the old file's return, then the
      // completion goes through.
      {"taking back refused half way, then completed",
       {4, 5},
       false,
       {"P.INX", "P.DTA"},
       Then::takeBackThenComplete,
       newSet},
      {"no second names to take it back with, so completed",
       {3},
       true,
       {"P.INX"},
       Then::takeBackThenComplete,
       newSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    for (const auto& [name, bytes] : oldSet) put(name, bytes);
    const ino_t oldIndex = inodeOf(dir_ / "P.INX");
    const ino_t oldData = inodeOf(dir_ / "P.DTA");
    {
      FailingRenames disk(dir_.string());
      disk.failing = c.failing;
      disk.noLinks = c.noLinks;
      disk.lockDirectory();
      std::vector<std::unique_ptr<DiskFile>> written;
      for (const auto& [name, bytes] : newSet) {
        written.emplace_back();
        ASSERT_EQ(DiskResult::ok, disk.createAside(name, written.back()));
        write(*written.back(), 0, bytes);
      }
      const Replacement cut = disk.commitAsides({"P.INX", "P.DTA", "P.HDR"});
      EXPECT_EQ(DiskResult::ioError, cut.result);
      EXPECT_EQ(c.replaced, cut.replaced);
      if (c.replaced.empty()) {
        // Nothing decided: no record, the aside files pending, the stop signals free.
        Files expected = oldSet;
        expected.insert(asides.begin(), asides.end());
        EXPECT_EQ(expected, files());
        EXPECT_FALSE(stopSignalsHeld());
      } else {
        EXPECT_TRUE(files().count(record) == 1);
        EXPECT_TRUE(stopSignalsHeld());
      }
      if (c.then == Then::takeBack || c.then == Then::takeBackThenComplete) {
        const Replacement back = disk.takeBackAsides();
        EXPECT_EQ(c.then == Then::takeBack ? DiskResult::ok : DiskResult::ioError, back.result);
        if (c.then == Then::takeBack) {
          Files expected = oldSet;
          expected.insert(asides.begin(), asides.end());
          EXPECT_EQ(expected, files());
          EXPECT_EQ(oldIndex, inodeOf(dir_ / "P.INX"));
          EXPECT_EQ(oldData, inodeOf(dir_ / "P.DTA"));
        }
      }
      if (c.then == Then::complete || c.then == Then::takeBackThenComplete) {
        const Replacement rest = disk.completeAsides();
        EXPECT_EQ(DiskResult::ok, rest.result);
        EXPECT_EQ((std::vector<std::string>{"P.INX", "P.DTA", "P.HDR"}), rest.replaced);
      }
      EXPECT_FALSE(stopSignalsHeld());
      for (const auto& [name, bytes] : newSet) disk.discardAside(name);
    }
    EXPECT_EQ(c.after, files());
  }
}

// Refused both ways, or never settled (the disk ends while the replacement is cut short), the
// replacement stays with its record, aside files and second names; the next lock completes it.
TEST_F(PosixDiskTest, AReplacementRefusedBothWaysIsLeftForTheNextLockToComplete) {
  const std::string pid = std::to_string(getpid());
  for (const bool settled : {true, false}) {
    SCOPED_TRACE(settled ? "refused both ways" : "the disk ended while it was cut short");
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    put("P.INX", "old i");
    put("P.DTA", "old d");
    {
      FailingRenames disk(dir_.string());
      disk.failingFrom = 3;
      disk.lockDirectory();
      std::unique_ptr<DiskFile> index;
      std::unique_ptr<DiskFile> data;
      ASSERT_EQ(DiskResult::ok, disk.createAside("P.INX", index));
      ASSERT_EQ(DiskResult::ok, disk.createAside("P.DTA", data));
      write(*index, 0, "new i");
      write(*data, 0, "new d");
      EXPECT_EQ(std::vector<std::string>{"P.INX"}, disk.commitAsides({"P.INX", "P.DTA"}).replaced);
      if (settled) {
        EXPECT_EQ(DiskResult::ioError, disk.takeBackAsides().result);
        const Replacement left = disk.completeAsides();
        EXPECT_EQ(DiskResult::ioError, left.result);
        EXPECT_EQ(std::vector<std::string>{"P.INX"}, left.replaced);
        EXPECT_FALSE(stopSignalsHeld());
      }
      disk.discardAside("P.INX");
      disk.discardAside("P.DTA");
    }
    EXPECT_FALSE(stopSignalsHeld());
    const Files left = files();
    EXPECT_EQ("new i", left.at("P.INX"));
    EXPECT_EQ("old d", left.at("P.DTA"));
    EXPECT_EQ("new d", left.at(asideOf("P.DTA")));
    EXPECT_EQ(1u, left.count("P.INX." + pid + ".set"));
    EXPECT_EQ(1u, left.count("P.DTA." + pid + ".old"));
    PosixDisk next(dir_.string());
    next.lockDirectory();
    next.removeDeadAsides("P.DTA");
    EXPECT_EQ((Files{{"P.INX", "new i"}, {"P.DTA", "new d"}}), files());
  }
}

// What a run killed inside a replacement leaves, as it stands at each point: the next one to
// take the lock completes a decided replacement and removes an undecided one's files.
TEST_F(PosixDiskTest, TheNextLockCompletesAReplacementThatAKillCutShort) {
  const std::string ended = std::to_string(endedProcess());
  const std::string inx = "P.INX." + ended + ".tmp";
  const std::string dta = "P.DTA." + ended + ".tmp";
  const std::string record = RECORD_FIRST_LINE + inx + "\tP.INX\n" + dta + "\tP.DTA\nend\n";
  const Files newSet = {{"P.INX", "new i"}, {"P.DTA", "new d"}};
  const Files oldSet = {{"P.INX", "old i"}, {"P.DTA", "old d"}};
  const struct {
    const char* what;
    Files left;
    Files after;
  } cases[] = {
      {"killed while the record was written beside its name",
       {{"P.INX", "old i"},
        {"P.DTA", "old d"},
        {inx, "new i"},
        {dta, "new d"},
        {"P.INX." + ended + ".set.tmp", RECORD_FIRST_LINE + inx + "\tP.INX\n"}},
       oldSet},
      {"killed before the record was put under its name",
       {{"P.INX", "old i"},
        {"P.DTA", "old d"},
        {inx, "new i"},
        {dta, "new d"},
        {"P.INX." + ended + ".set.tmp", record}},
       oldSet},
      {"a power cut that left the record cut short",
       {{"P.INX", "old i"},
        {"P.DTA", "old d"},
        {inx, "new i"},
        {dta, "new d"},
        {"P.INX." + ended + ".set", RECORD_FIRST_LINE + inx + "\tP.INX\n"}},
       oldSet},
      {"killed before the first rename",
       {{"P.INX", "old i"},
        {"P.DTA", "old d"},
        {inx, "new i"},
        {dta, "new d"},
        {"P.INX." + ended + ".set", record}},
       newSet},
      {"killed after the first rename",
       {{"P.INX", "new i"},
        {"P.DTA", "old d"},
        {dta, "new d"},
        {"P.INX." + ended + ".set", record}},
       newSet},
      {"killed before the record was removed",
       {{"P.INX", "new i"}, {"P.DTA", "new d"}, {"P.INX." + ended + ".set", record}},
       newSet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    for (const auto& [name, bytes] : c.left) put(name, bytes);
    PosixDisk disk(dir_.string());
    disk.lockDirectory();
    disk.removeDeadAsides("P.INX");
    disk.removeDeadAsides("P.DTA");
    EXPECT_EQ(c.after, files());
  }
}

// A record planted by someone else is carried out only where it is one that a replacement of
// its own database would have written: anything else it names stays as it was, and so does the
// record itself.
TEST_F(PosixDiskTest, ARecordNamingFilesOtherThanItsDatabasesOwnAsidesIsLeftAlone) {
  const std::string ended = std::to_string(endedProcess());
  const std::string other = std::to_string(endedProcess());
  const std::string set = "P.HDR." + ended + ".set";
  const Files base = {{"P.HDR", "p h"},
                      {"P.DTA", "p d"},
                      {"Q.DTA", "q d"},
                      {"P.HDR." + ended + ".tmp", "new h"},
                      {"P.DTA." + ended + ".tmp", "new d"},
                      {"Q.DTA." + ended + ".tmp", "new q"},
                      {"P.DTA." + other + ".tmp", "their d"},
                      {"CHAIN.EZ", "chain"},
                      {"CHAIN.EZ." + ended + ".tmp", "a hand-off file cut short"},
                      {"CHAIN.HDR", "chain h"},
                      {"CHAIN.HDR." + ended + ".tmp", "new chain h"}};
  const std::string hdr = "P.HDR." + ended + ".tmp\tP.HDR\n";
  const struct {
    const char* what;
    std::string record;
    std::string name = "";  // the record's, when it is not P.HDR's
  } cases[] = {
      {"one file alone, which needs no record", hdr + "end\n"},
      {"a file named twice", hdr + hdr + "end\n"},
      {"a file of another extension than the database's",
       hdr + "P.EZ." + ended + ".tmp\tP.EZ\nend\n"},
      {"the hand-off file as the first file",
       "CHAIN.EZ." + ended + ".tmp\tCHAIN.EZ\nCHAIN.HDR." + ended + ".tmp\tCHAIN.HDR\nend\n",
       "CHAIN.EZ." + ended + ".set"},
      {"a database file as the aside", "P.HDR\tP.DTA\nend\n"},
      {"another database's file as the target", "P.DTA\tQ.DTA\nend\n"},
      {"another database's aside onto its target", "Q.DTA." + ended + ".tmp\tQ.DTA\nend\n"},
      {"an aside of another process", "P.DTA." + other + ".tmp\tP.DTA\nend\n"},
      {"an aside onto a file outside the database", "P.DTA." + ended + ".tmp\tCHAIN.EZ\nend\n"},
      {"a path out of the directory", "../x." + ended + ".tmp\t../x\nend\n"},
      {"an absolute path", "/etc/passwd." + ended + ".tmp\t/etc/passwd\nend\n"},
      {"a good line after a bad one", "P.DTA." + ended + ".tmp\tP.HDR\nP.HDR\tP.DTA\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    Files left = base;
    left[c.name.empty() ? set : c.name] = RECORD_FIRST_LINE + c.record;
    for (const auto& [name, bytes] : left) put(name, bytes);
    PosixDisk disk(dir_.string());
    disk.lockDirectory();
    EXPECT_EQ(left, files());
  }
  // The record of a replacement of P.HDR and P.DTA, in the case each file has on the disk.
  fs::remove_all(dir_);
  fs::create_directory(dir_);
  for (const auto& [name, bytes] : Files{{"P.HDR", "old h"},
                                         {"p.dta", "old d"},
                                         {"P.HDR." + ended + ".tmp", "new h"},
                                         {"p.dta." + ended + ".tmp", "new d"}})
    put(name, bytes);
  put(set,
      RECORD_FIRST_LINE + "P.HDR." + ended + ".tmp\tP.HDR\np.dta." + ended + ".tmp\tp.dta\nend\n");
  PosixDisk disk(dir_.string());
  disk.lockDirectory();
  EXPECT_EQ((Files{{"P.HDR", "new h"}, {"p.dta", "new d"}}), files());
}

// Files named like records that this program did not write, and records that name no files
// of their database here, are left as they stand, and so is everything they name; only a
// record of its own that was cut short before its end line goes.
TEST_F(PosixDiskTest, FilesThatOnlyLookLikeRecordsStayAsTheyAre) {
  const std::string ended = std::to_string(endedProcess());
  const std::string inx = "P.INX." + ended + ".tmp";
  const std::string dta = "P.DTA." + ended + ".tmp";
  const std::string set = "P.INX." + ended + ".set";
  const std::string whole = RECORD_FIRST_LINE + inx + "\tP.INX\n" + dta + "\tP.DTA\nend\n";
  const fs::path elsewhere = dir_.string() + "-elsewhere";
  enum class Kind { text, fifo, directory, link };
  const struct {
    const char* what;
    std::string name;
    Kind kind;
    std::string bytes;  // of the file, or of the file elsewhere that the link leads to
    bool stays;
  } cases[] = {
      {"a user's notes", "notes.2024.set", Kind::text, "milk\neggs\n", true},
      {"a FIFO", "pipe.77.set", Kind::fifo, "", true},
      {"a FIFO under a record's name", set, Kind::fifo, "", true},
      {"a FIFO under the name of a record being written", set + ".tmp", Kind::fifo, "", true},
      {"a link under the name of a record being written", set + ".tmp", Kind::link, whole, true},
      {"70 KB of text ending in end", set, Kind::text, std::string(70000, 'x') + "\nend\n", true},
      {"a whole record of 70 KB", set, Kind::text,
       RECORD_FIRST_LINE + std::string(70000, 'x') + "\n" + inx + "\tP.INX\nend\n", true},
      {"a whole record without the first line, as no build writes it", set, Kind::text,
       inx + "\tP.INX\n" + dta + "\tP.DTA\nend\n", true},
      {"a link to a whole record elsewhere", set, Kind::link, whole, true},
      {"a link to a record cut short elsewhere", set, Kind::link, RECORD_FIRST_LINE + inx, true},
      {"a directory", set, Kind::directory, "", true},
      {"a record naming another directory", set, Kind::text,
       RECORD_FIRST_LINE + "../" + elsewhere.filename().string() + "/" + inx + "\t../" +
           elsewhere.filename().string() + "/P.INX\nend\n",
       true},
      {"its own record cut short", set, Kind::text, RECORD_FIRST_LINE + inx + "\tP.I", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::remove_all(elsewhere);
    fs::create_directory(dir_);
    fs::create_directory(elsewhere);
    for (const auto& [name, bytes] :
         Files{{"P.INX", "old i"}, {"P.DTA", "old d"}, {inx, "new i"}, {dta, "new d"}})
      put(name, bytes);
    std::ofstream(elsewhere / "P.INX", std::ios::binary) << "theirs";
    std::ofstream(elsewhere / inx, std::ios::binary) << "their new";
    switch (c.kind) {
      case Kind::text:
        put(c.name, c.bytes);
        break;
      case Kind::fifo:
        ASSERT_EQ(0, ::mkfifo((dir_ / c.name).c_str(), 0600));
        break;
      case Kind::directory:
        fs::create_directory(dir_ / c.name);
        break;
      case Kind::link:
        std::ofstream(elsewhere / "record", std::ios::binary) << c.bytes;
        fs::create_symlink(elsewhere / "record", dir_ / c.name);
        break;
    }
    const Files here = files();
    const Files there = filesIn(elsewhere);
    PosixDisk disk(dir_.string());
    disk.lockDirectory();
    Files expected = here;
    if (!c.stays) expected.erase(c.name);
    EXPECT_EQ(expected, files());
    EXPECT_EQ(there, filesIn(elsewhere));
  }
  fs::remove_all(elsewhere);
}

// A file opened for reading is still the one named only until the name is given to another
// file or the file is written.
TEST_F(PosixDiskTest, AFileIsStillNamedUntilItIsReplacedOrWritten) {
  put("P.DTA", "old");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("p.dta", file));
  EXPECT_TRUE(disk.stillNamed("P.DTA", *file));
  std::unique_ptr<DiskFile> aside;
  ASSERT_EQ(DiskResult::ok, disk.createAside("P.DTA", aside));
  write(*aside, 0, "new");
  ASSERT_EQ(DiskResult::ok, disk.commitAside("P.DTA"));
  EXPECT_FALSE(disk.stillNamed("P.DTA", *file));

  ASSERT_EQ(DiskResult::ok, disk.open("P.DTA", file));
  EXPECT_TRUE(disk.stillNamed("P.DTA", *file));
  std::ofstream(dir_ / "P.DTA", std::ios::app) << "more";
  EXPECT_FALSE(disk.stillNamed("P.DTA", *file));
  ASSERT_EQ(DiskResult::ok, disk.open("P.DTA", file));
  fs::remove(dir_ / "P.DTA");
  EXPECT_FALSE(disk.stillNamed("P.DTA", *file));
}

// The identity of a file tells every change from none: the same file unchanged gives the same
// identity, by name and through the open file alike; a replacement with the same bytes, a
// write that keeps the size, a file grown or removed give another. The file's times are set
// an hour back first, so that a write is later than them whatever the clock's grain.
TEST_F(PosixDiskTest, AFilesIdentityChangesWithEveryChangeAndOnlyThen) {
  const struct {
    const char* what;
    std::function<void(PosixDisk&)> change;
    DiskResult result;  // of identityOf afterwards
  } cases[] = {
      {"nothing", [](PosixDisk&) {}, DiskResult::ok},
      {"replaced by the same bytes",
       [&](PosixDisk& disk) {
         std::unique_ptr<DiskFile> aside;
         ASSERT_EQ(DiskResult::ok, disk.createAside("P.DTA", aside));
         write(*aside, 0, "AAAA");
         ASSERT_EQ(DiskResult::ok, disk.commitAside("P.DTA"));
       },
       DiskResult::ok},
      {"written in place, the same size",
       [&](PosixDisk&) {
         std::fstream file(dir_ / "P.DTA", std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(1);
         file << "B";
       },
       DiskResult::ok},
      {"grown", [&](PosixDisk&) { std::ofstream(dir_ / "P.DTA", std::ios::app) << "A"; },
       DiskResult::ok},
      {"removed", [&](PosixDisk&) { fs::remove(dir_ / "P.DTA"); }, DiskResult::notFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put("P.DTA", "AAAA");
    fs::last_write_time(dir_ / "P.DTA", fs::file_time_type::clock::now() - std::chrono::hours(1));
    PosixDisk disk(dir_.string());
    FileIdentity before;
    ASSERT_EQ(DiskResult::ok, disk.identityOf("p.dta", before));
    std::unique_ptr<DiskFile> file;
    ASSERT_EQ(DiskResult::ok, disk.open("P.DTA", file));
    FileIdentity opened;
    ASSERT_EQ(DiskResult::ok, file->identity(opened));
    EXPECT_EQ(before, opened);
    EXPECT_EQ(4u, before.size);
    c.change(disk);
    FileIdentity after;
    ASSERT_EQ(c.result, disk.identityOf("P.DTA", after));
    if (c.result == DiskResult::ok) {
      EXPECT_EQ(std::string(c.what) == "nothing", before == after);
    }
  }
}

// A mapped file shows its bytes without a copy; where another program cuts it short, the pages
// it no longer holds read as zero bytes instead of ending the process.
TEST_F(PosixDiskTest, AMappedFileCutShortReadsAsZeroBytesWhereItEnds) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  put("P.DTA", std::string(3 * page + 10, 'A'));
  put("E.DTA", "");
  PosixDisk disk(dir_.string());
  std::unique_ptr<DiskFile> file;
  ASSERT_EQ(DiskResult::ok, disk.open("P.DTA", file));
  std::string_view bytes;
  ASSERT_TRUE(file->mapWhole(bytes, false));
  EXPECT_EQ(std::string(3 * page + 10, 'A'), bytes);
  EXPECT_FALSE(file->mapWhole(bytes, false)) << "a file is mapped once";
  fs::resize_file(dir_ / "P.DTA", 100);
  std::string seen;
  for (const size_t at : {size_t{50}, size_t{100}, page + 1, 3 * page + 9}) seen += bytes[at];
  EXPECT_EQ(std::string("A\0\0\0", 4), seen);

  std::unique_ptr<DiskFile> empty;
  ASSERT_EQ(DiskResult::ok, disk.open("E.DTA", empty));
  std::string_view none = "x";
  ASSERT_TRUE(empty->mapWhole(none, true));
  EXPECT_TRUE(none.empty());
}

// The guard takes only the faults of its mappings: any other SIGBUS ends the process as before.
// (Under a sanitizer, whose handler was there before and reports the signal, not run.)
TEST_F(PosixDiskTest, ABusErrorOutsideAMappedFileStillEndsTheProcess) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer reports every SIGBUS";
#endif
  put("P.DTA", "AAAA");
  EXPECT_EXIT(
      {
        PosixDisk disk(dir_.string());
        std::unique_ptr<DiskFile> file;
        std::string_view bytes;
        if (disk.open("P.DTA", file) == DiskResult::ok && file->mapWhole(bytes, false)) {
          raise(SIGBUS);
        }
        _exit(0);
      },
      ::testing::KilledBySignal(SIGBUS), "");
}

// The hold passes across an exec: the next program's first lock takes it over at once, and
// until then nobody else can take the directory.
TEST_F(PosixDiskTest, AHoldKeptAcrossAnExecIsTakenOverByTheNextProgram) {
  const auto othersCanLock = [&] {
    const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
    const bool got = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return got;
  };
  int status = 0;
  const pid_t child = fork();
  if (child == 0) {
    PosixDisk disk(dir_.string());
    disk.lockDirectory();
    disk.keepHoldAcrossExec();
    // The lock passes on descriptor HELD_DIRECTORY_FD, which the exec keeps open.
    const std::string program = "flock -n " + std::to_string(HELD_DIRECTORY_FD) +
                                " && ! flock -n '" + dir_.string() + "' true";
    execl("/bin/sh", "sh", "-c", program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(othersCanLock());

  // In one process, as after the exec: a disk that finds the descriptor takes the hold over.
  {
    PosixDisk before(dir_.string());
    before.lockDirectory();
    before.keepHoldAcrossExec();
    EXPECT_FALSE(othersCanLock());
    PosixDisk after(dir_.string());
    after.lockDirectory();  // does not wait: the hold is this process's already
    EXPECT_FALSE(othersCanLock());
    after.unlockDirectory();
    EXPECT_TRUE(othersCanLock());
  }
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
