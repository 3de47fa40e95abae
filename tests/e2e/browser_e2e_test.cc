// The main module's browser as a user drives it in a real terminal of 80 by 24: a whole visit
// (open, move, edit, add, delete, find, sort through the module and come back, quit), a full
// disk, and a change by another program. The files expected are worked out here from the
// records, the index by the fixture's own stable sort.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

namespace fs = std::filesystem;

constexpr int ROWS = 24;
// The rows of the window: the browser's rows 2 to 25.
constexpr int STATUS = 1;
constexpr int FIRST_RECORD = 3;
constexpr int MESSAGE = 23;
constexpr int KEYS = 24;
const char* const KEY_LINE =
    "Enter edit  a add  d delete  / find  n next  g go to  s sort  ? keys  q quit";
const int INDEX_LENGTH = 10;  // two characters of three fields and four digits
const TestSortField BY_CITY{1, 8};
const TestSortField BY_AGE{2, 3};

std::string padded(const std::string& text, size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// NAME 10, CITY 8, AGE# 3 (right-justified, as import stores it).
std::string clubRecord(const std::string& name, const std::string& city, int age) {
  const std::string number = std::to_string(age);
  return padded(name, 10) + padded(city, 8) + std::string(3 - number.size(), ' ') + number;
}

TestDatabase club() {
  return {
      "CLUB",
      {{"NAME", 10}, {"CITY", 8}, {"AGE#", 3}},
      {clubRecord("Ann", "Oslo", 42), clubRecord("Bo", "Bergen", 7), clubRecord("Cy", "Alta", 19),
       clubRecord("Di", "Oslo", 7), clubRecord("Ed", "Bergen", 33), clubRecord("Flo", "Alta", 61)}};
}

// The database in `dirs.db` with its index sorted by city, as `vellumo sort CLUB CITY:8 A`
// leaves it.
void writeSortedByCity(const RunDirectories& dirs, const TestDatabase& db) {
  db.writeTo(dirs.db);
  const std::string index = db.expectedIndex({BY_CITY}, true, INDEX_LENGTH);
  writeFile(dirs.db / "CLUB.INX", index);
  writeFile(dirs.db / "CLUB.ORD", fakes::modelOrderFile("CITY:8 A", index));
}

// A list row: the cursor's mark, the record number in four columns, two blanks, the fields in
// columns of 10, 8 and 4 (AGE# under its longer name, on the right).
std::string listRow(bool cursor, int record, const std::string& text) {
  std::string number = std::to_string(record);
  number.insert(0, 4 - number.size(), ' ');
  return (cursor ? "\u25BA" : " ") + number + "  " + text.substr(0, 10) + " " + text.substr(10, 8) +
         "  " + text.substr(18, 3);
}

// The command started once side/start exists, so that the test reads the terminal's modes as
// the shell left them first.
std::string gated(const RunDirectories& dirs, const std::string& command) {
  return "while [ ! -e '" + (dirs.side / "start").string() + "' ]; do sleep 0.02; done; " + command;
}

// The browser on CLUB as writeSortedByCity leaves it, its cursor on record 3, the first by
// city: Enter opens that record's form.
void openTheFormOnRecord3(TmuxSession& session) {
  ASSERT_TRUE(session.waitForText("; CITY:8 ascending; index checks")) << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(STATUS, "Record 3 of CLUB")) << shown(session.screen());
}

std::string browserOn(const std::string& name) { return "'" + mainModule() + "' " + name; }

