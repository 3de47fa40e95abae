/*
 * Turns a message and a site into one finished line inside the exception, so that line() and
 * what() only hand it out and build nothing while the stop is being handled.
 */
#include "base/fatal_stop.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace vellumo {

const char* messageText(StopMessage message) {
  switch (message) {
    case StopMessage::illegalFunctionCall:
      return "Illegal function call";
    case StopMessage::overflow:
      return "Overflow";
    case StopMessage::outOfMemory:
      return "Out of memory";
    case StopMessage::outOfStringSpace:
      return "Out of string space";
    case StopMessage::badFileNumber:
      return "Bad file number";
    case StopMessage::fileNotFound:
      return "File not found";
    case StopMessage::deviceIoError:
      return "Device I/O Error";
    case StopMessage::diskFull:
      return "Disk full";
    case StopMessage::inputPastEnd:
      return "Input past end";
    case StopMessage::tooManyFiles:
      return "Too many files";
    case StopMessage::subscriptOutOfRange:
      return "Subscript out of range";
    case StopMessage::databaseChanged:
      return "Database changed";
  }
  // Reached only by a value that is none of the enumerators, since each of them returns above.
  return "Internal error";
}

FatalStop::FatalStop(StopMessage message, StopSite site) : message_(message), site_(site) {
  // "UUUU:SSSS", each part four capital hexadecimal digits.
  std::string address = "0000:0000";
  const uint16_t parts[] = {site.unit, site.step};
  for (size_t i = 0; i < std::size(parts); ++i) {
    // Shifts of 12, 8, 4 and 0 take the digits from the left, and 5 * i steps over the colon: step
    // 0x000B puts its B at index 8.
    for (size_t d = 0; d < 4; ++d)
      address[5 * i + d] = "0123456789ABCDEF"[(parts[i] >> (12 - 4 * d)) & 0xF];
  }
  line_ = std::string(messageText(message)) + " at address " + address;
}

void fatalStop(StopMessage message, StopSite site) { throw FatalStop(message, site); }

}  // namespace vellumo
