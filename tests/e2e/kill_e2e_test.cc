// The module killed outright while it builds the index of 2000 records: whatever the moment,
// the index is the old one or the complete new one, byte for byte, and so is CHAIN.EZ. An
// aside file that a SIGKILL leaves behind is removed by the next run, which then leaves
// none. A SIGTERM, or the terminal closed, while an aside file exists never leaves one: the
// module is held still with an aside file when the signal is sent or the terminal closed, so
// that no test depends on catching the short time the file exists.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// A large index record makes the index a few MiB, so writing and syncing it takes long enough
// for kills to land while the aside file exists.
constexpr int INDEX_RECORD_LENGTH = 1024;
constexpr int RECORDS = 2000;

// Kills per test. Built with the sanitizers every run is several times slower and what the
// kills prove does not depend on the build, so that build kills less often.
#if defined(__SANITIZE_ADDRESS__)
constexpr int KILLS = 8;
constexpr int TERMS = 3;
constexpr int HANG_UPS = 2;
#else
constexpr int KILLS = 32;
constexpr int TERMS = 8;
constexpr int HANG_UPS = 5;
#endif

// The pane's shell writes its process id beside the database and becomes the module, so the
// test signals the module itself (and, after the hand-back, the stand-in in its place).
std::string moduleCommand(const RunDirectories& dirs) {
  return "sh -c 'echo $$ > \"$0/pid\"; exec \"$1\"' '" + dirs.side.string() + "' '" + sortModule() +
         "'";
}

bool pathExists(const std::filesystem::path& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// The database of one run, with the stand-in beside it.
Files killFiles() { return Files(RECORDS, INDEX_RECORD_LENGTH, true); }

const std::string& newIndex() {
  static const std::string bytes =
      peopleDatabase(RECORDS).expectedIndex({{1, 8}, {2, 3}}, true, INDEX_RECORD_LENGTH);
  return bytes;
}

// Answers the dialogue (CITY 8, AGE# 3, ascending) up to the direction; the last Enter is
// left to the caller, which times from it.
void answerUpToTheDirection(TmuxSession& session) {
  answerSteps(session,
              {{"SORT FIELD # 1:____________", "CITY"},
               {" 15:LENGTH?__", "8"},
               {"SORT FIELD # 2:____________", "AGE#"},
               {" 3:LENGTH?__", "3"},
               {"SORT FIELD # 3:____________", ""},
               {"Ascending or Descending(A or D):_", "a"}},
              false);
}

pid_t modulePid(const RunDirectories& dirs) {
  const std::optional<std::string> text = readFile(dirs.side / "pid");
  return text ? static_cast<pid_t>(std::atoi(text->c_str())) : 0;
}

// The aside file that the module of process `pid` writes for `target`.
std::string asideName(const std::string& target, pid_t pid) {
  return target + "." + std::to_string(pid) + ".tmp";
}

// When, after the direction's Enter, a complete run was seen to create the aside index, to
// commit it and to hand back.
struct Timeline {
  microseconds asideSeen{0};
  microseconds committed{0};
  microseconds handedBack{0};
};

Timeline cleanRunTimeline() {
  Files f = killFiles();
  TmuxSession session(f.dirs.db, moduleCommand(f.dirs), f.dirs.side / "status");
  answerUpToTheDirection(session);
  if (::testing::Test::HasFatalFailure()) return {};
  session.press("Enter");
  const Clock::time_point start = Clock::now();
  const auto since = [&] { return std::chrono::duration_cast<microseconds>(Clock::now() - start); };
  Timeline t;
  const std::filesystem::path aside = f.dirs.db / asideName("PEOPLE.INX", modulePid(f.dirs));
  const std::filesystem::path seen = f.dirs.side / "chain_seen";
  while (since() < std::chrono::seconds(20)) {
    const bool there = pathExists(aside);
    if (there && t.asideSeen.count() == 0) t.asideSeen = since();
    if (!there && t.asideSeen.count() != 0 && t.committed.count() == 0) t.committed = since();
    if (pathExists(seen)) {
      t.handedBack = since();
      break;
    }
    std::this_thread::sleep_for(microseconds(50));
  }
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screen());
  EXPECT_EQ("", firstDifference(newIndex(), readFile(f.dirs.db / "PEOPLE.INX")));
  return t;
}