TEST(BrowserEndToEnd, AWholeVisitKeepsTheFilesAndTheIndexInStepAndLeavesTheTerminalAsItWas) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  TestDatabase db = club();
  writeSortedByCity(dirs, db);
  TmuxSession session(dirs.db, gated(dirs, browserOn("CLUB")), dirs.side / "status", 80, ROWS);
  const std::string modes = session.terminalModes();
  writeFile(dirs.side / "start", "");

  // Open: Alta (records 3, 6), Bergen (2, 5), Oslo (1, 4), the cursor on the first.
  std::vector<std::string> expected = {
      "CLUB: 6 records, 6 in the index; CITY:8 ascending; index checks",
      "       NAME       CITY     AGE#"};
  for (int record : {3, 6, 2, 5, 1, 4})
    expected.push_back(listRow(record == 3, record, db.records[static_cast<size_t>(record - 1)]));
  expected.resize(KEYS - 1);
  expected.push_back(KEY_LINE);
  EXPECT_TRUE(session.waitForScreen(expected)) << shown(session.screen());
  EXPECT_FALSE(session.alternateOn());

  // Edit: record 6 moves from Alta to Bergen.
  session.press("Down");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(STATUS, "Record 6 of CLUB")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD, "\u25BANAME                    (10) Flo_______"))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForModes("cursor 1")) << "the caret shows";
  session.press("Tab");
  for (int i = 0; i < 4; ++i) session.press("BSpace");
  session.type("Bergen");
  session.press("Enter");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "record 6 saved; index rebuilt"))
      << shown(session.screen());
  const std::string before = db.dataBytes();
  db.records[5] = clubRecord("Flo", "Bergen", 61);
  const std::optional<std::string> data = readFile(dirs.db / "CLUB.DTA");
  EXPECT_EQ(db.dataBytes(), data);
  // Only record 6's CITY differs: bytes 5 * 22 + 10 to 5 * 22 + 17 ("Alta" became "Bergen").
  ASSERT_TRUE(data && data->size() == before.size());
  for (size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(before[i] == (*data)[i] || (i >= 120 && i < 126)) << "byte " << i;
  EXPECT_EQ("", firstDifference(db.expectedIndex({BY_CITY}, true, INDEX_LENGTH),
                                readFile(dirs.db / "CLUB.INX")));
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD + 3, listRow(true, 6, db.records[5])))
      << shown(session.screen());

  // Add a seventh record, then delete record 2: the records after it move up.
  session.type("a");
  ASSERT_TRUE(session.waitForRow(STATUS, "New record 7 of CLUB")) << shown(session.screen());
  session.type("Gus");
  session.press("Tab");
  session.type("Alta");
  session.press("Tab");
  session.type("5");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "record 7 added; index rebuilt"))
      << shown(session.screen());
  db.records.push_back(clubRecord("Gus", "Alta", 5));
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  session.type("g2");
  session.press("Enter");
  session.type("d");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "Delete record 2? (y/n)")) << shown(session.screen());
  session.type("y");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "record 2 deleted; index rebuilt"))
      << shown(session.screen());
  db.records.erase(db.records.begin() + 1);
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  EXPECT_EQ("", firstDifference(db.expectedIndex({BY_CITY}, true, INDEX_LENGTH),
                                readFile(dirs.db / "CLUB.INX")));
  EXPECT_TRUE(
      session.waitForRow(STATUS, "CLUB: 6 records, 6 in the index; CITY:8 ascending; index checks"))
      << shown(session.screen());

  // Find: Alta (2, 6), Bergen (4, 5), Oslo (1, 3); the cursor stayed on the deleted record's
  // row, now record 4's; the next record holding "berg" is 5.
  session.type("/bErg");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "found \"bErg\"")) << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD + 3, listRow(true, 5, db.records[4])))
      << shown(session.screen());

  // Sort through the module, by age descending, and come back on record 5.
  session.type("s");
  ASSERT_TRUE(session.waitForText("Enter starts it, Esc goes back")) << shown(session.screen());
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "AGE#"},
                                                {" 3:LENGTH?__", "3"},
                                                {"SORT FIELD # 2:____________", ""},
                                                {"Ascending or Descending(A or D):_", "D"}}));
  // Ages 42, 19, 7, 33, 61, 5 for records 1 to 6. What the dialogue was answered is not
  // written back: the order shown is worked out from the index.
  std::vector<std::string> sorted = {
      "CLUB: 6 records, 6 in the index; worked out: AGE#:3 descending; index checks", expected[1]};
  for (int record : {5, 1, 4, 2, 3, 6})
    sorted.push_back(listRow(record == 5, record, db.records[static_cast<size_t>(record - 1)]));
  sorted.resize(MESSAGE - 1);
  sorted.push_back("the sort rebuilt the index: the records are in its new order");
  sorted.push_back(KEY_LINE);
  ASSERT_TRUE(session.waitForScreen(sorted)) << shown(session.screen());
  EXPECT_EQ("", firstDifference(db.expectedIndex({BY_AGE}, false, INDEX_LENGTH),
                                readFile(dirs.db / "CLUB.INX")));

  // Quit: a blank window, the shell's line at its top, the terminal's modes as they were.
  session.type("q");
  ASSERT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_EQ(std::vector<std::string>(ROWS, ""), session.screen());
  EXPECT_FALSE(session.alternateOn());
  EXPECT_EQ(modes, session.terminalModes());
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
}

TEST(BrowserEndToEnd, AFullDiskLeavesTheOldDataFileSaysSoAndKeepsTheBrowserOpen) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  // 600 records of 22 bytes: a data file of 13,312 bytes, past a limit of 10 KiB.
  TestDatabase db = club();
  for (int i = 7; i <= 600; ++i)
    db.records.push_back(clubRecord("M" + std::to_string(i), "Oslo", i % 90));
  writeSortedByCity(dirs, db);
  const std::optional<std::string> data = readFile(dirs.db / "CLUB.DTA");
  const std::optional<std::string> index = readFile(dirs.db / "CLUB.INX");
  TmuxSession session(dirs.db, "(ulimit -f 10; " + browserOn("CLUB") + ")", dirs.side / "status",
                      80, ROWS);
  ASSERT_NO_FATAL_FAILURE(openTheFormOnRecord3(session));
  session.type("y");
  for (int i = 0; i < 3; ++i) session.press("Enter");
  ASSERT_TRUE(session.waitForRow(MESSAGE,
                                 "CLUB.DTA cannot be written: the disk is full; nothing "
                                 "was changed"))
      << shown(session.screen());
  EXPECT_EQ(data, readFile(dirs.db / "CLUB.DTA"));
  EXPECT_EQ(index, readFile(dirs.db / "CLUB.INX"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD, listRow(true, 3, db.records[2])))
      << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

// The lines of `text`, each ended by a line feed.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    lines.push_back(text.substr(at, end - at));
  return lines;
}

