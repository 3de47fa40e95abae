/*
 * Charges file buffers to the same count as texts and stops the run when either does not fit.
 */
#include "base/text_store.h"

#include <cassert>

#include "base/fatal_stop.h"

namespace vellumo {

void TextStore::outOfStringSpace() { fatalStop(StopMessage::outOfStringSpace, site::STORE_TEXT); }

void TextStore::takeBuffer(size_t bytes) {
  if (used_ + cost(bytes) > capacity_) fatalStop(StopMessage::outOfMemory, site::STORE_BUFFER);
  used_ += cost(bytes);
}

// Takes the size given to takeBuffer: 128 returns 130.
void TextStore::releaseBuffer(size_t bytes) {
  used_ -= cost(bytes);
  assert(used_ >= 0);
}

}  // namespace vellumo
