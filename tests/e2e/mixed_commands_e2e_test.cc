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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

bool haveStrace() { return std::system("strace -V > /dev/null 2>&1") == 0; }

#define SKIP_WITHOUT_STRACE() \
  if (!haveStrace()) GTEST_SKIP() << "strace is not installed: it holds the runs at chosen points"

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

struct Outcome {
  int status = -1;  // 128 + N for signal N
  std::string out;
  std::string err;
};

struct Started {
  pid_t pid = -1;
  fs::path out;
  fs::path err;
};

// Starts `argv` in `dir` with standard input from `in` (or /dev/null) and the outputs to files
// in `side`.
Started start(const fs::path& dir, const fs::path& side, const std::vector<std::string>& argv,
              const std::optional<fs::path>& in = std::nullopt) {
  static int count = 0;
  Started s;
  s.out = side / ("out" + std::to_string(++count));
  s.err = side / ("err" + std::to_string(count));
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  args.push_back(nullptr);
  const std::string input = in ? in->string() : "/dev/null";
  const std::string out = s.out.string();
  const std::string err = s.err.string();
  s.pid = fork();
  if (s.pid == 0) {
    dup2(open(input.c_str(), O_RDONLY), STDIN_FILENO);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDERR_FILENO);
    if (chdir(dir.c_str()) != 0) _exit(126);
    execvp(args[0], const_cast<char* const*>(args.data()));
    _exit(127);
  }
  return s;
}

