#include "platform/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/mapping_guard.h"
#include "platform/stop_signals.h"

namespace vellumo::platform {

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;      // less the umask
constexpr mode_t PRIVATE_FILE_MODE = 0600;  // an aside file until it has its target's bits
constexpr mode_t PERMISSION_BITS = 0777;
constexpr const char* ASIDE_SUFFIX = ".tmp";
constexpr const char* RECORD_SUFFIX = ".set";
constexpr const char* KEPT_SUFFIX = ".old";  // an old file kept while its replacement runs
// A record begins with this line, exactly: a file without it is none of this program's.
constexpr std::string_view RECORD_FIRST_LINE = "vellumo replacement record 1\n";
constexpr const char* RECORD_END = "end\n";
// A record names a few files; anything longer is not one.
constexpr off_t MAX_RECORD_BYTES = 4096;

// Whether a process of this id runs (one of another user's counts: it cannot be signalled,
// but it runs).
bool processRuns(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

int openRetrying(const std::string& path, int flags, mode_t mode = NEW_FILE_MODE) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The replaced file's owner, group and permission bits for the file that replaces it. Who
// may not give a file away still may give it a group of their own; what cannot be set stays
// as created, private to the runner, which never widens who can read the file.
void takeOwnerAndMode(int fd, const struct stat& old) {
  // Whether either was given changes nothing that follows. The result is kept rather than
  // cast away: with _FORTIFY_SOURCE, glibc marks fchown warn_unused_result, which a (void)
  // cast does not silence in GCC.
  [[maybe_unused]] const bool ownerOrGroupGiven =
      ::fchown(fd, old.st_uid, old.st_gid) == 0 ||
      ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
  (void)::fchmod(fd, old.st_mode & PERMISSION_BITS);
}

bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int fsyncRetrying(int fd) {
  int r;
  do {
    r = ::fsync(fd);
  } while (r < 0 && errno == EINTR);
  return r;
}

bool fitsOffset(uint64_t offset, size_t n) {
  constexpr auto maxOffset = static_cast<uint64_t>(std::numeric_limits<off_t>::max());
  return offset <= maxOffset && n <= maxOffset - offset;
}

FileIdentity identityOfStat(const struct stat& st) {
  const auto nanoseconds = [](const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
  };
  return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
          static_cast<uint64_t>(st.st_size), nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

class PosixFile : public DiskFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {
    if (::fstat(fd_, &opened_) < 0) opened_ = {};
  }
  // The file as it was opened, and as it is now.
  const struct stat& opened() const { return opened_; }
  bool now(struct stat& st) const { return ::fstat(fd_, &st) == 0; }
  // A close failure cannot be acted on here: what was written has been flushed by whoever
  // needed it on the disk.
  ~PosixFile() override {
    if (mapped_ != nullptr) {
      unguardMapping(guardSlot_);
      ::munmap(mapped_, mappedLength_);
    }
    ::close(fd_);
  }

  bool mapWhole(std::string_view& bytes, bool allPages) override {
    struct stat st;
    if (mapped_ != nullptr || ::fstat(fd_, &st) < 0 || st.st_size < 0 ||
        static_cast<uint64_t>(st.st_size) > std::numeric_limits<size_t>::max())
      return false;
    const auto length = static_cast<size_t>(st.st_size);
    if (length == 0) {
      bytes = {};
      return true;
    }
    void* at =
        ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | (allPages ? MAP_POPULATE : 0), fd_, 0);
    if (at == MAP_FAILED) return false;
    const int slot = guardMapping(at, length);
    if (slot < 0) {
      ::munmap(at, length);
      return false;
    }
    mapped_ = at;
    mappedLength_ = length;
    guardSlot_ = slot;
    bytes = std::string_view(static_cast<const char*>(at), length);
    return true;
  }

  DiskResult identity(FileIdentity& id) override {
    struct stat st;
    if (::fstat(fd_, &st) < 0) return diskResultOf(errno, false);
    id = identityOfStat(st);
    return DiskResult::ok;
  }

  DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
    got = 0;
    if (!fitsOffset(offset, n)) return DiskResult::ioError;
    return preadAll(offset, buffer, n, got);
  }

