/*
 * Turns a failed disk result into a stop message raised at the caller's site. Reads single out a
 * missing file, writes a failed creation and a full disk; anything else is a device error.
 */
#include "base/disk_stop.h"

namespace vellumo {

using platform::DiskResult;

void stopForRead(DiskResult result, StopSite site) {
  fatalStop(result == DiskResult::notFound ? StopMessage::fileNotFound : StopMessage::deviceIoError,
            site);
}

void stopForWrite(DiskResult result, StopSite site) {
  // The first two cases have no break and rely on fatalStop not returning.
  switch (result) {
    case DiskResult::cannotCreate:
      fatalStop(StopMessage::tooManyFiles, site);
    case DiskResult::diskFull:
      fatalStop(StopMessage::diskFull, site);
    case DiskResult::ok:
    case DiskResult::notFound:
    case DiskResult::ioError:
      break;
  }
  fatalStop(StopMessage::deviceIoError, site);
}

}  // namespace vellumo
