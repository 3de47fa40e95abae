// Text files: read by 128-byte blocks, as far as the items read need and never past the
// end-of-file byte, through an ItemReader that holds one block at a time; written one line at
// a time in the write form, ended by the end-of-file byte and zero bytes to the end of the
// last 128-byte block.
// Stops: "File not found", "Device I/O Error" when opened or read.
#pragma once

#include <string>
#include <string_view>

#include "base/fatal_stop.h"
#include "base/item_reader.h"
#include "platform/disk.h"

namespace vellumo {

// Where a text file read stops: the open and the reads of its blocks (the disk's reading rule,
// see base/disk_stop.h: "File not found" for a missing file, "Device I/O Error" for any other
// failure).
struct TextFileSites {
  StopSite open;
  StopSite read;
};

// Opens `name` for a reader that reads it block by block as its items need, and closes it when
// the reader goes. A name that is no regular file stops the run with "Device I/O Error" before
// anything is read.
// Requires: `name` is what diskFileName gives (see base/file_name.h); the sites name the
// caller's step.
ItemReader readTextFile(platform::Disk& disk, std::string_view name, const TextFileSites& sites);

// One line of items in the write form: text items between quotation marks with nothing
// doubled or escaped, numbers without the blank sign position, separated by one comma,
// ended by 13 10.
class WriteFormLine {
 public:
  WriteFormLine& text(std::string_view value);
  WriteFormLine& number(int value);
  // The line with its line end.
  std::string finished() const;

 private:
  void separate();

  std::string line_;
  bool first_ = true;
};

// The bytes of a closed text file that holds `lines`: the lines, the end-of-file byte, then
// zero bytes to a whole number of 128-byte blocks.
std::string closedTextFile(std::string_view lines);

}  // namespace vellumo