  DiskResult writeAt(uint64_t offset, const char* data, size_t n) override {
    if (!fitsOffset(offset, n)) return DiskResult::ioError;
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pwrite(fd_, data + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return diskResultOf(errno, false);
      }
      done += static_cast<size_t>(r);
    }
    return DiskResult::ok;
  }

  DiskResult size(uint64_t& bytes) override {
    struct stat st;
    if (::fstat(fd_, &st) < 0) return diskResultOf(errno, false);
    bytes = static_cast<uint64_t>(st.st_size);
    return DiskResult::ok;
  }

 protected:
  DiskResult preadAll(uint64_t offset, char* buffer, size_t n, size_t& got) {
    got = 0;
    while (got < n) {
      ssize_t r = ::pread(fd_, buffer + got, n - got, static_cast<off_t>(offset + got));
      if (r < 0) {
        if (errno == EINTR) continue;
        return diskResultOf(errno, false);
      }
      if (r == 0) break;
      got += static_cast<size_t>(r);
    }
    return DiskResult::ok;
  }

 private:
  int fd_;
  struct stat opened_;
  void* mapped_ = nullptr;  // the whole file, while mapped
  size_t mappedLength_ = 0;
  int guardSlot_ = -1;
};

// A file opened for reading only, read record by record from the start to the end: one
// system call per record would cost more than the work done with it. Reads are served from a
// window of the file that is read ahead in one call; nobody writes the file through this
// handle, so the window cannot go stale within the run.
class ReadAheadFile : public PosixFile {
 public:
  using PosixFile::PosixFile;

  DiskResult readAt(uint64_t offset, char* buffer, size_t n, size_t& got) override {
    got = 0;
    if (!fitsOffset(offset, n)) return DiskResult::ioError;
    if (n > WINDOW_BYTES) return preadAll(offset, buffer, n, got);
    std::string_view bytes;
    const DiskResult r = windowAt(offset, n, bytes);
    if (r != DiskResult::ok) return r;
    got = bytes.size();
    if (got > 0) std::memcpy(buffer, bytes.data(), got);
    return DiskResult::ok;
  }

  bool viewAt(uint64_t offset, size_t n, std::string_view& bytes, DiskResult& result) override {
    // Most looks, one per record, fall inside the window already read.
    if (offset >= windowStart_ && n <= windowLength_ && offset - windowStart_ <= windowLength_ - n)
        [[likely]] {
      bytes = std::string_view(window_.get() + (offset - windowStart_), n);
      result = DiskResult::ok;
      return true;
    }
    if (!fitsOffset(offset, n) || n > WINDOW_BYTES) return false;
    result = windowAt(offset, n, bytes);
    return true;
  }

 private:
  // Points `bytes` at what the file holds of [offset, offset + n) in the window, reading the
  // window from offset on first when it does not hold them. Requires: n <= WINDOW_BYTES.
  DiskResult windowAt(uint64_t offset, size_t n, std::string_view& bytes) {
    bytes = {};
    const bool inWindow = offset >= windowStart_ && offset + n <= windowStart_ + windowLength_;
    if (!inWindow) {
      // A window that the end of the file cut short already holds everything up to it.
      const bool pastShortWindow = windowShort_ && offset >= windowStart_;
      if (!pastShortWindow) {
        // Not cleared: only the bytes the file gave are ever served from it.
        if (!window_) window_ = std::make_unique_for_overwrite<char[]>(WINDOW_BYTES);
        size_t filled = 0;
        const DiskResult r = preadAll(offset, window_.get(), WINDOW_BYTES, filled);
        windowStart_ = offset;
        windowLength_ = r == DiskResult::ok ? filled : 0;
        windowShort_ = r == DiskResult::ok && filled < WINDOW_BYTES;
        if (r != DiskResult::ok) return r;
      }
    }
    const uint64_t end = windowStart_ + windowLength_;
    if (offset >= end) return DiskResult::ok;
    const auto got = static_cast<size_t>(std::min<uint64_t>(n, end - offset));
    bytes = std::string_view(window_.get() + (offset - windowStart_), got);
    return DiskResult::ok;
  }

  static constexpr size_t WINDOW_BYTES = 64 * 1024;
  std::unique_ptr<char[]> window_;
  uint64_t windowStart_ = 0;
  size_t windowLength_ = 0;
  bool windowShort_ = false;
};

}  // namespace

