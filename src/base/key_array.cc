#include "base/key_array.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace vellumo {

namespace {

constexpr size_t WIDTH_STEP = 8;

}  // namespace

KeyArray::KeyArray(const KeyArray& other) { *this = other; }

KeyArray& KeyArray::operator=(const KeyArray& other) {
  if (this == &other) return *this;
  bytes_.reset();
  room_ = 0;
  width_ = 0;
  lengths_ = {};
  widen(other.width_);
  // Only what the slots hold: the rest of the room was never written.
  for (size_t slot = 0; slot < SLOTS; ++slot) {
    lengths_[slot] = other.lengths_[slot];
    if (lengths_[slot] > 0) std::memcpy(at(slot), other.at(slot), lengths_[slot]);
  }
  return *this;
}

void KeyArray::widen(size_t length) {
  if (length <= width_) return;
  if (SLOTS * length <= room_) {
    // In place: slot 0 stays at the start, and the others move up from the last one, so no
    // text is overwritten before it has moved.
    for (size_t slot = SLOTS - 1; slot > 0; --slot) {
      if (lengths_[slot] > 0) std::memmove(bytes_.get() + slot * length, at(slot), lengths_[slot]);
    }
    width_ = length;
    return;
  }
  const size_t room = SLOTS * ((length + WIDTH_STEP - 1) / WIDTH_STEP * WIDTH_STEP);
  // Not cleared: a slot's bytes beyond its length are never read.
  auto bytes = std::make_unique_for_overwrite<char[]>(room);
  for (size_t slot = 0; slot < SLOTS; ++slot) {
    if (lengths_[slot] > 0) std::memcpy(bytes.get() + slot * length, at(slot), lengths_[slot]);
  }
  bytes_ = std::move(bytes);
  room_ = room;
  width_ = length;
}

void KeyArray::assign(size_t slot, std::string_view text) {
  // A text from a slot of this array is no wider than the slots, so nothing is widened under
  // it; it may overlap the slot it goes to.
  char* out = resize(slot, text.size());
  if (!text.empty()) std::memmove(out, text.data(), text.size());
}

void KeyArray::copySlot(size_t from, size_t to) {
  assert(from < SLOTS && to < SLOTS);
  if (from == to) return;
  lengths_[to] = lengths_[from];
  if (lengths_[to] > 0) std::memcpy(at(to), at(from), lengths_[to]);
}

}  // namespace vellumo
