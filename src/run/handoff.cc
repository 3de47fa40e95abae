#include "run/handoff.h"

#include <memory>

#include "base/disk_stop.h"
#include "base/fatal_stop.h"
#include "base/file_layout.h"
#include "base/text_file.h"

namespace vellumo {

namespace {

constexpr int NARROW_WIDTH = 40;
constexpr int WIDE_WIDTH = 80;

// Removes the aside file unless it was committed: a stop between creating and committing it
// leaves no stray file and the old CHAIN.EZ untouched.
class AsideGuard {
 public:
  AsideGuard(platform::Disk& disk, const char* target) : disk_(disk), target_(target) {}
  AsideGuard(const AsideGuard&) = delete;
  AsideGuard& operator=(const AsideGuard&) = delete;
  ~AsideGuard() {
    if (!committed_) disk_.discardAside(target_);
  }
  void committed() { committed_ = true; }

 private:
  platform::Disk& disk_;
  std::string target_;
  bool committed_ = false;
};

}  // namespace

HandoffRecord readHandoff(platform::Disk& disk) {
  ItemReader reader =
      readTextFile(disk, HANDOFF_FILE,
                   {site::READ_HANDOFF_NAME, site::READ_HANDOFF_OPEN, site::READ_HANDOFF_READ});
  HandoffRecord handoff;
  handoff.databaseName = reader.readTextItem(site::READ_HANDOFF_ITEM);
  handoff.dataRecordLength =
      reader.readIntegerItem(site::READ_HANDOFF_DATA_LENGTH, site::READ_HANDOFF_NUMBER);
  handoff.indexRecordLength =
      reader.readIntegerItem(site::READ_HANDOFF_INDEX_LENGTH, site::READ_HANDOFF_INDEX_NUMBER);
  handoff.screenWidth =
      reader.readIntegerItem(site::READ_HANDOFF_WIDTH, site::READ_HANDOFF_WIDTH_NUMBER);
  return handoff;
}

void applyScreenWidth(const HandoffRecord& handoff, TextScreen& screen) {
  if (handoff.screenWidth == screen.width()) return;
  if (handoff.screenWidth != NARROW_WIDTH && handoff.screenWidth != WIDE_WIDTH)
    fatalStop(StopMessage::illegalFunctionCall, site::APPLY_SCREEN_WIDTH);
  screen.setWidth(handoff.screenWidth);
}

std::string handoffBytes(const HandoffRecord& handoff) {
  const int negatedLength = 0 - static_cast<int>(handoff.dataRecordLength);
  return closedTextFile(
      WriteFormLine().text(handoff.databaseName).number(negatedLength).finished());
}

void writeHandoff(const HandoffRecord& handoff, platform::Disk& disk) {
  const std::string bytes = handoffBytes(handoff);
  // The guard is made first so that the file is closed before the aside file is discarded.
  AsideGuard guard(disk, HANDOFF_FILE);
  std::unique_ptr<platform::DiskFile> file;
  stopUnlessWritten(disk.createAside(HANDOFF_FILE, file), site::WRITE_HANDOFF_CREATE);
  stopUnlessWritten(file->writeAt(0, bytes.data(), bytes.size()), site::WRITE_HANDOFF_WRITE);
  // commitAside flushes the file itself, so it stays open until then.
  stopUnlessWritten(disk.commitAside(HANDOFF_FILE), site::WRITE_HANDOFF_REPLACE);
  guard.committed();
}

}  // namespace vellumo
