#include "platform/stop_signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace vellumo::platform {

namespace {

constexpr int MAX_ASIDE_FILES = 8;
constexpr size_t MAX_PATH_BYTES = 1024;
constexpr size_t MAX_SEQUENCE_BYTES = 128;

// A slot is filled first and published by `live` afterwards, so the handler never reads a
// path that is half written. Lock-free atomics are safe to read in a signal handler.
struct AsideSlot {
  std::atomic<bool> live{false};
  char path[MAX_PATH_BYTES] = {};
};

AsideSlot asideSlots[MAX_ASIDE_FILES];
std::atomic<bool> haveModes{false};
termios savedModes;
// Two buffers: a new sequence is written into the one the handler does not read, then
// published, so the handler never sees one half written. -1: no sequence.
struct RestoreSequence {
  char bytes[MAX_SEQUENCE_BYTES];
  size_t length = 0;
};
RestoreSequence restoreSequences[2];
std::atomic<int> publishedSequence{-1};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int STOP_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// Every signal installStopSignals() catches, and what each did before.
constexpr int CAUGHT_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXFSZ, SIGPIPE};
struct sigaction actionsBefore[std::size(CAUGHT_SIGNALS)];

static_assert(std::atomic<bool>::is_always_lock_free);

void writeAll(int fd, const char* bytes, size_t n) {
  while (n > 0) {
    ssize_t done = write(fd, bytes, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += done;
    n -= static_cast<size_t>(done);
  }
}

// Only async-signal-safe calls: tcsetattr, write, unlink, _exit.
void onStopSignal(int signal) {
  const int savedErrno = errno;
  if (haveModes.load()) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  const int published = publishedSequence.load();
  if (published >= 0) {
    const RestoreSequence& sequence = restoreSequences[published];
    writeAll(STDOUT_FILENO, sequence.bytes, sequence.length);
  }
  for (AsideSlot& slot : asideSlots)
    if (slot.live.load()) unlink(slot.path);
  errno = savedErrno;
  _exit(128 + signal);
}

// A write past the process's file-size limit raises SIGXFSZ, and a write to a pipe that
// nobody reads raises SIGPIPE; the default of both ends the process on the spot, before it
// has removed its aside files. Caught, they let the write fail (EFBIG, which the disk
// reports as no room, so the run ends in a fatal stop like any full disk; EPIPE, so a stop
// line that cannot be written is lost and the clean-up still runs). A handler, unlike
// SIG_IGN, does not pass on to the main module that is started later.
void onFailedWrite(int) {}

}  // namespace

void installStopSignals() {
  for (size_t i = 0; i < std::size(CAUGHT_SIGNALS); ++i)
    sigaction(CAUGHT_SIGNALS[i], nullptr, &actionsBefore[i]);
  if (tcgetattr(STDIN_FILENO, &savedModes) == 0) haveModes.store(true);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  for (const int signal : STOP_SIGNALS) sigaddset(&action.sa_mask, signal);
  for (const int signal : STOP_SIGNALS) sigaction(signal, &action, nullptr);
  action.sa_handler = onFailedWrite;
  sigaction(SIGXFSZ, &action, nullptr);
  sigaction(SIGPIPE, &action, nullptr);
}

void restoreStopSignals() {
  for (size_t i = 0; i < std::size(CAUGHT_SIGNALS); ++i)
    sigaction(CAUGHT_SIGNALS[i], &actionsBefore[i], nullptr);
  haveModes.store(false);
  publishedSequence.store(-1);
}

void setRestoreSequence(const std::string& sequence) {
  if (sequence.size() > MAX_SEQUENCE_BYTES) return;
  const int spare = publishedSequence.load() == 0 ? 1 : 0;
  RestoreSequence& target = restoreSequences[spare];
  std::memcpy(target.bytes, sequence.data(), sequence.size());
  target.length = sequence.size();
  publishedSequence.store(spare);
}

namespace {

int holds = 0;
sigset_t maskBeforeHold;

}  // namespace

void holdStopSignals() {
  if (holds++ > 0) return;
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : STOP_SIGNALS) sigaddset(&stops, signal);
  pthread_sigmask(SIG_BLOCK, &stops, &maskBeforeHold);
}

void releaseStopSignals() {
  if (holds == 0 || --holds > 0) return;
  pthread_sigmask(SIG_SETMASK, &maskBeforeHold, nullptr);
}

int registerAside(const std::string& path) {
  if (path.size() >= MAX_PATH_BYTES) return -1;
  for (int i = 0; i < MAX_ASIDE_FILES; ++i) {
    AsideSlot& slot = asideSlots[i];
    if (slot.live.load()) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    slot.live.store(true);
    return i;
  }
  return -1;
}

void forgetAside(int slot) {
  if (slot >= 0 && slot < MAX_ASIDE_FILES) asideSlots[slot].live.store(false);
}

}  // namespace vellumo::platform
