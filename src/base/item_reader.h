// Reading items from the text of a text file by the item rules: quoted and unquoted text
// items, integer items, commas and line ends between them, zero bytes dropped, at most 255
// characters an item. The text ends at its physical end or at the first end-of-file byte (26).
// Stops with "Input past end" and "Overflow" at the sites the caller names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/fatal_stop.h"

namespace vellumo {

inline constexpr size_t MAX_ITEM_LENGTH = 255;  // the 256th character begins the next item

// Where a reader gets its text piece by piece, so that a file is read only as far as its
// items need and a reader holds one piece at a time, whatever the file's size.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The next bytes of the text; empty at its end. Valid until the next call.
  virtual std::string_view next() = 0;
};

class ItemReader {
 public:
  // The text as `source` gives it; nothing after the first end-of-file byte is asked for.
  explicit ItemReader(std::unique_ptr<TextSource> source);

  // No byte left to read. Zero bytes still count: they are dropped from an item, but a text
  // that ends in them holds one more, empty, item.
  bool atEnd();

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
  // Whether a byte is left, taking the next piece from the source when this one is used up.
  bool more() { return position_ < content_.size() || refill(); }
  bool refill();
  bool at(char c) { return more() && content_[position_] == c; }

  std::string content_;  // the piece being read
  size_t position_ = 0;
  std::unique_ptr<TextSource> source_;  // none once the text has ended
};

}  // namespace vellumo
