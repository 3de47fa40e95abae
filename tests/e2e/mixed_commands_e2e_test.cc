// Mixed commands on one directory, as several users run them at once: imports, imports that
// replace the database with one of another layout, batch and interactive sorts, check and
// export, some of them killed. Each is held at a chosen point by strace's fault injection (a
// SIGKILL or a SIGSTOP delivered at the n-th call of a system call) or by the directory's own
// lock, never by timing. The invariant is checked through the programs alone: whenever a
// command exits 0, check and export find files that describe each other, and whatever
// moment a reader comes at, it reads one whole set, the old one or the new one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;

// The two layouts the database P takes: the old set and the new one, as CSV rows. Export
// gives back exactly these rows, in index order, under the header row.
struct Layout {
  std::vector<std::string> fields;
  std::string headerRow;
  std::vector<std::string> rows;
};

Layout oldLayout() {
  Layout l{{"NAME:10", "CITY:8", "AGE#:3"}, "NAME,CITY,AGE#", {}};
  for (int i = 1; i <= 300; ++i)
    l.rows.push_back("N" + std::to_string(i) + ",C" + std::to_string(i % 7) + "," +
                     std::to_string(i % 90));
  return l;
}

Layout newLayout() {
  Layout l{{"NAME:12", "TOWN:6", "AGE#:3", "ZIP:5"}, "NAME,TOWN,AGE#,ZIP", {}};
  for (int i = 1; i <= 500; ++i)
    l.rows.push_back("M" + std::to_string(i) + ",T" + std::to_string(i % 5) + "," +
                     std::to_string(i % 80) + "," + std::to_string(10000 + i));
  return l;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

// What the programs say of P: "old", "new" (the whole set of one layout, check content with
// it), or what is wrong.
std::string setSeen(const fs::path& dir, const fs::path& side) {
  const Outcome check = run(dir, side, {mainModule(), "check", "P"});
  const Outcome exported = run(dir, side, {mainModule(), "export", "P"});
  if (exported.status != 0)
    return "export: " + std::to_string(exported.status) + " " + exported.err;
  if (check.status != 0) return "check: " + check.out + check.err;
  std::vector<std::string> rows = lines(exported.out);
  if (rows.empty()) return "export: nothing";
  const std::string header = rows.front();
  rows.erase(rows.begin());
  std::sort(rows.begin(), rows.end());
  for (const auto& [name, layout] :
       {std::pair{"old", oldLayout()}, std::pair{"new", newLayout()}}) {
    std::vector<std::string> expected = layout.rows;
    std::sort(expected.begin(), expected.end());
    if (header == layout.headerRow && rows == expected) {
      const std::string count = std::to_string(layout.rows.size()) + " records";
      if (check.out.find(count) == std::string::npos) return "check counts: " + check.out;
      return name;
    }
  }
  return "a mixed set: " + header + " and " + std::to_string(rows.size()) + " rows";
}

// No aside file and no record of a replacement is left once a command has run.
std::vector<std::string> leftOver(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp") || name.ends_with(".set")) names.push_back(name);
  }
  return names;
}

struct Directory {
  RunDirectories dirs;
  fs::path oldCsv;
  fs::path newCsv;

  Directory() {
    oldCsv = dirs.side / "old.csv";
    newCsv = dirs.side / "new.csv";
    for (const auto& [path, layout] :
         {std::pair{oldCsv, oldLayout()}, std::pair{newCsv, newLayout()}}) {
      std::string csv;
      for (const std::string& row : layout.rows) csv += row + "\r\n";
      writeFile(path, csv);
    }
    std::vector<std::string> import = {mainModule(), "import", "P"};
    for (const std::string& f : oldLayout().fields) import.push_back(f);
    EXPECT_EQ(0, run(dirs.db, dirs.side, import, oldCsv).status);
    EXPECT_EQ(0, run(dirs.db, dirs.side, {mainModule(), "sort", "P", "CITY:8", "A"}).status);
  }

  std::vector<std::string> replaceCommand() const {
    std::vector<std::string> import = {mainModule(), "import", "P"};
    for (const std::string& f : newLayout().fields) import.push_back(f);
    import.push_back("--replace");
    return import;
  }
  std::string seen() { return setSeen(dirs.db, dirs.side); }
};