DiskResult diskResultOf(int error, bool creating) {
  switch (error) {
    case ENOENT:
      return DiskResult::notFound;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the process's file-size limit: no more room for this file
      return DiskResult::diskFull;
    default:
      return creating ? DiskResult::cannotCreate : DiskResult::ioError;
  }
}

PosixDisk::PosixDisk(std::string directory) : directory_(std::move(directory)) {}

// The stop path leaves through here: an aside file that nobody committed is not kept, but
// those of a replacement cut short are its record's, for the next lock to complete.
PosixDisk::~PosixDisk() {
  if (cutShort_) {
    keepAsidesFor(*cutShort_);
    cutShort_.reset();
    releaseStopSignals();
  }
  for (auto& [key, aside] : asides_) {
    ::unlink(aside.path.c_str());
    close(aside);
  }
  // Only once the aside files are gone may another run take the directory.
  unlockDirectory();
}

void PosixDisk::close(Aside& aside) {
  forgetAside(aside.slot);
  if (aside.fd >= 0) ::close(aside.fd);
  aside.fd = -1;
}

std::string PosixDisk::folded(const std::string& name) {
  std::string f = name;
  for (char& c : f)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return f;
}

std::string PosixDisk::existingName(const std::string& name) const {
  if (name.empty()) return {};
  struct stat st;
  if (::stat(pathOf(name).c_str(), &st) == 0) return name;
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return {};
  const std::string wanted = folded(name);
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string candidate = entry->d_name;
    if (folded(candidate) == wanted && (found.empty() || candidate < found)) found = candidate;
  }
  ::closedir(dir);
  return found;
}

