// Two batch runs at once in one directory, one ascending and one descending, held at chosen
// points, never by timing. Both read the old CHAIN.EZ, sort, and queue for the directory
// behind the test, which holds it; the test then lets them take it one after the other in a
// chosen order, and strace's fault injection kills one of them, or the test kills the second
// while it waits, at a chosen step. Whatever happened, NAME.INX is the old index or byte for
// byte the complete index of one run (as the independent model of the fixture works it out),
// and CHAIN.EZ the old one or the one a run writes back: each case writes out which. A run
// that ends well has its index in place unless the other run came after it; an aside file is
// left only by a killed run, and the next run removes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/batch_process.h"
#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"
#include "fakes/text_shapes.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

constexpr int RECORDS = 2000;
// 2001 records of 256 bytes: the index goes to its aside file in 16 writes of at most 32 KiB,
// so a run can be killed part of the way through it.
constexpr int INDEX_RECORD_LENGTH = 256;

const std::vector<TestSortField> SORT_FIELDS = {{1, 8}, {2, 3}};  // CITY 8, AGE# 3
const std::vector<std::string> ASCENDING = {"CITY:8", "AGE#:3", "A"};
const std::vector<std::string> DESCENDING = {"CITY:8", "AGE#:3", "D"};

// The stop of a run that read CHAIN.EZ after the other run had put the one it writes back in
// place, which ends before its third item.
const std::string LATE_START = "Input past end at address 0002:000D\n";

const TestDatabase& database() {
  static const TestDatabase db = peopleDatabase(RECORDS);
  return db;
}

const std::string& indexOf(bool ascending) {
  static const std::string up = database().expectedIndex(SORT_FIELDS, true, INDEX_RECORD_LENGTH);
  static const std::string down = database().expectedIndex(SORT_FIELDS, false, INDEX_RECORD_LENGTH);
  return ascending ? up : down;
}

// The directory's lock, held by the test itself. Close-on-exec: a copy in a child would hold
// the lock past release().
class HeldDirectory {
 public:
  explicit HeldDirectory(const fs::path& directory)
      : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    EXPECT_EQ(0, flock(fd_, LOCK_EX)) << directory;
  }
  ~HeldDirectory() { release(); }
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  void release() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// One batch run, untraced or under strace with an injection; killed and waited for when a
// failed assertion leaves the test before it has ended.
class BatchRun {
 public:
  BatchRun(const Files& f, bool ascending, const std::string& injection) {
    std::vector<std::string> argv = {batchRunner()};
    const std::vector<std::string>& answers = ascending ? ASCENDING : DESCENDING;
    argv.insert(argv.end(), answers.begin(), answers.end());
    traced_ = !injection.empty();
    static int count = 0;
    log_ = f.dirs.side / ("trace" + std::to_string(++count));
    started_ = start(f.dirs.db, f.dirs.side, traced_ ? underStrace(injection, argv, log_) : argv);
    pid_ = traced_ ? tracedChild(started_.pid, batchRunner()) : started_.pid;
  }
  ~BatchRun() {
    if (outcome_) return;
    if (pid_ > 0) kill(pid_, SIGKILL);
    kill(started_.pid, SIGKILL);
    finish(started_);
  }
  BatchRun(const BatchRun&) = delete;
  BatchRun& operator=(const BatchRun&) = delete;

  // The batch runner's own process (under strace, strace's child): -1 when none was found.
  pid_t pid() const { return pid_; }
  bool hasEnded() const { return e2e::hasEnded(started_); }
  // Stopped by a SIGSTOP, so that a SIGCONT resumes it.
  bool isStopped() const { return traced_ ? stoppedUnderStrace(log_) : stopped(pid_); }
  const Outcome& end() {
    if (!outcome_) outcome_ = finish(started_);
    return *outcome_;
  }
  // Where it is, for a failure message.
  std::string state(const fs::path& directory) const {
    const LockRole role = lockRole(pid_, directory);
    return "process " + std::to_string(pid_) + " (" + procLine(pid_, "stat") + ") " +
           (role == LockRole::HOLDS   ? "holds"
            : role == LockRole::WAITS ? "waits for"
                                      : "has not") +
           " the lock; ";
  }