// The replacement by another layout, killed at each of its steps: the aside files flushed
// (fsync 1 to 4: the index, the data file, the header and the order file that the sort left,
// which the replacement makes record no order), the record of the replacement written beside
// its name (its one write), flushed (fsync 5), put under its name (rename 1) and that flushed
// (fsync 6), the four renames of the files (2 to 5), the directory flushed after them (7). The
// next command finds the old set until the record stands under its name, and the new one from
// then on.
TEST(MixedCommandsEndToEnd, AReplacementKilledAtEachStepLeavesOneWholeSet) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* injection;
    const char* set;  // what every command after the kill sees
  } cases[] = {
      {"pwrite64:signal=SIGKILL:when=2", "old"}, {"fsync:signal=SIGKILL:when=1", "old"},
      {"fsync:signal=SIGKILL:when=3", "old"},    {"fsync:signal=SIGKILL:when=4", "old"},
      {"write:signal=SIGKILL:when=1", "old"},    {"fsync:signal=SIGKILL:when=5", "old"},
      {"rename:signal=SIGKILL:when=1", "old"},   {"fsync:signal=SIGKILL:when=6", "new"},
      {"rename:signal=SIGKILL:when=2", "new"},   {"rename:signal=SIGKILL:when=3", "new"},
      {"rename:signal=SIGKILL:when=4", "new"},   {"rename:signal=SIGKILL:when=5", "new"},
      {"fsync:signal=SIGKILL:when=7", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.injection);
    Directory d;
    const Outcome killed =
        run(d.dirs.db, d.dirs.side, underStrace(c.injection, d.replaceCommand()), d.newCsv);
    EXPECT_EQ(128 + SIGKILL, killed.status) << killed.err;
    EXPECT_EQ(c.set, d.seen());
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
    // And a batch sort after it sorts that set and says so truly.
    const Outcome sorted = run(d.dirs.db, d.dirs.side, {mainModule(), "sort", "P", "AGE#:3", "D"});
    EXPECT_EQ(0, sorted.status) << sorted.err;
    EXPECT_EQ(c.set, d.seen());
  }
}

// The replacement by another layout with a system call of it failing, as a full or failing disk
// makes it fail: each flush before the renames (the aside files, the record, the directory
// after the record's rename), the record's rename, each file's rename (the order file that the
// sort left goes with the three), and the directory's flushes after them. Up to the first
// file's rename nothing is decided; a later rename that fails is taken back (renames after it
// put the old files back) and the import says nothing changed; after the renames the import is
// done. A disk that refuses every rename from the data file's on can neither take it back nor
// complete it: the line says which files are new, and the next command completes the
// replacement. Never a mixed set once a command has run, and no aside file or record left.
TEST(MixedCommandsEndToEnd, AReplacementThatFailsAtEachStepSaysWhatItLeft) {
  SKIP_WITHOUT_STRACE();
  const std::string unchanged = "vellumo: P.INX, P.DTA, P.HDR, P.ORD cannot be written: ";
  const std::string noRoom = "the disk is full; nothing was changed\n";
  const std::string failing = "the disk reports an error; nothing was changed\n";
  const struct {
    const char* injection;
    int status;
    std::string error;  // all of standard error
    const char* set;    // what the next command sees
  } cases[] = {
      {"fsync:error=EIO:when=1", 1, unchanged + failing, "old"},
      {"fsync:error=EIO:when=3", 1, unchanged + failing, "old"},
      {"fsync:error=EIO:when=4", 1, unchanged + failing, "old"},
      {"fsync:error=ENOSPC:when=5", 1, unchanged + noRoom, "old"},
      {"fsync:error=EIO:when=6", 1, unchanged + failing, "old"},
      {"rename:error=EIO:when=1", 1, unchanged + failing, "old"},
      {"rename:error=ENOSPC:when=2", 1, unchanged + noRoom, "old"},
      {"rename:error=EIO:when=3", 1, unchanged + failing, "old"},
      {"rename:error=ENOSPC:when=4", 1, unchanged + noRoom, "old"},
      {"rename:error=EIO:when=5", 1, unchanged + failing, "old"},
      {"fsync:error=EIO:when=7", 0, "", "new"},
      {"fsync:error=ENOSPC:when=8", 0, "", "new"},
      {"rename:error=EIO:when=3+", 1,
       "vellumo: P.INX, P.DTA, P.HDR, P.ORD could be neither replaced nor put back: the disk "
       "reports an error; now P.INX is new and P.DTA, P.HDR, P.ORD are old, and the next vellumo "
       "command here completes the replacement\n",
       "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.injection);
    Directory d;
    const Outcome failed =
        run(d.dirs.db, d.dirs.side, underStrace(c.injection, d.replaceCommand()), d.newCsv);
    EXPECT_EQ(c.status, failed.status);
    EXPECT_EQ(c.error, failed.err);
    EXPECT_EQ(c.status == 0, failed.out.find("P: 500 records imported") != std::string::npos)
        << failed.out;
    EXPECT_EQ(c.set, d.seen());
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
  }
}

// A stop signal that comes while the replacement runs, from the record's writing on, waits
// for its end: the import then ends by the signal with the new set in place and no record or
// aside file left, with no command after it needed. One that comes before (at an aside file's
// flush) leaves the old set and nothing aside.
TEST(MixedCommandsEndToEnd, AStopSignalDuringAReplacementWaitsForItsEnd) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* injection;
    int signal;
    const char* set;
  } cases[] = {
      {"fsync:signal=SIGTERM:when=2", SIGTERM, "old"},
      {"rename:signal=SIGTERM:when=2", SIGTERM, "new"},
      {"rename:signal=SIGHUP:when=3", SIGHUP, "new"},
      {"rename:signal=SIGINT:when=4", SIGINT, "new"},
      {"fsync:signal=SIGTERM:when=6", SIGTERM, "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.injection);
    Directory d;
    const Outcome stopped =
        run(d.dirs.db, d.dirs.side, underStrace(c.injection, d.replaceCommand()), d.newCsv);
    EXPECT_EQ(128 + c.signal, stopped.status) << stopped.err;
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
    EXPECT_EQ(c.set, d.seen());
  }
}

