// The store that every text a run keeps (field names, keys, batch entries) and every open
// file's buffer is taken from: 49,903 bytes. A text of n characters takes n + 2 bytes, rounded
// up to an even number. Stops with "Out of string space" for a text and "Out of memory" for a
// file buffer that does not fit.
#pragma once

#include <cassert>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/key_array.h"

namespace vellumo {

inline constexpr int TEXT_STORE_BYTES = 49903;
// The store of a reading that keeps no run's texts, only its files' buffers and names (the
// front end, the module's second reading of a header): no database's files fill it, and what
// it holds with a taking of as much again added stays an int.
inline constexpr int UNLIMITED_STORE = INT_MAX / 2;

class TextStore {
 public:
  explicit TextStore(int capacity = TEXT_STORE_BYTES) : capacity_(capacity) {}

  // Bytes a text of `length` characters occupies: length + 2, rounded up to even.
  static int cost(size_t length) {
    return static_cast<int>((length + 3) & ~static_cast<size_t>(1));
  }

  // Accounts for a text of newLength characters taking the place of one of oldLength. Done
  // for every key and batch entry, so it is worked out where it is called.
  void replaceText(size_t oldLength, size_t newLength) {
    // A text of no characters is not kept in the store.
    const int freed = oldLength == 0 ? 0 : cost(oldLength);
    const int taken = newLength == 0 ? 0 : cost(newLength);
    if (used_ - freed + taken > capacity_) [[unlikely]]
      outOfStringSpace();
    used_ += taken - freed;
  }
  void takeText(size_t length) { replaceText(0, length); }
  void releaseText(size_t length) {
    if (length != 0) used_ -= cost(length);
    assert(used_ >= 0);
  }
  void takeBuffer(size_t bytes);
  void releaseBuffer(size_t bytes);

  int used() const { return used_; }
  int capacity() const { return capacity_; }

 private:
  [[noreturn]] static void outOfStringSpace();

  int capacity_;
  int used_ = 0;
};

// Makes room for a text of `length` characters in keys[slot], which the caller writes in
// place: charges the store, accounting for the text it replaces, then returns where its
// characters go. Nothing changes on a stop.
inline char* takeKeyRoom(KeyArray& keys, TextStore& store, int slot, size_t length) {
  store.replaceText(std::as_const(keys)[static_cast<size_t>(slot)].size(), length);
  return keys.resize(static_cast<size_t>(slot), length);
}

// Empties keys[slot] and gives its room back.
inline void releaseKey(KeyArray& keys, TextStore& store, int slot) {
  store.releaseText(std::as_const(keys)[static_cast<size_t>(slot)].size());
  keys.resize(static_cast<size_t>(slot), 0);
}

}  // namespace vellumo