// A deletion killed at each rename it makes: the record of the replacement (from its name
// aside), the data file, the index, the order file. Each point's outcome is fixed: killed before
// the record stands, the replacement is nobody's and the next command finds the old records;
// from then on the next command completes it and finds the new ones. Never a mix, and nothing
// of the replacement is left: no aside file, no record (`.set`, `.set.tmp`), no old file kept.
TEST(BrowserEndToEnd, AChangeKilledAtEachRenameLeavesTheOldPairOrTheNew) {
  SKIP_WITHOUT_TMUX();
  SKIP_WITHOUT_STRACE();
  const struct {
    int rename;
    bool newRecords;
  } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE("killed at rename " + std::to_string(c.rename));
    RunDirectories dirs;
    const TestDatabase db = club();
    writeSortedByCity(dirs, db);
    const std::vector<std::string> names = directoryNames(dirs.db);
    const Outcome before = run(dirs.db, dirs.side, {mainModule(), "export", "CLUB"});
    ASSERT_EQ(0, before.status) << before.err;
    // The cursor starts on the first record in index order: the one deleted.
    const std::vector<std::string> oldRows = linesOf(before.out);
    std::vector<std::string> newRows = oldRows;
    newRows.erase(newRows.begin() + 1);
    std::string command;
    for (const std::string& word : underStrace(
             "rename:signal=SIGKILL:when=" + std::to_string(c.rename), {mainModule(), "CLUB"}))
      command += "'" + word + "' ";
    TmuxSession session(dirs.db, command, dirs.side / "status", 80, ROWS);
    ASSERT_TRUE(session.waitForText("; CITY:8 ascending; index checks")) << shown(session.screen());
    session.type("d");
    ASSERT_TRUE(session.waitForText("(y/n)")) << shown(session.screen());
    session.type("y");
    EXPECT_EQ(128 + SIGKILL, session.waitForExit()) << shown(session.screenWithHistory());
    const Outcome check = run(dirs.db, dirs.side, {mainModule(), "check", "CLUB"});
    EXPECT_EQ(0, check.status) << check.out << check.err;
    const Outcome after = run(dirs.db, dirs.side, {mainModule(), "export", "CLUB"});
    EXPECT_EQ(c.newRecords ? newRows : oldRows, linesOf(after.out));
    EXPECT_EQ(names, directoryNames(dirs.db));
  }
}

// The message of the browser's rows above the key line: up to three rows, broken at blanks,
// that are no list rows.
std::string messageOn(const std::vector<std::string>& screen) {
  std::string text;
  for (int r = MESSAGE - 2; r <= MESSAGE; ++r) {
    std::string line = screen[static_cast<size_t>(r - 1)];
    line.erase(line.find_last_not_of(' ') + 1);
    if (line.empty() || line[0] == ' ' || line.starts_with("\u25BA")) continue;
    text += (text.empty() ? "" : " ") + line;
  }
  return text;
}

// A save whose index cannot be renamed into place (strace fails the third rename: the
// record's, the data file's, the index's, before the order file's): the data file is put back
// and the browser says
// nothing changed. With every rename from then on refused, it can neither put the data file
// back nor rename the index: the line says which file is new, and the next command
// completes the replacement.
TEST(BrowserEndToEnd, ASaveWhoseRenameFailsSaysWhatItLeft) {
  SKIP_WITHOUT_TMUX();
  SKIP_WITHOUT_STRACE();
  const struct {
    const char* injection;
    std::string message;
  } cases[] = {
      {"rename:error=EIO:when=3",
       "CLUB.DTA, CLUB.INX, CLUB.ORD cannot be written: the disk reports an error; nothing was "
       "changed"},
      {"rename:error=EIO:when=3+",
       "CLUB.DTA, CLUB.INX, CLUB.ORD could be neither replaced nor put back: the disk reports an "
       "error; now CLUB.DTA is new and CLUB.INX, CLUB.ORD are old, and the next vellumo command "
       "here completes the replacement"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.injection);
    RunDirectories dirs;
    const TestDatabase db = club();
    writeSortedByCity(dirs, db);
    const Outcome before = run(dirs.db, dirs.side, {mainModule(), "export", "CLUB"});
    std::string command;
    for (const std::string& word : underStrace(c.injection, {mainModule(), "CLUB"}))
      command += "'" + word + "' ";
    TmuxSession session(dirs.db, command, dirs.side / "status", 80, ROWS);
    ASSERT_NO_FATAL_FAILURE(openTheFormOnRecord3(session));
    // Cy becomes Zed: its index entry changes, so the save replaces all three files (a
    // change the index does not show replaces the data file alone).
    session.press("BSpace");
    session.press("BSpace");
    session.type("Zed");
    for (int i = 0; i < 3; ++i) session.press("Enter");
    std::vector<std::string> screen;
    EXPECT_TRUE(waitUntil([&] {
      screen = session.screen();
      return messageOn(screen) == c.message;
    })) << shown(screen);
    const bool takenBack = c.message.ends_with("nothing was changed");
    EXPECT_EQ(takenBack, readFile(dirs.db / "CLUB.DTA") == db.dataBytes());
    EXPECT_EQ(db.expectedIndex({BY_CITY}, true, INDEX_LENGTH), readFile(dirs.db / "CLUB.INX"));
    session.type("q");
    EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
    // The next command finds one whole set: the old one, or the new one it completed.
    const Outcome check = run(dirs.db, dirs.side, {mainModule(), "check", "CLUB"});
    EXPECT_EQ(0, check.status) << check.out << check.err;
    const Outcome after = run(dirs.db, dirs.side, {mainModule(), "export", "CLUB"});
    EXPECT_EQ(takenBack, after.out == before.out) << after.out;
    EXPECT_EQ((std::vector<std::string>{"CLUB.DTA", "CLUB.HDR", "CLUB.INX", "CLUB.ORD"}),
              directoryNames(dirs.db));
  }
}

