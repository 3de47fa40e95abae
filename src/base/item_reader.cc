/*
 * Splits a text into items while holding one piece of it at a time. The public readers go through
 * readItem, which skips leading blanks and zero bytes and picks the quoted or the unquoted path.
 * Both paths look at bytes through more(), which calls refill() when the piece is used up, so an
 * item may run across pieces. Each path also consumes the separator after its item, leaving the
 * position where the next one begins.
 */
#include "base/item_reader.h"

#include <utility>

#include "base/file_layout.h"
#include "base/number_text.h"

namespace vellumo {

namespace {

constexpr char QUOTE = '"';
constexpr char COMMA = ',';
constexpr char RETURN = '\r';
constexpr char LINE_FEED = '\n';
constexpr char BLANK = ' ';
constexpr const char* LEADING_TRIM = " \t";  // blanks and tabs

}  // namespace

ItemReader::ItemReader(std::unique_ptr<TextSource> source) : source_(std::move(source)) {}

bool ItemReader::refill() {
  while (source_) {
    const std::string_view piece = source_->next();
    const size_t end = piece.find(END_OF_FILE);
    // Copied before the source is let go below, because the view is good only as long as the
    // source keeps its bytes.
    content_.assign(piece.substr(0, end));
    position_ = 0;
    // Nothing after an end-of-file byte is ever read.
    if (piece.empty() || end != std::string_view::npos) source_.reset();
    if (!content_.empty()) return true;
  }
  return false;
}

bool ItemReader::atEnd() { return !more(); }

std::string ItemReader::readTextItem(StopSite pastEndSite) {
  return readItem(Kind::text, pastEndSite);
}

int16_t ItemReader::readIntegerItem(StopSite pastEndSite, StopSite overflowSite) {
  return readWholeNumber(readItem(Kind::integer, pastEndSite), overflowSite);
}

std::string ItemReader::readItem(Kind kind, StopSite pastEndSite) {
  if (atEnd()) fatalStop(StopMessage::inputPastEnd, pastEndSite);
  while (at(BLANK) || at('\0')) ++position_;
  if (kind == Kind::text && at(QUOTE)) return readQuoted();
  return readUnquoted(kind);
}

// Commas and line ends between the marks belong to the value. If the text ends before a closing
// mark, what was gathered is the item.
std::string ItemReader::readQuoted() {
  ++position_;
  std::string value;
  while (more()) {
    const char c = content_[position_];
    if (c == QUOTE) {
      ++position_;
      finishAfterMark();
      return value;
    }
    if (c != '\0') {
      // The character is not consumed, so it begins the next item. A closing mark right after 255
      // characters is still taken, as it is tested first.
      if (value.size() == MAX_ITEM_LENGTH) return value;
      value.push_back(c);
    }
    ++position_;
  }
  return value;
}

std::string ItemReader::readUnquoted(Kind kind) {
  std::string value;
  bool afterLineFeed = false;
  while (more()) {
    const char c = content_[position_];
    if (c == '\0') {
      ++position_;
      continue;
    }
    if (c == LINE_FEED) {
      ++position_;
      afterLineFeed = true;
      continue;
    }
    if (c == RETURN) {
      ++position_;
      // A return after a line feed, with at most zero bytes between, is dropped and does not end
      // the item: "A", line feed, return, "B" reads as "AB".
      if (afterLineFeed) {
        afterLineFeed = false;
        continue;
      }
      // Takes the line feed of this line end too; left behind, it would make a finished text seem
      // to hold one more item.
      skipZeros();
      if (at(LINE_FEED)) ++position_;
      break;
    }
    if (c == COMMA) {
      ++position_;
      break;
    }
    if (c == BLANK && kind == Kind::integer) {
      ++position_;
      finishAfterMark();
      break;
    }
    // Tested after the separators, so a comma behind the 255th character is consumed with its
    // item.
    if (value.size() == MAX_ITEM_LENGTH) break;
    value.push_back(c);
    afterLineFeed = false;
    ++position_;
  }
  if (kind == Kind::integer) return value;
  // Leading line feeds were dropped already; leading blanks were skipped unless they followed
  // a dropped zero byte or line feed.
  const size_t first = value.find_first_not_of(LEADING_TRIM);
  if (first == std::string::npos) return {};
  value.erase(0, first);
  // Something other than a blank is left here, so the search succeeds. Trailing tabs stay.
  value.erase(value.find_last_not_of(BLANK) + 1);
  return value;
}

void ItemReader::finishAfterMark() {
  while (at(BLANK) || at('\0')) ++position_;
  // Anything but a comma or a return is left in place for the next item.
  if (at(COMMA)) {
    ++position_;
  } else if (at(RETURN)) {
    ++position_;
    skipZeros();
    if (at(LINE_FEED)) ++position_;
  }
}

void ItemReader::skipZeros() {
  while (at('\0')) ++position_;
}

}  // namespace vellumo
