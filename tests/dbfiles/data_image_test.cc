#include "dbfiles/data_image.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "fakes/fake_disk.h"
#include "fakes/stop_line.h"

namespace vellumo {
namespace {

using fakes::stopLine;

// Records of 32767 bytes (text 32766): record 257 begins at 256 * 32767 = 8388352, within the
// 8 MiB a record file reaches; record 258 at 8421119, beyond it. The file holds 300 and no end
// marker, so only the reach ends the data.
TEST(DataImage, TakesTheRecordsThatBeginWithinTheReachOfARecordFile) {
  fakes::FakeDisk disk;
  disk.files["T.DTA"] = std::string(300 * 32767, 'A');
  const std::optional<DataImage> image = DataImage::read(disk, "T.DTA", 32766);
  ASSERT_TRUE(image);
  EXPECT_EQ(257u, image->size());
  EXPECT_EQ(std::string(32766, 'A'), (*image)[256]);
  // What follows the data end is kept, as the file has it.
  EXPECT_EQ(300u * 32767, image->bytes().size());
}

// Past the records an index takes, a mapped file's records whose every one is not looked at
// are counted by reading it in pieces: the data ends where it does when every record is
// looked at in place. Records of 3
// bytes ("AB" and one more); the cases end the data inside the index's reach, just after it,
// far after it (across pieces of the count), with the file's end inside a record, and at the
// 8 MiB reach.
TEST(DataImage, TheDataEndsInTheSamePlaceWhetherTheFileIsMappedOrRead) {
  const auto records = [](int n) {
    std::string bytes;
    for (int i = 0; i < n; ++i) bytes += "AB ";
    return bytes;
  };
  const struct {
    const char* what;
    std::string bytes;
    size_t count;
  } cases[] = {
      {"an end marker inside the reach", records(1500) + "\\  " + records(900), 1500},
      {"an end marker just after it", records(2000) + "\\  ", 2000},
      {"an end marker far after it", records(300000) + "\\  " + records(5), 300000},
      {"the file's end inside a record", records(2500) + "A", 2501},
      {"no end marker up to the reach", records(2796300), 2796203},
  };
  for (const auto& c : cases) {
    for (const bool maps : {false, true}) {
      for (const RecordUse use : {RecordUse::shown, RecordUse::every}) {
        SCOPED_TRACE(std::string(c.what) + (maps ? ", mapped" : ", read") +
                     (use == RecordUse::every ? ", every record" : ", some shown"));
        fakes::FakeDisk disk;
        disk.maps = maps;
        disk.files["T.DTA"] = c.bytes;
        const std::optional<DataImage> image = DataImage::read(disk, "T.DTA", 2, use);
        ASSERT_TRUE(image);
        EXPECT_EQ(c.count, image->size());
        EXPECT_EQ(std::string(1, 'A') + (c.bytes.size() % 3 == 1 ? '\0' : 'B'),
                  (*image)[c.count - 1]);
      }
    }
  }
}

// Records another program adds to a mapped file while it is read are none of the image's:
// the count stops where the file ended when it was mapped.
TEST(DataImage, RecordsAddedAfterTheMappingAreNotCounted) {
  std::string bytes;
  for (int i = 0; i < 2500; ++i) bytes += "AB ";
  fakes::FakeDisk disk;
  disk.maps = true;
  disk.files["T.DTA"] = bytes;
  disk.afterMap = [&] { disk.files["T.DTA"] += "CD CD CD "; };
  const std::optional<DataImage> image = DataImage::read(disk, "T.DTA", 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(2500u, image->size());
  EXPECT_EQ("AB", (*image)[2499]);
}

TEST(DataImage, AFailingReadStopsAsARecordFileDoes) {
  fakes::FakeDisk disk;
  disk.files["T.DTA"] = "AB CD \\  ";
  disk.failReadNumber(1);
  EXPECT_EQ("Device I/O Error at address 0005:0006",
            stopLine([&] { (void)DataImage::read(disk, "T.DTA", 2); }));
  EXPECT_FALSE(DataImage::read(disk, "U.DTA", 2));
}

}  // namespace
}  // namespace vellumo
