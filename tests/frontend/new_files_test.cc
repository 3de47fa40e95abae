#include "frontend/new_files.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "frontend/front_end_error.h"
#include "frontend/import.h"

namespace vellumo::frontend {
namespace {

using platform::DiskResult;
using Files = std::map<std::string, std::string>;

const Files OLD_SET = {{"P.HDR", "old h"}, {"P.DTA", "old d"}, {"P.INX", "old i"}};
const Files NEW_SET = {{"P.HDR", "new h"}, {"P.DTA", "new d"}, {"P.INX", "new i"}};

// How the disk meets a replacement of the three files, in the order import writes them
// (index, data file, header): the renames are 1 to 3, the flushes those of the aside files
// and of the record before them, and of the directory after them.
enum class Failure {
  flushBefore,            // an aside file, or the record, cannot be flushed: nothing renamed
  renameTakenBack,        // rename `at` fails; the renamed ones are put back
  renameCompleted,        // rename `at` fails; they cannot be put back, the rest goes through
  renameRefusedBothWays,  // rename `at` fails, and neither way out works
  flushAfter,             // the directory's flush after the renames fails
};

struct Case {
  const char* what;
  Failure failure;
  int at;  // the rename that fails
};

const Case CASES[] = {
    {"a flush before the renames", Failure::flushBefore, 0},
    {"rename 2, taken back", Failure::renameTakenBack, 2},
    {"rename 3, taken back", Failure::renameTakenBack, 3},
    {"rename 2, completed", Failure::renameCompleted, 2},
    {"rename 3, completed", Failure::renameCompleted, 3},
    {"rename 2, refused both ways", Failure::renameRefusedBothWays, 2},
    {"rename 3, refused both ways", Failure::renameRefusedBothWays, 3},
    {"the flush after the renames", Failure::flushAfter, 0},
};

void arm(fakes::FakeDisk& disk, const Case& c, DiskResult result) {
  switch (c.failure) {
    case Failure::flushBefore:
      disk.failCommitNumber(1, result);
      break;
    case Failure::flushAfter:
      disk.flushAfterRenames = result;
      break;
    case Failure::renameRefusedBothWays:
      disk.completeResult = result;
      [[fallthrough]];
    case Failure::renameCompleted:
      disk.takeBackResult = result;
      [[fallthrough]];
    case Failure::renameTakenBack:
      disk.cutCommitShort(1, c.at - 1, result);
      break;
  }
}

// import --replace through every way its replacement can fail, with the disk full and with an
// I/O error: it exits 0 with the new set in place, or 1 with a line that says what is on disk:
// nothing changed (the old set, exactly), or, refused both ways, which files are new; no aside
// file is left but those the next command needs to complete the replacement.
TEST(NewFiles, AReplacementThatFailsSaysWhatIsOnDisk) {
  for (const DiskResult result : {DiskResult::ioError, DiskResult::diskFull}) {
    const std::string problem = diskProblem(result);
    for (const Case& c : CASES) {
      SCOPED_TRACE(std::string(c.what) + ", " + problem);
      fakes::FakeDisk disk;
      disk.files = OLD_SET;
      arm(disk, c, result);
      int status = 0;
      std::string line;
      try {
        writeImport(disk, "P", DatabaseFiles{"new h", "new d", "new i", 1}, true);
      } catch (const FrontEndError& error) {
        status = error.status;
        line = error.line;
      }
      Files expected = NEW_SET;
      std::string expectedLine;
      std::vector<std::string> leftAside;
      switch (c.failure) {
        case Failure::flushBefore:
        case Failure::renameTakenBack:
          expected = OLD_SET;
          expectedLine =
              "P.INX, P.DTA, P.HDR cannot be written: " + problem + "; nothing was changed";
          break;
        case Failure::renameRefusedBothWays:
          expected = OLD_SET;
          expected["P.INX"] = "new i";
          if (c.at == 3) expected["P.DTA"] = "new d";
          expectedLine = "P.INX, P.DTA, P.HDR could be neither replaced nor put back: " + problem +
                         (c.at == 2 ? "; now P.INX is new and P.DTA, P.HDR are old"
                                    : "; now P.INX, P.DTA are new and P.HDR is old") +
                         ", and the next vellumo command here completes the replacement";
          leftAside = c.at == 2 ? std::vector<std::string>{"P.DTA.tmp", "P.HDR.tmp"}
                                : std::vector<std::string>{"P.HDR.tmp"};
          for (const std::string& aside : leftAside)
            expected[aside] = aside == "P.DTA.tmp" ? "new d" : "new h";
          break;
        case Failure::renameCompleted:
        case Failure::flushAfter:
          break;
      }
      EXPECT_EQ(expectedLine.empty() ? 0 : 1, status);
      EXPECT_EQ(expectedLine, line);
      EXPECT_EQ(expected, disk.files);
      EXPECT_EQ(leftAside, disk.asideFiles());
      EXPECT_FALSE(disk.locked);
      // The next command that takes the directory finds one whole set.
      disk.completeResult = DiskResult::ok;
      disk.lockDirectory();
      EXPECT_TRUE(disk.asideFiles().empty());
      EXPECT_EQ(expectedLine.empty() || !leftAside.empty() ? NEW_SET : OLD_SET, disk.files);
    }
  }
}

// A file that cannot be written aside is refused before the replacement begins.
TEST(NewFiles, AFileThatCannotBeWrittenAsideChangesNothing) {
  for (int write = 1; write <= 3; ++write) {
    SCOPED_TRACE("write " + std::to_string(write));
    fakes::FakeDisk disk;
    disk.files = OLD_SET;
    disk.failWriteNumber(write);
    const char* names[] = {"P.INX", "P.DTA", "P.HDR"};
    try {
      writeImport(disk, "P", DatabaseFiles{"new h", "new d", "new i", 1}, true);
      ADD_FAILURE() << "written";
    } catch (const FrontEndError& error) {
      EXPECT_EQ(1, error.status);
      EXPECT_EQ(std::string(names[write - 1]) +
                    " cannot be written: the disk is full; nothing was changed",
                error.line);
    }
    EXPECT_EQ(OLD_SET, disk.files);
  }
}

}  // namespace
}  // namespace vellumo::frontend
