// While the dialogue waits for a key the module sleeps: it waits in one poll() without a time
// limit, which nothing but a key, a change of size or a signal ends, and while it waits the
// kernel switches to it not once (its context switches in /proc/PID/status stay as they were).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/database_fixture.h"
#include "e2e/held_processes.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

// What /proc shows of a process between two looks at it.
struct Look {
  std::string call;         // /proc/PID/syscall: the call's number and arguments, or "running"
  long long switches = -1;  // voluntary and involuntary context switches so far
};

Look lookAt(pid_t pid) {
  Look look;
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::getline(syscall, look.call);
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("voluntary_ctxt_switches:") ||
        line.starts_with("nonvoluntary_ctxt_switches:")) {
      look.switches =
          (look.switches < 0 ? 0 : look.switches) + std::stoll(line.substr(line.find(':') + 1));
    }
  }
  return look;
}

// Whether `call` (as /proc/PID/syscall gives it: the number, then the arguments in hex) is a
// poll() that waits without a time limit: poll with a timeout of -1, or ppoll with none.
bool waitsWithoutALimit(const std::string& call) {
  std::istringstream words(call);
  long number = -1;
  std::vector<unsigned long long> arguments;
  if (!(words >> number)) return false;
  for (std::string word; arguments.size() < 3 && words >> word;)
    arguments.push_back(std::stoull(word, nullptr, 16));
  if (arguments.size() < 3) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return static_cast<int>(arguments[2]) == -1;
#endif
  return number == SYS_ppoll && arguments[2] == 0;
}

std::string commandOf(pid_t pid) {
  std::string name = readFile("/proc/" + std::to_string(pid) + "/comm").value_or("");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

TEST(IdleEndToEnd, WaitingForAKeyIsOneWaitWithoutATimeLimit) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  prepareRun(dirs, peopleDatabase(40), 12, 80);
  // The shell writes its own process number and then becomes the module.
  const std::filesystem::path pidFile = dirs.side / "pid";
  TmuxSession session(
      dirs.db, "sh -c 'echo $$ > \"" + pidFile.string() + "\"; exec \"" + sortModule() + "\"'",
      dirs.side / "status");
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 1:____________"))
      << shown(session.screen());
  const pid_t pid = std::stoi(readFile(pidFile).value_or("0"));
  ASSERT_GT(pid, 0);
  ASSERT_EQ("vellumo-sort", commandOf(pid));

  // The question shows; the module comes to its wait for the key.
  Look waiting;
  EXPECT_TRUE(waitUntil([&] {
    waiting = lookAt(pid);
    return waitsWithoutALimit(waiting.call);
  })) << "the module waits in \""
      << waiting.call << "\"";
  ASSERT_GE(waiting.switches, 0);
  // The test reads the screen twice meanwhile; the module is not woken, not even once.
  session.screen();
  session.screen();
  const Look later = lookAt(pid);
  EXPECT_EQ(waiting.call, later.call);
  EXPECT_EQ(waiting.switches, later.switches);
  std::printf("waiting for a key: \"%s\", %lld context switches before and after\n",
              waiting.call.c_str(), later.switches);

  // The module still takes the key it waited for.
  session.type("NAME");
  EXPECT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 1:NAME________"))
      << shown(session.screen());
}

}  // namespace
}  // namespace vellumo::e2e
