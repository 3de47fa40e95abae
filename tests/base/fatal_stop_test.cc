/*
 * Checks the stop messages in three steps: the bare text of a message, the line a FatalStop builds
 * from that text and its site, and the throw of such an object by fatalStop().
 */
#include "base/fatal_stop.h"

#include <gtest/gtest.h>

#include <string>

namespace vellumo {
namespace {

TEST(FatalStop, EveryMessageHasItsText) {
  const struct {
    StopMessage message;
    const char* text;
  } cases[] = {
      {StopMessage::illegalFunctionCall, "Illegal function call"},
      {StopMessage::overflow, "Overflow"},
      {StopMessage::outOfMemory, "Out of memory"},
      {StopMessage::outOfStringSpace, "Out of string space"},
      {StopMessage::badFileNumber, "Bad file number"},
      {StopMessage::fileNotFound, "File not found"},
      {StopMessage::deviceIoError, "Device I/O Error"},
      {StopMessage::diskFull, "Disk full"},
      {StopMessage::inputPastEnd, "Input past end"},
      {StopMessage::tooManyFiles, "Too many files"},
      {StopMessage::subscriptOutOfRange, "Subscript out of range"},
  };
  for (const auto& c : cases) EXPECT_STREQ(c.text, messageText(c.message)) << c.text;
}

TEST(FatalStop, LineNamesTheSiteInUpperCaseHex) {
  // The unit comes before the step, each padded to four digits: {0x00AB, 0x1F0C} reads 00AB:1F0C.
  const struct {
    StopMessage message;
    StopSite site;
    const char* line;
  } cases[] = {
      {StopMessage::diskFull, {0x0003, 0x0002}, "Disk full at address 0003:0002"},
      {StopMessage::fileNotFound, {0x0002, 0x0001}, "File not found at address 0002:0001"},
      {StopMessage::overflow, {0x00AB, 0x1F0C}, "Overflow at address 00AB:1F0C"},
      {StopMessage::inputPastEnd, {0xFFFF, 0x0000}, "Input past end at address FFFF:0000"},
  };
  for (const auto& c : cases) {
    const FatalStop stop(c.message, c.site);
    EXPECT_EQ(c.line, stop.line());
    // what() has to carry the whole line, address included, and not just the message text.
    EXPECT_STREQ(c.line, stop.what());
    EXPECT_EQ(c.message, stop.message());
  }
}

TEST(FatalStop, IsThrownWithItsMessageAndSite) {
  try {
    fatalStop(StopMessage::tooManyFiles, site::WRITE_HANDOFF_CREATE);
    // Reached only when nothing was thrown. The checks sit in the handler, so without this line a
    // fatalStop() that returned would pass the test.
    FAIL() << "returned";
  } catch (const FatalStop& stop) {
    EXPECT_EQ("Too many files at address 0002:0005", stop.line());
    EXPECT_EQ(site::WRITE_HANDOFF_CREATE.unit, stop.site().unit);
    EXPECT_EQ(site::WRITE_HANDOFF_CREATE.step, stop.site().step);
  }
}

}  // namespace
}  // namespace vellumo