Outcome finish(const Started& s) {
  const auto deadline = steady_clock::now() + 4 * WAIT_LIMIT;
  int status = 0;
  while (waitpid(s.pid, &status, WNOHANG) == 0) {
    if (steady_clock::now() > deadline) {
      kill(s.pid, SIGKILL);
      waitpid(s.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  Outcome o;
  o.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  o.out = readFile(s.out).value_or("");
  o.err = readFile(s.err).value_or("");
  return o;
}

Outcome run(const fs::path& dir, const fs::path& side, const std::vector<std::string>& argv,
            const std::optional<fs::path>& in = std::nullopt) {
  return finish(start(dir, side, argv, in));
}

// The first line of /proc/<pid>/<file>, or "".
std::string procLine(pid_t pid, const char* file) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/" + file).c_str(), O_RDONLY);
  if (fd < 0) return "";
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  close(fd);
  const std::string text(buffer, got > 0 ? static_cast<size_t>(got) : 0);
  return text.substr(0, text.find('\n'));
}

// Waits (bounded) until `done` holds; returns whether it did.
template <typename Condition>
bool waitUntil(Condition done) {
  const auto deadline = steady_clock::now() + WAIT_LIMIT;
  while (!done()) {
    if (steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The command line of a process, its arguments joined by NUL bytes.
std::string commandLine(pid_t pid) {
  // Read with read(2): a process that ends meanwhile gives an error, not an exception.
  const int fd = open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY);
  if (fd < 0) return "";
  std::string line;
  char buffer[512];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    line.append(buffer, static_cast<size_t>(got));
  close(fd);
  return line;
}

// The program strace runs: the child of strace that runs the main module (strace may start
// other children of its own first).
pid_t traced(pid_t strace) {
  pid_t found = -1;
  waitUntil([&] {
    std::istringstream children(
        procLine(strace, ("task/" + std::to_string(strace) + "/children").c_str()));
    for (pid_t child; children >> child;)
      if (commandLine(child).starts_with(mainModule() + '\0')) found = child;
    return found > 0;
  });
  return found;
}

// The process is stopped (by the signal strace delivered).
bool stopped(pid_t pid) {
  const std::string stat = procLine(pid, "stat");
  const size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() &&
         (stat[close + 2] == 't' || stat[close + 2] == 'T');
}

// The process waits in flock(2): for the directory another run holds.
bool waitsForTheDirectory(pid_t pid) {
  return procLine(pid, "syscall").starts_with(std::to_string(SYS_flock) + " ");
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
  if (exported.status != 0) return "export: " + std::to_string(exported.status) + " " + exported.err;
  const bool checks = check.status == 0 || check.out.find("holds no entries yet") !=
                                               std::string::npos;
  if (!checks) return "check: " + check.out + check.err;
  std::vector<std::string> rows = lines(exported.out);
  if (rows.empty()) return "export: nothing";
  const std::string header = rows.front();
  rows.erase(rows.begin());
  std::sort(rows.begin(), rows.end());
  for (const auto& [name, layout] : {std::pair{"old", oldLayout()}, std::pair{"new", newLayout()}}) {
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
    for (const auto& [path, layout] : {std::pair{oldCsv, oldLayout()}, std::pair{newCsv, newLayout()}}) {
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

// `argv` run under strace with `injection`. LeakSanitizer cannot run under a tracer, so a
// sanitizer build's leak check is left to the runs that are not traced.
std::vector<std::string> traced(const std::string& injection, std::vector<std::string> argv) {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  std::vector<std::string> all = {"env",
                                  "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") +
                                      ":detect_leaks=0",
                                  "strace", "-f", "-o", "/dev/null", "-e",
                                  "trace=rename,fsync,write,pwrite64", "-e",
                                  "inject=" + injection};
  all.insert(all.end(), argv.begin(), argv.end());
  return all;
}

// The replacement by another layout, killed at each of its steps: the aside files flushed
// (fsync 1 to 3), the record of the replacement written (its one write) and flushed (fsync 4,
// then the directory's, 5), its three renames, the directory flushed after them (6). The next
// command finds the old set until the record is written whole, and the new one from then on.
TEST(MixedCommandsEndToEnd, AReplacementKilledAtEachStepLeavesOneWholeSet) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* injection;
    const char* set;  // what every command after the kill sees
  } cases[] = {
      {"pwrite64:signal=SIGKILL:when=2", "old"}, {"fsync:signal=SIGKILL:when=1", "old"},
      {"fsync:signal=SIGKILL:when=3", "old"},    {"write:signal=SIGKILL:when=1", "old"},
      {"fsync:signal=SIGKILL:when=4", "new"},    {"fsync:signal=SIGKILL:when=5", "new"},
      {"rename:signal=SIGKILL:when=1", "new"},   {"rename:signal=SIGKILL:when=2", "new"},
      {"rename:signal=SIGKILL:when=3", "new"},   {"fsync:signal=SIGKILL:when=6", "new"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.injection);
    Directory d;
    const Outcome killed =
        run(d.dirs.db, d.dirs.side, traced(c.injection, d.replaceCommand()), d.newCsv);
    EXPECT_EQ(128 + SIGKILL, killed.status) << killed.err;
    EXPECT_EQ(c.set, d.seen());
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
    // And a batch sort after it sorts that set and says so truly.
    const Outcome sorted = run(d.dirs.db, d.dirs.side,
                               {mainModule(), "sort", "P", "AGE#:3", "D"});
    EXPECT_EQ(0, sorted.status) << sorted.err;
    EXPECT_EQ(c.set, d.seen());
  }
}

// A command that comes while another holds the directory inside its replacement (stopped at
// its second rename): it waits in flock until the holder ends, then reads one whole set. The
// holder is resumed or killed there.
TEST(MixedCommandsEndToEnd, ACommandThatComesDuringAReplacementWaitsAndReadsOneWholeSet) {
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* what;
    std::vector<std::string> second;  // after the program
    bool killHolder;
    int secondStatus;
  } cases[] = {
      {"check, the holder resumed", {"check", "P"}, false, 1},  // no entries yet: status 1
      {"check, the holder killed", {"check", "P"}, true, 1},
      {"export, the holder killed", {"export", "P"}, true, 0},
      {"batch sort, the holder resumed", {"sort", "P", "TOWN:6", "A"}, false, 0},
      {"batch sort, the holder killed", {"sort", "P", "TOWN:6", "A"}, true, 0},
      {"list, the holder resumed", {"list", "P"}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Directory d;
    const Started holder = start(d.dirs.db, d.dirs.side,
                                 traced("rename:signal=SIGSTOP:when=2", d.replaceCommand()),
                                 d.newCsv);
    const pid_t import = traced(holder.pid);
    // Held after its second rename: the data file is renamed, the header still aside, and the
    // stopped import cannot rename it.
    const std::string id = std::to_string(import);
    ASSERT_TRUE(waitUntil([&] {
      return !fs::exists(d.dirs.db / ("P.DTA." + id + ".tmp")) &&
             fs::exists(d.dirs.db / ("P.HDR." + id + ".tmp"));
    })) << id << " " << procLine(import, "stat") << " " << procLine(import, "syscall") << " "
        << [&] {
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
      EXPECT_EQ("P: 500 records, P.INX holds no entries yet: sort the database (vellumo sort P)\n",
                o.out);
    }
    EXPECT_EQ("new", d.seen());
    EXPECT_EQ(std::vector<std::string>{}, leftOver(d.dirs.db));
  }
}

// Answers the module's dialogue up to the direction question.
void answerUpToTheDirection(TmuxSession& session, const std::string& field,
                            const std::string& length) {
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 1:____________"))
      << shown(session.screen());
  session.type(field);
  session.press("Enter");
  ASSERT_TRUE(session.waitForText(":LENGTH?")) << shown(session.screen());
  session.type(length);
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 2:____________"))
      << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, "Ascending or Descending(A or D):_"))
      << shown(session.screen());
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
    ASSERT_NO_FATAL_FAILURE(answerUpToTheDirection(session, "CITY", "8"));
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

// Two dialogues started together on two databases of one directory. The first is held just
// before its front end passes control to the module, CHAIN.EZ for its database written and the
// directory held; the second front end waits for the directory, so the first module reads its
// own CHAIN.EZ, and each dialogue lists its own database's fields.
TEST(MixedCommandsEndToEnd, TwoDialoguesInOneDirectorySortTheDatabaseEachNamed) {
  SKIP_WITHOUT_TMUX();
  SKIP_WITHOUT_STRACE();
  RunDirectories dirs;
  writeFile(dirs.side / "one.csv", "b,1\r\na,2\r\n");
  writeFile(dirs.side / "two.csv", "y,9\r\nx,8\r\n");
  ASSERT_EQ(0, run(dirs.db, dirs.side, {mainModule(), "import", "AONE", "ALPHA:3", "ONE#:2"},
                   dirs.side / "one.csv").status);
  ASSERT_EQ(0, run(dirs.db, dirs.side, {mainModule(), "import", "BTWO", "BETA:3", "TWO#:2"},
                   dirs.side / "two.csv").status);
  // Stopped by strace right after the front end's one dup2, which puts its hold on the
  // descriptor that passes to the module: CHAIN.EZ is written, the exec is still to come.
  TmuxSession first(dirs.db,
                    "strace -f -o /dev/null -e trace=dup2 -e inject=dup2:signal=SIGSTOP:when=1 '" +
                        mainModule() + "' sort AONE; echo $? > '" +
                        (dirs.side / "first").string() + "'",
                    dirs.side / "first status");
  pid_t frontEnd = -1;
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
      const std::string name = entry.path().filename().string();
      if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
      const pid_t pid = std::stoi(name);
      const std::string line = commandLine(pid);
      // Still the front end, its hold already on the descriptor it passes on, and stopped.
      if (line == mainModule() + std::string(1, '\0') + "sort" + '\0' + "AONE" + '\0' &&
          fs::exists("/proc/" + name + "/fd/63") && stopped(pid)) {
        frontEnd = pid;
        return true;
      }
    }
    return false;
  }));
  EXPECT_TRUE(readFile(dirs.db / "CHAIN.EZ").value_or("").starts_with("\"AONE\","));
  TmuxSession second(dirs.db, "'" + mainModule() + "' sort BTWO", dirs.side / "second status");
  // The second front end waits for the directory that the first holds; its CHAIN.EZ is not
  // written.
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& entry : fs::directory_iterator("/proc", fs::directory_options::skip_permission_denied)) {
      const std::string name = entry.path().filename().string();
      if (!std::all_of(name.begin(), name.end(), ::isdigit)) continue;
      const std::string line = commandLine(std::stoi(name));
      if (line == mainModule() + std::string(1, '\0') + "sort" + '\0' + "BTWO" + '\0')
        return waitsForTheDirectory(std::stoi(name));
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

}  // namespace
}  // namespace vellumo::e2e
