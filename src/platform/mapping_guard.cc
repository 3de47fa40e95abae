#include "platform/mapping_guard.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

namespace vellumo::platform {

namespace {

// A process maps a data file or two at a time (the browser: the one it shows, and for a
// moment the one it has written).
constexpr int MAX_MAPPINGS = 8;

// A slot is filled first and published by `length` afterwards (0: free), so the handler never
// reads a start without its length.
struct MappingSlot {
  std::atomic<uintptr_t> start{0};
  std::atomic<size_t> length{0};
};
static_assert(std::atomic<uintptr_t>::is_always_lock_free);
static_assert(std::atomic<size_t>::is_always_lock_free);

MappingSlot slots[MAX_MAPPINGS];
std::atomic<bool> installed{false};
std::atomic<uintptr_t> pageSize{4096};
struct sigaction before;

// Only async-signal-safe work: the table's atomics, the page size taken beforehand, and mmap,
// a system call.
void onBusError(int signal, siginfo_t* info, void* context) {
  const uintptr_t page = pageSize.load();
  const int savedErrno = errno;
  const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
  for (const MappingSlot& slot : slots) {
    const size_t length = slot.length.load();
    const uintptr_t start = slot.start.load();
    if (length == 0 || address < start || address - start >= length) continue;
    const uintptr_t from = address & ~(page - 1);
    const uintptr_t end = (start + length + page - 1) & ~(page - 1);
    // Private zero pages in the same place: the fault's read is made again and finds them.
    void* zeros = ::mmap(reinterpret_cast<void*>(from), end - from, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = savedErrno;
    if (zeros != MAP_FAILED) return;
    break;
  }
  // Not a guarded mapping's fault: as it was before the guard. Raised again, the signal waits
  // until this handler returns (a fault's read is not made again then).
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr)
    return before.sa_sigaction(signal, info, context);
  if ((before.sa_flags & SA_SIGINFO) == 0 && before.sa_handler != SIG_DFL &&
      before.sa_handler != SIG_IGN)
    return before.sa_handler(signal);
  ::sigaction(SIGBUS, &before, nullptr);
  installed.store(false);
  ::raise(signal);
}

void install() {
  if (installed.exchange(true)) return;
  pageSize.store(static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE)));
  struct sigaction action = {};
  action.sa_sigaction = onBusError;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &before);
}

}  // namespace

int guardMapping(const void* start, size_t length) {
  install();
  for (int i = 0; i < MAX_MAPPINGS; ++i) {
    MappingSlot& slot = slots[i];
    if (slot.length.load() != 0) continue;
    slot.start.store(reinterpret_cast<uintptr_t>(start));
    slot.length.store(length);
    return i;
  }
  return -1;
}

void unguardMapping(int slot) {
  if (slot >= 0 && slot < MAX_MAPPINGS) slots[slot].length.store(0);
}

}  // namespace vellumo::platform
