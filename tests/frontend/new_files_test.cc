#include "frontend/new_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"
#include "fakes/fixture_bytes.h"
#include "fakes/replacement_failures.h"
#include "frontend/front_end_error.h"
#include "frontend/import.h"

namespace vellumo::frontend {
namespace {

using platform::DiskResult;
using Files = std::map<std::string, std::string>;

const Files OLD_SET = {{"P.HDR", "old h"}, {"P.DTA", "old d"}, {"P.INX", "old i"}};
const Files NEW_SET = {{"P.HDR", "new h"}, {"P.DTA", "new d"}, {"P.INX", "new i"}};

// import --replace through every way its replacement can fail, with the disk full and with an
// I/O error: it exits 0 with the new set in place, or 1 with a line that says what is on disk:
// nothing changed (the old set, exactly), or, refused both ways, which files are new; no aside
// file is left but those the next command needs to complete the replacement.
TEST(NewFiles, AReplacementThatFailsSaysWhatIsOnDisk) {
  for (const DiskResult result : {DiskResult::ioError, DiskResult::diskFull}) {
    const std::string problem = diskProblem(result);
    // The files in the order import writes them: the index, the data file, the header.
    for (const fakes::FailedReplacement& c : fakes::failedReplacements(3)) {
      SCOPED_TRACE(c.what + ", " + problem);
      fakes::FakeDisk disk;
      disk.files = OLD_SET;
      c.arm(disk, result);
      int status = 0;
      std::string line;
      try {
        writeImport(disk, "P", DatabaseFiles{"new h", "new d", "new i", 1}, true);
      } catch (const FrontEndError& error) {
        status = error.status;
        line = error.line;
      }
      Files expected = c.allOld() ? OLD_SET : NEW_SET;
      std::string expectedLine;
      std::vector<std::string> leftAside;
      if (c.allOld())
        expectedLine =
            "P.INX, P.DTA, P.HDR cannot be written: " + problem + "; nothing was changed";
      if (!c.allOld() && !c.allNew()) {
        expected = OLD_SET;
        expected["P.INX"] = "new i";
        if (c.rename == 3) expected["P.DTA"] = "new d";
        expectedLine = "P.INX, P.DTA, P.HDR could be neither replaced nor put back: " + problem +
                       (c.rename == 2 ? "; now P.INX is new and P.DTA, P.HDR are old"
                                      : "; now P.INX, P.DTA are new and P.HDR is old") +
                       ", and the next vellumo command here completes the replacement";
        leftAside = c.rename == 2 ? std::vector<std::string>{"P.DTA.tmp", "P.HDR.tmp"}
                                  : std::vector<std::string>{"P.HDR.tmp"};
        for (const std::string& aside : leftAside)
          expected[aside] = aside == "P.DTA.tmp" ? "new d" : "new h";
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
      EXPECT_EQ(c.allOld() ? OLD_SET : NEW_SET, disk.files);
    }
  }
}

// The order file of the database replaced describes an index that is gone: it is made to
// record none in the same replacement, so that after any failure and the next command's
// completion it is the old one with the old set and the new one with the new.
TEST(NewFiles, AReplacementTakesTheOldOrderFileAlong) {
  const std::string recorded =
      fakes::textBlock("vellumo order\r\nindex 0123456789abcdef\r\nsort NAME:4 A\r\n");
  const std::string none = fakes::textBlock("vellumo order\r\nnone\r\n");
  Files oldSet = OLD_SET;
  oldSet["P.ORD"] = recorded;
  Files newSet = NEW_SET;
  newSet["P.ORD"] = none;
  {
    fakes::FakeDisk disk;
    disk.files = oldSet;
    writeImport(disk, "P", DatabaseFiles{"new h", "new d", "new i", 1}, true);
    EXPECT_EQ(newSet, disk.files);
    EXPECT_EQ(1, std::count(disk.events.begin(), disk.events.end(),
                            "commitAsides P.INX P.DTA P.HDR P.ORD"));
  }
  for (const fakes::FailedReplacement& c : fakes::failedReplacements(4)) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    disk.files = oldSet;
    c.arm(disk, DiskResult::ioError);
    try {
      writeImport(disk, "P", DatabaseFiles{"new h", "new d", "new i", 1}, true);
    } catch (const FrontEndError&) {
    }
    disk.completeResult = DiskResult::ok;
    disk.lockDirectory();
    EXPECT_EQ(c.allOld() ? oldSet : newSet, disk.files);
  }
  // No order file, none made.
  fakes::FakeDisk disk;
  disk.files = OLD_SET;
  writeImport(disk, "P", DatabaseFiles{"new h", "new d", "new i", 1}, true);
  EXPECT_EQ(NEW_SET, disk.files);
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
