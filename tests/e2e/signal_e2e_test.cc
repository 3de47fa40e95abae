// Signals that end the module while it asks its questions: the terminal is given back as the
// shell had it (the tty modes as `stty -g` reports them, the cursor shown, the keypad and the
// screen as they were), no file is changed or left behind, and the exit status is not 0.
// Limits of the module's process (file size, memory) that the build runs into end the run in
// a fatal stop, not in a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "e2e/database_fixture.h"
#include "e2e/dialogue_keys.h"
#include "e2e/programs.h"
#include "e2e/tmux_session.h"

namespace vellumo::e2e {
namespace {

// The pane's shell saves the tty modes and waits for side/start (at most 5 s), so that the
// test can read the terminal's modes before the module changes them. Then it becomes the
// module by way of a shell that writes its process id, saves the modes again and ends with
// the module's status.
std::string commandWithModes(const RunDirectories& dirs) {
  const std::string side = "'" + dirs.side.string() + "'";
  return "stty -g > " + side + "/modes_before; i=0; while [ ! -e " + side +
         "/start ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; sh -c 'echo $$ > " +
         "\"$0/pid\"; exec \"$1\"' " + side + " '" + sortModule() + "'; s=$?; stty -g > " + side +
         "/modes_after; (exit $s)";
}

std::set<std::string> filesIn(const std::filesystem::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

// The dialogue's questions in order and the answer each gets.
const std::vector<DialogueStep> DIALOGUE = {{"SORT FIELD # 1:____________", "CITY"},
                                            {" 15:LENGTH?__", "8"},
                                            {"SORT FIELD # 2:____________", ""},
                                            {"Ascending or Descending(A or D):_", "A"}};

TEST(SignalEndToEnd, StopSignalsInTheDialogueGiveTheTerminalBackAndChangeNothing) {
  SKIP_WITHOUT_TMUX();
  const struct {
    int sig;
    int answered;       // questions answered before the signal
    const char* typed;  // typed into the next one, without Enter
  } cases[] = {
      {SIGTERM, 0, ""}, {SIGHUP, 0, ""},   {SIGTERM, 1, "1"},
      {SIGHUP, 3, "D"}, {SIGINT, 0, "CI"}, {SIGQUIT, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + " at '" + DIALOGUE[c.answered].prompt + "'");
    RunDirectories dirs;
    const TestDatabase db = peopleDatabase(50);
    const std::string handoff = prepareRun(dirs, db, 12, 80);
    const std::optional<std::string> index = readFile(dirs.db / "PEOPLE.INX");
    const std::set<std::string> files = filesIn(dirs.db);
    TmuxSession session(dirs.db, commandWithModes(dirs), dirs.side / "status");
    ASSERT_TRUE(waitForFile(dirs.side / "modes_before"));
    const std::string modesBefore = session.terminalModes();
    writeFile(dirs.side / "start", "");

    // The questions before the signal answered, the next one's answer typed without Enter.
    std::vector<DialogueStep> steps(DIALOGUE.begin(), DIALOGUE.begin() + c.answered);
    steps.push_back({DIALOGUE[static_cast<size_t>(c.answered)].prompt, c.typed});
    ASSERT_NO_FATAL_FAILURE(answerSteps(session, steps, false));
    const std::optional<std::string> pid = readFile(dirs.side / "pid");
    ASSERT_TRUE(pid.has_value());
    ASSERT_EQ(0, ::kill(std::atoi(pid->c_str()), c.sig));

    EXPECT_EQ(128 + c.sig, session.waitForExit());
    EXPECT_EQ(readFile(dirs.side / "modes_before"), readFile(dirs.side / "modes_after"));
    EXPECT_EQ(modesBefore, session.terminalModes());
    EXPECT_EQ(handoff, readFile(dirs.db / "CHAIN.EZ"));
    EXPECT_EQ(index, readFile(dirs.db / "PEOPLE.INX"));
    EXPECT_EQ(db.headerBytes(), readFile(dirs.db / "PEOPLE.HDR"));
    EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "PEOPLE.DTA"));
    EXPECT_EQ(files, filesIn(dirs.db));
    EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
  }
}

// Runs the module under a limit of its process (`ulimit` arguments) over 2000 records whose
// index records are `indexRecordLength` bytes, answers the dialogue, and expects the run to
// end in `stopLine` with the terminal back, the old files and no aside file.
void expectLimitEndsInStop(const std::string& limit, int indexRecordLength,
                           const std::string& stopLine) {
  RunDirectories dirs;
  const TestDatabase db = peopleDatabase(2000);
  const std::string handoff = prepareRun(dirs, db, indexRecordLength, 80);
  const std::set<std::string> files = filesIn(dirs.db);
  const std::optional<std::string> index = readFile(dirs.db / "PEOPLE.INX");
  const std::string side = "'" + dirs.side.string() + "'";
  TmuxSession session(dirs.db,
                      "stty -g > " + side + "/modes_before; sh -c 'ulimit " + limit +
                          "; exec \"$0\"' '" + sortModule() + "'; s=$?; stty -g > " + side +
                          "/modes_after; (exit $s)",
                      dirs.side / "status");
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, DIALOGUE));

  EXPECT_EQ(1, session.waitForExit(std::chrono::seconds(20))) << shown(session.screen());
  EXPECT_TRUE(session.waitForText(stopLine)) << shown(session.screen());
  EXPECT_EQ(readFile(dirs.side / "modes_before"), readFile(dirs.side / "modes_after"));
  EXPECT_EQ(handoff, readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(index, readFile(dirs.db / "PEOPLE.INX"));
  EXPECT_EQ(files, filesIn(dirs.db));
  EXPECT_FALSE(std::filesystem::exists(dirs.side / "chain_seen"));
}

// A file-size limit of the module's process is a disk that fills as the index is written: the
// write past the limit fails instead of ending the process, and the run ends in the stop for a
// full disk. 2001 index records of 1024 bytes go far past a limit of 100 KiB.
TEST(SignalEndToEnd, FileSizeLimitInTheBuildStopsAsADiskFull) {
  SKIP_WITHOUT_TMUX();
  expectLimitEndsInStop("-f 100", 1024, "Disk full at address 0007:0005");
}

// A memory limit of the module's process: it starts in less than 5 MB of address space (it
// carries its C++ and terminal libraries and maps no other than the C library) and reaches
// the dialogue, but an index image of 8 MB cannot be assembled in 10 MB. The run ends in the stop
// "Out of memory".
TEST(SignalEndToEnd, MemoryLimitInTheBuildStopsAsOutOfMemory) {
  SKIP_WITHOUT_TMUX();
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers reserve more address space than any such limit";
#endif
  expectLimitEndsInStop("-v 10000", 4000, "Out of memory at address 0001:0001");
}

}  // namespace
}  // namespace vellumo::e2e