DiskResult PosixDisk::open(const std::string& name, std::unique_ptr<DiskFile>& file) {
  file.reset();
  const std::string real = existingName(name);
  if (real.empty()) return DiskResult::notFound;
  // Without O_NONBLOCK a FIFO would hold the open until a writer came, for ever when none
  // does; a regular file reads the same either way.
  const int fd = openRetrying(pathOf(real), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return diskResultOf(errno, false);
  struct stat st;
  if (::fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) {
    // A directory, a FIFO or a device (/dev/zero never ends) is no file of a database.
    ::close(fd);
    return DiskResult::ioError;
  }
  file = std::make_unique<ReadAheadFile>(fd);
  return DiskResult::ok;
}

bool PosixDisk::exists(const std::string& name) { return !existingName(name).empty(); }

bool PosixDisk::mayWrite(const std::string& name) {
  const std::string real = existingName(name);
  if (real.empty()) return true;
  struct stat st;
  if (::stat(pathOf(real).c_str(), &st) < 0) return true;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  // Root may write any file, so access() would let it replace every one: the owner's bit is
  // what a user takes away to keep a file, and it counts for root as for the owner.
  if (::geteuid() == 0) return (st.st_mode & S_IWUSR) != 0;
  return ::access(pathOf(real).c_str(), W_OK) == 0 || errno != EACCES;
}

DiskResult PosixDisk::createAside(const std::string& target, std::unique_ptr<DiskFile>& file) {
  file.reset();
  discardAside(target);
  std::string real = existingName(target);
  const bool replacing = !real.empty();
  if (!replacing) real = target;
  if (lockFd_ >= 0) removeStaleAsides(real);
  // Its bits and owner, as far as the link (if it is one) leads, when that is a file: a FIFO
  // or a device in its place (a link to /dev/null is 0666, owned by root) has none to keep.
  struct stat old;
  const bool keepMode =
      replacing && ::stat(pathOf(real).c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const std::string path = pathOf(real + "." + std::to_string(::getpid()) + ASIDE_SUFFIX);
  // Registered before it exists, so there is no moment when the file exists unregistered.
  const int slot = registerAside(path);
  const int flags = O_RDWR | O_CREAT | O_EXCL;
  const mode_t mode = keepMode ? PRIVATE_FILE_MODE : NEW_FILE_MODE;
  int fd = openRetrying(path, flags, mode);
  if (fd < 0 && errno == EEXIST) {
    // No live run has this process's id: the file was left by one killed outright.
    ::unlink(path.c_str());
    fd = openRetrying(path, flags, mode);
  }
  int kept = -1;
  if (fd >= 0) {
    kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      fd = -1;
      errno = error;
    }
  }
  if (fd < 0) {
    const int error = errno;
    forgetAside(slot);
    return diskResultOf(error, true);
  }
  if (keepMode) takeOwnerAndMode(fd, old);
  asides_[folded(target)] = Aside{path, target, slot, kept};
  file = std::make_unique<PosixFile>(fd);
  return DiskResult::ok;
}

DiskResult PosixDisk::commitAside(const std::string& target) {
  return commitAsides({target}).result;
}

DiskResult PosixDisk::readyToRename(const Aside& aside) const {
  // The data must be on the disk before the name points at it, or a crash could leave an
  // empty or partial file under the target's name.
  if (fsyncRetrying(aside.fd) < 0) return diskResultOf(errno, false);
  // What is renamed must be the file written: a file put in its place under its name by
  // anyone else is never passed off as this run's.
  struct stat written;
  struct stat named;
  if (::fstat(aside.fd, &written) < 0 || ::lstat(aside.path.c_str(), &named) < 0 ||
      written.st_dev != named.st_dev || written.st_ino != named.st_ino)
    return DiskResult::ioError;
  return DiskResult::ok;
}

DiskResult PosixDisk::syncDirectory() const {
  const int dirFd = openRetrying(directory_, O_RDONLY | O_DIRECTORY);
  if (dirFd < 0) return diskResultOf(errno, false);
  const bool dirSynced = fsyncRetrying(dirFd) == 0 || errno == EINVAL;
  const int dirError = errno;
  ::close(dirFd);
  return dirSynced ? DiskResult::ok : diskResultOf(dirError, false);
}

Replacement PosixDisk::commitAsides(const std::vector<std::string>& targets) {
  // One replacement at a time: one cut short is taken back or completed first.
  if (cutShort_) return {DiskResult::ioError, {}};
  CutShort cut;
  for (const std::string& target : targets) {
    auto it = asides_.find(folded(target));
    if (it == asides_.end()) return {DiskResult::ioError, {}};
    if (const DiskResult r = readyToRename(it->second); r != DiskResult::ok) return {r, {}};
    // A new target gets the name it was given when its aside file was made.
    std::string real = existingName(it->second.target);
    if (real.empty()) real = it->second.target;
    // A directory in a target's place would refuse its rename half way.
    struct stat st;
    const bool there = ::lstat(pathOf(real).c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) return {DiskResult::ioError, {}};
    cut.files.push_back({target, it->second.path, pathOf(real), there, ""});
  }
  if (cut.files.empty()) return {};
  if (cut.files.size() == 1) {
    // One rename replaces one file whole, or does nothing.
    const CutShort::File& file = cut.files.front();
    if (renameFile(file.aside, file.target) < 0) return {diskResultOf(errno, false), {}};
    keepAsidesFor(cut);
    // The rename itself is durable only once the directory is.
    return {syncDirectory(), {file.name}};
  }

  // The record of the replacement, in place and flushed before the first rename decides it.
  std::string record(RECORD_FIRST_LINE);
  for (const CutShort::File& file : cut.files)
    record += file.aside.substr(directory_.size() + 1) + "\t" +
              file.target.substr(directory_.size() + 1) + "\n";
  record += RECORD_END;
  cut.record = cut.files.front().target + "." + std::to_string(::getpid()) + RECORD_SUFFIX;
  // From its writing to the end of the replacement a stop signal waits: what it would leave
  // (a record, files half replaced) is for a kill alone.
  holdStopSignals();
  if (const DiskResult r = writeRecord(cut.record, record); r != DiskResult::ok) {
    releaseStopSignals();
    return {r, {}};
  }
  // Each old file is kept under a second name while the replacement may be taken back. Where
  // the file system has no such names, or refuses one, that file cannot be put back.
  for (CutShort::File& file : cut.files) {
    if (!file.existed) continue;
    const std::string kept = file.target + "." + std::to_string(::getpid()) + KEPT_SUFFIX;
    ::unlink(kept.c_str());
    if (linkFile(file.target, kept) == 0) file.kept = kept;
  }
  for (const CutShort::File& file : cut.files) {
    if (renameFile(file.aside, file.target) < 0) {
      const DiskResult failed = diskResultOf(errno, false);
      if (cut.renamed == 0) {
        // Nothing is decided yet: the replacement goes as if it had never begun.
        dropRecord(cut);
        releaseStopSignals();
        return {failed, {}};
      }
      cutShort_ = std::move(cut);
      return {failed, cutShort_->replacedNames()};
    }
    ++cut.renamed;
  }
  cutShort_ = std::move(cut);
  return finishReplacement();
}

Replacement PosixDisk::takeBackAsides() {
  if (!cutShort_) return {DiskResult::ioError, {}};
  CutShort& cut = *cutShort_;
  // The last renamed first: the new file goes back aside (a second name for it first, so
  // that the target is never missing), then the old one back under its name. Until the
  // record goes, a kill leaves the replacement to be completed.
  for (; cut.renamed > 0; --cut.renamed) {
    const CutShort::File& file = cut.files[cut.renamed - 1];
    if (!file.existed) {
      if (renameFile(file.target, file.aside) < 0)
        return {diskResultOf(errno, false), cut.replacedNames()};
      continue;
    }
    if (file.kept.empty()) return {DiskResult::ioError, cut.replacedNames()};
    if (linkFile(file.target, file.aside) < 0)
      return {diskResultOf(errno, false), cut.replacedNames()};
    if (renameFile(file.kept, file.target) < 0) {
      const int error = errno;
      ::unlink(file.aside.c_str());
      return {diskResultOf(error, false), cut.replacedNames()};
    }
  }
  // The old files stand under their names whether or not this flush holds.
  (void)syncDirectory();
  dropRecord(cut);
  cutShort_.reset();
  releaseStopSignals();
  return {};
}

Replacement PosixDisk::completeAsides() {
  if (!cutShort_) return {DiskResult::ioError, {}};
  CutShort& cut = *cutShort_;
  for (; cut.renamed < cut.files.size(); ++cut.renamed) {
    const CutShort::File& file = cut.files[cut.renamed];
    if (renameFile(file.aside, file.target) < 0) {
      const Replacement left{diskResultOf(errno, false), cut.replacedNames()};
      // The aside files and the kept ones are the record's now, for the next lock to finish.
      keepAsidesFor(cut);
      cutShort_.reset();
      releaseStopSignals();
      return left;
    }
  }
  return finishReplacement();
}

Replacement PosixDisk::finishReplacement() {
  CutShort& cut = *cutShort_;
  Replacement done{syncDirectory(), cut.replacedNames()};
  keepAsidesFor(cut);
  dropRecord(cut);
  cutShort_.reset();
  releaseStopSignals();
  return done;
}

void PosixDisk::keepAsidesFor(const CutShort& cut) {
  for (const CutShort::File& file : cut.files) {
    auto it = asides_.find(folded(file.name));
    if (it == asides_.end()) continue;
    close(it->second);
    asides_.erase(it);
  }
}

void PosixDisk::dropRecord(const CutShort& cut) const {
  for (const CutShort::File& file : cut.files)
    if (!file.kept.empty()) ::unlink(file.kept.c_str());
  ::unlink(cut.record.c_str());
  (void)syncDirectory();
}

std::vector<std::string> PosixDisk::CutShort::replacedNames() const {
  std::vector<std::string> names;
  for (size_t i = 0; i < renamed; ++i) names.push_back(files[i].name);
  return names;
}

int PosixDisk::renameFile(const std::string& from, const std::string& to) const {
  return ::rename(from.c_str(), to.c_str());
}

int PosixDisk::linkFile(const std::string& from, const std::string& to) const {
  // The name itself, when it is a link: nothing is followed.
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0);
}

