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
