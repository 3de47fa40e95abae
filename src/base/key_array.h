// KeyArray: the run's texts by slot, slots 0 to MAX_RECORDS, for the sort keys and later the
// index batch entries. Slot 0 stays empty and is the smallest text for the sort.
//
// All keys of a run have one length, and so have all batch entries, so the texts live in one
// buffer in slot order, each slot as wide as the longest text stored so far, with its length
// beside it. A longer text widens every slot once; the buffer has room for slots up to seven
// bytes wider, so that the batch entries, a little longer than the keys, widen it in place.
// Only the bytes the slots use are ever touched. What the texts cost in the text store is
// charged by the caller (takeKeyRoom, releaseKey): the buffer itself is not the store's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "base/run_tables.h"

namespace vellumo {

class KeyArray {
 public:
  static constexpr size_t SLOTS = static_cast<size_t>(MAX_RECORDS) + 1;

  // A slot as code writes it: keys[1] = "ABC0001"; keys[1] == "ABC0001"; keys[1].size().
  class Slot {
   public:
    Slot& operator=(std::string_view text) {
      keys_.assign(slot_, text);
      return *this;
    }
    operator std::string_view() const { return std::as_const(keys_)[slot_]; }
    const char* data() const { return keys_.at(slot_); }
    size_t size() const { return keys_.lengths_[slot_]; }
    bool empty() const { return size() == 0; }
    friend bool operator==(const Slot& a, std::string_view b) { return std::string_view(a) == b; }
    // For a test's messages. A template, so that the module itself carries no stream code.
    template <class Stream>
    requires requires(Stream& out, std::string_view text) { out << text; }
    friend Stream& operator<<(Stream& out, const Slot& slot) {
      out << std::string_view(slot);
      return out;
    }

   private:
    friend class KeyArray;
    Slot(KeyArray& keys, size_t slot) : keys_(keys), slot_(slot) {}
    KeyArray& keys_;
    size_t slot_;
  };

  KeyArray() = default;
  KeyArray(const KeyArray& other);
  KeyArray& operator=(const KeyArray& other);

  static constexpr size_t size() { return SLOTS; }

  // Requires: slot < SLOTS.
  std::string_view operator[](size_t slot) const { return {at(slot), lengths_[slot]}; }
  Slot operator[](size_t slot) { return Slot(*this, slot); }

  // Puts text into the slot.
  void assign(size_t slot, std::string_view text);
  // Makes the slot's text `length` characters long and returns where they begin, for the
  // caller to write them all. Requires: slot < SLOTS, length <= 32767.
  char* resize(size_t slot, size_t length) {
    if (length > width_) widen(length);
    lengths_[slot] = static_cast<uint16_t>(length);
    return at(slot);
  }
  // Copies slot `from` into slot `to`.
  void copySlot(size_t from, size_t to);

  // The room each slot has: its text begins width() bytes after the slot before it's.
  size_t width() const { return width_; }

 private:
  const char* at(size_t slot) const { return bytes_.get() + slot * width_; }
  char* at(size_t slot) { return bytes_.get() + slot * width_; }
  // Gives every slot room for `length` characters at least.
  void widen(size_t length);

  std::unique_ptr<char[]> bytes_;  // room_ bytes; only a slot's first length bytes count
  size_t room_ = 0;
  size_t width_ = 0;
  std::array<uint16_t, SLOTS> lengths_{};
};

}  // namespace vellumo