DiskResult PosixDisk::writeRecord(const std::string& path, const std::string& record) const {
  // Written beside its name first, so that a kill never leaves a record cut short: whatever
  // stands under a record's name is whole.
  const std::string written = path + ASIDE_SUFFIX;
  ::unlink(written.c_str());
  const int fd = openRetrying(written, O_WRONLY | O_CREAT | O_EXCL, PRIVATE_FILE_MODE);
  if (fd < 0) return diskResultOf(errno, true);
  int error = 0;
  for (size_t done = 0; error == 0 && done < record.size();) {
    const ssize_t r = ::write(fd, record.data() + done, record.size() - done);
    if (r < 0 && errno == EINTR) continue;
    if (r > 0) done += static_cast<size_t>(r);
    if (r <= 0) error = r < 0 ? errno : ENOSPC;
  }
  if (error == 0 && fsyncRetrying(fd) < 0) error = errno;
  ::close(fd);
  if (error == 0 && renameFile(written, path) < 0) error = errno;
  const DiskResult result = error == 0 ? syncDirectory() : diskResultOf(error, false);
  if (result != DiskResult::ok) {
    ::unlink(written.c_str());
    ::unlink(path.c_str());
  }
  return result;
}

bool PosixDisk::stillNamed(const std::string& name, DiskFile& file) {
  const auto* posix = dynamic_cast<const PosixFile*>(&file);
  if (posix == nullptr) return false;
  struct stat now;
  struct stat named;
  const std::string real = existingName(name);
  if (real.empty() || !posix->now(now) || ::stat(pathOf(real).c_str(), &named) < 0) return false;
  const struct stat& then = posix->opened();
  return now.st_dev == named.st_dev && now.st_ino == named.st_ino && now.st_size == then.st_size &&
         now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

DiskResult PosixDisk::identityOf(const std::string& name, FileIdentity& id) {
  struct stat st;
  // The name as given first, which is the name on disk but where its case differs.
  if (::stat(pathOf(name).c_str(), &st) < 0) {
    const std::string real = errno == ENOENT ? existingName(name) : name;
    if (real.empty()) return DiskResult::notFound;
    if (::stat(pathOf(real).c_str(), &st) < 0) return diskResultOf(errno, false);
  }
  id = identityOfStat(st);
  return DiskResult::ok;
}

void PosixDisk::discardAside(const std::string& target) {
  auto it = asides_.find(folded(target));
  if (it == asides_.end()) return;
  // A file of a replacement cut short stays until it is taken back or completed.
  if (cutShort_)
    for (const CutShort::File& file : cutShort_->files)
      if (folded(file.name) == it->first) return;
  ::unlink(it->second.path.c_str());
  close(it->second);
  asides_.erase(it);
}

void PosixDisk::removeStaleAsides(const std::string& target) const {
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return;
  const std::string prefix = folded(target) + ".";
  std::vector<std::pair<std::string, std::string>> stale;  // name, process id ("" for none)
  std::vector<std::string> recorded;  // the processes whose records stand: their asides stay
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const std::string f = folded(name);
    if (f.ends_with(RECORD_SUFFIX)) {
      const std::string stem = f.substr(0, f.size() - std::strlen(RECORD_SUFFIX));
      recorded.push_back(stem.substr(stem.rfind('.') + 1));
      continue;
    }
    if (!f.starts_with(prefix) || !f.ends_with(ASIDE_SUFFIX)) continue;
    // ".tmp" alone, as earlier builds named them, or ".<process id>.tmp" of a run that has
    // ended: a live run may be writing its own without holding the directory.
    const std::string_view rest = std::string_view(f).substr(prefix.size() - 1);
    const std::string_view middle = rest.substr(0, rest.size() - std::strlen(ASIDE_SUFFIX));
    if (middle.empty()) {
      stale.emplace_back(name, "");
    } else if (middle.front() == '.' && allDigits(middle.substr(1)) && middle.size() <= 11) {
      const std::string id(middle.substr(1));
      const long pid = std::strtol(id.c_str(), nullptr, 10);
      if (pid != ::getpid() && !processRuns(static_cast<pid_t>(pid))) stale.emplace_back(name, id);
    }
  }
  ::closedir(dir);
  // A directory of such a name, left by the user, stays: unlink never removes one. An aside
  // file of a replacement that the lock could not complete stays with its record.
  for (const auto& [name, id] : stale)
    if (id.empty() || std::find(recorded.begin(), recorded.end(), id) == recorded.end())
      ::unlink(pathOf(name).c_str());
}

