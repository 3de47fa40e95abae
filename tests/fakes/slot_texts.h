// The texts of a run of KeyArray slots, to compare whole with what a test expects.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/key_array.h"

namespace vellumo::fakes {

// Slots from to to - 1. Requires: from <= to <= KeyArray::SLOTS.
inline std::vector<std::string> slotTexts(const KeyArray& keys, size_t from,
                                          size_t to = KeyArray::SLOTS) {
  std::vector<std::string> texts;
  for (size_t slot = from; slot < to; ++slot) texts.emplace_back(keys[slot]);
  return texts;
}

}  // namespace vellumo::fakes