 private:
  bool traced_ = false;
  fs::path log_;
  Started started_;
  pid_t pid_ = -1;
  std::optional<Outcome> outcome_;
};

enum class Whose { OLD, FIRST, SECOND };

// What the directory holds: whose index NAME.INX is, whether CHAIN.EZ is the one a run writes
// back (else the old one), and the file whose aside file a killed run left, if any.
struct Holding {
  Whose index;
  bool returned;
  const char* aside;  // "PEOPLE.INX", "CHAIN.EZ" or nullptr
};

// `asideOwner`: the run whose aside file `h` may name.
void expectHolding(const Files& f, const Holding& h, bool ascendingFirst, pid_t asideOwner) {
  const std::string& index = h.index == Whose::OLD     ? f.oldIndex
                             : h.index == Whose::FIRST ? indexOf(ascendingFirst)
                                                       : indexOf(!ascendingFirst);
  EXPECT_EQ("", firstDifference(index, readFile(f.dirs.db / "PEOPLE.INX")))
      << "NAME.INX is not the index of the " << (h.index == Whose::OLD ? "old database" : "run")
      << " it should be";
  EXPECT_EQ(h.returned ? f.returned : f.handoff, readFile(f.dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(f.db.headerBytes(), readFile(f.dirs.db / "PEOPLE.HDR"));
  EXPECT_EQ(f.db.dataBytes(), readFile(f.dirs.db / "PEOPLE.DTA"));
  std::vector<std::string> asides;
  if (h.aside) asides.push_back(std::string(h.aside) + "." + std::to_string(asideOwner) + ".tmp");
  EXPECT_EQ(asides, asideFiles(f.dirs.db));
}

struct PairCase {
  const char* what;
  bool ascendingFirst;
  // For strace ("" runs the batch runner untraced): the first is the run that takes the
  // directory first, the second queues behind it.
  const char* firstInjection;
  const char* secondInjection;
  bool secondKilledWaiting;
  // With a value, the second stays stopped until the first has ended, and the directory then
  // holds this; without, the second queues for the directory while the first writes.
  std::optional<Holding> afterFirst;
  int firstStatus;
  int secondStatus;
  Holding afterBoth;
};

void runPair(const PairCase& c) {
  const Files f(RECORDS, INDEX_RECORD_LENGTH, false);
  const fs::path& db = f.dirs.db;
  HeldDirectory held(db);
  BatchRun first(f, c.ascendingFirst, c.firstInjection);
  BatchRun second(f, !c.ascendingFirst, c.secondInjection);
  ASSERT_GT(first.pid(), 0);
  ASSERT_GT(second.pid(), 0);
  // Both have read the old CHAIN.EZ and the database, and wait for the directory together.
  ASSERT_TRUE(waitUntil([&] {
    return lockRole(first.pid(), db) == LockRole::WAITS &&
           lockRole(second.pid(), db) == LockRole::WAITS;
  })) << first.state(db)
      << second.state(db);
  // Stopped, the second leaves the queue, so the first takes the directory once the test gives
  // it up; resumed, the second queues again behind the first.
  kill(second.pid(), SIGSTOP);
  ASSERT_TRUE(waitUntil([&] {
    return second.isStopped() && lockRole(second.pid(), db) == LockRole::NONE;
  })) << second.state(db);
  held.release();
  ASSERT_TRUE(waitUntil([&] {
    return lockRole(first.pid(), db) == LockRole::HOLDS || first.hasEnded();
  })) << first.state(db);
  if (c.afterFirst) {
    EXPECT_EQ(c.firstStatus, first.end().status) << first.end().err;
    SCOPED_TRACE("once the first has ended");
    expectHolding(f, *c.afterFirst, c.ascendingFirst, first.pid());
  }
  kill(second.pid(), c.secondKilledWaiting ? SIGKILL : SIGCONT);
  EXPECT_EQ(c.firstStatus, first.end().status) << first.end().err;
  EXPECT_EQ(c.secondStatus, second.end().status) << second.end().err;
  for (BatchRun* r : {&first, &second}) {
    if (r->end().status == 0) {
      EXPECT_EQ("", r->end().err);
    }
  }
  {
    SCOPED_TRACE("once both have ended");
    expectHolding(f, c.afterBoth, c.ascendingFirst, second.pid());
  }
  if (c.afterBoth.aside) {
    // The next run, alone, removes what the killed one left and ends well.
    SCOPED_TRACE("the run after the kill");
    writeFile(db / "CHAIN.EZ", f.handoff);
    BatchRun next(f, true, "");
    EXPECT_EQ(0, next.end().status) << next.end().err;
    EXPECT_EQ("", firstDifference(indexOf(true), readFile(db / "PEOPLE.INX")));
    EXPECT_EQ(f.returned, readFile(db / "CHAIN.EZ"));
    EXPECT_EQ(std::vector<std::string>{}, asideFiles(db));
  }
}

TEST(ConcurrentRunsEndToEnd, TwoRunsInOneDirectoryLeaveTheIndexOfARunThatEndedWell) {
  constexpr int KILLED = 128 + SIGKILL;
  const char* const none = "";
  // The injections count a run's calls under the hold: its index's 16 writes (pwrite64) and
  // its CHAIN.EZ's one, a flush of each aside file, the index renamed (rename 1), then
  // CHAIN.EZ (rename 2), each rename followed by a flush of the directory.
  const PairCase cases[] = {
      {"ascending first, both end well",
       true,
       none,
       none,
       false,
       std::nullopt,
       0,
       0,
       {Whose::SECOND, true, nullptr}},
      {"descending first, both end well, the second held until the first has ended",
       false,
       none,
       none,
       false,
       Holding{Whose::FIRST, true, nullptr},
       0,
       0,
       {Whose::SECOND, true, nullptr}},
      {"the first killed with its index aside half written",
       true,
       "pwrite64:signal=SIGKILL:when=8",
       none,
       false,
       Holding{Whose::OLD, false, "PEOPLE.INX"},
       KILLED,
       0,
       {Whose::SECOND, true, nullptr}},
      {"the first killed with its index aside whole and flushed",
       false,
       "rename:signal=SIGKILL:when=1",
       none,
       false,
       Holding{Whose::OLD, false, "PEOPLE.INX"},
       KILLED,
       0,
       {Whose::SECOND, true, nullptr}},
      {"the first killed with its index in place and its CHAIN.EZ aside",
       true,
       "rename:signal=SIGKILL:when=2",
       none,
       false,
       Holding{Whose::FIRST, false, "CHAIN.EZ"},
       KILLED,
       0,
       {Whose::SECOND, true, nullptr}},
      {"the second killed while it waits",
       false,
       none,
       none,
       true,
       std::nullopt,
       0,
       KILLED,
       {Whose::FIRST, true, nullptr}},
      {"the second killed with its index aside half written",
       true,
       none,
       "pwrite64:signal=SIGKILL:when=8",
       false,
       std::nullopt,
       0,
       KILLED,
       {Whose::FIRST, true, "PEOPLE.INX"}},
      {"the second killed with its index in place and its CHAIN.EZ aside",
       false,
       none,
       "rename:signal=SIGKILL:when=2",
       false,
       Holding{Whose::FIRST, true, nullptr},
       0,
       KILLED,
       {Whose::SECOND, true, "CHAIN.EZ"}},
  };
  int needStrace = 0;
  for (const PairCase& c : cases) {
    if (!haveStrace() && (*c.firstInjection || *c.secondInjection)) {
      ++needStrace;
      continue;
    }
    SCOPED_TRACE(c.what);
    runPair(c);
  }
  if (needStrace > 0)
    GTEST_SKIP() << needStrace << " cases need strace, which is not installed: it holds the runs";
}

// A run that reads CHAIN.EZ once the other has put back its own, while the other still holds
// the directory, stops at its third item and changes nothing; the other ends well.
TEST(ConcurrentRunsEndToEnd, ARunThatReadsTheHandOffAnotherPutBackStopsAndChangesNothing) {
  SKIP_WITHOUT_STRACE();
  const Files f(RECORDS, INDEX_RECORD_LENGTH, false);
  const fs::path& db = f.dirs.db;
  // Stopped at its last call, the flush of the directory after CHAIN.EZ is renamed.
  BatchRun first(f, true, "fsync:signal=SIGSTOP:when=4");
  ASSERT_GT(first.pid(), 0);
  ASSERT_TRUE(waitUntil([&] {
    return first.isStopped() && lockRole(first.pid(), db) == LockRole::HOLDS;
  })) << first.state(db);
  BatchRun second(f, false, "");
  // Whether the second reads CHAIN.EZ before it takes the directory or after, it reads the one
  // the first put back.
  ASSERT_TRUE(waitUntil([&] {
    return second.hasEnded() || lockRole(second.pid(), db) == LockRole::WAITS;
  })) << second.state(db);
  kill(first.pid(), SIGCONT);
  EXPECT_EQ(0, first.end().status) << first.end().err;
  EXPECT_EQ(1, second.end().status);
  EXPECT_EQ(LATE_START, second.end().err);
  expectHolding(f, {Whose::FIRST, true, nullptr}, true, -1);
}

// While another run holds the directory, the module (after its dialogue, in a real terminal)
// and the batch runner both wait without a word and change nothing; once it is given up, both
// end well, one after the other. The test holds the lock itself and looks once both are
// queued for it (as /proc/locks shows), so nothing here is timed.
TEST(ConcurrentRunsEndToEnd, RunsWaitSilentlyWhileAnotherHoldsTheDirectory) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(300);
  const std::string handoff = prepareRun(dirs, db, 12, 80);
  const std::string oldIndex = readFile(dirs.db / "PEOPLE.INX").value_or("");
  TmuxSession session(dirs.db, sortModule(), dirs.side / "status");
  // The module reads CHAIN.EZ and the header while it holds the directory, and gives it up for
  // the dialogue: the directory is taken once the first question shows.
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 1:____________"))
      << shown(session.screen());
  HeldDirectory held(dirs.db);
  const pid_t batch = startBatch({dirs.db, DESCENDING, dirs.side / "batch errors", false, ""});
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "NAME"},
                                                {" 20:LENGTH?__", "4"},
                                                {"SORT FIELD # 2:____________", ""},
                                                {"Ascending or Descending(A or D):_", "A"}}));
  ASSERT_TRUE(session.waitForText("BUILDING INDEX")) << shown(session.screen());
  // Both queue for the directory, the module after its building line and the batch runner
  // after its sort: whatever they do before they wait is done.
  pid_t module = -1;
  ASSERT_TRUE(waitUntil([&] {
    for (const pid_t pid : processIds())
      if (commandLine(pid) == commandLineOf({sortModule()})) module = pid;
    return module > 0 && lockRole(module, dirs.db) == LockRole::WAITS &&
           lockRole(batch, dirs.db) == LockRole::WAITS;
  })) << "the module (process "
      << module << ") or the batch runner did not wait\n"
      << shown(session.screen());
  const std::vector<std::string> waiting = session.screen();
  EXPECT_EQ(oldIndex, readFile(dirs.db / "PEOPLE.INX"));
  EXPECT_EQ(handoff, readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  int status = 0;
  EXPECT_EQ(0, waitpid(batch, &status, WNOHANG)) << "the batch runner did not wait";
  EXPECT_FALSE(std::filesystem::exists(dirs.side / "status")) << shown(waiting);
  for (const std::string& row : waiting) EXPECT_FALSE(fakes::isAnyStopLine(row)) << row;
  EXPECT_EQ("", readFile(dirs.side / "batch errors").value_or(""));

  held.release();
  EXPECT_EQ(0, waitForBatch(batch)) << readFile(dirs.side / "batch errors").value_or("");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());
  // Whichever took the directory last left its index; both wrote back the same CHAIN.EZ.
  const std::optional<std::string> index = readFile(dirs.db / "PEOPLE.INX");
  EXPECT_TRUE(index == db.expectedIndex({{0, 4}}, true, 12) ||
              index == db.expectedIndex(SORT_FIELDS, false, 12));
  EXPECT_EQ(returnedHandoffBytes("PEOPLE", db.dataRecordLength()), readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
}

}  // namespace
}  // namespace vellumo::e2e