TEST(BrowserEndToEnd, AChangeByAnotherProgramIsNotOverwrittenButReadAgain) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = club();
  writeSortedByCity(dirs, db);
  TmuxSession session(dirs.db, browserOn("CLUB"), dirs.side / "status", 80, ROWS);
  ASSERT_NO_FATAL_FAILURE(openTheFormOnRecord3(session));
  // While the form is open another program adds a record; the browser waits for a key.
  TestDatabase theirs = db;
  theirs.records.push_back(clubRecord("Hal", "Oslo", 50));
  writeFile(dirs.db / "CLUB.DTA", theirs.dataBytes());
  session.type("X");
  for (int i = 0; i < 3; ++i) session.press("Enter");
  ASSERT_TRUE(session.waitForRow(MESSAGE,
                                 "CLUB.DTA was changed by another program: read again, "
                                 "the change not made"))
      << shown(session.screen());
  EXPECT_EQ(theirs.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  EXPECT_EQ(db.expectedIndex({BY_CITY}, true, INDEX_LENGTH), readFile(dirs.db / "CLUB.INX"));
  EXPECT_TRUE(session.waitForRow(
      STATUS, "CLUB: 7 records, 6 in the index; record order; index does not check"))
      << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

// A change that only the data file's identity tells: the same bytes renamed into its place (a
// new file), or a byte written in place with its modification time put back (only the change
// time moves). The browser finds each without reading the file and reads it again instead of
// saving over it. Before the write the test waits until the file system's clock has passed the
// file's own change time, so that the write's is later whatever the clock's grain.
TEST(BrowserEndToEnd, AChangeThatOnlyTheDataFilesIdentityTellsIsReadAgain) {
  SKIP_WITHOUT_TMUX();
  const struct {
    const char* what;
    bool inPlace;
  } cases[] = {{"the same bytes renamed into place", false},
               {"a byte written in place, its time put back", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunDirectories dirs;
    const TestDatabase db = club();
    writeSortedByCity(dirs, db);
    const fs::path data = dirs.db / "CLUB.DTA";
    TmuxSession session(dirs.db, browserOn("CLUB"), dirs.side / "status", 80, ROWS);
    ASSERT_NO_FATAL_FAILURE(openTheFormOnRecord3(session));
    TestDatabase theirs = db;
    if (c.inPlace) {
      struct stat before;
      ASSERT_EQ(0, ::stat(data.c_str(), &before));
      const fs::path probe = dirs.side / "probe";
      const auto later = [](const timespec& a, const timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
      };
      for (struct stat now = before; !later(now.st_ctim, before.st_ctim);) {
        writeFile(probe, "x");
        ASSERT_EQ(0, ::stat(probe.c_str(), &now));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      theirs.records[0] = clubRecord("Amy", "Oslo", 42);
      const std::string bytes = theirs.dataBytes();
      ASSERT_EQ(readFile(data)->size(), bytes.size());
      const int fd = ::open(data.c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::pwrite(fd, bytes.data(), bytes.size(), 0));
      const timespec times[2] = {before.st_atim, before.st_mtim};
      ASSERT_EQ(0, ::futimens(fd, times));
      ::close(fd);
    } else {
      writeFile(dirs.side / "CLUB.DTA", db.dataBytes());
      fs::rename(dirs.side / "CLUB.DTA", data);
    }
    session.type("X");
    for (int i = 0; i < 3; ++i) session.press("Enter");
    ASSERT_TRUE(session.waitForRow(MESSAGE,
                                   "CLUB.DTA was changed by another program: read again, "
                                   "the change not made"))
        << shown(session.screen());
    EXPECT_EQ(theirs.dataBytes(), readFile(data));
    EXPECT_EQ(db.expectedIndex({BY_CITY}, true, INDEX_LENGTH), readFile(dirs.db / "CLUB.INX"));
    session.type("q");
    EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  }
}

// The test holds the directory as a run holds it (flock on the directory) while the browser
// saves; once the browser waits for it, the test changes the data file inside its hold and
// lets go: the browser reads the data file again only under the hold, so it sees the change.
TEST(BrowserEndToEnd, AChangeWaitsForTheDirectoryAndComparesTheDataFileUnderTheHold) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = club();
  writeSortedByCity(dirs, db);
  TmuxSession session(dirs.db, browserOn("CLUB"), dirs.side / "status", 80, ROWS);
  ASSERT_NO_FATAL_FAILURE(openTheFormOnRecord3(session));
  session.type("X");
  const int hold = ::open(dirs.db.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(hold, 0);
  ASSERT_EQ(0, ::flock(hold, LOCK_EX));
  for (int i = 0; i < 3; ++i) session.press("Enter");
  ASSERT_TRUE(waitUntil([&] { return waitersFor(dirs.db) > 0; }))
      << "the browser waits for the directory";
  TestDatabase theirs = db;
  theirs.records[2] = clubRecord("Cyd", "Alta", 19);
  writeFile(dirs.db / "CLUB.DTA", theirs.dataBytes());
  ::close(hold);
  ASSERT_TRUE(session.waitForRow(MESSAGE,
                                 "CLUB.DTA was changed by another program: read again, "
                                 "the change not made"))
      << shown(session.screen());
  EXPECT_EQ(theirs.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

// The browser on `name`, its process id written to side/pid.
std::string browserWithPid(const RunDirectories& dirs, const std::string& name) {
  return "sh -c 'echo $$ > \"$0/pid\"; exec \"$1\" " + name + "' '" + dirs.side.string() + "' '" +
         mainModule() + "'";
}

pid_t browserPid(const RunDirectories& dirs) {
  const std::optional<std::string> pid = readFile(dirs.side / "pid");
  return pid ? static_cast<pid_t>(std::atoi(pid->c_str())) : -1;
}

// Presses `keys` (tmux's names), which send `bytes` bytes, and waits until the browser has
// read them all: a window made larger only then has them typed while the notice showed.
bool pressAndWaitTillRead(TmuxSession& session, pid_t pid, const std::vector<std::string>& keys,
                          long long bytes) {
  const long long before = bytesRead(pid);
  for (const std::string& key : keys) session.press(key);
  return before >= 0 &&
         waitUntil([&] { return bytesRead(pid) >= before + bytes && typedAllRead(pid); });
}

TEST(BrowserEndToEnd, ASmallWindowShowsTheSizeNeededUntilItIsMadeLarger) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  writeSortedByCity(dirs, club());
  TmuxSession session(dirs.db, browserWithPid(dirs, "CLUB"), dirs.side / "status", 60, ROWS);
  ASSERT_TRUE(session.waitForRow(1, "This window is 60x24; vellumo needs 80x24 or more. Make the"))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(2, "window larger to go on.")) << shown(session.screen());
  // A key typed meanwhile is dropped: the cursor stays on the first record.
  EXPECT_TRUE(pressAndWaitTillRead(session, browserPid(dirs), {"Down"}, 3))
      << "the browser reads what is typed at the notice";
  session.resize(80, ROWS);
  ASSERT_TRUE(session.waitForRow(STATUS,
                                 "CLUB: 6 records, 6 in the index; CITY:8 ascending; "
                                 "index checks"))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD, listRow(true, 3, club().records[2])))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD + 1, listRow(false, 6, club().records[5])))
      << shown(session.screen());
  // Ctrl-C leaves as q does: the terminal is raw, so it is a key, not a signal.
  session.press("C-c");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_EQ(std::vector<std::string>(ROWS, ""), session.screen());
}

