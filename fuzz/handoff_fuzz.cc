// The hand-off file over arbitrary bytes: readHandoff either stops the defined way or gives a
// record whose name is one item, and leaves CHAIN.EZ as it was; applyScreenWidth keeps an
// equal width's screen, switches to 40 or 80 or stops; writeHandoff leaves exactly the bytes
// of handoffBytes, whole blocks, and no aside file, and those bytes read back as the name and
// the negated record length; a failed write stops and leaves the old file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/file_layout.h"
#include "base/item_reader.h"
#include "dbfiles/handoff_file.h"
#include "fakes/fake_disk.h"
#include "fakes/whole_text.h"
#include "fuzz/fuzz_support.h"
#include "run/handoff.h"
#include "screen/text_screen.h"

using namespace vellumo;

namespace {

const StopSite READ_BACK{0x00FF, 0x0002};

// A screen with a mark on it, so that keeping it can be told from clearing it.
TextScreen markedScreen(int width) {
  TextScreen screen(width);
  screen.moveTo(7, 3);
  screen.write("MARK");
  return screen;
}

void checkScreenWidth(const HandoffRecord& handoff, int startWidth) {
  TextScreen screen = markedScreen(startWidth);
  const bool applied = fuzz::endsDefined([&] { applyScreenWidth(handoff, screen); });
  if (!applied) {
    fuzz::require(
        handoff.screenWidth != 40 && handoff.screenWidth != 80 && handoff.screenWidth != startWidth,
        "only a width other than 40 and 80 stops");
    fuzz::require(screen.width() == startWidth && screen.row(7).substr(2, 4) == "MARK",
                  "a refused width leaves the screen as it was");
    return;
  }
  fuzz::require(screen.width() == handoff.screenWidth, "the screen takes the width asked for");
  const bool kept = screen.row(7).substr(2, 4) == "MARK";
  fuzz::require(kept == (handoff.screenWidth == startWidth), "only a new width clears the screen");
}

void checkWritten(const HandoffRecord& handoff) {
  fakes::FakeDisk disk;
  disk.files[HANDOFF_FILE] = "old";
  const bool written = fuzz::endsDefined([&] { writeHandoff(handoff, disk); });
  fuzz::require(written, "a fake disk that never fails takes the hand-off file");
  const std::string bytes = handoffBytes(handoff);
  fuzz::require(disk.contents(HANDOFF_FILE) == bytes, "CHAIN.EZ holds handoffBytes");
  fuzz::require(disk.asideFiles().empty() && disk.files.size() == 1, "no file left aside");
  fuzz::require(!bytes.empty() && bytes.size() % BLOCK_SIZE == 0, "whole blocks");
  const std::string start = "\"" + handoff.databaseName + "\",";
  fuzz::require(bytes.compare(0, start.size(), start) == 0, "the name between quotation marks");

  // A quoted item ends at the next quotation mark, so only a name without one reads back.
  if (handoff.databaseName.find('"') != std::string::npos) return;
  ItemReader reader = fakes::itemReaderOf(bytes);
  fuzz::require(reader.readTextItem(READ_BACK) == handoff.databaseName, "the name reads back");
  int16_t length = 0;
  const bool readBack =
      fuzz::endsDefined([&] { length = reader.readIntegerItem(READ_BACK, READ_BACK); });
  if (handoff.dataRecordLength == INT16_MIN) {
    fuzz::require(!readBack, "32768 is beyond a whole number");
  } else {
    fuzz::require(readBack && length == -handoff.dataRecordLength, "the negated length reads back");
  }
}

// A write that fails, or a file that cannot be made, stops the run and leaves the old file.
void checkFailedWrite(const HandoffRecord& handoff, bool refuseCreate) {
  fakes::FakeDisk disk;
  disk.files[HANDOFF_FILE] = "old";
  disk.refuseCreate = refuseCreate;
  disk.failWriteNumber(1);
  bool stopped = false;
  try {
    writeHandoff(handoff, disk);
  } catch (const FatalStop& stop) {
    stopped = stop.message() == (refuseCreate ? StopMessage::tooManyFiles : StopMessage::diskFull);
  }
  fuzz::require(stopped, "a failed write stops with its own message");
  fuzz::require(
      disk.contents(HANDOFF_FILE) == "old" && disk.files.size() == 1 && disk.asideFiles().empty(),
      "a failed write leaves the old CHAIN.EZ alone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string content(reinterpret_cast<const char*>(data), size);
  fakes::FakeDisk disk;
  disk.files[HANDOFF_FILE] = content;

  HandoffRecord handoff;
  const bool read = fuzz::endsDefined([&] { handoff = readHandoff(disk); });
  fuzz::require(disk.files.size() == 1 && disk.contents(HANDOFF_FILE) == content,
                "reading leaves CHAIN.EZ as it was");
  fuzz::require(disk.created.empty() && disk.writes == 0, "reading writes nothing");
  if (!read) return 0;
  fuzz::require(handoff.databaseName.size() <= MAX_ITEM_LENGTH, "the name is one item");
  fuzz::require(handoff.databaseName.find('\0') == std::string::npos &&
                    handoff.databaseName.find(END_OF_FILE) == std::string::npos,
                "zero bytes and what follows the end-of-file byte are not in the name");

  checkScreenWidth(handoff, 40);
  checkScreenWidth(handoff, 80);
  checkWritten(handoff);
  checkFailedWrite(handoff, false);
  checkFailedWrite(handoff, true);
  return 0;
}
