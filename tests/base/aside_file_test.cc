#include "base/aside_file.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fakes/fake_disk.h"

namespace vellumo {
namespace {

using platform::DiskResult;

// Every way out of a replacement: the target holds its old bytes or all the new ones, no
// aside file is left, and the disk is asked to discard only what was created.
TEST(AsideFile, TargetIsOldOrNewWhicheverWayTheWriterEnds) {
  enum class Ending { committed, destroyed, discarded, commitFails, createRefused };
  const struct {
    const char* what;
    Ending ending;
    const char* target;  // afterwards
    std::vector<std::string> events;
  } cases[] = {
      {"committed", Ending::committed, "new", {"createAside P.INX", "commitAside P.INX"}},
      {"destroyed uncommitted",
       Ending::destroyed,
       "old",
       {"createAside P.INX", "discardAside P.INX"}},
      // Discarded once only, though the destructor comes after the discard.
      {"discarded", Ending::discarded, "old", {"createAside P.INX", "discardAside P.INX"}},
      {"commit refused",
       Ending::commitFails,
       "old",
       {"createAside P.INX", "commitAside P.INX", "discardAside P.INX"}},
      // Nothing was created, so nothing is discarded.
      {"create refused", Ending::createRefused, "old", {"createAside P.INX"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    disk.files["P.INX"] = "old";
    disk.refuseCreate = c.ending == Ending::createRefused;
    if (c.ending == Ending::commitFails) disk.failCommitNumber(1);
    {
      AsideFile file(disk, "P.INX");
      if (c.ending == Ending::createRefused) {
        EXPECT_EQ(DiskResult::cannotCreate, file.create());
        EXPECT_FALSE(file.pending());
        continue;
      }
      ASSERT_EQ(DiskResult::ok, file.create());
      ASSERT_EQ(DiskResult::ok, file.writeAt(0, "new", 3));
      // Until the commit nobody sees the new bytes under the target's name.
      EXPECT_EQ("old", disk.contents("P.INX"));
      EXPECT_TRUE(file.pending());
      if (c.ending == Ending::committed) {
        EXPECT_EQ(DiskResult::ok, file.commit());
      }
      if (c.ending == Ending::commitFails) {
        EXPECT_EQ(DiskResult::diskFull, file.commit());
        EXPECT_TRUE(file.pending());
      }
      if (c.ending == Ending::discarded) file.discard();
    }
    EXPECT_EQ(c.target, disk.contents("P.INX"));
    EXPECT_TRUE(disk.asideFiles().empty());
    EXPECT_EQ(c.events, disk.events);
  }
}

TEST(AsideFile, WritesAtOffsetsBuildTheWholeFile) {
  fakes::FakeDisk disk;
  AsideFile file(disk, "CHAIN.EZ");
  ASSERT_EQ(DiskResult::ok, file.create());
  ASSERT_EQ(DiskResult::ok, file.writeAt(4, "5678", 4));
  ASSERT_EQ(DiskResult::ok, file.writeAt(0, "1234", 4));
  ASSERT_EQ(DiskResult::ok, file.commit());
  EXPECT_FALSE(file.pending());
  EXPECT_EQ("12345678", disk.contents("CHAIN.EZ"));
}

// Three files committed together, however the disk meets the replacement: the targets end all
// new, or all old with the aside files still pending; only a disk that refuses both to
// complete a replacement cut short and to take it back leaves some new, and then the aside
// files stay for the next lock, which completes it.
TEST(AsideFile, FilesCommittedTogetherEndAllNewOrAllOld) {
  using Files = CommitOutcome::Files;
  const Files allNew = Files::allNew;
  const Files allOld = Files::allOld;
  enum class Disk { works, refusesFirst, cutAfterOne, cutAfterTwo, flushFails };
  const struct {
    const char* what;
    Disk disk;
    DiskResult takeBack;
    DiskResult complete;
    Files files;
    DiskResult result;
    std::vector<std::string> newTargets;  // after the commit
    std::vector<std::string> events;
  } cases[] = {
      {"done",
       Disk::works,
       DiskResult::ok,
       DiskResult::ok,
       allNew,
       DiskResult::ok,
       {"P.INX", "P.DTA", "P.HDR"},
       {"commitAsides P.INX P.DTA P.HDR"}},
      {"refused before any rename",
       Disk::refusesFirst,
       DiskResult::ok,
       DiskResult::ok,
       allOld,
       DiskResult::diskFull,
       {},
       {"commitAsides P.INX P.DTA P.HDR"}},
      {"cut short after one rename, taken back",
       Disk::cutAfterOne,
       DiskResult::ok,
       DiskResult::ok,
       allOld,
       DiskResult::ioError,
       {},
       {"commitAsides P.INX P.DTA P.HDR", "takeBackAsides"}},
      {"cut short after two renames, taken back",
       Disk::cutAfterTwo,
       DiskResult::ok,
       DiskResult::ok,
       allOld,
       DiskResult::ioError,
       {},
       {"commitAsides P.INX P.DTA P.HDR", "takeBackAsides"}},
      {"cut short, not taken back, completed",
       Disk::cutAfterTwo,
       DiskResult::diskFull,
       DiskResult::ok,
       allNew,
       DiskResult::ioError,
       {"P.INX", "P.DTA", "P.HDR"},
       {"commitAsides P.INX P.DTA P.HDR", "takeBackAsides", "completeAsides"}},
      {"cut short, refused both ways",
       Disk::cutAfterOne,
       DiskResult::ioError,
       DiskResult::ioError,
       Files::mixed,
       DiskResult::ioError,
       {"P.INX"},
       {"commitAsides P.INX P.DTA P.HDR", "takeBackAsides", "completeAsides"}},
      {"the flush after the renames fails",
       Disk::flushFails,
       DiskResult::ok,
       DiskResult::ok,
       allNew,
       DiskResult::ioError,
       {"P.INX", "P.DTA", "P.HDR"},
       {"commitAsides P.INX P.DTA P.HDR"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fakes::FakeDisk disk;
    const std::map<std::string, std::string> oldFiles = {
        {"P.HDR", "old h"}, {"P.DTA", "old d"}, {"P.INX", "old i"}};
    disk.files = oldFiles;
    if (c.disk == Disk::refusesFirst) disk.failCommitNumber(1);
    if (c.disk == Disk::cutAfterOne) disk.cutCommitShort(1, 1);
    if (c.disk == Disk::cutAfterTwo) disk.cutCommitShort(1, 2);
    if (c.disk == Disk::flushFails) disk.flushAfterRenames = DiskResult::ioError;
    disk.takeBackResult = c.takeBack;
    disk.completeResult = c.complete;
    {
      AsideFile header(disk, "P.HDR");
      AsideFile data(disk, "P.DTA");
      AsideFile index(disk, "P.INX");
      for (AsideFile* file : {&index, &data, &header}) {
        ASSERT_EQ(DiskResult::ok, file->create());
        const std::string bytes = "new " + std::string(1, file->target()[2] + 'a' - 'A');
        ASSERT_EQ(DiskResult::ok, file->writeAt(0, bytes.data(), bytes.size()));
      }
      disk.events.clear();
      const CommitOutcome outcome = AsideFile::commitTogether({&index, &data, &header});
      EXPECT_EQ(c.files, outcome.files);
      EXPECT_EQ(c.result, outcome.result);
      EXPECT_EQ(c.files == Files::mixed ? c.newTargets : std::vector<std::string>{},
                outcome.newTargets);
      EXPECT_EQ(c.events, disk.events);
      // Only a replacement that left every target old leaves the aside files to discard.
      EXPECT_EQ(std::vector<bool>(3, c.files == allOld),
                (std::vector<bool>{header.pending(), data.pending(), index.pending()}));
      std::map<std::string, std::string> expected = oldFiles;
      for (const std::string& target : c.newTargets)
        expected[target] = "new " + std::string(1, target[2] + 'a' - 'A');
      std::map<std::string, std::string> targets = disk.files;
      for (const std::string& aside : disk.asideFiles()) targets.erase(aside);
      EXPECT_EQ(expected, targets);
    }
    // Once the files are gone: none left aside, but those of the replacement left to the
    // next lock.
    const std::vector<std::string> leftAside =
        c.files == Files::mixed ? std::vector<std::string>{"P.DTA.tmp", "P.HDR.tmp"}
                                : std::vector<std::string>{};
    EXPECT_EQ(leftAside, disk.asideFiles());
    disk.completeResult = DiskResult::ok;
    disk.lockDirectory();
    EXPECT_TRUE(disk.asideFiles().empty());
    if (c.files == Files::mixed) {
      EXPECT_EQ((std::map<std::string, std::string>{
                    {"P.HDR", "new h"}, {"P.DTA", "new d"}, {"P.INX", "new i"}}),
                disk.files);
    }
  }
}

}  // namespace
}  // namespace vellumo
