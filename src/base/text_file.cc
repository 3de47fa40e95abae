#include "base/text_file.h"

#include <cstring>
#include <memory>
#include <utility>

#include "base/disk_stop.h"
#include "base/file_layout.h"
#include "base/file_name.h"
#include "base/number_text.h"

namespace vellumo {

ItemReader readTextFile(platform::Disk& disk, std::string_view name, const TextFileSites& sites) {
  const auto diskName = diskFileName(name);
  if (!diskName) fatalStop(StopMessage::badFileNumber, sites.badName);
  std::unique_ptr<platform::DiskFile> file;
  stopUnlessRead(disk.open(*diskName, platform::OpenMode::readOnly, file), sites.open);

  std::string content;
  char block[BLOCK_SIZE];
  for (uint64_t offset = 0;; offset += BLOCK_SIZE) {
    size_t got = 0;
    stopUnlessRead(file->readAt(offset, block, BLOCK_SIZE, got), sites.read);
    content.append(block, got);
    // Nothing after an end-of-file byte is ever read.
    if (got < BLOCK_SIZE || std::memchr(block, END_OF_FILE, got) != nullptr) break;
  }
  return ItemReader(std::move(content));
}

void WriteFormLine::separate() {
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
  bytes.resize((bytes.size() + BLOCK_SIZE - 1) / BLOCK_SIZE * BLOCK_SIZE, '\0');
  return bytes;
}

}  // namespace vellumo