// d and y typed blind at the size notice would delete a record whose question nobody saw: the
// browser drops what is typed there, q with it, but for Ctrl-C, which leaves once it shows.
TEST(BrowserEndToEnd, KeysTypedAtTheSizeNoticeAreDroppedButCtrlCLeaves) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = club();
  writeSortedByCity(dirs, db);
  const std::optional<std::string> index = readFile(dirs.db / "CLUB.INX");
  TmuxSession session(dirs.db, browserWithPid(dirs, "CLUB"), dirs.side / "status", 80, ROWS);
  std::vector<std::string> list = {
      "CLUB: 6 records, 6 in the index; CITY:8 ascending; index checks",
      "       NAME       CITY     AGE#"};
  for (int record : {3, 6, 2, 5, 1, 4})
    list.push_back(listRow(record == 3, record, db.records[static_cast<size_t>(record - 1)]));
  list.resize(KEYS - 1);
  list.push_back(KEY_LINE);
  ASSERT_TRUE(session.waitForScreen(list)) << shown(session.screen());
  const pid_t pid = browserPid(dirs);

  std::vector<std::string> notice = {
      "This window is 80x20; vellumo needs 80x24 or more. Make the window larger to go", "on."};
  notice.resize(20);
  session.resize(80, 20);
  ASSERT_TRUE(session.waitForScreen(notice)) << shown(session.screen());
  EXPECT_TRUE(pressAndWaitTillRead(session, pid, {"d", "y", "q"}, 3))
      << "the browser reads what is typed at the notice";
  session.resize(80, ROWS);
  EXPECT_TRUE(session.waitForScreen(list)) << shown(session.screen());
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  EXPECT_EQ(index, readFile(dirs.db / "CLUB.INX"));
  EXPECT_EQ(std::nullopt, session.waitForExit(std::chrono::milliseconds(0)))
      << "q typed at the notice is dropped too";

  session.resize(80, 20);
  ASSERT_TRUE(session.waitForScreen(notice)) << shown(session.screen());
  EXPECT_TRUE(pressAndWaitTillRead(session, pid, {"d", "C-c", "y"}, 3))
      << "the browser reads what is typed at the notice";
  session.resize(80, ROWS);
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  EXPECT_EQ(index, readFile(dirs.db / "CLUB.INX"));
}

// WIDE: NAME 10, CITY 8, NOTE 60, AGE# 3, 30 records: a line of 85 columns, 92 with the
// record numbers.
TestDatabase wideDatabase() {
  TestDatabase db{"WIDE", {{"NAME", 10}, {"CITY", 8}, {"NOTE", 60}, {"AGE#", 3}}, {}};
  for (int r = 1; r <= 30; ++r) {
    const std::string age = std::to_string(r + 20);
    db.records.push_back(padded("Name" + std::to_string(r), 10) + padded("City", 8) +
                         padded("note " + std::to_string(r) + " ends at the far right", 59) + "|" +
                         std::string(3 - age.size(), ' ') + age);
  }
  return db;
}

// The browser on WIDE in a window of `columns` by `rows`, the cursor on record 1, as the
// window shows it (rows without their trailing blanks, cut at the window's edge).
std::vector<std::string> wideScreen(const TestDatabase& db, int columns, int rows) {
  std::vector<std::string> screen = {
      "WIDE: 30 records, 30 in the index; worked out: AGE#:3 ascending; index checks",
      "       NAME       CITY     NOTE" + std::string(57, ' ') + "AGE#"};
  for (int r = 1; r <= 30 && static_cast<int>(screen.size()) < rows - 2; ++r) {
    const std::string& text = db.records[static_cast<size_t>(r - 1)];
    std::string number = std::to_string(r);
    number.insert(0, 4 - number.size(), ' ');
    screen.push_back(std::string(r == 1 ? "\u25BA" : " ") + number + "  " + text.substr(0, 10) +
                     " " + text.substr(10, 8) + " " + text.substr(18, 60) + "  " +
                     text.substr(78, 3));
  }
  screen.resize(static_cast<size_t>(rows - 1));
  screen.push_back(KEY_LINE);
  for (std::string& row : screen) {
    // The mark is three bytes of UTF-8 and one column.
    const size_t bytes = static_cast<size_t>(columns) + (row.starts_with("\u25BA") ? 2 : 0);
    if (row.size() > bytes) row.resize(bytes);
    row.erase(row.find_last_not_of(' ') + 1);
  }
  return screen;
}

