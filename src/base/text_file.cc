/*
 * Turns a disk file into items, and items into the bytes of a file. For reading, the opened file
 * passes to a block source that the returned ItemReader owns. For writing, WriteFormLine builds
 * each line and closedTextFile ends and pads the joined lines.
 */
#include "base/text_file.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "base/disk_stop.h"
#include "base/file_layout.h"
#include "base/number_text.h"

namespace vellumo {

namespace {

// A text file read block by block as its reader asks, open as long as the reader is.
class TextFileSource : public TextSource {
 public:
  TextFileSource(std::unique_ptr<platform::DiskFile> file, StopSite readSite)
      : file_(std::move(file)), readSite_(readSite) {}

  std::string_view next() override {
    if (ended_) return {};
    size_t got = 0;
    stopUnlessRead(file_->readAt(offset_, block_, BLOCK_SIZE, got), readSite_);
    offset_ += got;
    // A short read marks the end, so a file of 256 bytes takes a third read, of 0 bytes, before it
    // ends.
    ended_ = got < BLOCK_SIZE;
    // The view points into block_, so the next call that reads overwrites it.
    return {block_, got};
  }

 private:
  std::unique_ptr<platform::DiskFile> file_;
  StopSite readSite_;
  uint64_t offset_ = 0;
  bool ended_ = false;
  char block_[BLOCK_SIZE];
};

}  // namespace

ItemReader readTextFile(platform::Disk& disk, std::string_view name, const TextFileSites& sites) {
  std::unique_ptr<platform::DiskFile> file;
  stopUnlessRead(disk.open(std::string(name), file), sites.open);
  return ItemReader(std::make_unique<TextFileSource>(std::move(file), sites.read));
}

void WriteFormLine::separate() {
  // The first item gets no comma: text("AB") then number(-5) gives "AB",-5.
  if (!first_) line_.push_back(',');
  first_ = false;
}

WriteFormLine& WriteFormLine::text(std::string_view value) {
  separate();
  line_.push_back('"');
  line_.append(value);
  line_.push_back('"');
  return *this;
}

WriteFormLine& WriteFormLine::number(int value) {
  separate();
  line_ += writeFormNumber(value);
  return *this;
}

std::string WriteFormLine::finished() const { return line_ + "\r\n"; }

std::string closedTextFile(std::string_view lines) {
  std::string bytes(lines);
  bytes.push_back(END_OF_FILE);
  return blockPadded(std::move(bytes));
}

}  // namespace vellumo
