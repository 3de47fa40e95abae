// Two batch runs at once in one directory, one ascending and one descending, the second
// started at a random moment of the first, and in half of the pairs one of them killed
// outright at a random moment. Whatever happened, NAME.INX is byte for byte the index of a run
// that ended well or was killed (as the independent model of the fixture works it out), and
// the old index only when no run ended well; CHAIN.EZ likewise; a run that ends well has its
// files in place unless the other run came after it; an aside file is left only by a killed
// run, and the next run removes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/batch_process.h"
#include "e2e/database_fixture.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"
#include "fakes/text_shapes.h"

namespace vellumo::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr int RECORDS = 2000;
// Large enough that writing the index takes a while, small enough for many pairs.
constexpr int INDEX_RECORD_LENGTH = 256;
#if defined(__SANITIZE_ADDRESS__)
constexpr int PAIRS = 12;
#else
constexpr int PAIRS = 40;
#endif

const std::vector<TestSortField> SORT_FIELDS = {{1, 8}, {2, 3}};  // CITY 8, AGE# 3
const std::vector<std::string> ASCENDING = {"CITY:8", "AGE#:3", "A"};
const std::vector<std::string> DESCENDING = {"CITY:8", "AGE#:3", "D"};

// The only stop a run of a pair may make: it read CHAIN.EZ after the other run had put the
// one it writes back in place, which ends before its third item.
const std::string LATE_START = "Input past end at address 0002:000D\n";

struct Files {
  Files() {
    db.writeTo(dirs.db);
    writeFile(dirs.db / "CHAIN.EZ", handoff);
    oldIndex = readFile(dirs.db / "PEOPLE.INX").value_or("");
  }
  RunDirectories dirs;
  TestDatabase db = peopleDatabase(RECORDS);
  std::string handoff = handoffBytes("PEOPLE", db.dataRecordLength(), INDEX_RECORD_LENGTH, 80);
  std::string oldIndex;
};

const TestDatabase& database() {
  static const TestDatabase db = peopleDatabase(RECORDS);
  return db;
}

const std::string& indexOf(bool ascending) {
  static const std::string up = database().expectedIndex(SORT_FIELDS, true, INDEX_RECORD_LENGTH);
  static const std::string down = database().expectedIndex(SORT_FIELDS, false, INDEX_RECORD_LENGTH);
  return ascending ? up : down;
}

struct Run {
  bool ascending = true;
  pid_t pid = -1;
  int status = -1;
  bool killed = false;  // by the test, before it ended
  std::string errors;
};

BatchStart startOf(const Files& f, bool ascending, int number) {
  return {f.dirs.db, ascending ? ASCENDING : DESCENDING,
          f.dirs.side / ("errors" + std::to_string(number)), false, ""};
}

// How long one run takes from its start to its end, the median of a few.
microseconds oneRunTime() {
  std::vector<microseconds> times;
  for (int i = 0; i < 5; ++i) {
    Files f;
    const Clock::time_point start = Clock::now();
    const int status = waitForBatch(startBatch(startOf(f, true, 0)));
    times.push_back(std::chrono::duration_cast<microseconds>(Clock::now() - start));
    EXPECT_EQ(0, status);
    EXPECT_EQ("", firstDifference(indexOf(true), readFile(f.dirs.db / "PEOPLE.INX")));
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

struct Pair {
  bool ascendingFirst;
  microseconds secondAfter;
  int killed;  // -1: none, else which run (0 the first, 1 the second)
  microseconds killAfter;
};

struct Figures {
  int pairs = 0, bothEndedWell = 0, oneStartedLate = 0, killedBeforeItEnded = 0, asideLeft = 0;
};

void runPair(const Pair& p, Figures& figures) {
  Files f;
  Run runs[2];
  runs[0].ascending = p.ascendingFirst;
  runs[1].ascending = !p.ascendingFirst;
  const Clock::time_point start = Clock::now();
  runs[0].pid = startBatch(startOf(f, runs[0].ascending, 0));
  const Clock::time_point killAt = start + p.killAfter;
  std::this_thread::sleep_until(start + p.secondAfter);
  runs[1].pid = startBatch(startOf(f, runs[1].ascending, 1));
  if (p.killed >= 0) {
    std::this_thread::sleep_until(killAt);
    Run& victim = runs[p.killed];
    // Killed only while it runs: a run that has ended is a zombie until waited for.
    victim.killed = kill(victim.pid, SIGKILL) == 0;
  }
  for (int i = 0; i < 2; ++i) {
    runs[i].status = waitForBatch(runs[i].pid);
    runs[i].errors = readFile(f.dirs.side / ("errors" + std::to_string(i))).value_or("");
    if (runs[i].killed && runs[i].status != 128 + SIGKILL) runs[i].killed = false;
  }

  const std::optional<std::string> index = readFile(f.dirs.db / "PEOPLE.INX");
  const std::optional<std::string> handoff = readFile(f.dirs.db / "CHAIN.EZ");
  const std::string returned = returnedHandoffBytes("PEOPLE", f.db.dataRecordLength());
  bool someEndedWell = false;
  bool indexAllowed = false;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.ascending ? "the ascending run" : "the descending run");
    if (!r.killed) {
      EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
      EXPECT_TRUE(r.status == 0 ? r.errors.empty() : r.errors == LATE_START) << r.errors;
    }
    if (r.status == 0) someEndedWell = true;
    if ((r.status == 0 || r.killed) && index == indexOf(r.ascending)) indexAllowed = true;
  }
  if (!someEndedWell && index == f.oldIndex) indexAllowed = true;
  EXPECT_TRUE(indexAllowed) << "NAME.INX is " << (index ? index->size() : 0)
                            << " bytes and no index it may be: statuses " << runs[0].status
                            << " and " << runs[1].status;
  EXPECT_TRUE(handoff == f.handoff || handoff == returned) << "CHAIN.EZ is neither";
  if (someEndedWell) {
    EXPECT_EQ(returned, handoff);
  }
  // CHAIN.EZ is written back only after an index.
  if (handoff == returned) {
    EXPECT_NE(f.oldIndex, index);
  }
  EXPECT_EQ(f.db.headerBytes(), readFile(f.dirs.db / "PEOPLE.HDR"));
  EXPECT_EQ(f.db.dataBytes(), readFile(f.dirs.db / "PEOPLE.DTA"));

  const std::vector<std::string> asides = asideFiles(f.dirs.db);
  const bool someKilled = runs[0].killed || runs[1].killed;
  if (!someKilled) {
    EXPECT_EQ(std::vector<std::string>{}, asides);
  }
  ++figures.pairs;
  if (runs[0].status == 0 && runs[1].status == 0) ++figures.bothEndedWell;
  if (runs[0].errors == LATE_START || runs[1].errors == LATE_START) ++figures.oneStartedLate;
  if (someKilled) ++figures.killedBeforeItEnded;
  if (!asides.empty()) {
    ++figures.asideLeft;
    // The next run, alone, removes what the killed one left and ends well.
    SCOPED_TRACE("the run after the kill");
    writeFile(f.dirs.db / "CHAIN.EZ", f.handoff);
    EXPECT_EQ(0, waitForBatch(startBatch(startOf(f, true, 2))));
    EXPECT_EQ("", firstDifference(indexOf(true), readFile(f.dirs.db / "PEOPLE.INX")));
    EXPECT_EQ(returned, readFile(f.dirs.db / "CHAIN.EZ"));
    EXPECT_EQ(std::vector<std::string>{}, asideFiles(f.dirs.db));
  }
}

