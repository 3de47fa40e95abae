// The store that every text a run keeps (field names, keys, batch entries) and every open
// file's buffer is taken from: 49,903 bytes. A text of n characters takes n + 2 bytes, rounded
// up to an even number. Stops with "Out of string space" for a text and "Out of memory" for a
// file buffer that does not fit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/key_array.h"

namespace vellumo {

inline constexpr int TEXT_STORE_BYTES = 49903;

class TextStore {
 public:
  explicit TextStore(int capacity = TEXT_STORE_BYTES) : capacity_(capacity) {}

  // Bytes a text of `length` characters occupies.
  static int cost(size_t length);

  // Accounts for a text of newLength characters taking the place of one of oldLength.
  void replaceText(size_t oldLength, size_t newLength);
  void takeText(size_t length) { replaceText(0, length); }
  void releaseText(size_t length);
  void takeBuffer(size_t bytes);
  void releaseBuffer(size_t bytes);

  int used() const { return used_; }
  int capacity() const { return capacity_; }

 private:
  int capacity_;
  int used_ = 0;
};

// Puts `text` into keys[slot], accounting for the text it replaces.
void storeKey(KeyArray& keys, TextStore& store, int slot, std::string_view text);

// The same for a text of `length` characters that the caller writes in place: charges the
// store, then returns where its characters go in keys[slot]. Nothing changes on a stop.
char* takeKeyRoom(KeyArray& keys, TextStore& store, int slot, size_t length);

// Empties keys[slot] and gives its room back.
void releaseKey(KeyArray& keys, TextStore& store, int slot);

}  // namespace vellumo