namespace {

// The descriptor that the program before this one in the process left holding the directory,
// or -1. Taking the lock on it again returns at once when that program held it; a descriptor
// that leads elsewhere, or that nobody locked, is left alone.
int heldDescriptorFor(const std::string& directory) {
  // Only a hold passed on in this very process counts: a child forked by whoever holds the
  // lock shares its open directory, and flock would let it in beside its parent.
  const char* heldBy = std::getenv(HELD_BY_VARIABLE);
  const bool passedHere = heldBy != nullptr && heldBy == std::to_string(::getpid());
  (void)::unsetenv(HELD_BY_VARIABLE);
  if (!passedHere) return -1;
  struct stat passed;
  struct stat wanted;
  if (::fstat(HELD_DIRECTORY_FD, &passed) < 0 || !S_ISDIR(passed.st_mode) ||
      ::stat(directory.c_str(), &wanted) < 0 || passed.st_dev != wanted.st_dev ||
      passed.st_ino != wanted.st_ino)
    return -1;
  if (::flock(HELD_DIRECTORY_FD, LOCK_EX | LOCK_NB) < 0) return -1;
  (void)::fcntl(HELD_DIRECTORY_FD, F_SETFD, FD_CLOEXEC);
  return HELD_DIRECTORY_FD;
}

}  // namespace

