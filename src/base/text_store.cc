#include "base/text_store.h"

#include <cassert>

#include "base/fatal_stop.h"

namespace vellumo {

int TextStore::cost(size_t length) {
  const size_t bytes = length + 2;
  return static_cast<int>((bytes + 1) & ~static_cast<size_t>(1));
}

void TextStore::replaceText(size_t oldLength, size_t newLength) {
  // A text of no characters is not kept in the store.
  const int freed = oldLength == 0 ? 0 : cost(oldLength);
  const int taken = newLength == 0 ? 0 : cost(newLength);
  if (used_ - freed + taken > capacity_) fatalStop(StopMessage::outOfStringSpace, site::STORE_TEXT);
  used_ += taken - freed;
}

void TextStore::releaseText(size_t length) {
  if (length != 0) used_ -= cost(length);
  assert(used_ >= 0);
}

void TextStore::takeBuffer(size_t bytes) {
  if (used_ + cost(bytes) > capacity_) fatalStop(StopMessage::outOfMemory, site::STORE_BUFFER);
  used_ += cost(bytes);
}

void TextStore::releaseBuffer(size_t bytes) {
  used_ -= cost(bytes);
  assert(used_ >= 0);
}

void storeKey(KeyArray& keys, TextStore& store, int slot, std::string_view text) {
  store.replaceText(keys[static_cast<size_t>(slot)].size(), text.size());
  keys.assign(static_cast<size_t>(slot), text);
}

char* takeKeyRoom(KeyArray& keys, TextStore& store, int slot, size_t length) {
  store.replaceText(keys[static_cast<size_t>(slot)].size(), length);
  return keys.resize(static_cast<size_t>(slot), length);
}

void releaseKey(KeyArray& keys, TextStore& store, int slot) {
  store.releaseText(keys[static_cast<size_t>(slot)].size());
  keys.resize(static_cast<size_t>(slot), 0);
}

}  // namespace vellumo