// A command that comes while another holds the directory inside its replacement (stopped at
// its data file's rename, the third after its record's and its index's): it waits in flock until
// the holder ends, then reads one whole set. The holder is resumed or killed there.
TEST(MixedCommandsEndToEnd, ACommandThatComesDuringAReplacementWaitsAndReadsOneWholeSet) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* what;
    std::vector<std::string> second;  // after the program
    bool killHolder;
    int secondStatus;
  } cases[] = {
      {"check, the holder resumed", {"check", "P"}, false, 0},  // no entries yet: it checks
      {"check, the holder killed", {"check", "P"}, true, 0},
      {"export, the holder killed", {"export", "P"}, true, 0},
      {"batch sort, the holder resumed", {"sort", "P", "TOWN:6", "A"}, false, 0},
      {"batch sort, the holder killed", {"sort", "P", "TOWN:6", "A"}, true, 0},
      {"list, the holder resumed", {"list", "P"}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Directory d;
    const fs::path log = d.dirs.side / "trace";
    const Started holder =
        start(d.dirs.db, d.dirs.side,
              underStrace("rename:signal=SIGSTOP:when=3", d.replaceCommand(), log), d.newCsv);
    const pid_t import = tracedChild(holder.pid, mainModule());
    // Held after its data file's rename: the data file is renamed, the header still aside, and the
    // stopped import cannot rename it.
    const std::string id = std::to_string(import);
    ASSERT_TRUE(waitUntil([&] {
      return !fs::exists(d.dirs.db / ("P.DTA." + id + ".tmp")) &&
             fs::exists(d.dirs.db / ("P.HDR." + id + ".tmp"));
    })) << id
        << " " << procLine(import, "stat") << " " << procLine(import, "syscall") << " " << [&] {
             std::string names;
             for (const auto& e : fs::directory_iterator(d.dirs.db))
               names += e.path().filename().string() + " ";
             return names;
           }();
    std::vector<std::string> argv = {mainModule()};
    argv.insert(argv.end(), c.second.begin(), c.second.end());
    const Started second = start(d.dirs.db, d.dirs.side, argv, d.newCsv);
    ASSERT_TRUE(waitUntil([&] { return waitsForTheDirectory(second.pid); }))
        << procLine(second.pid, "syscall") << " " << readFile(second.err).value_or("");
    // Until strace has seen it stop, a SIGCONT would be lost.
    ASSERT_TRUE(waitUntil([&] { return stoppedUnderStrace(log); })) << readFile(log).value_or("");
    if (c.killHolder) {
      kill(import, SIGKILL);
      EXPECT_EQ(128 + SIGKILL, finish(holder).status);
    } else {
      kill(import, SIGCONT);
      EXPECT_EQ(0, finish(holder).status);
    }
    const Outcome o = finish(second);
    EXPECT_EQ(c.secondStatus, o.status) << o.out << o.err;
    if (c.second[0] == "export") {
      std::vector<std::string> rows = lines(o.out);
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(newLayout().headerRow, rows.front());
      EXPECT_EQ(newLayout().rows.size() + 1, rows.size());
    }
    if (c.second[0] == "check") {
      EXPECT_EQ(
          "P: 500 records, not sorted yet: the index holds no entries (vellumo sort P sorts "
          "it)\n",
          o.out);
    }
    EXPECT_EQ("new", d.seen());
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
  }
}

