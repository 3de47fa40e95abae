#include "platform/posix_disk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/stop_signals.h"

namespace vellumo::platform {

namespace {

constexpr mode_t NEW_FILE_MODE = 0666;  // less the umask
constexpr const char* ASIDE_SUFFIX = ".tmp";

int openRetrying(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, NEW_FILE_MODE);
  } while (fd < 0 && errno == EINTR);
  return fd;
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

class PosixFile : public DiskFile {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  // A close failure cannot be acted on here: what was written has been flushed by whoever
  // needed it on the disk.
  ~PosixFile() override { ::close(fd_); }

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

  DiskResult flush() override {
    return fsyncRetrying(fd_) < 0 ? diskResultOf(errno, false) : DiskResult::ok;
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

// The stop path leaves through here: an aside file that nobody committed is not kept.
PosixDisk::~PosixDisk() {
  for (auto& [key, aside] : asides_) {
    ::unlink(aside.path.c_str());
    forgetAside(aside.slot);
  }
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

DiskResult PosixDisk::open(const std::string& name, OpenMode mode,
                           std::unique_ptr<DiskFile>& file) {
  file.reset();
  std::string real = existingName(name);
  const bool creating = real.empty();
  int flags;
  if (mode == OpenMode::readOnly) {
    if (creating) return DiskResult::notFound;
    flags = O_RDONLY;
  } else {
    flags = O_RDWR;
    if (creating) {
      flags |= O_CREAT;
      real = name;
    }
    if (mode == OpenMode::replace) flags |= O_TRUNC;
  }
  const int fd = openRetrying(pathOf(real), flags);
  if (fd < 0) return diskResultOf(errno, creating);
  if (mode == OpenMode::readOnly)
    file = std::make_unique<ReadAheadFile>(fd);
  else
    file = std::make_unique<PosixFile>(fd);
  return DiskResult::ok;
}

bool PosixDisk::exists(const std::string& name) { return !existingName(name).empty(); }

DiskResult PosixDisk::remove(const std::string& name) {
  const std::string real = existingName(name);
  if (real.empty()) return DiskResult::notFound;
  if (::unlink(pathOf(real).c_str()) < 0) return diskResultOf(errno, false);
  return DiskResult::ok;
}

DiskResult PosixDisk::createAside(const std::string& target, std::unique_ptr<DiskFile>& file) {
  file.reset();
  discardAside(target);
  std::string real = existingName(target);
  if (real.empty()) real = target;
  const std::string path = pathOf(real + ASIDE_SUFFIX);
  // Registered before it exists, so there is no moment when the file exists unregistered.
  const int slot = registerAside(path);
  int fd = openRetrying(path, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0 && errno == EEXIST) {
    // A file of that name can only be left over from a run that was killed outright.
    ::unlink(path.c_str());
    fd = openRetrying(path, O_RDWR | O_CREAT | O_EXCL);
  }
  if (fd < 0) {
    const int error = errno;
    forgetAside(slot);
    return diskResultOf(error, true);
  }
  asides_[folded(target)] = Aside{path, target, slot};
  file = std::make_unique<PosixFile>(fd);
  return DiskResult::ok;
}

DiskResult PosixDisk::commitAside(const std::string& target) {
  auto it = asides_.find(folded(target));
  if (it == asides_.end()) return DiskResult::ioError;
  const Aside& aside = it->second;

  // The data must be on the disk before the name points at it, or a crash could leave an
  // empty or partial file under the target's name.
  const int fd = openRetrying(aside.path, O_RDONLY);
  if (fd < 0) return diskResultOf(errno, false);
  const bool synced = fsyncRetrying(fd) == 0;
  const int syncError = errno;
  ::close(fd);
  if (!synced) return diskResultOf(syncError, false);

  std::string real = existingName(aside.target);
  if (real.empty()) real = aside.target;
  if (::rename(aside.path.c_str(), pathOf(real).c_str()) < 0) return diskResultOf(errno, false);
  forgetAside(aside.slot);
  asides_.erase(it);

  // The rename itself is durable only once the directory is.
  const int dirFd = openRetrying(directory_, O_RDONLY | O_DIRECTORY);
  if (dirFd < 0) return diskResultOf(errno, false);
  const bool dirSynced = fsyncRetrying(dirFd) == 0 || errno == EINVAL;
  const int dirError = errno;
  ::close(dirFd);
  return dirSynced ? DiskResult::ok : diskResultOf(dirError, false);
}

void PosixDisk::discardAside(const std::string& target) {
  auto it = asides_.find(folded(target));
  if (it == asides_.end()) return;
  ::unlink(it->second.path.c_str());
  forgetAside(it->second.slot);
  asides_.erase(it);
}

}  // namespace vellumo::platform
