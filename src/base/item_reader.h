// Reading items from the text of a text file by the item rules: quoted and unquoted text
// items, integer items, commas and line ends between them, zero bytes dropped, at most 255
// characters an item. The text ends at its physical end or at the first end-of-file byte (26).
// Stops with "Input past end" and "Overflow" at the sites the caller names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/fatal_stop.h"

namespace vellumo {

inline constexpr size_t MAX_ITEM_LENGTH = 255;  // the 256th character begins the next item

class ItemReader {
 public:
  // Everything from the first end-of-file byte on is dropped.
  explicit ItemReader(std::string content);

  // No byte left to read. Zero bytes still count: they are dropped from an item, but a text
  // that ends in them holds one more, empty, item.
  bool atEnd() const;

  // A quoted item keeps every character between the marks; an unquoted one runs to a comma
  // or a carriage return and loses its leading blanks and tabs and its trailing blanks.
  std::string readTextItem(StopSite pastEndSite);
  // Unquoted, also ended by a blank, and read by the number reading rule.
  int16_t readIntegerItem(StopSite pastEndSite, StopSite overflowSite);

 private:
  enum class Kind { text, integer };

  std::string readItem(Kind kind, StopSite pastEndSite);
  std::string readQuoted();
  std::string readUnquoted(Kind kind);
  // After a closing quotation mark or an ending blank: blanks, then a comma or a line end.
  void finishAfterMark();
  void skipZeros();
  bool at(char c) const { return position_ < content_.size() && content_[position_] == c; }

  std::string content_;
  size_t position_ = 0;
};

}  // namespace vellumo