// A descriptor 63 that leads to the directory and holds its lock, inherited from whoever
// started the command (a script that took the lock with flock, or any parent), is not the
// command's own hold: each command waits until the lock is given up, as it waits for anyone.
TEST(MixedCommandsEndToEnd, ADescriptor63InheritedFromTheHolderIsNotTakenAsTheHold) {
  const std::vector<std::vector<std::string>> commands = {
      {"check", "P"}, {"export", "P"}, {"sort", "P", "NAME:10", "A"}, {"import"}};
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    Directory d;
    std::vector<std::string> argv = {mainModule()};
    argv.insert(argv.end(), command.begin(), command.end());
    if (command[0] == "import") argv = d.replaceCommand();
    const int held = open(d.dirs.db.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(63, dup2(held, 63));
    close(held);
    ASSERT_EQ(0, flock(63, LOCK_EX));
    const Started s = start(d.dirs.db, d.dirs.side, argv, d.newCsv);
    ASSERT_TRUE(waitUntil([&] { return waitsForTheDirectory(s.pid) || hasEnded(s); }));
    EXPECT_FALSE(hasEnded(s)) << readFile(s.err).value_or("");
    flock(63, LOCK_UN);
    close(63);
    const Outcome o = finish(s);
    EXPECT_EQ(0, o.status) << o.out << o.err;
    EXPECT_EQ(command[0] == "import" ? "new" : "old", d.seen());
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
  }
}

// The dialogue waits at its last question while another import replaces the database: the
// module's build finds the files are not the ones it read and stops with its line, leaving the
// new set whole (its index with no entries, as import leaves it) and the old CHAIN.EZ; with no
// replacement, the same run sorts and exits 0.
TEST(MixedCommandsEndToEnd, AnInteractiveSortNeverIndexesADatabaseReplacedUnderIt) {
  SKIP_WITHOUT_TMUX();
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced during the dialogue" : "left alone");
    Directory d;
    TmuxSession session(d.dirs.db, "'" + mainModule() + "' sort P", d.dirs.side / "status");
    // CITY (a field of 8) with all of it, up to the direction question.
    ASSERT_NO_FATAL_FAILURE(answerSteps(session,
                                        {{"SORT FIELD # 1:____________", "CITY"},
                                         {" 8:LENGTH?__", "8"},
                                         {"SORT FIELD # 2:____________", ""},
                                         {"Ascending or Descending(A or D):_", ""}},
                                        false));
    const std::optional<std::string> handoff = readFile(d.dirs.db / "CHAIN.EZ");
    if (replaced) {
      const Outcome o = run(d.dirs.db, d.dirs.side, d.replaceCommand(), d.newCsv);
      ASSERT_EQ(0, o.status) << o.err;
    }
    session.type("A");
    session.press("Enter");
    if (replaced) {
      ASSERT_TRUE(session.waitForText("Database changed at address 0007:0007"))
          << shown(session.screen());
      EXPECT_EQ(1, session.waitForExit());
      EXPECT_EQ(handoff, readFile(d.dirs.db / "CHAIN.EZ"));
      EXPECT_EQ("new", d.seen());
    } else {
      // Control comes back to the main module, which shows the database; the index is the
      // module's, sorted by city.
      ASSERT_TRUE(waitUntil([&] {
        const std::optional<std::string> chain = readFile(d.dirs.db / "CHAIN.EZ");
        return chain && chain->starts_with("\"P\",-");
      }));
      const Outcome check = run(d.dirs.db, d.dirs.side, {mainModule(), "check", "P"});
      EXPECT_EQ("P: 300 records, index in order\n", check.out);
      EXPECT_EQ("old", d.seen());
    }
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
  }
}