// Each change of the window's size lays the list out again for it at once: every row between
// the status line on the first and the keys on the last holds a record while there are any,
// and the lines reach the right edge; below 80x24 the size needed shows instead.
TEST(BrowserEndToEnd, TheListFillsTheWindowAndIsLaidOutAgainWhenItIsResized) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = wideDatabase();
  db.writeTo(dirs.db);
  TmuxSession session(dirs.db, browserOn("WIDE"), dirs.side / "status", 80, 24);
  ASSERT_TRUE(session.waitForScreen(wideScreen(db, 80, 24))) << shown(session.screen());
  session.resize(120, 40);
  ASSERT_TRUE(session.waitForScreen(wideScreen(db, 120, 40))) << shown(session.screen());
  session.resize(100, 30);
  ASSERT_TRUE(session.waitForScreen(wideScreen(db, 100, 30))) << shown(session.screen());
  session.resize(70, 24);
  std::vector<std::string> notice = {
      "This window is 70x24; vellumo needs 80x24 or more. Make the window", "larger to go on."};
  notice.resize(24);
  ASSERT_TRUE(session.waitForScreen(notice)) << shown(session.screen());
  session.resize(80, 24);
  ASSERT_TRUE(session.waitForScreen(wideScreen(db, 80, 24))) << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

TEST(BrowserEndToEnd, TheGlyphsOfCodePage437ShowAndAreTypedAsTheModuleShowsThem) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  TestDatabase db = club();
  // Codes 130 (e acute), 1 (a smiling face), 219 (a full block) and 20 (a pilcrow) in names.
  db.records[0] = clubRecord("Ren\x82", "\x01\xdb\x14", 42);
  writeSortedByCity(dirs, db);
  TmuxSession session(dirs.db, browserOn("CLUB"), dirs.side / "status", 80, ROWS);
  ASSERT_TRUE(session.waitForText("; CITY:8 ascending; index checks")) << shown(session.screen());
  // Record 1's city sorts first: code 1 before every letter.
  EXPECT_TRUE(
      session.waitForRow(FIRST_RECORD, "\u25BA   1  Ren\u00E9       \u263A\u2588\u00B6        42"))
      << shown(session.screen());
  // Typed in the form: a character of the code page goes in by its code, another is refused.
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(STATUS, "Record 1 of CLUB")) << shown(session.screen());
  session.type("\u00F8");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "\u00F8 (U+00F8) has no code in code page 437"))
      << shown(session.screen());
  session.type("\u00E5");
  for (int i = 0; i < 3; ++i) session.press("Enter");
  // The name's fifth character is in no key and no index entry: the index stays as it was.
  ASSERT_TRUE(session.waitForRow(MESSAGE, "record 1 saved; index unchanged"))
      << shown(session.screen());
  db.records[0] = clubRecord("Ren\x82\x86", "\x01\xdb\x14", 42);
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

// Record 3's AGE# 19 becomes 29 by typing over it, with nothing deleted first. A refused
// character is named as itself; the key that switches to typing over takes the line away.
TEST(BrowserEndToEnd, TheFormTypesOverAfterInsertAndNamesARefusedCharacterAsItself) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  TestDatabase db = club();
  writeSortedByCity(dirs, db);
  TmuxSession session(dirs.db, browserOn("CLUB"), dirs.side / "status", 80, ROWS);
  ASSERT_NO_FATAL_FAILURE(openTheFormOnRecord3(session));
  const std::string inserting =
      "Enter next/save  Tab Up Down field  Del BkSp  Esc cancel  Ins: inserting";
  EXPECT_TRUE(session.waitForRow(KEYS, inserting)) << shown(session.screen());
  session.press("Tab");
  session.press("Tab");
  session.press("Home");
  session.type("\u00F8");
  const std::string refused = "\u00F8 (U+00F8) has no code in code page 437";
  ASSERT_TRUE(session.waitForRow(MESSAGE, refused)) << shown(session.screen());
  session.press("IC");
  ASSERT_TRUE(session.waitForRow(
      KEYS, "Enter next/save  Tab Up Down field  Del BkSp  Esc cancel  Ins: typing over"))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(MESSAGE, "")) << shown(session.screen());
  session.type("2");
  EXPECT_TRUE(session.waitForRow(FIRST_RECORD + 2, "\u25BAAGE#                     (3) 29_"))
      << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "record 3 saved; index rebuilt"))
      << shown(session.screen());
  db.records[2] = clubRecord("Cy", "Alta", 29);
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

// Pasted into the form, "X", line breaks and "dy" used to save the record and delete the one
// under the cursor. Marked as a paste, it is text: in the form it goes into the field, in the
// list it does nothing, in Find it is the text to find. Leaving, the browser turns the marking
// off again: what is pasted into the shell's next command comes unmarked.
TEST(BrowserEndToEnd, APasteIsTextAndNeverKeys) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  const TestDatabase db = club();
  writeSortedByCity(dirs, db);
  const std::optional<std::string> index = readFile(dirs.db / "CLUB.INX");
  const std::string done = (dirs.side / "done").string();
  const std::string after = (dirs.side / "after").string();
  TmuxSession session(dirs.db,
                      browserOn("CLUB") + "; touch '" + done + "'; head -n 1 > '" + after + "'",
                      dirs.side / "status", 80, ROWS);
  ASSERT_NO_FATAL_FAILURE(openTheFormOnRecord3(session));
  session.paste("X\n\ndy");
  ASSERT_TRUE(session.waitForRow(FIRST_RECORD, "\u25BANAME                    (10) CyX dy____"))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(STATUS, "Record 3 of CLUB")) << shown(session.screen());
  session.press("Escape");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "record 3 unchanged")) << shown(session.screen());
  session.paste("dy\n");
  ASSERT_TRUE(session.waitForRow(
      MESSAGE, "a paste does nothing here: it goes into the form's fields and the questions"))
      << shown(session.screen());
  session.type("/");
  session.paste("bergen\n");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "Find: bergen")) << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(MESSAGE, "found \"bergen\"")) << shown(session.screen());
  EXPECT_EQ(db.dataBytes(), readFile(dirs.db / "CLUB.DTA"));
  EXPECT_EQ(index, readFile(dirs.db / "CLUB.INX"));
  session.type("q");
  ASSERT_TRUE(waitForFile(done)) << shown(session.screenWithHistory());
  session.paste("plain\n");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_EQ("plain\n", readFile(after));
}

