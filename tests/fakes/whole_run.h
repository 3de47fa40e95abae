// One whole run of the module on the fakes, as its main runs it: the real runToExit over a
// FakePlatform, from CHAIN.EZ to the hand-back or the stop. Every test of whole runs uses it,
// each with the files and answers it needs.
#pragma once

#include <memory>
#include <string>

#include "fakes/fake_platform.h"
#include "fakes/fixture_bytes.h"
#include "platform/disk.h"
#include "run/driver.h"
#include "screen/text_screen.h"

namespace vellumo::fakes {

// The files on the disk when the run starts, and the keys typed in advance. The defaults are
// a small database, PEOPLE, of three fields, NAME (columns 1-6), AGE# (7-9) and X (10), and
// three records of 10 + 1 bytes; its index is the main module's "old index"; nothing is typed.
struct RunFiles {
  std::string handoff = textBlock("\"PEOPLE\",10,10,80\r\n");
  std::string header = textBlock("\"NAME\",6\r\n\"AGE#\",3\r\n\"X\",1\r\n");
  std::string data = "SMITH  42a.BAKER   7b.ADAMS 101c.\\          ";
  std::string oldIndex = "old index";
  std::string answers;
};

// How a run ended.
struct Ending {
  std::string stop;            // the stop line shown, "" when there is none
  bool handedBack = false;     // control passed to the main module
  bool waitedForKeys = false;  // it asked for more than the keys typed
  int exitStatus = -1;         // what runToExit returned, when it returned
};

struct WholeRun : FakePlatform {
  explicit WholeRun(const RunFiles& files = RunFiles{});
  WholeRun(const WholeRun&) = delete;
  WholeRun& operator=(const WholeRun&) = delete;

  // Runs the module, on the fake disk or through `through`.
  Ending go();
  Ending go(platform::Disk& through);

  TextScreen screen{80};
  std::unique_ptr<RunState> state = std::make_unique<RunState>();
};

}  // namespace vellumo::fakes
