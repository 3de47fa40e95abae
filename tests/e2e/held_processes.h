// Programs a test starts as its child processes and holds at chosen points, never by timing:
// under strace, whose fault injection delivers a signal at the n-th call of a system call, by
// a signal of the test's own, or by the directory's lock; and what /proc tells of them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"

// Skips the test that calls it when strace cannot be run (see SKIP_WITHOUT_TMUX).
#define SKIP_WITHOUT_STRACE()        \
  if (!::vellumo::e2e::haveStrace()) \
  GTEST_SKIP() << "strace is not installed: it holds the runs at chosen points"

namespace vellumo::e2e {

bool haveStrace();

struct Outcome {
  int status = -1;  // 128 + N for signal N
  std::string out;
  std::string err;
};

struct Started {
  pid_t pid = -1;
  std::filesystem::path out;
  std::filesystem::path err;
};

// Every program an end-to-end test starts as its child (but tmux) is started here.
// Starts `argv` (argv[0] looked up on PATH when it names no directory) in `dir` with standard
// input from `in` (or /dev/null). Standard output and error go to files in `side`, or, where
// given, to descriptors of the test's own, `out` and `err` (a pipe it holds full or has closed
// the reading end of, /dev/null); the test closes its own copies.
Started start(const std::filesystem::path& dir, const std::filesystem::path& side,
              const std::vector<std::string>& argv,
              const std::optional<std::filesystem::path>& in = std::nullopt, int out = -1,
              int err = -1);
// Waits for it to end (killing it after four wait limits) and reads what it wrote to its
// files.
Outcome finish(const Started& s);
Outcome run(const std::filesystem::path& dir, const std::filesystem::path& side,
            const std::vector<std::string>& argv,
            const std::optional<std::filesystem::path>& in = std::nullopt);
// It has ended (it is not waited for yet: finish still gives its outcome).
bool hasEnded(const Started& s);
// The id of a process that has ended and been waited for, which no live process has.
pid_t endedProcess();

// `argv` run under `strace -f` with `options`. LeakSanitizer cannot run under a tracer, so a
// sanitizer build's leak check is left to the runs that are not traced.
std::vector<std::string> tracedBy(const std::vector<std::string>& options,
                                  const std::vector<std::string>& argv);
// `argv` run under strace with `injection`, such as "rename:signal=SIGKILL:when=2", counted
// among the calls of rename, fsync, write and pwrite64; strace writes what it sees to `log`.
std::vector<std::string> underStrace(const std::string& injection, std::vector<std::string> argv,
                                     const std::filesystem::path& log = "/dev/null");
// The process strace logs to `log` has come to a stop by a SIGSTOP (injected or sent to it),
// as strace saw it. Only from then on does a SIGCONT resume it: one sent earlier, while the
// process shows as stopped for strace's look at a call or at the signal, is lost.
bool stoppedUnderStrace(const std::filesystem::path& log);
// The process that strace (started with underStrace) runs `program` in, or -1 when none does
// within the wait limit (strace may start other children of its own first).
pid_t tracedChild(pid_t strace, const std::string& program);

// Waits (bounded by the wait limit) until `done` holds; returns whether it did.
template <typename Condition>
bool waitUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + WAIT_LIMIT;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The first line of /proc/<pid>/<file>, or "".
std::string procLine(pid_t pid, const char* file);
// The command line of a process, its arguments joined (and ended) by NUL bytes, or "".
std::string commandLine(pid_t pid);
// The command line `arguments` give, in the form commandLine reads.
std::string commandLineOf(const std::vector<std::string>& arguments);
// The bytes the process has read so far (its rchar), or -1.
long long bytesRead(pid_t pid);
// How many bytes typed on the terminal on the process's standard input it has not read yet, or
// -1 when that cannot be told.
int typedAhead(pid_t pid);
// The terminal on the process's standard input holds nothing typed that is not read yet.
bool typedAllRead(pid_t pid);
// Every process /proc lists.
std::vector<pid_t> processIds();

// The process is stopped: by a signal, or (under strace, see stoppedUnderStrace) for a look
// of strace's.
bool stopped(pid_t pid);
// The process waits in flock(2): for the directory another run holds.
bool waitsForTheDirectory(pid_t pid);

// How a process stands to the lock on `directory`, as /proc/locks shows it: holding it, queued
// for it (a stopped process has left the queue), or neither.
enum class LockRole { NONE, HOLDS, WAITS };
LockRole lockRole(pid_t pid, const std::filesystem::path& directory);
// How many processes are queued for the lock on `directory`.
int waitersFor(const std::filesystem::path& directory);

}  // namespace vellumo::e2e