// What a killed run left: each file old or new, and any aside files.
struct Left {
  bool indexOld = false;
  bool indexNew = false;
  bool handoffOld = false;
  bool handoffNew = false;
  std::vector<std::string> asides;
};

Left outcomeOf(const Files& f) {
  Left o;
  const std::optional<std::string> index = readFile(f.dirs.db / "PEOPLE.INX");
  const std::optional<std::string> handoff = readFile(f.dirs.db / "CHAIN.EZ");
  o.indexOld = index == f.oldIndex;
  o.indexNew = index == newIndex();
  o.handoffOld = handoff == f.handoff;
  o.handoffNew = handoff == f.returned;
  o.asides = asideFiles(f.dirs.db);
  return o;
}

// Runs the module on `f` to the end, as the main module would start it again.
void runAgainToTheEnd(Files& f) {
  writeFile(f.dirs.db / "CHAIN.EZ", f.handoff);
  std::filesystem::remove(f.dirs.side / "status");
  std::filesystem::remove(f.dirs.side / "chain_seen");
  TmuxSession session(f.dirs.db, moduleCommand(f.dirs), f.dirs.side / "status");
  ASSERT_NO_FATAL_FAILURE(answerUpToTheDirection(session));
  session.press("Enter");
  EXPECT_EQ(0, session.waitForExit(std::chrono::seconds(20))) << shown(session.screen());
  EXPECT_EQ("", firstDifference(newIndex(), readFile(f.dirs.db / "PEOPLE.INX")));
  EXPECT_EQ(f.returned, readFile(f.dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(f.dirs.db));
}

// One kill: the dialogue answered, `sig` sent `delay` after the direction's Enter. Checks what
// the run left and, when an aside file is among it, that the next run replaces it.
struct KillResult {
  Left outcome;
  int status = -1;
};

KillResult killAfter(int sig, microseconds delay) {
  Files f = killFiles();
  KillResult result;
  TmuxSession session(f.dirs.db, moduleCommand(f.dirs), f.dirs.side / "status");
  answerUpToTheDirection(session);
  if (::testing::Test::HasFatalFailure()) return result;
  const pid_t pid = modulePid(f.dirs);
  EXPECT_GT(pid, 1);
  if (pid <= 1) return result;
  session.press("Enter");
  std::this_thread::sleep_until(Clock::now() + delay);
  // After the hand-back the pid is the stand-in's, or gone: the kill then finds nothing to do.
  ::kill(pid, sig);
  result.status = session.waitForExit().value_or(-1);
  result.outcome = outcomeOf(f);
  const Left& o = result.outcome;

  EXPECT_TRUE(result.status == 0 || result.status == 128 + sig) << result.status;
  EXPECT_EQ(f.db.headerBytes(), readFile(f.dirs.db / "PEOPLE.HDR"));
  EXPECT_EQ(f.db.dataBytes(), readFile(f.dirs.db / "PEOPLE.DTA"));
  EXPECT_TRUE(o.indexOld || o.indexNew) << "the index is neither the old one nor the new one";
  EXPECT_TRUE(o.handoffOld || o.handoffNew) << "CHAIN.EZ is neither the old one nor the new one";
  // CHAIN.EZ is rewritten only after the index is complete.
  EXPECT_TRUE(!o.handoffNew || o.indexNew);
  for (const std::string& name : o.asides) {
    EXPECT_TRUE(sig == SIGKILL) << "a " << strsignal(sig) << " left " << name;
    EXPECT_TRUE(name == asideName("PEOPLE.INX", pid) || name == asideName("CHAIN.EZ", pid)) << name;
  }
  if (!o.asides.empty()) {
    SCOPED_TRACE("the run after the kill");
    runAgainToTheEnd(f);
  }
  return result;
}

TEST(KillEndToEnd, KilledBuildsLeaveTheOldIndexOrTheCompleteNewOne) {
  SKIP_WITHOUT_TMUX();
  const Timeline t = cleanRunTimeline();
  ASSERT_FALSE(::testing::Test::HasFailure());
  ASSERT_GT(t.handedBack.count(), 0);

  // SIGKILLs evenly over the whole run after the direction and a little beyond. (SIGTERMs are
  // sent while the run is held with an aside file: see below.)
  struct Kill {
    int sig;
    microseconds delay;
  };
  std::vector<Kill> kills;
  for (int i = 0; i < KILLS; ++i)
    kills.push_back({SIGKILL, t.handedBack * 5 / 4 * i / (KILLS - 1)});

  struct Counts {
    int runs = 0, intact = 0, beforeBuild = 0, duringBuild = 0, betweenCommits = 0, bothNew = 0;
  } c;
  for (const Kill& kill : kills) {
    SCOPED_TRACE(std::string(strsignal(kill.sig)) + " after " + std::to_string(kill.delay.count()) +
                 " us");
    ++c.runs;
    const KillResult r = killAfter(kill.sig, kill.delay);
    if (::testing::Test::HasFailure()) break;
    ++c.intact;
    const Left& o = r.outcome;
    if (o.indexOld && o.asides.empty()) ++c.beforeBuild;
    if (o.indexOld && !o.asides.empty()) ++c.duringBuild;
    if (o.indexNew && o.handoffOld) ++c.betweenCommits;
    if (o.indexNew && o.handoffNew) ++c.bothNew;
  }
  std::printf("[ timeline ] aside index seen %lld us, committed %lld us, handed back %lld us\n",
              static_cast<long long>(t.asideSeen.count()),
              static_cast<long long>(t.committed.count()),
              static_cast<long long>(t.handedBack.count()));
  std::printf(
      "[ figures  ] SIGKILL: %d runs, %d left each file old or complete new: old index "
      "and no aside %d, old index and an aside file (the next run replaced it) %d, "
      "new index and old CHAIN.EZ %d, both new %d\n",
      c.runs, c.intact, c.beforeBuild, c.duringBuild, c.betweenCommits, c.bothNew);
  // The kills must have hit the run before its end, or they proved nothing.
  EXPECT_GT(c.beforeBuild + c.duringBuild, 0);
}

// Whether process `pid` has ended: gone, or a zombie that nobody reaps.
bool ended(pid_t pid) {
  if (::kill(pid, 0) != 0) return true;
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// The letter /proc gives for the state of `pid` ('T' stopped, 'Z' a zombie), or 0 when it
// is gone.
char stateOf(pid_t pid) {
  const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

// Holds the module still at a moment when an aside file of its own exists. It is run in short
// slices (SIGCONT, a short wait, SIGSTOP); after each it is seen stopped and the directory is
// looked at. A stopped process cannot go on, so what is seen is what a signal or a hang-up
// then meets, however loaded the machine. The first `pass` such moments are let go, so that
// runs are held at different points. Returns the file whose aside file it is ("PEOPLE.INX" or
// "CHAIN.EZ"), or nothing when the run got past its aside files first.
std::optional<std::string> holdWithAnAsideFile(const Files& f, pid_t pid, int pass) {
  const Clock::time_point limit = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < limit) {
    ::kill(pid, SIGSTOP);
    char state;
    while ((state = stateOf(pid)) != 'T' && state != 'Z' && state != '\0')
      std::this_thread::sleep_for(microseconds(20));
    if (state != 'T') return std::nullopt;
    for (const std::string& name : asideFiles(f.dirs.db))
      for (const char* target : {"PEOPLE.INX", "CHAIN.EZ"})
        if (name == asideName(target, pid) && pass-- == 0) return target;
    // Past the hand-back the process is the stand-in: no aside file can come any more.
    if (pathExists(f.dirs.side / "chain_seen")) break;
    ::kill(pid, SIGCONT);
    std::this_thread::sleep_for(microseconds(100));
  }
  ::kill(pid, SIGCONT);
  return std::nullopt;
}

// A hang-up has reached process `pid`, which the test holds stopped: a SIGHUP waits for it,
// or the SIGCONT that the kernel sends with it has let it go on (or end).
bool hangUpCame(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  unsigned long long pending = 0;
  char state = '\0';
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("State:") && line.size() > 7) state = line[7];
    if (line.starts_with("SigPnd:") || line.starts_with("ShdPnd:"))
      pending |= std::stoull(line.substr(7), nullptr, 16);
  }
  return state != 'T' || (pending & (1ULL << (SIGHUP - 1))) != 0;
}

