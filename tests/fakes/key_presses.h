// Keys as a test presses them into a model that takes one key at a time (the form, the prompt
// line): a text typed as its characters, and sequences joined with +.
#pragma once

#include <string>
#include <vector>

#include "platform/keyboard.h"

namespace vellumo::fakes {

inline std::vector<platform::Key> typed(const std::string& text) {
  std::vector<platform::Key> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

inline std::vector<platform::Key> operator+(std::vector<platform::Key> a,
                                            const std::vector<platform::Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace vellumo::fakes