void PosixDisk::lockDirectory() {
  if (lockFd_ >= 0) return;
  int fd = heldDescriptorFor(directory_);
  if (fd < 0) {
    fd = openRetrying(directory_, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    int r;
    do {
      r = ::flock(fd, LOCK_EX);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
      ::close(fd);
      return;
    }
  }
  lockFd_ = fd;
  completeReplacements();
}

void PosixDisk::unlockDirectory() {
  // Closing the only descriptor of the directory gives the lock up.
  if (lockFd_ >= 0) ::close(lockFd_);
  lockFd_ = -1;
}

void PosixDisk::removeDeadAsides(const std::string& target) {
  if (lockFd_ < 0) return;
  std::string real = existingName(target);
  removeStaleAsides(real.empty() ? target : real);
}

void PosixDisk::keepHoldAcrossExec() {
  if (lockFd_ < 0) return;
  if (lockFd_ != HELD_DIRECTORY_FD) {
    // Whatever this process inherited on that descriptor is none of its own: no program here
    // reads it, and the hold must not be given up across the exec for it.
    if (::dup2(lockFd_, HELD_DIRECTORY_FD) < 0) return;
    ::close(lockFd_);
    lockFd_ = HELD_DIRECTORY_FD;
  }
  if (::fcntl(lockFd_, F_SETFD, 0) < 0) return;
  (void)::setenv(HELD_BY_VARIABLE, std::to_string(::getpid()).c_str(), 1);
}

namespace {

// The renames a whole record `name` holding `record` stands for, or none when it is not a
// record that commitAsides writes: named "<first target>.<pid>.set", every line after the
// first "<target>.<pid>.tmp TAB <target>", for two or more targets, each a file of the first
// target's database in this directory (the same name before its point, in any case, and an
// extension of three characters, as the database's files have: never the hand-off file),
// none named twice.
// `folded` gives a name as the disk compares names.
std::vector<std::pair<std::string, std::string>> renamesOfRecord(
    const std::string& name, const std::string& record, std::string (*folded)(const std::string&)) {
  constexpr size_t EXTENSION_LENGTH = 3;
  const std::string stem = name.substr(0, name.size() - std::strlen(RECORD_SUFFIX));
  const size_t pidPoint = stem.rfind('.');
  const std::string first = stem.substr(0, pidPoint);
  const std::string asideEnd = stem.substr(pidPoint) + ASIDE_SUFFIX;
  const size_t typePoint = first.rfind('.');
  if (pidPoint + 1 == stem.size() || typePoint == std::string::npos || typePoint == 0) return {};
  const std::string database = folded(first.substr(0, typePoint + 1));
  std::vector<std::pair<std::string, std::string>> renames;
  std::vector<std::string> named;  // the targets so far, folded
  size_t at = RECORD_FIRST_LINE.size();
  const size_t lines = record.size() - std::strlen(RECORD_END);
  while (at < lines) {
    const size_t end = record.find('\n', at);
    if (end >= lines) return {};
    const std::string line = record.substr(at, end - at);
    at = end + 1;
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) return {};
    std::string aside = line.substr(0, tab);
    std::string target = line.substr(tab + 1);
    // Each file's name keeps the case it has on the disk, which may differ from the first's.
    const std::string f = folded(target);
    const std::string_view extension =
        std::string_view(f).substr(std::min(f.size(), database.size()));
    const bool ownTarget = f.starts_with(database) && extension.size() == EXTENSION_LENGTH &&
                           extension.find_first_of("./") == std::string_view::npos &&
                           std::find(named.begin(), named.end(), f) == named.end();
    if (!ownTarget || aside != target + asideEnd) return {};
    named.push_back(f);
    renames.emplace_back(std::move(aside), std::move(target));
  }
  if (renames.size() < 2 || renames.front().second != first) return {};
  return renames;
}

// The bytes of the record at `path`, when it is one that commitAsides may have written: a
// regular file of its own (no link is followed, a FIFO is not waited for), no longer than a
// record, beginning with the record's first line. Anything else is nobody's record.
std::optional<std::string> recordBytes(const std::string& path) {
  const int fd = openRetrying(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::string record;
  bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MAX_RECORD_BYTES;
  if (whole) {
    record.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < record.size()) {
      const ssize_t r = ::read(fd, record.data() + got, record.size() - got);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      got += static_cast<size_t>(r);
    }
    whole = got == record.size();
  }
  ::close(fd);
  if (!whole || !record.starts_with(RECORD_FIRST_LINE)) return std::nullopt;
  return record;
}

}  // namespace