// How a run held with an aside file is ended.
enum class Ending { hangUp, terminate };

// What a run held with an aside file and then ended left, and which file the aside file was
// for.
struct HeldEnd {
  std::string target;
  Left outcome;
};

// The module held still with an aside file, then ended: by a SIGTERM sent while it is held,
// which it meets as it goes on, before anything else (status 128 + SIGTERM); or by its terminal
// closing (the tmux server is stopped, so the module's terminal hangs up), after which it goes
// on. Empty when the run was never held with an aside file.
std::optional<HeldEnd> endWithAnAsideFile(int pass, Ending how) {
  Files f = killFiles();
  pid_t pid = 0;
  HeldEnd held;
  {
    TmuxSession session(f.dirs.db, moduleCommand(f.dirs), f.dirs.side / "status");
    answerUpToTheDirection(session);
    if (::testing::Test::HasFatalFailure()) return {};
    pid = modulePid(f.dirs);
    EXPECT_GT(pid, 1);
    if (pid <= 1) return {};
    session.press("Enter");
    const std::optional<std::string> target = holdWithAnAsideFile(f, pid, pass);
    if (!target) {
      session.waitForExit();
      return std::nullopt;
    }
    held.target = *target;
    if (how == Ending::terminate) {
      ::kill(pid, SIGTERM);
      ::kill(pid, SIGCONT);
      EXPECT_EQ(128 + SIGTERM, session.waitForExit()) << shown(session.screen());
    }
  }
  // The hang-up has reached the module (its SIGHUP waits, or came with the SIGCONT that a
  // hang-up sends) before the test lets it go on.
  if (how == Ending::hangUp) {
    EXPECT_TRUE(waitUntil([&] { return hangUpCame(pid); })) << "the terminal never hung up";
  }
  ::kill(pid, SIGCONT);
  const Clock::time_point limit = Clock::now() + WAIT_LIMIT;
  while (!ended(pid) && Clock::now() < limit) std::this_thread::sleep_for(milliseconds(5));
  EXPECT_TRUE(ended(pid)) << "the module outlived its terminal";
  held.outcome = outcomeOf(f);
  const Left& o = held.outcome;
  EXPECT_EQ(std::vector<std::string>{}, o.asides);
  EXPECT_EQ(f.db.headerBytes(), readFile(f.dirs.db / "PEOPLE.HDR"));
  EXPECT_EQ(f.db.dataBytes(), readFile(f.dirs.db / "PEOPLE.DTA"));
  // The signal came while the aside file existed: the file it was for stays old, and what was
  // complete before it (the index, when CHAIN.EZ's aside file was held) stays new.
  EXPECT_TRUE(held.target == "PEOPLE.INX" ? o.indexOld : o.indexNew) << held.target;
  EXPECT_TRUE(o.handoffOld) << held.target;
  return held;
}

