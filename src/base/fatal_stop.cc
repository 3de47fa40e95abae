#include "base/fatal_stop.h"

#include <cstdio>

namespace vellumo {

const char* messageText(StopMessage message) {
  switch (message) {
    case StopMessage::illegalFunctionCall: return "Illegal function call";
    case StopMessage::overflow: return "Overflow";
    case StopMessage::outOfMemory: return "Out of memory";
    case StopMessage::outOfStringSpace: return "Out of string space";
    case StopMessage::badFileNumber: return "Bad file number";
    case StopMessage::badFileName: return "Bad file name";
    case StopMessage::fileNotFound: return "File not found";
    case StopMessage::deviceIoError: return "Device I/O Error";
    case StopMessage::diskFull: return "Disk full";
    case StopMessage::inputPastEnd: return "Input past end";
    case StopMessage::tooManyFiles: return "Too many files";
    case StopMessage::subscriptOutOfRange: return "Subscript out of range";
  }
  return "Internal error";
}

FatalStop::FatalStop(StopMessage message, StopSite site) : message_(message), site_(site) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", site.unit, site.step);
  line_ = std::string(messageText(message)) + " at address " + address;
}

void fatalStop(StopMessage message, StopSite site) { throw FatalStop(message, site); }

}  // namespace vellumo
