// The browser's `s` as vellumo-browser runs the module: CHAIN.EZ written under the hold, the
// hold given up by this process once the child has it, the child marked as a run the browser
// waits for, and the end of the run told as the browser shows it.
#include "browser/module_in_child.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fake_process.h"
#include "fakes/fixture_bytes.h"
#include "fakes/recording_exec.h"

namespace vellumo::browser {
namespace {

using fakes::textBlock;

struct Child {
  fakes::FakeDisk disk;
  fakes::FakeProcess process;
  fakes::RecordingExec module;
  ModuleInChildProcess sorter{disk, process, module};
  // What the child found as it ran: the disk's events and its environment.
  std::vector<std::string> eventsAtRun;
  std::string markerAtRun;

  Child() {
    disk.files["P.HDR"] = textBlock("\"NAME\",4\r\n");
    disk.files["P.DTA"] = "ANN  BO   \\    ";
    disk.files["P.INX"] = "AN0001BO0002\\     ";
    module.beforeStart = [this] {
      eventsAtRun = disk.events;
      markerAtRun = process.environment["VELLUMO_SORT_RUN"];
    };
  }
};

TEST(ModuleInChildProcess, TheModuleRunsWithCHAINEZAndTheHoldPassedOn) {
  Child c;
  const SortRun run = c.sorter.run("P");
  EXPECT_EQ(SortRun::Ended::handedBack, run.ended);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.line);
  EXPECT_EQ((std::vector<std::string>{"/usr/bin/vellumo-sort"}), c.module.children);
  EXPECT_EQ(textBlock("\"P\",4,6,80\r\n"), c.disk.contents("CHAIN.EZ"));
  EXPECT_EQ("4242:wait:P", c.markerAtRun);
  // Locked before CHAIN.EZ is written, passed on to the child and given up here before the
  // module runs, so that it is the child's alone.
  ASSERT_FALSE(c.eventsAtRun.empty());
  EXPECT_EQ("lock", c.eventsAtRun.front());
  const auto kept = std::find(c.eventsAtRun.begin(), c.eventsAtRun.end(), "keepHoldAcrossExec");
  ASSERT_NE(c.eventsAtRun.end(), kept);
  EXPECT_EQ("unlock", *(kept + 1));
  EXPECT_EQ(kept + 2, c.eventsAtRun.end());
  EXPECT_FALSE(c.disk.locked);
}

// How the browser is told the run ended: the module's status, or why it did not start, with
// the first line the module wrote on standard error shown as it would act on no terminal.
TEST(ModuleInChildProcess, TheEndOfTheRunIsTold) {
  const struct {
    const char* what;
    int startError;  // how the child ends: platform::ChildEnd's three values
    int exitStatus;
    const char* errorOutput;
    bool missing;
    SortRun::Ended ended;
    int status;
    const char* line;
    bool chainWritten;
  } cases[] = {
      {"a stop", 0, 1, "", false, SortRun::Ended::stopped, 1, "", true},
      {"a line on standard error", 0, 1, "vellumo-sort: TERM \x1b[31mx\nmore\n", false,
       SortRun::Ended::stopped, 1, "vellumo-sort: TERM \\x1b[31mx", true},
      {"a signal", 0, 128 + 15, "", false, SortRun::Ended::stopped, 143, "", true},
      {"not loadable", ENOEXEC, 0, "", false, SortRun::Ended::notStarted, 0,
       "/usr/bin/vellumo-sort cannot be started: Exec format error; the index is as it was", true},
      {"not there", 0, 0, "", true, SortRun::Ended::notStarted, 0,
       "/usr/bin/vellumo-sort cannot be started: No such file or directory", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    Child c;
    c.module.childEnd = platform::ChildEnd{k.startError, k.exitStatus, k.errorOutput};
    if (k.missing) c.module.missing = {"/usr/bin/vellumo-sort"};
    const SortRun run = c.sorter.run("P");
    EXPECT_EQ(k.ended, run.ended);
    EXPECT_EQ(k.status, run.status);
    EXPECT_EQ(k.line, run.line);
    EXPECT_EQ(k.chainWritten, c.disk.contents("CHAIN.EZ").has_value());
    EXPECT_FALSE(c.disk.locked);
  }
}

TEST(ModuleInChildProcess, ADatabaseThatCannotBeReadStartsNothing) {
  Child c;
  c.disk.files.erase("P.DTA");
  const SortRun run = c.sorter.run("P");
  EXPECT_EQ(SortRun::Ended::notStarted, run.ended);
  EXPECT_EQ("P.DTA not found", run.line);
  EXPECT_TRUE(c.module.children.empty());
  EXPECT_FALSE(c.disk.contents("CHAIN.EZ"));
  EXPECT_FALSE(c.disk.locked);
}

}  // namespace
}  // namespace vellumo::browser