// Runs held with an aside file and ended `how`, each held later than the one before at first;
// one that got past its aside files before it was held is followed by one held earlier.
// Prints the figures and expects `wanted` runs held.
void endRunsWithAnAsideFile(Ending how, int wanted) {
  int held = 0, runs = 0, atIndex = 0, oldIndex = 0, newIndex = 0;
  int pass = 0;
  while (held < wanted && runs < 4 * wanted) {
    ++runs;
    SCOPED_TRACE("run " + std::to_string(runs) + ", held at moment " + std::to_string(pass + 1));
    const std::optional<HeldEnd> end = endWithAnAsideFile(pass, how);
    if (::testing::Test::HasFailure()) break;
    if (!end) {
      pass /= 2;
      continue;
    }
    pass = pass * 4 + 4;
    ++held;
    if (end->target == "PEOPLE.INX") ++atIndex;
    ++(end->outcome.indexOld ? oldIndex : newIndex);
  }
  std::printf(
      "[ figures  ] %s: %d runs, %d held with an aside file (%d of them the index's) and "
      "ended, %d with the old index, %d with the new; none left an aside file\n",
      how == Ending::hangUp ? "hang-ups" : "SIGTERMs", runs, held, atIndex, oldIndex, newIndex);
  EXPECT_GT(held, 0) << "no run was ever held while it had an aside file";
}

TEST(KillEndToEnd, ClosingTheTerminalInTheBuildLeavesNoAsideFile) {
  SKIP_WITHOUT_TMUX();
  endRunsWithAnAsideFile(Ending::hangUp, HANG_UPS);
}

// A SIGTERM that comes while an aside file exists removes it and ends the run there.
TEST(KillEndToEnd, ASigtermWhileAnAsideFileExistsEndsTheRunWithoutIt) {
  SKIP_WITHOUT_TMUX();
  endRunsWithAnAsideFile(Ending::terminate, TERMS);
}

}  // namespace
}  // namespace vellumo::e2e
