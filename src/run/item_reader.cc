/*
 * Owns its text and checks atEnd before each read: with no byte left it stops at the caller's
 * site, otherwise it returns an empty value.
 */
#include "run/item_reader.h"

#include <utility>

namespace vellumo {

ItemReader::ItemReader(std::string content) : content_(std::move(content)) {}
bool ItemReader::atEnd() const { return position_ >= content_.size(); }
std::string ItemReader::readTextItem(StopSite pastEndSite) {
  if (atEnd()) fatalStop(StopMessage::inputPastEnd, pastEndSite);
  return {};
}
int16_t ItemReader::readIntegerItem(StopSite pastEndSite, StopSite) {
  if (atEnd()) fatalStop(StopMessage::inputPastEnd, pastEndSite);
  return 0;
}

}  // namespace vellumo