TEST(BrowserEndToEnd, WithoutCHAINEZTheDatabasesHereAreListedAndEnterOpensOne) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  writeSortedByCity(dirs, club());
  peopleDatabase(3).writeTo(dirs.db);
  TmuxSession session(dirs.db, "'" + mainModule() + "'", dirs.side / "status", 80, ROWS);
  std::vector<std::string> expected = {"The databases here: Enter opens the one under the cursor",
                                       "  NAME       FIELDS  RECORDS  INDEX",
                                       "\u25BA CLUB            3        6  index checks",
                                       "  PEOPLE          4        3  index checks"};
  expected.resize(KEYS - 1);
  expected.push_back("Up Down PgUp PgDn Home End move  Enter open  q quit");
  ASSERT_TRUE(session.waitForScreen(expected)) << shown(session.screen());
  session.press("Down");
  session.press("Enter");
  ASSERT_TRUE(session.waitForText(
      "PEOPLE: 3 records, 3 in the index; worked out: NAME:20 ascending; index checks"))
      << shown(session.screen());
  // q goes back to the list, the cursor on PEOPLE; q there leaves.
  session.type("q");
  expected[2] = "  CLUB            3        6  index checks";
  expected[3] = "\u25BA PEOPLE          4        3  index checks";
  ASSERT_TRUE(session.waitForScreen(expected)) << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_FALSE(fs::exists(dirs.db / "CHAIN.EZ"));

  // A directory without a database: one line, and nothing is shown or made.
  RunDirectories empty;
  TmuxSession none(empty.db, "'" + mainModule() + "'", empty.side / "status", 80, ROWS);
  EXPECT_EQ(1, none.waitForExit()) << shown(none.screen());
  std::vector<std::string> line = {
      "vellumo: no database here: vellumo import NAME FIELD:LENGTH... < rows.csv makes", "one"};
  line.resize(ROWS);
  EXPECT_EQ(line, none.screen());
  EXPECT_TRUE(fs::is_empty(empty.db));
}

// `vellumo` in a shell that gives it the marker of a sort it started itself: its own process
// number, "open" and the database, as `vellumo sort NAME` leaves it for the `vellumo` the
// module passes control back to.
std::string returningVellumo(const std::string& name) {
  return "sh -c 'VELLUMO_SORT_RUN=$$:open:" + name + " exec \"$0\"' '" + mainModule() + "'";
}

// The module handed control back for a database removed since: the databases here, saying so;
// with none here, one line that says so and how to make one. An old CHAIN.EZ naming it, with
// no run to come back from, lists the databases here without a word.
TEST(BrowserEndToEnd, ACHAINEZNamingADatabaseThatIsGoneListsTheDatabasesHere) {
  SKIP_WITHOUT_TMUX();
  for (const bool handedBack : {true, false}) {
    SCOPED_TRACE(handedBack ? "handed back" : "an old CHAIN.EZ");
    RunDirectories dirs;
    writeSortedByCity(dirs, club());
    writeFile(dirs.db / "CHAIN.EZ", returnedHandoffBytes("GONE", 21));
    TmuxSession session(dirs.db, handedBack ? returningVellumo("GONE") : "'" + mainModule() + "'",
                        dirs.side / "status", 80, ROWS);
    std::vector<std::string> expected = {"The databases here: Enter opens the one under the cursor",
                                         "  NAME       FIELDS  RECORDS  INDEX",
                                         "\u25BA CLUB            3        6  index checks"};
    expected.resize(MESSAGE - 1);
    expected.push_back(handedBack ? "GONE, which CHAIN.EZ names, is gone: choose one" : "");
    expected.push_back("Up Down PgUp PgDn Home End move  Enter open  q quit");
    ASSERT_TRUE(session.waitForScreen(expected)) << shown(session.screen());
    session.press("Enter");
    ASSERT_TRUE(session.waitForText("CLUB: 6 records, 6 in the index; CITY:8 ascending"))
        << shown(session.screen());
    session.type("qq");
    EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  }

  RunDirectories alone;
  writeFile(alone.db / "CHAIN.EZ", returnedHandoffBytes("GONE", 21));
  TmuxSession none(alone.db, returningVellumo("GONE"), alone.side / "status", 80, ROWS);
  EXPECT_EQ(1, none.waitForExit()) << shown(none.screen());
  std::string line;
  for (const std::string& row : none.screen()) line += row;
  EXPECT_EQ(
      "vellumo: no database here: GONE, which CHAIN.EZ names, is gone; vellumo import NAME "
      "FIELD:LENGTH... < rows.csv makes one",
      line);
  EXPECT_EQ(std::vector<fs::path>{alone.db / "CHAIN.EZ"},
            std::vector<fs::path>(fs::directory_iterator(alone.db), fs::directory_iterator()));
}

