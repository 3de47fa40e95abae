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
      {"destroyed uncommitted", Ending::destroyed, "old",
       {"createAside P.INX", "discardAside P.INX"}},
      // Discarded once only, though the destructor comes after the discard.
      {"discarded", Ending::discarded, "old", {"createAside P.INX", "discardAside P.INX"}},
      {"commit refused", Ending::commitFails, "old",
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

// Three files committed together: all new, or, when the disk refuses the replacement, all
// old and nothing left aside once the files are discarded.
TEST(AsideFile, FilesCommittedTogetherAreAllNewOrAllOld) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "committed");
    fakes::FakeDisk disk;
    disk.files = {{"P.HDR", "old h"}, {"P.DTA", "old d"}, {"P.INX", "old i"}};
    if (refused) disk.failCommitNumber(1);
    {
      AsideFile header(disk, "P.HDR");
      AsideFile data(disk, "P.DTA");
      AsideFile index(disk, "P.INX");
      for (AsideFile* file : {&index, &data, &header}) {
        ASSERT_EQ(DiskResult::ok, file->create());
        ASSERT_EQ(DiskResult::ok, file->writeAt(0, "new", 3));
      }
      EXPECT_EQ(refused ? DiskResult::diskFull : DiskResult::ok,
                AsideFile::commitTogether({&index, &data, &header}));
      EXPECT_EQ(refused, header.pending() && data.pending() && index.pending());
    }
    const std::string expected = refused ? "old" : "new";
    EXPECT_EQ((std::map<std::string, std::string>{{"P.HDR", expected + (refused ? " h" : "")},
                                                  {"P.DTA", expected + (refused ? " d" : "")},
                                                  {"P.INX", expected + (refused ? " i" : "")}}),
              disk.files);
  }
}

}  // namespace
}  // namespace vellumo