// Two databases of two records in one directory, for the two dialogues below: AONE of ALPHA
// and ONE#, BTWO of BETA and TWO#.
void importAoneAndBtwo(const RunDirectories& dirs) {
  writeFile(dirs.side / "one.csv", "b,1\r\na,2\r\n");
  writeFile(dirs.side / "two.csv", "y,9\r\nx,8\r\n");
  ASSERT_EQ(0, run(dirs.db, dirs.side, {mainModule(), "import", "AONE", "ALPHA:3", "ONE#:2"},
                   dirs.side / "one.csv")
                   .status);
  ASSERT_EQ(0, run(dirs.db, dirs.side, {mainModule(), "import", "BTWO", "BETA:3", "TWO#:2"},
                   dirs.side / "two.csv")
                   .status);
}

// Two dialogues started together on two databases of one directory. The first is held just
// before its front end passes control to the module, CHAIN.EZ for its database written and the
// directory held; the second front end waits for the directory, so the first module reads its
// own CHAIN.EZ, and each dialogue lists its own database's fields.
TEST(MixedCommandsEndToEnd, TwoDialoguesInOneDirectorySortTheDatabaseEachNamed) {
  SKIP_WITHOUT_TMUX();
  SKIP_WITHOUT_STRACE();
  // Each front end started as the shell leaves it, and with a descriptor 63 open already
  // (inherited from whatever started it), which the hold passed on must not give way to.
  for (const std::string redirection : {"", " 63</dev/null"}) {
    SCOPED_TRACE("started with '" + redirection + "'");
    RunDirectories dirs;
    ASSERT_NO_FATAL_FAILURE(importAoneAndBtwo(dirs));
    // Stopped by strace right after the front end's one dup2, which puts its hold on the
    // descriptor that passes to the module: CHAIN.EZ is written, the exec is still to come.
    TmuxSession first(dirs.db,
                      "strace -f -o /dev/null -e trace=dup2 "
                      "-e inject=dup2:signal=SIGSTOP:when=1 '" +
                          mainModule() + "' sort AONE" + redirection + "; echo $? > '" +
                          (dirs.side / "first").string() + "'",
                      dirs.side / "first status");
    pid_t frontEnd = -1;
    const auto leadsTo = [](const fs::path& link, const fs::path& directory) {
      std::error_code error;
      return fs::equivalent(link, directory, error);
    };
    ASSERT_TRUE(waitUntil([&] {
      for (const pid_t pid : processIds()) {
        const std::string line = commandLine(pid);
        // Still the front end, its hold already on the descriptor it passes on (which leads to
        // the directory), and stopped.
        if (line == commandLineOf({browserProgram(), "sort", "AONE"}) &&
            leadsTo("/proc/" + std::to_string(pid) + "/fd/63", dirs.db) && stopped(pid)) {
          frontEnd = pid;
          return true;
        }
      }
      return false;
    }));
    EXPECT_TRUE(readFile(dirs.db / "CHAIN.EZ").value_or("").starts_with("\"AONE\","));
    TmuxSession second(dirs.db, "'" + mainModule() + "' sort BTWO" + redirection,
                       dirs.side / "second status");
    // The second front end waits for the directory that the first holds; its CHAIN.EZ is not
    // written.
    ASSERT_TRUE(waitUntil([&] {
      for (const pid_t pid : processIds()) {
        const std::string line = commandLine(pid);
        if (line == commandLineOf({browserProgram(), "sort", "BTWO"}))
          return waitsForTheDirectory(pid);
      }
      return false;
    }));
    EXPECT_TRUE(readFile(dirs.db / "CHAIN.EZ").value_or("").starts_with("\"AONE\","));
    kill(frontEnd, SIGCONT);
    ASSERT_TRUE(first.waitForRow(3, "ALPHA")) << shown(first.screen());
    ASSERT_TRUE(second.waitForRow(3, "BETA")) << shown(second.screen());
    EXPECT_EQ("ONE#", first.screen()[3]);
    EXPECT_EQ("TWO#", second.screen()[3]);
  }
}