// vellumo sort CLUB: the module passes control back and the browser opens on CLUB in its new
// order; q leaves. The next `vellumo` alone lists the databases here, CLUB, which CHAIN.EZ
// names, first; q in a browser opened from the list goes back to the list, q there leaves.
TEST(BrowserEndToEnd, AfterAHandedBackBrowserVellumoAloneListsTheDatabases) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  club().writeTo(dirs.db);
  TestDatabase alpha = peopleDatabase(3);
  alpha.name = "ALPHA";
  alpha.writeTo(dirs.db);
  {
    TmuxSession sort(dirs.db, "'" + mainModule() + "' sort CLUB", dirs.side / "sort status");
    ASSERT_NO_FATAL_FAILURE(answerSteps(sort, {{"SORT FIELD # 1:____________", "CITY"},
                                               {" 8:LENGTH?__", "8"},
                                               {"SORT FIELD # 2:____________", ""},
                                               {"Ascending or Descending(A or D):_", "A"}}));
    ASSERT_TRUE(sort.waitForRow(
        1, "CLUB: 6 records, 6 in the index; worked out: CITY:8 ascending; index checks"))
        << shown(sort.screen());
    sort.type("q");
    EXPECT_EQ(0, sort.waitForExit()) << shown(sort.screenWithHistory());
  }
  EXPECT_EQ(returnedHandoffBytes("CLUB", 21), readFile(dirs.db / "CHAIN.EZ"));
  TmuxSession session(dirs.db, "'" + mainModule() + "'", dirs.side / "status");
  std::vector<std::string> list = {"The databases here: Enter opens the one under the cursor",
                                   "  NAME       FIELDS  RECORDS  INDEX",
                                   "\u25BA CLUB            3        6  index checks",
                                   "  ALPHA           4        3  index checks"};
  list.resize(24);
  list.push_back("Up Down PgUp PgDn Home End move  Enter open  q quit");
  ASSERT_TRUE(session.waitForScreen(list)) << shown(session.screen());
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(
      1, "CLUB: 6 records, 6 in the index; worked out: CITY:8 ascending; index checks"))
      << shown(session.screen());
  session.type("q");
  ASSERT_TRUE(session.waitForScreen(list)) << shown(session.screen());
  session.press("Down");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(
      1, "ALPHA: 3 records, 3 in the index; worked out: NAME:20 ascending; index checks"))
      << shown(session.screen());
  session.type("q");
  list[2] = "  CLUB            3        6  index checks";
  list[3] = "\u25BA ALPHA           4        3  index checks";
  ASSERT_TRUE(session.waitForScreen(list)) << shown(session.screen());
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
  EXPECT_EQ(std::vector<std::string>(25, ""), session.screen());
}

// BIG: 2000 records of one field of 20, for which the key lengths may add up to 18. A key of
// 19 stops the module with its line, which stays until a key; then the browser is back, on
// the record it was on, saying that the sort stopped and the index is as it was, and it is.
TEST(BrowserEndToEnd, AStoppedSortComesBackToTheBrowser) {
  SKIP_WITHOUT_TMUX();
  RunDirectories dirs;
  TestDatabase big{"BIG", {{"NAME", 20}}, {}};
  for (int r = 1; r <= 2000; ++r) big.records.push_back(padded("Name " + std::to_string(r), 20));
  big.writeTo(dirs.db);
  const std::optional<std::string> index = readFile(dirs.db / "BIG.INX");
  TmuxSession session(dirs.db, browserWithPid(dirs, "BIG"), dirs.side / "status");
  ASSERT_TRUE(session.waitForRow(1,
                                 "BIG: 2000 records, 2000 in the index; worked out: record "
                                 "order; index checks"))
      << shown(session.screen());
  session.press("Down");
  session.type("s");
  ASSERT_TRUE(session.waitForRow(23,
                                 "Sort with the module's dialogue: the key lengths may add up "
                                 "to 18 for 2000"))
      << shown(session.screen());
  EXPECT_TRUE(session.waitForRow(24, "records. Enter starts it, Esc goes back"))
      << shown(session.screen());
  session.press("Enter");
  ASSERT_NO_FATAL_FAILURE(answerSteps(session, {{"SORT FIELD # 1:____________", "NAME"},
                                                {" 20:LENGTH?__", "19"},
                                                {"SORT FIELD # 2:____________", ""},
                                                {"Ascending or Descending(A or D):_", "A"}}));
  ASSERT_TRUE(session.waitForText("Out of string space at address 000A:0001"))
      << shown(session.screen());
  // The stop line stays: the module has ended, and the browser waits for a key over it.
  const pid_t browser = browserPid(dirs);
  const auto parentOf = [](pid_t pid) {
    // /proc/PID/stat: "PID (NAME) STATE PPID ...", the name in parentheses of its own.
    const std::string stat = procLine(pid, "stat");
    const size_t after = stat.rfind(") ");
    return after == std::string::npos ? -1 : std::atoi(stat.c_str() + after + 4);
  };
  ASSERT_TRUE(waitUntil([&] {
    const std::vector<pid_t> pids = processIds();
    return std::none_of(pids.begin(), pids.end(),
                        [&](pid_t pid) { return parentOf(pid) == browser; });
  }));
  EXPECT_TRUE(session.waitForText("Out of string space at address 000A:0001"))
      << shown(session.screen());
  EXPECT_EQ(std::nullopt, session.waitForExit(std::chrono::milliseconds(0)));
  session.type("x");
  std::vector<std::string> expected = {
      "BIG: 2000 records, 2000 in the index; worked out: record order; index checks",
      "       NAME"};
  for (int r = 1; r <= 21; ++r)
    expected.push_back(std::string(r == 2 ? "\u25BA" : " ") + std::string(r < 10 ? "   " : "  ") +
                       std::to_string(r) + "  Name " + std::to_string(r));
  expected.push_back("the sort stopped (on the stop line it showed); the index is as it was");
  expected.push_back(KEY_LINE);
  ASSERT_TRUE(session.waitForScreen(expected)) << shown(session.screen());
  EXPECT_EQ(index, readFile(dirs.db / "BIG.INX"));
  EXPECT_EQ(handoffBytes("BIG", 20, 6, 80), readFile(dirs.db / "CHAIN.EZ"));
  EXPECT_EQ(std::vector<std::string>{}, asideFiles(dirs.db));
  session.type("q");
  EXPECT_EQ(0, session.waitForExit()) << shown(session.screenWithHistory());
}

}  // namespace
}  // namespace vellumo::e2e
