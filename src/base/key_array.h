// KeyArray: the run's texts by slot, slots 0 to MAX_RECORDS, for the sort keys and later the
// index batch entries. Slot 0 stays empty and is the smallest text for the sort.
//
// All keys of a run have one length, and so have all batch entries, so the texts live in one
// buffer in slot order, each slot as wide as the longest text stored so far, with its length
// beside it. A longer text widens every slot once; the buffer has room for slots up to seven
// bytes wider, so that the batch entries, a little longer than the keys, widen it in place.
// Only the bytes the slots use are ever touched. What the texts cost in the text store is
// charged by the caller (storeKey, releaseKey): the buffer itself is not the store's.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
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
    Slot& operator=(const Slot& other) { return *this = std::string_view(other); }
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
    friend auto operator<=>(const Slot& a, std::string_view b) { return std::string_view(a) <=> b; }

   private:
    friend class KeyArray;
    Slot(KeyArray& keys, size_t slot) : keys_(keys), slot_(slot) {}
    KeyArray& keys_;
    size_t slot_;
  };

  // Reads the slots in order as texts.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    std::string_view operator*() const { return (*keys_)[slot_]; }
    std::string_view operator[](difference_type n) const { return (*keys_)[slot_ + n]; }
    const_iterator& operator++() { return ++slot_, *this; }
    const_iterator operator++(int) {
      const_iterator was = *this;
      ++slot_;
      return was;
    }
    const_iterator& operator--() { return --slot_, *this; }
    const_iterator operator--(int) {
      const_iterator was = *this;
      --slot_;
      return was;
    }
    const_iterator& operator+=(difference_type n) { return slot_ += n, *this; }
    const_iterator& operator-=(difference_type n) { return slot_ -= n, *this; }
    friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
    friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
    friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
    friend difference_type operator-(const_iterator a, const_iterator b) {
      return a.slot_ - b.slot_;
    }
    friend bool operator==(const_iterator a, const_iterator b) { return a.slot_ == b.slot_; }
    friend auto operator<=>(const_iterator a, const_iterator b) { return a.slot_ <=> b.slot_; }

   private:
    friend class KeyArray;
    const_iterator(const KeyArray* keys, difference_type slot) : keys_(keys), slot_(slot) {}
    const KeyArray* keys_ = nullptr;
    difference_type slot_ = 0;
  };
  using iterator = const_iterator;

  KeyArray() = default;
  KeyArray(const KeyArray& other);
  KeyArray& operator=(const KeyArray& other);
  // The array moved from is left empty.
  KeyArray(KeyArray&& other) noexcept { *this = std::move(other); }
  KeyArray& operator=(KeyArray&& other) noexcept;

  static constexpr size_t size() { return SLOTS; }

  // Requires: slot < SLOTS.
  std::string_view operator[](size_t slot) const { return {at(slot), lengths_[slot]}; }
  Slot operator[](size_t slot) { return Slot(*this, slot); }

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, static_cast<std::ptrdiff_t>(SLOTS)}; }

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

  friend bool operator==(const KeyArray& a, const KeyArray& b);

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
