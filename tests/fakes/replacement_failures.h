// The ways a replacement of several files can fail on the fake disk, for the tables of the
// commands that replace a database's files: a flush before the renames (of an aside file or of
// the record), a rename of a file after the first (with the files renamed so far taken back,
// or, where that is refused, the rest completed, or neither), and the flush of the directory
// after the renames. A rename of the first file is refused as a flush before it is.
#pragma once

#include <string>
#include <vector>

#include "fakes/fake_disk.h"

namespace vellumo::fakes {

struct FailedReplacement {
  enum class Step {
    flushBefore,
    renameTakenBack,
    renameCompleted,
    renameRefusedBothWays,
    flushAfter
  };
  std::string what;
  Step step;
  int rename = 0;  // the file whose rename fails, 2 to the number of files

  // How the targets end: all old, all new, or the files before `rename` new and the rest old.
  bool allOld() const { return step == Step::flushBefore || step == Step::renameTakenBack; }
  bool allNew() const { return step == Step::renameCompleted || step == Step::flushAfter; }

  // Makes `disk` fail so, with `result` for every failure.
  void arm(FakeDisk& disk, platform::DiskResult result) const {
    switch (step) {
      case Step::flushBefore:
        disk.failCommitNumber(1, result);
        break;
      case Step::flushAfter:
        disk.flushAfterRenames = result;
        break;
      case Step::renameRefusedBothWays:
        disk.completeResult = result;
        [[fallthrough]];
      case Step::renameCompleted:
        disk.takeBackResult = result;
        [[fallthrough]];
      case Step::renameTakenBack:
        disk.cutCommitShort(1, rename - 1, result);
        break;
    }
  }
};

// Every way, for a replacement of `files` files.
inline std::vector<FailedReplacement> failedReplacements(int files) {
  using Step = FailedReplacement::Step;
  std::vector<FailedReplacement> all = {{"a flush before the renames", Step::flushBefore}};
  for (int rename = 2; rename <= files; ++rename) {
    const std::string which = "rename " + std::to_string(rename);
    all.push_back({which + ", taken back", Step::renameTakenBack, rename});
    all.push_back({which + ", completed", Step::renameCompleted, rename});
    all.push_back({which + ", refused both ways", Step::renameRefusedBothWays, rename});
  }
  all.push_back({"the flush after the renames", Step::flushAfter});
  return all;
}

}  // namespace vellumo::fakes
