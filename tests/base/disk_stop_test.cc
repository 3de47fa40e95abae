/*
 * Checks which stop line follows from each disk result, once for a read and once for a write, by
 * running the stop function inside stopLine() and comparing the text.
 */
#include "base/disk_stop.h"

#include <gtest/gtest.h>

#include "fakes/stop_line.h"

namespace vellumo {
namespace {

using fakes::stopLine;
using platform::DiskResult;

constexpr StopSite SITE{0x0003, 0x00E1};

TEST(DiskStop, EveryResultOfAReadOrAWrite) {
  // notFound has a message of its own only on a read, diskFull and cannotCreate only on a write;
  // in the other direction each becomes the device error.
  const struct {
    DiskResult result;
    const char* read;
    const char* write;
  } cases[] = {
      {DiskResult::ok, "", ""},
      {DiskResult::notFound, "File not found at address 0003:00E1",
       "Device I/O Error at address 0003:00E1"},
      {DiskResult::diskFull, "Device I/O Error at address 0003:00E1",
       "Disk full at address 0003:00E1"},
      {DiskResult::ioError, "Device I/O Error at address 0003:00E1",
       "Device I/O Error at address 0003:00E1"},
      {DiskResult::cannotCreate, "Device I/O Error at address 0003:00E1",
       "Too many files at address 0003:00E1"},
  };
  for (const auto& c : cases) {
    const int code = static_cast<int>(c.result);
    EXPECT_EQ(c.read, stopLine([&] { stopUnlessRead(c.result, SITE); })) << code;
    EXPECT_EQ(c.write, stopLine([&] { stopUnlessWritten(c.result, SITE); })) << code;
  }
}

}  // namespace
}  // namespace vellumo
