// While the dialogue waits for a key the module sleeps: over five seconds of waiting at the first
// question its process uses no measurable CPU time (its own utime and stime in /proc/PID/stat).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/database_fixture.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

struct ProcessTimes {
  char state = '?';
  long ticks = -1;  // user and system time together, in clock ticks
};

// Fields 3 (state), 14 (utime) and 15 (stime) of /proc/PID/stat; the command name, field 2,
// is in parentheses and may hold blanks, so the fields are counted from its closing one.
ProcessTimes timesOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ProcessTimes times;
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return times;
  std::istringstream fields(text.substr(close + 1));
  std::string field;
  long utime = 0;
  long stime = 0;
  for (int number = 3; number <= 15 && fields >> field; ++number) {
    if (number == 3) times.state = field[0];
    if (number == 14) utime = std::stol(field);
    if (number == 15) stime = std::stol(field);
  }
  times.ticks = utime + stime;
  return times;
}

std::string commandOf(pid_t pid) {
  std::string name = readFile("/proc/" + std::to_string(pid) + "/comm").value_or("");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return name;
}

TEST(IdleEndToEnd, WaitingFiveSecondsForAKeyUsesNoMeasurableCpu) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  prepareRun(dirs, peopleDatabase(40), 12, 80);
  // The shell writes its own process number and then becomes the module.
  const std::filesystem::path pidFile = dirs.side / "pid";
  TmuxSession session(dirs.db,
                      "sh -c 'echo $$ > \"" + pidFile.string() + "\"; exec \"" +
                          sortModule() + "\"'",
                      dirs.side / "status");
  ASSERT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 1:____________"))
      << shown(session.screen());
  const pid_t pid = std::stoi(readFile(pidFile).value_or("0"));
  ASSERT_GT(pid, 0);
  ASSERT_EQ("vellumo-sort", commandOf(pid));

  const ProcessTimes before = timesOf(pid);
  std::this_thread::sleep_for(std::chrono::seconds(5));
  const ProcessTimes after = timesOf(pid);
  ASSERT_GE(before.ticks, 0);
  EXPECT_EQ('S', after.state);
  const double seconds =
      static_cast<double>(after.ticks - before.ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  RecordProperty("idle_cpu_seconds", std::to_string(seconds));
  std::printf("CPU time while waiting 5 s for a key: %.2f s\n", seconds);
  EXPECT_LT(seconds, 0.01);

  // The module still takes the key it waited for.
  session.type("NAME");
  EXPECT_TRUE(session.waitForRow(SCREEN_ROWS, "SORT FIELD # 1:NAME________"))
      << shown(session.screen());
}

}  // namespace
}  // namespace vellumo::e2e