TEST(ConcurrentRunsEndToEnd, TwoRunsInOneDirectoryLeaveTheIndexOfARunThatEndedWell) {
  const microseconds t = oneRunTime();
  ASSERT_FALSE(::testing::Test::HasFailure());
  std::mt19937 random(11);
  const auto within = [&](microseconds span) {
    return microseconds(std::uniform_int_distribution<long long>(0, span.count())(random));
  };
  // The second run starts at any moment of the first; a kill comes at any moment of the pair.
  std::vector<Pair> pairs;
  for (int i = 0; i < PAIRS; ++i) {
    const bool kill = i % 2 == 1;
    pairs.push_back({random() % 2 == 0, within(t), kill ? static_cast<int>(random() % 2) : -1,
                     kill ? within(t * 2) : microseconds(0)});
  }
  Figures figures;
  for (const Pair& p : pairs) {
    SCOPED_TRACE("second run after " + std::to_string(p.secondAfter.count()) + " us" +
                 (p.killed < 0 ? std::string()
                               : ", run " + std::to_string(p.killed + 1) + " killed after " +
                                     std::to_string(p.killAfter.count()) + " us"));
    runPair(p, figures);
    if (::testing::Test::HasFailure()) break;
  }
  std::printf(
      "[ figures  ] one run %lld us; %d pairs (half with a kill): both ended well %d, one "
      "started after the other's CHAIN.EZ %d, one killed before it ended %d, an aside file "
      "left (removed by the next run) %d\n",
      static_cast<long long>(t.count()), figures.pairs, figures.bothEndedWell,
      figures.oneStartedLate, figures.killedBeforeItEnded, figures.asideLeft);
  // The pairs must have overlapped, or they proved nothing about runs at once.
  EXPECT_GT(figures.bothEndedWell, 0);
}

// While another run holds the directory, the module (after its dialogue, in a real terminal)
// and the batch runner both wait without a word and change nothing; once it is given up, both
// end well, one after the other. The test holds the lock itself, so nothing here is timed: a
// run that did not wait could only make the checks pass by luck, never fail them.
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
  // Close-on-exec: a copy in a child would hold the lock past close().
  const int held = open(dirs.db.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_EQ(0, flock(held, LOCK_EX));
  const pid_t batch = startBatch({dirs.db, DESCENDING, dirs.side / "batch errors", false, ""});
  for (const auto& [prompt, typed] :
       {std::pair<std::string, std::string>{"SORT FIELD # 1:____________", "NAME"},
        {" 20:LENGTH?__", "4"},
        {"SORT FIELD # 2:____________", ""},
        {"Ascending or Descending(A or D):_", "A"}}) {
    ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, prompt)) << shown(session.screen());
    if (!typed.empty()) session.type(typed);
    session.press("Enter");
  }
  ASSERT_TRUE(session.waitForText("BUILDING INDEX")) << shown(session.screen());
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const std::vector<std::string> waiting = session.screen();
  EXPECT_EQ(oldIndex, readFile(dirs.db / "PEOPLE.INX"));
  EXPECT_EQ(handoff, readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  int status = 0;
  EXPECT_EQ(0, waitpid(batch, &status, WNOHANG)) << "the batch runner did not wait";
  EXPECT_FALSE(std::filesystem::exists(dirs.side / "status")) << shown(waiting);
  for (const std::string& row : waiting) EXPECT_FALSE(fakes::isAnyStopLine(row)) << row;
  EXPECT_EQ("", readFile(dirs.side / "batch errors").value_or(""));

  close(held);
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