void PosixDisk::completeReplacements() const {
  DIR* dir = ::opendir(directory_.c_str());
  if (dir == nullptr) return;
  const std::string recordBeingWritten = std::string(RECORD_SUFFIX) + ASIDE_SUFFIX;
  std::vector<std::string> records;
  std::vector<std::string> stale;  // records that a run killed outright was writing
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const bool written = name.ends_with(RECORD_SUFFIX);
    if (!written && !name.ends_with(recordBeingWritten)) continue;
    const std::string stem = name.substr(
        0, name.size() - (written ? std::strlen(RECORD_SUFFIX) : recordBeingWritten.size()));
    const size_t point = stem.rfind('.');
    const std::string_view pid =
        std::string_view(stem).substr(point == std::string::npos ? 0 : point + 1);
    if (point == std::string::npos || !allDigits(pid) || pid.size() > 10) continue;
    if (written) {
      records.push_back(name);
      continue;
    }
    // No run is writing it: that needs the lock, which this process holds.
    struct stat st;
    if (::lstat(pathOf(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) stale.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : stale) ::unlink(pathOf(name).c_str());
  bool changed = false;
  for (const std::string& name : records) {
    const std::string path = pathOf(name);
    const std::optional<std::string> record = recordBytes(path);
    // A file this program would not have written is no run's: it is left as it stands, and
    // nothing it names is touched.
    if (!record) continue;
    // Without its end line the record was cut short before anything was renamed: the aside
    // files are then those of a run that has ended, and go as such.
    if (!record->ends_with(RECORD_END)) {
      changed = ::unlink(path.c_str()) == 0 || changed;
      continue;
    }
    const std::vector<std::pair<std::string, std::string>> renames =
        renamesOfRecord(name, *record, &PosixDisk::folded);
    if (renames.empty()) continue;
    const std::string stem = name.substr(0, name.size() - std::strlen(RECORD_SUFFIX));
    const std::string keptEnd = stem.substr(stem.rfind('.')) + KEPT_SUFFIX;
    bool complete = true;
    for (const auto& [aside, target] : renames) {
      const std::string asidePath = pathOf(aside);
      const std::string targetPath = pathOf(target);
      struct stat left;
      struct stat now;
      if (::lstat(asidePath.c_str(), &left) == 0 && S_ISREG(left.st_mode)) {
        // A run killed while it took the replacement back may have left the new file under
        // both names.
        const bool inPlace = ::lstat(targetPath.c_str(), &now) == 0 && now.st_dev == left.st_dev &&
                             now.st_ino == left.st_ino;
        complete =
            (inPlace ? ::unlink(asidePath.c_str()) : renameFile(asidePath, targetPath)) == 0 &&
            complete;
      }
      // The old file's second name goes once its target has the new one; with no file under
      // the target's name at all, it is put back there.
      const std::string kept = pathOf(target + keptEnd);
      struct stat old;
      if (::lstat(kept.c_str(), &old) == 0 && !S_ISDIR(old.st_mode)) {
        if (::lstat(targetPath.c_str(), &now) == 0)
          ::unlink(kept.c_str());
        else
          complete = renameFile(kept, targetPath) == 0 && complete;
      }
    }
    changed = true;
    // A rename that fails here leaves the record for the next lock to complete.
    if (!complete) continue;
    (void)syncDirectory();
    ::unlink(path.c_str());
  }
  if (changed) (void)syncDirectory();
}

}  // namespace vellumo::platform
