#include "run/driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_platform.h"
#include "fakes/screen_rows.h"
#include "fakes/stop_line.h"
#include "fakes/whole_run.h"

namespace vellumo {
namespace {

using fakes::textBlock;
using fakes::WholeRun;

TEST(WholeRun, SortsByRightJustifiedAgeDescendingAndHandsBack) {
  WholeRun run({.answers = "AGE#\r3\r\rD\r"});
  const fakes::Ending ending = run.go();
  ASSERT_TRUE(ending.handedBack) << ending.stop;

  // Ages right-justified: "  7", " 42", "101" ascending; descending reverses. Each entry is
  // two characters per field (X is the last column, so a blank makes up its pair) and the
  // record number.
  EXPECT_EQ(fakes::blockOf("AD10c 0003"
                           "SM 4a 0001"
                           "BA  b 0002"
                           "\\         "),
            run.disk.contents("PEOPLE.INX"));
  EXPECT_EQ(textBlock("\"PEOPLE\",-10\r\n"), run.disk.contents("CHAIN.EZ"));
  EXPECT_EQ(std::vector<std::string>{"/usr/bin/vellumo"}, run.exec.started);
  EXPECT_TRUE(run.state->files.empty());
  EXPECT_TRUE(run.disk.asideFiles().empty());
  EXPECT_EQ(std::string(12, ' ') + "BUILDING INDEX" + std::string(54, ' '), run.screen.row(10));
  EXPECT_TRUE(run.terminal.released);
}

// Another run on the directory can change nothing between the check of the old index and the
// new CHAIN.EZ: the hold is taken before the one and kept past the other, to pass on to the
// main module with control, and no file is changed outside a hold. The dialogue runs with the
// directory free for other runs.
TEST(WholeRun, HoldsTheDirectoryFromTheOldIndexCheckToTheNewHandoff) {
  WholeRun run({.answers = "AGE#\r3\r\rD\r"});
  bool heldAtTheFirstQuestion = true;
  run.keyboard.beforeKey(0, [&] { heldAtTheFirstQuestion = run.disk.locked; });
  std::vector<std::string> atStart;
  bool lockedAtStart = false;
  run.exec.beforeStart = [&] {
    atStart = run.disk.events;
    lockedAtStart = run.disk.locked;
  };
  ASSERT_TRUE(run.go().handedBack);
  EXPECT_EQ(std::vector<std::string>{}, run.disk.holdBreaches);
  EXPECT_FALSE(heldAtTheFirstQuestion);
  EXPECT_TRUE(lockedAtStart);
  // The hold the main module starts under, from its lock on: nothing in it gives it up.
  const auto lastLock = std::find(atStart.rbegin(), atStart.rend(), "lock");
  ASSERT_NE(atStart.rend(), lastLock);
  const std::vector<std::string> hold(lastLock.base(), atStart.end());
  for (const char* event : {"exists PEOPLE.INX", "commitAside PEOPLE.INX", "commitAside CHAIN.EZ",
                            "keepHoldAcrossExec"})
    EXPECT_EQ(1, std::count(hold.begin(), hold.end(), event)) << event;
  EXPECT_EQ(0, std::count(hold.begin(), hold.end(), "unlock"));
  // What killed runs left aside of the database's files goes, under a hold.
  for (const char* file : {"PEOPLE.HDR", "PEOPLE.DTA", "PEOPLE.INX"})
    EXPECT_EQ(1,
              std::count(atStart.begin(), atStart.end(), "removeDeadAsides " + std::string(file)))
        << file;
}

// Another run replaces the header or the data while this one waits for the hold of its
// build (the second lock): the build finds the files are not the ones read and stops before
// anything is written, so the old index and CHAIN.EZ stay. A header written again with the
// same fields is no change.
TEST(WholeRun, FilesReplacedBeforeTheBuildStopTheRunAndChangeNothing) {
  const fakes::RunFiles files{.answers = "AGE#\r3\r\rD\r"};
  const struct {
    const char* what;
    const char* file;
    std::string bytes;
    const char* stop;
  } cases[] = {
      {"nothing replaced", nullptr, "", ""},
      {"the data, same layout", "PEOPLE.DTA", "ZED    1a.\\          ",
       "Database changed at address 0007:0007"},
      {"the header, other lengths", "PEOPLE.HDR",
       textBlock("\"NAME\",8\r\n\"AGE#\",3\r\n\"X\",1\r\n"),
       "Database changed at address 0007:0007"},
      {"the header, the same fields", "PEOPLE.HDR", files.header, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WholeRun run(files);
    const auto before = run.disk.files;
    run.disk.beforeLock = [&](int lock) {
      if (lock == 2 && c.file != nullptr) run.disk.replace(c.file, c.bytes);
    };
    const fakes::Ending ending = run.go();
    EXPECT_EQ(c.stop, ending.stop);
    if (*c.stop != '\0') {
      auto expected = before;
      expected[c.file] = c.bytes;
      EXPECT_EQ(expected, run.disk.files);
      EXPECT_FALSE(run.disk.locked);
      EXPECT_FALSE(ending.handedBack);
    } else {
      EXPECT_TRUE(ending.handedBack);
    }
  }
}

// A stop under the lock gives it up only after the clean-up: another run that took it while
// the aside index was still there would remove it under this one.
TEST(WholeRun, StopInTheBuildKeepsTheLockUntilTheCleanUp) {
  for (const bool inHandoff : {false, true}) {
    SCOPED_TRACE(inHandoff ? "writing CHAIN.EZ" : "writing the index");
    WholeRun run({.answers = "AGE#\r3\r\rD\r"});
    // Write 1 is the new index, write 2 the new CHAIN.EZ.
    run.disk.failWriteNumber(inHandoff ? 2 : 1);
    const fakes::Ending ending = run.go();
    EXPECT_EQ(inHandoff ? "Disk full at address 0002:0006" : "Disk full at address 0007:0005",
              ending.stop);
    EXPECT_FALSE(run.disk.locked);
    // The aside file was there, and went before the hold was given up.
    EXPECT_EQ(1, std::count(run.disk.events.begin(), run.disk.events.end(),
                            inHandoff ? "discardAside CHAIN.EZ" : "discardAside PEOPLE.INX"));
    EXPECT_EQ(std::vector<std::string>{}, run.disk.holdBreaches);
    EXPECT_TRUE(run.disk.asideFiles().empty());
    EXPECT_TRUE(run.state->files.empty());
    if (!inHandoff) {
      EXPECT_EQ("old index", run.disk.contents("PEOPLE.INX"));
    }
  }
}

TEST(WholeRun, MissingHandoffStopsOnBlankScreenWithoutChaining) {
  WholeRun run;
  run.disk.files.erase("CHAIN.EZ");
  const std::string line = "File not found at address 0002:0001";
  const fakes::Ending ending = run.go();
  EXPECT_EQ(line, ending.stop);
  EXPECT_EQ(1, ending.exitStatus);
  EXPECT_EQ(line + std::string(80 - line.size(), ' '), run.screen.row(2));
  for (int r : {1, 3, 4, 25}) EXPECT_EQ(std::string(80, ' '), run.screen.row(r)) << r;
  EXPECT_TRUE(run.exec.started.empty());
  EXPECT_EQ(0, run.keyboard.taken);
  EXPECT_TRUE(run.terminal.released);
}

// An old index that is missing stops the run after the dialogue, before anything is written;
// a main module that cannot be found stops it once the new index and CHAIN.EZ are in place.
// Either way nothing is left open or aside, the hold (kept for the main module) is given up
// and the terminal is given back; only the run that got that far tried the main module.
TEST(WholeRun, AMissingIndexOrMainModuleStopsWithTheFilesAsTheyStand) {
  const struct {
    const char* what;
    bool indexThere;
    bool mainModuleThere;
    const char* stop;
  } cases[] = {
      {"no old index", false, true, "File not found at address 0007:0001"},
      {"no main module", true, false, "File not found at address 0002:0008"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WholeRun run({.answers = "NAME\r6\r\rA\r"});
    if (!c.indexThere) run.disk.files.erase("PEOPLE.INX");
    if (!c.mainModuleThere) {
      run.exec.succeed = false;
      run.exec.result = platform::ExecResult::notFound;
    }
    auto expected = run.disk.files;
    if (c.indexThere) {
      // By NAME ascending: ADAMS 3, BAKER 2, SMITH 1.
      expected["PEOPLE.INX"] = fakes::blockOf("AD10c 0003BA  b 0002SM 4a 0001\\         ");
      expected["CHAIN.EZ"] = textBlock("\"PEOPLE\",-10\r\n");
    }
    EXPECT_EQ(c.stop, run.go().stop);
    EXPECT_EQ(expected, run.disk.files);
    EXPECT_EQ(c.mainModuleThere ? std::vector<std::string>{}
                                : std::vector<std::string>{"/usr/bin/vellumo"},
              run.exec.started);
    EXPECT_TRUE(run.state->files.empty());
    EXPECT_TRUE(run.disk.asideFiles().empty());
    EXPECT_FALSE(run.disk.locked);
    EXPECT_TRUE(run.terminal.released);
  }
}

TEST(WholeRun, UnloadableMainModuleShowsTheLoaderLine) {
  WholeRun run({.answers = "NAME\r6\r\rA\r"});
  run.exec.succeed = false;
  run.exec.result = platform::ExecResult::notLoadable;
  const fakes::Ending ending = run.go();
  EXPECT_EQ("", ending.stop);
  EXPECT_FALSE(ending.handedBack);
  EXPECT_EQ(1, ending.exitStatus);
  EXPECT_FALSE(run.disk.locked);
  bool shown = false;
  for (int r = 1; r <= 25; ++r)
    shown = shown || run.screen.row(r) == "Error in EXE file" + std::string(63, ' ');
  EXPECT_TRUE(shown);
}

// Every image painted, in order.
class PaintsTerminal : public platform::Terminal {
 public:
  int startWidth() const override { return 80; }
  void show(const platform::ScreenImage& image) override { images.push_back(image); }
  void release() override {}

  std::vector<platform::ScreenImage> images;
};

// The extraction line is shown once the data file is open, on a cleared screen; a data file
// that cannot be opened stops the run on the dialogue's screen.
TEST(BatchPhases, ExtractionLineFollowsTheOpenedDataFile) {
  for (const bool dataThere : {true, false}) {
    fakes::FakeDisk disk;
    fakes::FakeClock clock;
    PaintsTerminal terminal;
    TextScreen screen{80};
    screen.attach(&terminal, nullptr);
    auto run = std::make_unique<RunState>();
    run->handoff = {"PEOPLE", 6, 20, 80};
    run->fields.fieldCount = 1;
    run->fields.fields[1] = {"NAME", 1, 6};
    run->sortSpec.fields[1] = {1, 6};
    run->sortSpec.count = 1;
    disk.files["PEOPLE.HDR"] = "\"NAME\",6\r\n\x1a";
    if (dataThere) disk.files["PEOPLE.DTA"] = "AAA   ~\\     ~";
    disk.files["PEOPLE.INX"] = "old index";
    screen.write("LEFT FROM THE DIALOGUE");
    const std::string line = fakes::stopLine([&] { runBatchPhases(*run, disk, clock, screen); });
    if (dataThere) {
      EXPECT_EQ("", line);
      ASSERT_FALSE(terminal.images.empty());
      const platform::ScreenImage& first = terminal.images.front();
      EXPECT_EQ(fakes::rowWith(10, "EXTRACTING SORT KEYS"), first.rows[9]);
      EXPECT_EQ(fakes::blankRow(), first.rows[0]);
    } else {
      EXPECT_EQ("File not found at address 0006:0001", line);
      EXPECT_TRUE(terminal.images.empty());
      EXPECT_EQ(fakes::rowWith(1, "LEFT FROM THE DIALOGUE"), screen.row(1));
    }
  }
}

}  // namespace
}  // namespace vellumo
