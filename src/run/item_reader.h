// Reading items from the text of a text file by the item rules: quoted and unquoted text
// items, integer items, commas and line ends between them, zero bytes dropped, at most 255
// characters an item. The text ends at its physical end or at the first end-of-file byte (26).
// Stops with "Input past end" and "Overflow" at the sites the caller names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "run/fatal_stop.h"

namespace vellumo {

class ItemReader {
 public:
  // Everything from the first end-of-file byte on is dropped.
  explicit ItemReader(std::string content);

  // No byte left to read.
  bool atEnd() const;
  std::string readTextItem(StopSite pastEndSite);
  int16_t readIntegerItem(StopSite pastEndSite, StopSite overflowSite);

 private:
  std::string content_;
  size_t position_ = 0;
};

}  // namespace vellumo