// The hold passes back too: the module's build holds the directory from the new index to the
// returned CHAIN.EZ and passes the hold on to the main module with control. Held by strace just
// as that main module starts (its exec back done, the browser still to come), the first run
// still holds the directory, so a second dialogue's front end waits and cannot write its
// CHAIN.EZ over the returned one; the browser then opens the database the first run sorted,
// gives the hold up, and the second run goes on.
TEST(MixedCommandsEndToEnd, TheHoldPassesBackToTheMainModuleWithControl) {
  SKIP_WITHOUT_TMUX();
  SKIP_WITHOUT_STRACE();
  for (const std::string redirection : {"", " 63</dev/null"}) {
    SCOPED_TRACE("started with '" + redirection + "'");
    RunDirectories dirs;
    ASSERT_NO_FATAL_FAILURE(importAoneAndBtwo(dirs));
    // The fourth exec that strace sees the process make (strace's own start of the front end is
    // not counted; then the front end's half that draws, the module, and the main module the
    // module starts with its own command line, its name alone): the main module's start of its
    // half that draws again, for the browser. strace stops it once that exec is done, so the
    // hold has passed through both execs back.
    const fs::path log = dirs.side / "strace.log";
    TmuxSession first(dirs.db,
                      "strace -f -o '" + log.string() +
                          "' -e trace=execve -e inject=execve:signal=SIGSTOP:when=4 '" +
                          mainModule() + "' sort AONE" + redirection,
                      dirs.side / "first status");
    ASSERT_NO_FATAL_FAILURE(answerSteps(first, {{"SORT FIELD # 1:____________", "ALPHA"},
                                                {" 3:LENGTH?__", "3"},
                                                {"SORT FIELD # 2:____________", ""},
                                                {"Ascending or Descending(A or D):_", "A"}}));
    ASSERT_TRUE(waitUntil([&] { return stoppedUnderStrace(log); })) << readFile(log).value_or("");
    const std::string commandOfFirst = commandLineOf({browserProgram()});
    pid_t mainAgain = -1;
    for (const pid_t pid : processIds()) {
      std::error_code error;
      if (commandLine(pid) == commandOfFirst && stopped(pid) &&
          fs::equivalent("/proc/" + std::to_string(pid) + "/exe", browserProgram(), error))
        mainAgain = pid;
    }
    ASSERT_NE(-1, mainAgain) << readFile(log).value_or("");
    EXPECT_TRUE(readFile(dirs.db / "CHAIN.EZ").value_or("").starts_with("\"AONE\",-"));
    // The lock the front end took is still its own: an exec keeps the process.
    EXPECT_EQ(LockRole::HOLDS, lockRole(mainAgain, dirs.db));
    TmuxSession second(dirs.db, "'" + mainModule() + "' sort BTWO" + redirection,
                       dirs.side / "second status");
    const std::string commandOfSecond = commandLineOf({browserProgram(), "sort", "BTWO"});
    ASSERT_TRUE(waitUntil([&] {
      if (readFile(dirs.db / "CHAIN.EZ").value_or("").starts_with("\"BTWO\"")) return true;
      for (const pid_t pid : processIds())
        if (commandLine(pid) == commandOfSecond) return waitsForTheDirectory(pid);
      return false;
    }));
    EXPECT_TRUE(readFile(dirs.db / "CHAIN.EZ").value_or("").starts_with("\"AONE\",-"));
    kill(mainAgain, SIGCONT);
    ASSERT_TRUE(first.waitForRow(
        1, "AONE: 2 records, 2 in the index; worked out: ALPHA:3 ascending; index checks"))
        << shown(first.screen());
    // Done with the returned CHAIN.EZ, the browser has given the hold up, descriptor and all.
    EXPECT_FALSE(fs::exists("/proc/" + std::to_string(mainAgain) + "/fd/63"));
    ASSERT_TRUE(second.waitForRow(3, "BETA")) << shown(second.screen());
    EXPECT_EQ("TWO#", second.screen()[3]);
  }
}

}  // namespace
}  // namespace vellumo::e2e
